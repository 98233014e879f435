/*
 * Chooses the translation folder for the interface and loads the translators from it. A language
 * set in the preferences is taken as a folder name, and otherwise the system's languages are tried
 * in order of preference. An empty result stands for the built-in English throughout. The web
 * locale and the loaded translations come from the same choice, so they agree.
 */
#include "common/application/Translations.h"

#include "common/application/KespApplication.h"
#include "common/settings/KespUserPref.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>

namespace kesp::ui::common {
namespace {

bool IsFolder(const QString& root, const QString& name)
{
    // An empty name would otherwise test the root folder itself and succeed.
    return !name.isEmpty() && QFileInfo(root + QLatin1Char('/') + name).isDir();
}

QString Underscored(QString name) { return name.replace(QLatin1Char('-'), QLatin1Char('_')); }

} // namespace

QString FindTranslationFolder(const QStringList& languages)
{
    const QString root = KespApplication::DataFolder(0, true);
    for (const QString& name : languages) {
        const QLocale locale(name);
        // English needs no folder, so it ends the search: for "de", "en", "fr" without a German
        // folder the result is empty and French is not tried.
        if (locale.language() == QLocale::English)
            return QString();
        if (root.isEmpty())
            continue;
        QStringList candidates{name, Underscored(name)};
        for (const QString& ui : locale.uiLanguages())
            candidates << ui << Underscored(ui);
        // Shortens the name from the right, at most twice: "zh-Hans-CN" becomes "zh_Hans_CN", then
        // adds "zh_Hans" and "zh". These come last, so a more exact folder wins.
        QString cut = Underscored(name);
        for (int i = 0; i < 2; ++i) {
            const int last = cut.lastIndexOf(QLatin1Char('_'));
            if (last < 0)
                break;
            cut = cut.left(last);
            candidates << cut;
        }
        for (const QString& candidate : candidates) {
            if (IsFolder(root, candidate))
                return candidate;
        }
    }
    return QString();
}

QString TranslationFolder(const QString& language)
{
    const QString root = KespApplication::RegistryPath(L"Translations");
    if (root.isEmpty())
        return QString();
    QString chosen = language;
    if (chosen.isEmpty()) {
        const QLocale system = QLocale::system();
        if (system.language() == QLocale::English)
            return QString();
        chosen = FindTranslationFolder(system.uiLanguages());
    }
    // A language from the preferences is not shortened or respelled; it needs a folder of exactly
    // that name.
    if (IsFolder(root, chosen))
        return QFileInfo(root + QLatin1Char('/') + chosen).absoluteFilePath();
    return QString();
}

QString WebLocale()
{
    const QString folder = TranslationFolder(KespUserPref::OverrideLanguage());
    const QString name = folder.isEmpty() ? QString() : QFileInfo(folder).fileName();
    return name.isEmpty() ? QStringLiteral("en") : name;
}

QString LoadTranslations(QTranslator& qtTranslator, QTranslator& appTranslator)
{
    const QString folder = TranslationFolder(KespUserPref::OverrideLanguage());
    if (folder.isEmpty())
        return QString();
    const QString language = QFileInfo(folder).fileName();
    if (qtTranslator.load(QStringLiteral("qt_") + language, folder))
        QCoreApplication::installTranslator(&qtTranslator);
    // Installed second because Qt asks the latest translator first. The application keeps only
    // pointers, so both translators must outlive their use.
    if (appTranslator.load(QStringLiteral("ZavoraDazezov_") + language, folder))
        QCoreApplication::installTranslator(&appTranslator);
    return language;
}

} // namespace kesp::ui::common
