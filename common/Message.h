#pragma once

#include <QString>

#include <boost/any.hpp>

namespace qvtl {
class QvID;
}

namespace kesp::ui::common {

class CommonModel;

/// The kind code of a message, as Message::Type() reports it.
enum MessageType : int {
    MsgBase = 0,
    MsgInsert = 1,
    MsgRemove = 2,
    MsgMove = 3,
    MsgFieldChange = 4,
    MsgPropertyChange = 5,
    MsgInsertKeyFrame = 6,
    MsgRemoveKeyFrame = 7,
    MsgMoveKeyFrame = 8,
    MsgKeyFrameFieldChange = 9,
    MsgSelectionChanged = 10,
    MsgExpand = 11,
};

/// One change of the editor's state, handed to a model's Notify. Built on the sender's
/// stack and passed by reference; receivers that keep one keep a copy.
class Message {
public:
    Message() = default;
    Message(const Message& other) = default;
    Message& operator=(const Message& other) = default;
    virtual ~Message();

    /// The kind code: MsgBase for the base, one MessageType per message class.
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
