/*
 * Turns a style sheet template into its final text by plain text replacement, then can repair its
 * font lists. Loading reads the template and applies the variables files beside it, while the font
 * pass works on any style text and is called separately. Each step edits a string in place, and a
 * variables file that cannot be opened leaves it as it was.
 */
#include "common/application/StyleSheetLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

namespace kesp::ui::common {

// For "theme.css" and "de" this applies "theme_de.scss", then "theme.scss". The language file wins
// because names it has replaced are gone from the text when the general file is applied. An
// unreadable template gives an empty string.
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
        if (parts.size() != 2 || parts.at(0).isEmpty())
            continue;
        // Replaces every occurrence, even inside longer words, so a longer name must stand before
        // its own beginning: with "$bg" first, "$bg-dark" would become the value followed by
        // "-dark". Neither side is trimmed.
        text.replace(parts.at(0), parts.at(1));
    }
}

namespace {

/// The families of a "font-family" value, in order: quoted names and unquoted runs alike hold
/// comma-separated names, as Qt reads them.
QStringList FamiliesOf(const QString& value)
{
    QStringList families;
    for (QString name : value.split(QLatin1Char(','))) {
        name = name.trimmed();
        name.remove(QLatin1Char('"'));
        name.remove(QLatin1Char('\''));
        name = name.trimmed();
        if (!name.isEmpty())
            families << name;
    }
    return families;
}

} // namespace

void EnsureLatinFontFamilies(QString& text)
{
    static const QRegularExpression declaration(QStringLiteral("(font-family\\s*:)([^;}]*)"));
    const QFontDatabase database;
    const QString general = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    // Without Latin letters in the general font, putting it in front would gain nothing.
    if (general.isEmpty() || !database.writingSystems(general).contains(QFontDatabase::Latin))
        return;
    QString result;
    // End of the part of `text` already copied to `result`; unchanged lists are copied along with
    // the next change.
    int copied = 0;
    QRegularExpressionMatchIterator it = declaration.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString first;
        for (const QString& family : FamiliesOf(match.captured(2))) {
            if (database.hasFamily(family)) {
                first = family;
                break;
            }
        }
        if (first.isEmpty() || database.writingSystems(first).contains(QFontDatabase::Latin))
            continue;
        // Every family before the first installed one is missing: the general font may go first.
        result += text.mid(copied, match.capturedEnd(1) - copied);
        result += QStringLiteral(" \"%1\",").arg(general);
        copied = match.capturedEnd(1);
    }
    // An insertion always ends past a colon, so zero means that no list was changed.
    if (copied == 0)
        return;
    result += text.mid(copied);
    text = result;
}

} // namespace kesp::ui::common
