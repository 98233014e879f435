#include "exporter/protocol/ClientErrorLine.h"

#include <QRegularExpression>

namespace kesp::ui::exporter {

QString ClientErrorLine::Marker() { return QStringLiteral("356C94D6-D5EA-4BDF-85F6-0FAAFE0EE695"); }

QByteArray ClientErrorLine::Make(const QString& text) { return (Marker() + text).toUtf8() + '\n'; }

QStringList ClientErrorLine::Parse(const QByteArray& output)
{
    QStringList errors;
    const QStringList pieces =
        QString::fromUtf8(output).split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
    for (QString piece : pieces) {
        if (!piece.contains(Marker(), Qt::CaseInsensitive))
            continue;
        piece.remove(Marker(), Qt::CaseInsensitive);
        if (!piece.isEmpty())
            errors << piece;
    }
    return errors;
}

} // namespace kesp::ui::exporter
