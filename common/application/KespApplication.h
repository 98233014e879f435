#pragma once

#include <QApplication>
#include <QPixmap>
#include <QString>
#include <QUrl>

#include <memory>
#include <string>

namespace kesp::platform {
struct FileVersion;
}

namespace kesp::ui::common {

class KespDocument;

/// The editor's application object and its static services: installation folders, version
/// text, web-page addresses, the style sheet and image loading. The statics hold no state of
/// their own besides the style-sheet cache and may be used without an application object.
class KespApplication : public QApplication {
    Q_OBJECT

public:
    KespApplication(int& argc, char** argv);
    ~KespApplication() override;

    /// The main window; null when none was set or it has been destroyed.
    QWidget* MainWindow() const;
    void SetMainWindow(QWidget* window);
    /// The start-up sequence sets it once the document's services are installed.
    void SetDocument(std::weak_ptr<KespDocument> document);

    bool event(QEvent* event) override;
    /// Keeps a left-button gesture clean: while the left button is held after a left press,
    /// presses and releases of the other buttons and context-menu requests are swallowed; a
    /// drag leaving or dropping ends the gesture. A Close sent to the application closes the
    /// main window and is refused when the window refuses.
    bool notify(QObject* receiver, QEvent* event) override;
    /// Whether a left-button gesture is going on.
    static bool LeftDragInProgress();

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
    /// Whether the developer configuration file "config.ini" is present (read on every call).
    static bool DeveloperConfigPresent();
    /// The interface language code; "en" when no translation is selected.
    static QString InterfaceLanguage();
    /// The application style sheet: the template with its variables applied and user images.
    static QString StyleSheet(const QString& language, bool useCache);
    /// The image at `path`, or its "@2x" file at a device-pixel ratio above 1 when it exists.
    static QPixmap LoadPixmap(const QString& path, double devicePixelRatio);

    /// Version text from a record (null: none could be read).
    static QString VersionString(const platform::FileVersion* record, int productEdition);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
