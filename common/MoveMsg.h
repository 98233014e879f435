#pragma once

#include "common/Message.h"
#include "qvtl/QvID.h"

#include <boost/any.hpp>

#include <cstddef>
#include <cstdint>

namespace kesp::ui::common {

/// An object moved within a list or from one list to another.
class MoveMsg : public Message {
public:
    MoveMsg();
    MoveMsg(const MoveMsg& other) = default;
    MoveMsg& operator=(const MoveMsg& other) = default;
    ~MoveMsg() override;

    int Type() const override;
    QString ToString() const override;

    int32_t type = 1000;
    qvtl::QvID id = qvtl::QvID::Null();
    boost::any object;
    int32_t field = 0;
    qvtl::QvID oldParentID = qvtl::QvID::Null();
    uint64_t oldIndex = 0;
    qvtl::QvID newParentID = qvtl::QvID::Null();
    uint64_t newIndex = 0;
};

} // namespace kesp::ui::common
