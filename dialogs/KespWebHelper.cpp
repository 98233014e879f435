/*
 * Answers calls from a web page about library items and passes the resulting requests on to the
 * document as signals. An item arrives as JSON text, is parsed into names and sizes, and is then
 * looked for on disk, first as a downloaded archive and then as an unpacked file. Throughout, a
 * file counts as present only when its size equals the stated one, and an empty path stands for
 * "nothing to look for". The document is held weakly, so each command that needs it locks it first
 * and does nothing with it once it is gone.
 */
#include "dialogs/KespWebHelper.h"

#include "common/KespSignals.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/application/ContentInstaller.h"
#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "common/application/WebPages.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/KespUserPref.h"
#include "platform/KnownFolders.h"
#include "projectio/KespFileFilter.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QUrl>

#include <limits>
#include <vector>

namespace kesp::ui::common {
namespace {

// The C library's atoi on decimal text, clamped to 32 bits instead of overflowing.
qint32 LeadingInteger(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        // Stopping here keeps the 64-bit value from overflowing on long input. The limit is one
        // above the 32-bit maximum so that "-2147483648" is still read exactly, while "2147483648"
        // is cut to 2147483647 below.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (value < std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    return qint32(value);
}

// One plain path component, or nothing.
QString SingleComponent(const QString& name)
{
    // The colon is refused as well as the slashes, since on Windows it can introduce a drive.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return QString();
    return name;
}

QString StringMember(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

bool HasSize(const QString& path, qint64 size)
{
    // An empty path is how the lookups below report failure, so callers can pass their results in
    // unchecked.
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isFile() && info.size() == size;
}

QString DownloadsFolder()
{
    return QDir::toNativeSeparators(platform::KnownFolders::Path(platform::KnownFolder::Downloads));
}

QString TargetFile(const LibraryFileInfo& info, const QString& folder)
{
    if (folder.isEmpty() || info.fileName.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + info.fileName;
}

} // namespace

LibraryFileInfo ParseLibraryFileInfo(const QString& text)
{
    LibraryFileInfo info;
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8());
    if (!json.isObject())
        return info;
    const QJsonObject object = json.object();
    info.type = StringMember(object, "type");
    info.fileName = SingleComponent(StringMember(object, "fileName"));
    // The size has to be a JSON string: "1024" in quotes gives 1024, while a bare number 1024 is
    // not a string member and gives 0.
    info.fileSizeBytes = LeadingInteger(StringMember(object, "fileSizeBytes"));
    info.zipFileName = SingleComponent(StringMember(object, "zipFileName"));
    info.zipFileSizeBytes = LeadingInteger(StringMember(object, "zipFileSizeBytes"));
    return info;
}

QString LibraryDestinationFolder(const LibraryFileInfo& info, int productEdition)
{
    // The suffix is the part after the last dot, so "shot.v2.mov" is judged by "mov".
    const QString suffix = QFileInfo(info.fileName).suffix();
    if (info.type == QLatin1String("template")) {
        const QString extension = productEdition == kCorvelEdition ? QStringLiteral("cvcs") : QStringLiteral("zavpxcs");
        if (suffix == extension)
            return KespUserPref::LibraryTemplatePath();
    } else if (info.type == QLatin1String("media")) {
        if (!suffix.isEmpty() && KespFileFilter::MediaFormats(productEdition).contains(suffix, Qt::CaseInsensitive))
            return KespUserPref::LibraryMediaPath();
    }
    return QString();
}

QString FindDownloadedArchive(const LibraryFileInfo& info, const QString& downloadsFolder)
{
    if (info.zipFileName.isEmpty() || downloadsFolder.isEmpty())
        return QString();
    const QString expected = downloadsFolder + QLatin1Char('/') + info.zipFileName;
    const QFileInfo named(expected);
    // A name that is not there at all is returned as it is, so a caller must still check the file.
    // Only a name taken by something of another size, or by a folder, leads to the search below.
    if (!named.exists() || (named.isFile() && named.size() == info.zipFileSizeBytes))
        return expected;
    const QString baseName = named.baseName();
    const QDir folder(downloadsFolder);
    const QFileInfoList candidates =
        folder.entryInfoList({QStringLiteral("*.zip")}, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
    for (const QFileInfo& candidate : candidates) {
        // The base name ends at the first dot. If "pack.zip" should have 500 bytes but has 300,
        // "pack (1).zip" with 500 bytes is accepted because its base name contains "pack".
        // Candidates come sorted by name, so the first match in that order wins.
        if (candidate.baseName().contains(baseName) && candidate.size() == info.zipFileSizeBytes)
            return QDir::toNativeSeparators(candidate.absoluteFilePath());
    }
    return QString();
}

KespWebHelper::KespWebHelper(std::shared_ptr<KespDocument> document, QObject* parent)
    : QObject(parent)
    , m_document(document)
{
}

KespWebHelper::~KespWebHelper() = default;

void KespWebHelper::newEmptyProject()
{
    if (const auto document = m_document.lock())
        emit document->Signals()->CreateNewProject();
}

void KespWebHelper::openURLInBrowser(const QString& url)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    OpenWebPage(QUrl(url));
    QGuiApplication::restoreOverrideCursor();
}

void KespWebHelper::restartApplication(bool openOnboardingProject)
{
    const auto document = m_document.lock();
    // Stored before the restart is requested, so that the setting is in place by then. Passing
    // false leaves an earlier setting as it is.
    if (openOnboardingProject)
        KespUserPref::SetOpenOnboardingProject(true);
    if (document)
        emit document->Signals()->RequestRestart();
}

void KespWebHelper::restartApplication() { restartApplication(false); }

bool KespWebHelper::isFileDownloaded(const QString& fileInfo)
{
    const auto document = m_document.lock();
    if (!document)
        return false;
    const LibraryFileInfo info = ParseLibraryFileInfo(fileInfo);
    // The returned path may name a file that does not exist, and the size test settles that.
    // Either the archive or the unpacked file is enough, so an item stays "downloaded" after its
    // archive has been deleted.
    if (HasSize(FindDownloadedArchive(info, DownloadsFolder()), info.zipFileSizeBytes))
        return true;
    return HasSize(TargetFile(info, LibraryDestinationFolder(info, document->ProductEdition())), info.fileSizeBytes);
}

void KespWebHelper::openDownloadedFile(const QString& fileInfo)
{
    const auto document = m_document.lock();
    if (!document)
        return;
    const LibraryFileInfo info = ParseLibraryFileInfo(fileInfo);
    const QString folder = LibraryDestinationFolder(info, document->ProductEdition());
    const QString target = TargetFile(info, folder);
    // Unpacking is skipped when the file is already there with the right size, and also when the
    // type or suffix gave no destination folder.
    if (!target.isEmpty() && !HasSize(target, info.fileSizeBytes)) {
        const QString archive = FindDownloadedArchive(info, DownloadsFolder());
        if (HasSize(archive, info.zipFileSizeBytes)) {
            QDir().mkpath(folder);
            bool fontInstalled = false;
            std::vector<QString> installed;
            // What was unpacked is judged below by the file itself.
            ContentInstaller::Extract(archive, folder, document->MainWindow(), &fontInstalled, &installed);
        }
    }
    // This one test covers a file that was there before and one that was just unpacked. An empty
    // target fails it too, so an unsupported item ends in the warning below.
    if (HasSize(target, info.fileSizeBytes)) {
        if (info.type == QLatin1String("media"))
            emit document->Signals()->InsertMediaAsset(target);
        else if (info.type == QLatin1String("template"))
            emit document->Signals()->InsertCompShot(target);
        else
            return;
        if (const auto& reporter = document->AnalyticsReporter())
            reporter->ReportLibraryAssetAdded(info.type, info.fileName, info.zipFileName);
        return;
    }
    // The message shows the name up to its first dot: "clip.final.mov" is reported as "clip".
    QMessageBox box(QMessageBox::Warning, tr("Import Error"),
                    tr("Unable to import %1.").arg(QFileInfo(QStringLiteral("/") + info.fileName).baseName()),
                    QMessageBox::Ok, document->MainWindow());
    box.exec();
}

QString KespWebHelper::locale() { return KespApplication::InterfaceLanguage(); }

} // namespace kesp::ui::common
