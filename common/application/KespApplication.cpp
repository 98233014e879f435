/*
 * Answers where the program's data, version text, web pages, style sheet and pictures come from,
 * and filters events for the whole application. A folder request goes from `DataFolder` through
 * `RegistryPath` to `DefaultInstallPath`, which is asked when the machine registry has no value.
 * The style sheet lives in one process-wide string, built-in pictures in Qt's pixmap cache.
 * `notify` keeps the left-button flag that `LeftDragInProgress` reads. The application object
 * refers to its window and document without owning them, so its destructor first has to see
 * whether the document is still there.
 */
#include "common/application/KespApplication.h"

#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "common/application/StyleSheetLoader.h"
#include "common/application/Translations.h"
#include "common/application/WebPages.h"
#include "common/settings/ConfigFile.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/RegistryValues.h"
#include "platform/FileVersion.h"
#include "platform/KnownFolders.h"
#include "resources/Resources.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPair>
#include <QPixmapCache>
#include <QPointer>
#include <QRegularExpression>
#include <QUndoStack>
#include <QUrlQuery>

namespace kesp::ui::common {
namespace {

// `valueName` is both the registry value and the folder name looked for without one; `suffix` is
// added after that path is resolved, so two types can share one registry value.
struct FolderType {
    const char* valueName;
    const char* suffix;
};

// The row number is the folder type, so the order is fixed: type 1 gives the "Templates" path plus
// "/AV", type 8 the same path plus "/Workspaces". A new row also needs the upper bound in
// `DataFolder` raised.
const FolderType kFolderTypes[] = {
    {"Translations", ""},         {"Templates", "/AV"}, {"EnvironmentMaps", ""}, {"ExportPresets", ""},
    {"PluginPresets", ""},        {"Plugins", ""},      {"Presets", ""},         {"Textures", ""},
    {"Templates", "/Workspaces"}, {"Objects", ""},      {"Tutorials", ""},
};

// What a machine without an installation uses: the compiled-in translations, then the
// program's share folder, then the source tree the program was built from.
QString DefaultInstallPath(const QString& valueName)
{
    if (valueName.compare(QLatin1String("Translations"), Qt::CaseInsensitive) == 0) {
        // The resources must be registered before a caller can open anything under the path
        // returned next.
        InitResources();
        return QStringLiteral(":/Translations");
    }
    QStringList candidates;
    // `applicationDirPath` needs an application object; without one this candidate is left out and
    // the source tree may still answer.
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/../share/zavora-dazezov/") + valueName;
#ifdef ZD_SOURCE_DIR
    candidates << QStringLiteral(ZD_SOURCE_DIR "/resources/") + valueName;
#endif
    for (const QString& candidate : candidates) {
        // The first candidate that is a folder wins. Cleaning folds the "..":
        // "/opt/z/bin/../share/zavora-dazezov/Plugins" becomes
        // "/opt/z/share/zavora-dazezov/Plugins".
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
    }
    // Null rather than a guess, because `DataFolder` tests for null before it adds a suffix.
    return QString();
}

// Returned by reference so that `StyleSheet` fills it in place. It holds one text with no note of
// its language, so a caller that changes the language has to ask with `useCache` false.
QString& StyleSheetCache()
{
    static QString cache;
    return cache;
}

QString UserStyleFolder()
{
    return platform::KnownFolders::Path(platform::KnownFolder::AppConfig) + QStringLiteral("/Style");
}

} // namespace

QString KespApplication::RegistryPath(const std::wstring& valueName)
{
    const QString name = QString::fromStdWString(valueName);
    // Both names must be set on the application before the first look-up; with "Org" and "App" the
    // key is "SOFTWARE\Org\App\Paths".
    const QString key = QStringLiteral("SOFTWARE\\%1\\%2\\Paths")
                            .arg(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    const QString value = MachineRegistryString(key, name);
    // The test is for null, not for empty: a non-null empty value is returned as it is and stops
    // the fallback.
    if (!value.isNull())
        return value;
    return DefaultInstallPath(name);
}

QString KespApplication::DataFolder(int type, bool mustExist)
{
    if (type < 0 || type > 10)
        return QString();
    const FolderType& folder = kFolderTypes[type];
    QString path = RegistryPath(QString::fromLatin1(folder.valueName).toStdWString());
    // Without this return a missing folder plus its suffix would turn into a path such as "/AV" at
    // the root of the disk.
    if (path.isNull())
        return path;
    path += QLatin1String(folder.suffix);
    if (mustExist && !QFileInfo(path).isDir())
        return QString();
    return path;
}

QString KespApplication::VersionString(int productEdition)
{
    const platform::FileVersion record = platform::FileVersion::OfProgram();
    return VersionString(&record, productEdition);
}

QString KespApplication::VersionString(const platform::FileVersion* record, int productEdition)
{
    if (record)
        return record->ToText();
    return EditionConstants::BuiltInVersionText(productEdition);
}

QUrl KespApplication::WebPageUrl(int productEdition, const QString& page)
{
    // Throws std::runtime_error "invalid product edition" for an unknown edition.
    const QString product = EditionConstants::ProductIdentifier(productEdition);
    QUrl url = WebServiceBaseUrl();
    // Replaces whatever path the base address has. Product "p", page "help" and locale "en" give
    // "/redirects/p.html?i=help&locale=en".
    url.setPath(QStringLiteral("/redirects/") + product + QStringLiteral(".html"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("i"), page);
    query.addQueryItem(QStringLiteral("locale"), WebLocale());
    url.setQuery(query);
    return url;
}

bool KespApplication::DeveloperConfigPresent() { return ConfigFileExists(); }

QString KespApplication::InterfaceLanguage() { return WebLocale(); }

QString KespApplication::StyleSheet(const QString& language, bool useCache)
{
    QString& cache = StyleSheetCache();
    // An empty text counts as not loaded, so the first call builds the sheet even with `useCache`
    // true.
    if (useCache && !cache.isEmpty())
        return cache;
    InitResources();
    const QDir userFolder(UserStyleFolder());
    QString templatePath = QStringLiteral(":/Style/StyleSheet.css");
    // A user's template replaces the built-in one as a whole; the two are not merged.
    if (userFolder.exists() && QFileInfo(userFolder.filePath(QStringLiteral("StyleSheet.css"))).isFile())
        templatePath = userFolder.filePath(QStringLiteral("StyleSheet.css"));
    cache = LoadStyleSheetFile(language, templatePath);
    EnsureLatinFontFamilies(cache);

    const QDir images(userFolder.filePath(QStringLiteral("images")));
    if (userFolder.exists() && images.exists()) {
        // Captures the file name between the resource prefix and the nearest ");", so
        // "url(:/images/images/a.png);" yields "a.png".
        static const QRegularExpression pattern(QStringLiteral("(?:url\\(:\\/images\\/images\\/)(.*?)(?:\\);)"),
                                                QRegularExpression::CaseInsensitiveOption);
        QStringList replaced;
        QRegularExpressionMatchIterator it = pattern.globalMatch(cache);
        QList<QPair<QString, QString>> replacements;
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const QString whole = match.captured(0);
            // One entry per distinct text is enough, since the replacement below changes every
            // occurrence at once.
            if (replaced.contains(whole))
                continue;
            replaced << whole;
            const QFileInfo image(images.filePath(match.captured(1)));
            // A picture the user has not supplied gets no entry and keeps its built-in address.
            if (image.isFile())
                replacements.append({whole, QStringLiteral("url(\"%1\");").arg(image.absoluteFilePath())});
        }
        for (const auto& [from, to] : replacements)
            cache.replace(from, to);
    }
    return cache;
}

namespace {

QPixmap LoadFilePixmap(const QString& path, double devicePixelRatio)
{
    if (devicePixelRatio > 1.0) {
        const int dot = path.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0) {
            const QString highResolution = path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
            if (QFileInfo::exists(highResolution)) {
                QPixmap pixmap(highResolution);
                // The ratio describes the file, not the screen: 64 by 64 pixels are laid out as 32
                // by 32, also on a screen with a ratio of 1.5.
                pixmap.setDevicePixelRatio(2.0);
                return pixmap;
            }
        }
    }
    return QPixmap(path);
}

} // namespace

QPixmap KespApplication::LoadPixmap(const QString& path, double devicePixelRatio)
{
    // The program's own pictures never change while it runs: each is decoded once for each
    // kind of screen and kept in the application's pixmap cache, without the file look-ups
    // (and the time zone read they bring) that a load from a path makes on every call.
    // Pictures on disk are loaded each time.
    if (path.startsWith(QLatin1Char(':'))) {
        // `LoadFilePixmap` distinguishes just "above 1" from the rest, so ratios 1.25 and 3 share
        // one entry.
        const QString key = QStringLiteral("zd-resource:%1:%2").arg(devicePixelRatio > 1.0 ? 2 : 1).arg(path);
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap))
            return pixmap;
        pixmap = LoadFilePixmap(path, devicePixelRatio);
        // The cache may drop entries when it is full; a later call then decodes the picture again.
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }
    return LoadFilePixmap(path, devicePixelRatio);
}

