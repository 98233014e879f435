#pragma once

#include "common/Message.h"
#include "qvtl/QvID.h"

#include <boost/any.hpp>

#include <cstddef>
#include <cstdint>

namespace kesp::ui::common {

/// An object was inserted into a parent's list.
class InsertMsg : public Message {
public:
    /// `id` is taken from the object; `object` holds the object's shared pointer.
    InsertMsg(int type, const boost::any& object, const qvtl::QvID& parentId, size_t index);
    InsertMsg(const InsertMsg& other) = default;
    InsertMsg& operator=(const InsertMsg& other) = default;
    ~InsertMsg() override;

    int Type() const override;
    QString ToString() const override;

    int32_t type = 1000;
    qvtl::QvID id = qvtl::QvID::Null();
    boost::any object;
    qvtl::QvID parentId = qvtl::QvID::Null();
    uint64_t index = 0;
};

} // namespace kesp::ui::common
