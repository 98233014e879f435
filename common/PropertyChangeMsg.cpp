/*
 * Gives the message its type code and a one-line text made of the object's kind, identifier and
 * held type plus the property's name; the marker stays out of it.
 */
#include "common/PropertyChangeMsg.h"

#include <QTextStream>

namespace kesp::ui::common {

PropertyChangeMsg::PropertyChangeMsg() = default;

PropertyChangeMsg::~PropertyChangeMsg() = default;

int PropertyChangeMsg::Type() const { return MsgPropertyChange; }

QString PropertyChangeMsg::ToString() const
{
    QString text;
    QTextStream stream(&text);
    stream << "PropertyChangeMsg"
           << " type: " << type << " id: " << IdText(id) << " object: " << HeldTypeName(object);
    stream << " property: " << QString::fromStdString(property);
    stream.flush();
    return text;
}

} // namespace kesp::ui::common
