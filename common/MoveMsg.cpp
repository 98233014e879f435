/*
 * Describes a move as one line of text, giving the old place before the new one and the held
 * object by its type name only.
 */
#include "common/MoveMsg.h"

#include <QTextStream>

namespace kesp::ui::common {

MoveMsg::MoveMsg() = default;

MoveMsg::~MoveMsg() = default;

int MoveMsg::Type() const { return MsgMove; }

QString MoveMsg::ToString() const
{
    QString text;
    QTextStream stream(&text);
    stream << "MoveMsg"
           << " type: " << type << " id: " << IdText(id) << " object: " << HeldTypeName(object);
    stream << " field: " << field;
    stream << " oldParentID: " << IdText(oldParentID);
    stream << " oldIndex: " << oldIndex;
    stream << " newParentID: " << IdText(newParentID);
    stream << " newIndex: " << newIndex;
    // Done before the return, while the stream still writes to the local text.
    stream.flush();
    return text;
}

} // namespace kesp::ui::common