// The application object ------------------------------------------------------------------

namespace {

// Set by a left press, cleared by a left release, a drop or a drag leaving; see notify.
bool g_leftDrag = false;

} // namespace

// The guarded pointer turns null when the window is destroyed, and the weak one does not prolong
// the document's life.
struct KespApplication::Private {
    QPointer<QWidget> mainWindow;
    std::weak_ptr<KespDocument> document;
};

KespApplication::KespApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , d(std::make_unique<Private>())
{
}

KespApplication::~KespApplication()
{
    // Runs before the `QApplication` base is torn down, because widgets such as the preview must
    // not outlive it. The locked pointer keeps the document alive until its undo commands are gone
    // too.
    if (const std::shared_ptr<KespDocument> document = d->document.lock()) {
        document->SetFullScreenPreview(nullptr);
        if (QUndoStack* stack = document->CommandProcessor().UndoStack())
            stack->clear();
    }
    d.reset();
}

QWidget* KespApplication::MainWindow() const { return d->mainWindow.data(); }

void KespApplication::SetMainWindow(QWidget* window) { d->mainWindow = window; }

void KespApplication::SetDocument(std::weak_ptr<KespDocument> document) { d->document = std::move(document); }

bool KespApplication::LeftDragInProgress() { return g_leftDrag; }

