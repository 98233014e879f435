/*
 * Builds the text shared by the key-frame messages; the derived class passes in its own name, and
 * the keyFrame pointer is left out of the result.
 */
#include "common/KeyFrameMsg.h"

#include <QTextStream>

namespace kesp::ui::common {

KeyFrameMsg::KeyFrameMsg() = default;

KeyFrameMsg::~KeyFrameMsg() = default;

QString KeyFrameMsg::FieldsText(const char* className) const
{
    QString text;
    QTextStream stream(&text);
    stream << className << " type: " << type << " id: " << IdText(id) << " object: " << HeldTypeName(object);
    stream << " property: " << QString::fromStdString(property);
    stream.flush();
    return text;
}

} // namespace kesp::ui::common
