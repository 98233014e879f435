#include "common/RemoveKeyFrameMsg.h"

#include <QTextStream>

namespace kesp::ui::common {

RemoveKeyFrameMsg::RemoveKeyFrameMsg() = default;

RemoveKeyFrameMsg::~RemoveKeyFrameMsg() = default;

int RemoveKeyFrameMsg::Type() const
{
    return 7;
}

QString RemoveKeyFrameMsg::ToString() const
{
    QString text;
    QTextStream stream(&text);
    stream << "RemoveKeyFrameMsg" << " type: " << type << " id: " << IdText(id) << " object: " << HeldTypeName(object);
    stream << " property: " << QString::fromStdString(property);
    stream.flush();
    return text;
}

} // namespace kesp::ui::common
