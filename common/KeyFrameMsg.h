#pragma once

#include "common/Message.h"
#include "qvtl/QvID.h"

#include <boost/any.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace kesp::ledra {
class KeyFrame;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// What the key-frame messages (insert, remove, move) carry: the object, its property and the key frame.
class KeyFrameMsg : public Message {
public:
    ~KeyFrameMsg() override;

    int32_t type = 1000;
    qvtl::QvID id = qvtl::QvID::Null();
    boost::any object;
    std::string property;
    std::shared_ptr<ledra::KeyFrame> keyFrame;

protected:
    KeyFrameMsg();
    KeyFrameMsg(const KeyFrameMsg& other) = default;
    KeyFrameMsg& operator=(const KeyFrameMsg& other) = default;

    /// "<className> type: … id: … object: … property: …", the text every key-frame message begins with.
    QString FieldsText(const char* className) const;
};

} // namespace kesp::ui::common
