#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

namespace zdtest {

/// The layout fixture whose container groups nest just past the reader's depth limit, with its
/// groups repeated so that they nest `groups` levels deep (two elements a level).
inline QString DeepLayout(int groups)
{
    QFile file(QStringLiteral(ZD_TEST_DATA_DIR "/layouts/groups-nested-past-the-limit.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QString open = lines.at(2);
    const QString close = QStringLiteral("</ContainerLayout></ContainerGroup>");
    QString text;
    text.reserve(groups * (open.size() + close.size() + 2) + 1024);
    bool opened = false;
    bool closed = false;
    for (const QString& line : lines) {
        if (line == open || line == close) {
            bool& done = line == open ? opened : closed;
            if (!done) {
                for (int i = 0; i < groups; ++i)
                    text += line + QLatin1Char('\n');
                done = true;
            }
            continue;
        }
        text += line + QLatin1Char('\n');
    }
    return text;
}

} // namespace zdtest
