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

/// A key frame was added to a property.
class InsertKeyFrameMsg : public Message {
public:
    InsertKeyFrameMsg();
    InsertKeyFrameMsg(const InsertKeyFrameMsg& other) = default;
    InsertKeyFrameMsg& operator=(const InsertKeyFrameMsg& other) = default;
    ~InsertKeyFrameMsg() override;

    int Type() const override;
    QString ToString() const override;

    int32_t type = 1000;
    qvtl::QvID id = qvtl::QvID::Null();
    boost::any object;
    std::string property;
    std::shared_ptr<ledra::KeyFrame> keyFrame;
};

} // namespace kesp::ui::common
