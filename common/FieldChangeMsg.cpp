/*
 * Implements the field-change message: its type code and a one-line text for output.
 */
#include "common/FieldChangeMsg.h"

#include <QTextStream>

namespace kesp::ui::common {

FieldChangeMsg::FieldChangeMsg() = default;

FieldChangeMsg::~FieldChangeMsg() = default;

int FieldChangeMsg::Type() const { return MsgFieldChange; }

QString FieldChangeMsg::ToString() const
{
    QString text;
    QTextStream stream(&text);
    // The marker is left out, so messages differing only there print alike.
    stream << "FieldChangeMsg"
           << " type: " << type << " id: " << IdText(id) << " object: " << HeldTypeName(object);
    stream << " field: " << field;
    stream.flush();
    return text;
}

} // namespace kesp::ui::common
