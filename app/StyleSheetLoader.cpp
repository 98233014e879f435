/*
 * Fills a style sheet template by plain text replacement, using variable files that lie beside it.
 * A template that cannot be opened gives an empty text.
 */
#include "app/StyleSheetLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

namespace kesp::ui::common {

QString LoadStyleSheetFile(const QString& language, const QString& path)
{
    QString text;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString base = info.completeBaseName();
    const QString languageFile = folder + QStringLiteral("/%1_%2.scss").arg(base, language);
    // Applied first, because a name replaced here is no longer in the text when the general file
    // is applied.
    if (!language.isEmpty() && QFileInfo::exists(languageFile))
        ApplyStyleVariables(text, languageFile);
    const QString generalFile = folder + QStringLiteral("/%1.scss").arg(base);
    if (QFileInfo::exists(generalFile))
        ApplyStyleVariables(text, generalFile);
    return text;
}

void ApplyStyleVariables(QString& text, const QString& variablesPath)
{
    QFile file(variablesPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char(':'));
        // An empty name would match at every position. A value containing a colon makes three
        // parts, so its line is skipped.
        if (parts.size() != 2 || parts.at(0).isEmpty())
            continue;
        text.replace(parts.at(0), parts.at(1));
    }
}

} // namespace kesp::ui::common
