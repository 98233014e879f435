#pragma once

#include "common/Message.h"
#include "qvtl/QvID.h"

#include <boost/any.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kesp::ledra {
class KeyFrame;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// A key frame was removed from a property.
class RemoveKeyFrameMsg : public Message {
public:
    RemoveKeyFrameMsg();
    RemoveKeyFrameMsg(const RemoveKeyFrameMsg& other) = default;
    RemoveKeyFrameMsg& operator=(const RemoveKeyFrameMsg& other) = default;
    ~RemoveKeyFrameMsg() override;

    int Type() const override;
    QString ToString() const override;

    int32_t type = 1000;
    qvtl::QvID id = qvtl::QvID::Null();
    boost::any object;
    std::string property;
    std::shared_ptr<ledra::KeyFrame> keyFrame;
};

} // namespace kesp::ui::common
