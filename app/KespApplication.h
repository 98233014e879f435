#pragma once

#include <QPixmap>
#include <QString>
#include <QUrl>

#include <string>

namespace kesp::platform {
struct FileVersion;
}

namespace kesp::ui::common {

/// The application's static services: installation folders, version text, web-page
/// addresses, the style sheet and image loading. They hold no state of their own besides
/// the style-sheet cache.
class KespApplication {
public:
    /// An installation path value of "SOFTWARE\<organisation>\<application>\Paths" in the
    /// machine registry. Where nothing is installed, the program's own data: the compiled-in
    /// translations for "Translations", otherwise the folder of that name in the program's
    /// share folder or in the source tree's resources. Null when none exists.
    static QString RegistryPath(const std::wstring& valueName);
    /// The data folder of a type 0..10; with `mustExist`, empty when the folder is missing.
    static QString DataFolder(int type, bool mustExist);
    /// The program's version "a.b.c.d", or the edition's built-in text without a record.
    static QString VersionString(int productEdition);
    /// The edition's redirect page for `page`; throws std::runtime_error "invalid product edition".
    static QUrl WebPageUrl(int productEdition, const QString& page);
    /// The application style sheet: the template with its variables applied and user images.
    static QString StyleSheet(const QString& language, bool useCache);
    /// The image at `path`, or its "@2x" file at a device-pixel ratio above 1 when it exists.
    static QPixmap LoadPixmap(const QString& path, double devicePixelRatio);

    /// Version text from a record (null: none could be read).
    static QString VersionString(const platform::FileVersion* record, int productEdition);
};

} // namespace kesp::ui::common