bool KespApplication::event(QEvent* event) { return QApplication::event(event); }

bool KespApplication::notify(QObject* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // On a press, `buttons()` includes the button just pressed. If left is missing there, its
        // release did not arrive here, and the stale flag would otherwise swallow later clicks.
        if (!(mouse->buttons() & Qt::LeftButton))
            g_leftDrag = false;
        if (mouse->button() == Qt::LeftButton) {
            // Set before delivery, so the receiver of the press already sees a gesture in
            // progress. The press itself goes on to its receiver.
            g_leftDrag = true;
        } else if (g_leftDrag && (mouse->buttons() & Qt::LeftButton)) {
            // With left held and right pressed, the event ends here: returning true without
            // calling the base keeps it from the receiver.
            event->setAccepted(false);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            g_leftDrag = false;
        } else if (g_leftDrag) {
            event->setAccepted(false);
            return true;
        }
        break;
    }
    case QEvent::ContextMenu:
        if (g_leftDrag) {
            event->setAccepted(false);
            return true;
        }
        break;
    case QEvent::DragLeave:
    // A drag and drop can finish without a left release reaching this method, which would leave
    // the flag set.
    case QEvent::Drop: g_leftDrag = false; break;
    case QEvent::Close:
        // `d` is null once the destructor has released it. The window's own close event passes
        // through here again, but with the window as receiver, so it takes the normal route and
        // does not recurse.
        if (receiver == this && d && d->mainWindow) {
            if (d->mainWindow->close()) {
                event->accept();
                return true;
            }
            // The window refused to close, so the application's close is refused as well.
            event->ignore();
            return false;
        }
        break;
    default: break;
    }
    return QApplication::notify(receiver, event);
}

} // namespace kesp::ui::common
