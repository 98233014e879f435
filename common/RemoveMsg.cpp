/*
 * Describes an object removed from its parent's list, with an identifier either looked up from the
 * handle or given by the caller.
 */
#include "common/RemoveMsg.h"

#include "common/DataUtilities.h"

#include <QTextStream>

namespace kesp::ui::common {

RemoveMsg::RemoveMsg(int type_, const boost::any& object_, const qvtl::QvID& parentId_, size_t index_, int flags_)
    : type(type_)
    , id(DataUtilities::ObjectID(type_, object_))
    , object(object_)
    , parentId(parentId_)
    , index(index_)
    , flags(flags_)
{
}

// No look-up happens here, so the identifier is stored exactly as given.
RemoveMsg::RemoveMsg(int type_, const qvtl::QvID& id_, const boost::any& object_)
    : type(type_)
    , id(id_)
    , object(object_)
{
}

RemoveMsg::~RemoveMsg() = default;

int RemoveMsg::Type() const { return MsgRemove; }

// The flags do not appear in the text.
QString RemoveMsg::ToString() const
{
    QString text;
    QTextStream stream(&text);
    stream << "RemoveMsg"
           << " type: " << type << " id: " << IdText(id) << " object: " << HeldTypeName(object);
    stream << " parentId: " << IdText(parentId);
    stream << " index: " << index;
    stream.flush();
    return text;
}

} // namespace kesp::ui::common
