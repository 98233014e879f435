/*
 * Fills an insertion message from the inserted object and writes its fields out as one line of
 * text.
 */
#include "common/InsertMsg.h"

#include "common/DataUtilities.h"

#include <QTextStream>

namespace kesp::ui::common {

// The identifier is worked out from the type and the object together, so callers pass no separate
// one that could disagree.
InsertMsg::InsertMsg(int type_, const boost::any& object_, const qvtl::QvID& parentId_, size_t index_)
    : type(type_)
    , id(DataUtilities::ObjectID(type_, object_))
    , object(object_)
    , parentId(parentId_)
    , index(index_)
{
}

InsertMsg::~InsertMsg() = default;

int InsertMsg::Type() const { return MsgInsert; }

QString InsertMsg::ToString() const
{
    QString text;
    QTextStream stream(&text);
    // The held object is represented by its type's name, not by its contents.
    stream << "InsertMsg"
           << " type: " << type << " id: " << IdText(id) << " object: " << HeldTypeName(object);
    stream << " parentId: " << IdText(parentId);
    stream << " index: " << index;
    stream.flush();
    return text;
}

} // namespace kesp::ui::common
