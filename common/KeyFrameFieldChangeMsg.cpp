/*
 * Identifies the message about a changed key-frame field and writes it as one line of text, in
 * which marker does not appear.
 */
#include "common/KeyFrameFieldChangeMsg.h"

#include <QTextStream>

namespace kesp::ui::common {

KeyFrameFieldChangeMsg::KeyFrameFieldChangeMsg() = default;

KeyFrameFieldChangeMsg::~KeyFrameFieldChangeMsg() = default;

int KeyFrameFieldChangeMsg::Type() const { return MsgKeyFrameFieldChange; }

QString KeyFrameFieldChangeMsg::ToString() const
{
    QString text;
    QTextStream stream(&text);
    // This class derives from Message directly, so it writes for itself the opening that
    // KeyFrameMsg::FieldsText gives its relatives.
    stream << "KeyFrameFieldChangeMsg"
           << " type: " << type << " id: " << IdText(id) << " object: " << HeldTypeName(object);
    stream << " property: " << QString::fromStdString(property);
    stream << " keyframeId: " << IdText(keyframeId);
    stream << " field: " << field;
    stream.flush();
    return text;
}

} // namespace kesp::ui::common
