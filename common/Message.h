#pragma once

#include <QString>

#include <boost/any.hpp>

namespace qvtl {
class QvID;
}

namespace kesp::ui::common {

class CommonModel;

/// One change of the editor's state, handed to a model's Notify. Built on the sender's
/// stack and passed by reference; receivers that keep one keep a copy.
class Message {
public:
    Message() = default;
    Message(const Message& other) = default;
    Message& operator=(const Message& other) = default;
    virtual ~Message();

    /// The kind code: 0 for the base, 1 to 11 for the message classes.
    virtual int Type() const;
    /// A one-line text for diagnostics; empty for the base.
    virtual QString ToString() const;

    /// The model that first dispatched the message; null until then. Not owning.
    CommonModel* origin = nullptr;
    /// Whether the first dispatching model may pass the message on to the other models.
    bool broadcast = true;

protected:
    /// The 36-character text form of an identifier.
    static QString IdText(const qvtl::QvID& id);
    /// The run-time type name of the value held, or that of void when the holder is empty.
    static QString HeldTypeName(const boost::any& object);
};

} // namespace kesp::ui::common
