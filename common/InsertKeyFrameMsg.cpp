#include "common/InsertKeyFrameMsg.h"

#include <QTextStream>

namespace kesp::ui::common {

InsertKeyFrameMsg::InsertKeyFrameMsg() = default;

InsertKeyFrameMsg::~InsertKeyFrameMsg() = default;

int InsertKeyFrameMsg::Type() const
{
    return 6;
}

QString InsertKeyFrameMsg::ToString() const
{
    QString text;
    QTextStream stream(&text);
    stream << "InsertKeyFrameMsg" << " type: " << type << " id: " << IdText(id) << " object: " << HeldTypeName(object);
    stream << " property: " << QString::fromStdString(property);
    stream.flush();
    return text;
}

} // namespace kesp::ui::common
