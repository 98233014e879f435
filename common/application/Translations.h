#pragma once

#include <QString>
#include <QStringList>

class QTranslator;

namespace kesp::ui::common {

/// The absolute path of the translation folder for `language` (empty: the system's
/// languages), or empty when English or no installed translation fits.
QString TranslationFolder(const QString& language);

/// The first name of `languages` (or a shorter form of it) that has a translation folder;
/// empty as soon as an English name comes up, or when none has one.
QString FindTranslationFolder(const QStringList& languages);

/// The interface language code used in web addresses: the translation folder's name, else "en".
QString WebLocale();

/// Loads and installs "qt_<language>" and "ZavoraDazezov_<language>" from the translation
/// folder of the OverrideLanguage preference; returns the interface language name, empty
/// when none is installed. Files that do not load leave their translator empty.
QString LoadTranslations(QTranslator& qtTranslator, QTranslator& appTranslator);

} // namespace kesp::ui::common
