/*
 * Tells listeners which property of which object changed, without the new value, so a receiver
 * that needs it has to read it from the object.
 */
#pragma once

#include "common/Message.h"
#include "qvtl/QvID.h"

#include <boost/any.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace kesp::ui::common {

/// The value of an animatable property of an object changed.
class PropertyChangeMsg : public Message {
public:
    PropertyChangeMsg();
    PropertyChangeMsg(const PropertyChangeMsg& other) = default;
    PropertyChangeMsg& operator=(const PropertyChangeMsg& other) = default;
    ~PropertyChangeMsg() override;

    int Type() const override;
    QString ToString() const override;

    // Kind, identifier and handle describe one object and are set together.
    int32_t type = 1000;
    qvtl::QvID id = qvtl::QvID::Null();
    boost::any object;
    std::string property;
    int32_t marker = 1;
};

} // namespace kesp::ui::common
