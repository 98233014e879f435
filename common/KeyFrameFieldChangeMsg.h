/*
 * Carries a change to one key frame as plain public data, naming the owning object, the property,
 * the key frame and the number of the changed field.
 */
#pragma once

#include "common/Message.h"
#include "qvtl/QvID.h"

#include <boost/any.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace kesp::ui::common {

/// A field of a key frame (value, interpolation ...) changed.
class KeyFrameFieldChangeMsg : public Message {
public:
    KeyFrameFieldChangeMsg();
    KeyFrameFieldChangeMsg(const KeyFrameFieldChangeMsg& other) = default;
    KeyFrameFieldChangeMsg& operator=(const KeyFrameFieldChangeMsg& other) = default;
    ~KeyFrameFieldChangeMsg() override;

    int Type() const override;
    QString ToString() const override;

    int32_t type = 1000;
    // Set to null explicitly, because a default-made QvID would be a fresh random identifier.
    qvtl::QvID id = qvtl::QvID::Null();
    boost::any object;
    std::string property;
    // Only the identifier travels here, whereas KeyFrameMsg carries the key frame itself.
    qvtl::QvID keyframeId = qvtl::QvID::Null();
    int32_t field = 0;
    int32_t marker = 1;
};

} // namespace kesp::ui::common
