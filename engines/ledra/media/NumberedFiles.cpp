/*
 * Works out a neighbour's path in a numbered run from the first file's name alone, without looking
 * at the disk.
 */
#include "engines/ledra/media/NumberedFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace kesp::ledra {

QString NumberedFileAt(const QString& first, long long offset)
{
    static const QRegularExpression trailingNumber(QStringLiteral("(\\d+)$"));
    const QFileInfo info(first);
    // Only the last suffix is cut: "shot.v2.009.png" gives "shot.v2.009", whose trailing number is
    // 009.
    const QString base = info.completeBaseName();
    const QRegularExpressionMatch match = trailingNumber.match(base);
    bool ok = false;
    // A run of digits too long for 64 bits also leaves `ok` false and counts as no number.
    const long long number = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
    if (!ok)
        return offset == 0 ? first : QString();
    const QString digits = QString::number(number + offset).rightJustified(match.capturedLength(1), QLatin1Char('0'));
    const QString suffix = info.suffix();
    return info.dir().filePath(base.left(match.capturedStart(1)) + digits
                               + (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix));
}

} // namespace kesp::ledra
