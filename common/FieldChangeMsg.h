/*
 * Carries a field change as plain data: the object's type and identifier, the object itself in an
 * any, and the field's number.
 */
#pragma once

#include "common/Message.h"
#include "qvtl/QvID.h"

#include <boost/any.hpp>

#include <cstddef>
#include <cstdint>

namespace kesp::ui::common {

/// A field (not an animatable property) of an object changed.
class FieldChangeMsg : public Message {
public:
    FieldChangeMsg();
    FieldChangeMsg(const FieldChangeMsg& other) = default;
    FieldChangeMsg& operator=(const FieldChangeMsg& other) = default;
    ~FieldChangeMsg() override;

    int Type() const override;
    QString ToString() const override;

    // Independent of Type(), which returns MsgFieldChange whatever this holds.
    int32_t type = 1000;
    qvtl::QvID id = qvtl::QvID::Null();
    boost::any object;
    int32_t field = 0;
    int32_t marker = 1;
};

} // namespace kesp::ui::common
