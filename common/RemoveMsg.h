#pragma once

#include "common/DataType.h"
#include "common/Message.h"
#include "qvtl/QvID.h"

#include <boost/any.hpp>

#include <cstddef>
#include <cstdint>

namespace kesp::ui::common {

/// An object was removed from a parent's list.
class RemoveMsg : public Message {
public:
    /// Bits of `flags`.
    enum Flag : int32_t {
        /// The rest of a selection that held the object stays selected.
        KeepSelection = 0x01,
    };

    /// `id` is taken from the object; `flags` is a combination of Flag bits.
    RemoveMsg(int type, const boost::any& object, const qvtl::QvID& parentId, size_t index, int flags);
    /// For an object that no longer has a parent list: null parent, index 0, flags 0.
    RemoveMsg(int type, const qvtl::QvID& id, const boost::any& object);
    RemoveMsg(const RemoveMsg& other) = default;
    RemoveMsg& operator=(const RemoveMsg& other) = default;
    ~RemoveMsg() override;

    int Type() const override;
    QString ToString() const override;

    int32_t type = TypeNone;
    qvtl::QvID id = qvtl::QvID::Null();
    boost::any object;
    qvtl::QvID parentId = qvtl::QvID::Null();
    uint64_t index = 0;
    int32_t flags = 0;
};

} // namespace kesp::ui::common
