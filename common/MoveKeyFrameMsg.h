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

/// A key frame moved to another frame.
class MoveKeyFrameMsg : public Message {
public:
    MoveKeyFrameMsg();
    MoveKeyFrameMsg(const MoveKeyFrameMsg& other) = default;
    MoveKeyFrameMsg& operator=(const MoveKeyFrameMsg& other) = default;
    ~MoveKeyFrameMsg() override;

    int Type() const override;
    QString ToString() const override;

    int32_t type = 1000;
    qvtl::QvID id = qvtl::QvID::Null();
    boost::any object;
    std::string property;
    std::shared_ptr<ledra::KeyFrame> keyFrame;
    int32_t marker = 1;
};

} // namespace kesp::ui::common
