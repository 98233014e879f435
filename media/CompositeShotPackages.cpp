/*
 * Packs composite shots into single archive files and finds such files in the template folders.
 * Saving exports the shot into a temporary folder beside the target, adds an optional picture,
 * compresses that folder under a progress dialog and renames the finished archive onto the target.
 * The compression job and its caller share a result value, and the job polls the dialog for a
 * cancel while it reports KiB. Searching walks folders with an iterator or an explicit list and
 * matches names against the edition's extensions without regard to case.
 */
#include "media/CompositeShotPackages.h"

#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/text/FontCache.h"
#include "platform/KnownFolders.h"
#include "projectio/CompositeShotExport.h"
#include "projectio/KespFileFilter.h"
#include "widgets/AsyncProgressDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <archive.h>
#include <archive_entry.h>

namespace kesp::ui::media {

namespace {

// The context is spelled out because these are free functions without a tr() of their own; the
// texts are looked up under this name.
QString Tr(const char* text) { return QCoreApplication::translate("kesp::ui::media::MediaActions", text); }

/// The edition's composite-shot extensions upper-cased with their dots.
QStringList UpperExtensions(int edition)
{
    QStringList result;
    for (const QString& format : KespFileFilter::CompositeShotFormats(edition))
        result << QLatin1Char('.') + format.toUpper();
    return result;
}

bool HasExtension(const QString& fileName, const QStringList& extensions)
{
    // The extensions arrive in upper case with their dot, so the name is raised to match and a
    // bare suffix without the dot does not count.
    const QString upper = fileName.toUpper();
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const QString& extension) { return upper.endsWith(extension); });
}

/// The size of everything under the folder in KiB, as the job counts it.
qint64 FolderKib(const QString& folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // Each file is rounded up to a whole KiB, so a file of 1 byte counts 1 and one of 1025
        // bytes counts 2. The job rounds entry sizes the same way, which keeps its progress in
        // step with this total.
        if (it.fileInfo().isFile())
            total += (it.fileInfo().size() + 1023) / 1024;
    }
    return total;
}

/// The compression job: the folder `root` and all it holds into `archivePath`, each entry named
/// from `parentPrefix` (the parent folder with its slash) on. Progress is reported in KiB each
/// time it has grown by `stepKib`, so a large package does not flood the dialog.
CompressResult CompressJob(const QString& root, const QByteArray& parentPrefix, const QString& archivePath,
                           qint64 stepKib, common::AsyncProgressDialog& dialog)
{
    emit dialog.SetProgressValue(0);
    archive* out = archive_write_new();
    archive_write_add_filter_none(out);
    archive_write_set_format_zip(out);
    // The media in a package is compressed already.
    archive_write_set_options(out, "zip:compression=store");
    if (archive_write_open_filename(out, QFile::encodeName(archivePath).constData()) != ARCHIVE_OK) {
        std::printf("%s\n", archive_error_string(out));
        archive_write_free(out);
        QFile::remove(archivePath);
        return CompressFailed;
    }
    // A cancel that came before the job began skips the disk walk but still passes through the
    // common clean-up below.
    CompressResult result = dialog.IsCancelled() ? CompressCancelled : CompressDone;
    archive* disk = archive_read_disk_new();
    archive_read_disk_set_standard_lookup(disk);
    // Symbolic links are stored as links and not followed, so the walk stays inside the package
    // folder.
    archive_read_disk_set_symlink_physical(disk);
    if (result == CompressDone && archive_read_disk_open(disk, QFile::encodeName(root).constData()) != ARCHIVE_OK) {
        std::printf("%s\n", archive_error_string(disk));
        result = CompressFailed;
    }
    qint64 totalKib = 0;
    qint64 reportedKib = 0;
    std::string buffer(65536, '\0');
    while (result == CompressDone) {
        if (dialog.IsCancelled()) {
            result = CompressCancelled;
            break;
        }
        // The entry belongs to this pass of the loop, and every way out of the loop has to free it
        // first.
        archive_entry* entry = archive_entry_new();
        const int read = archive_read_next_header2(disk, entry);
        if (read == ARCHIVE_EOF) {
            archive_entry_free(entry);
            break;
        }
        if (read != ARCHIVE_OK) {
            std::printf("%s\n", archive_error_string(disk));
            archive_entry_free(entry);
            result = CompressFailed;
            break;
        }
        const la_int64_t size = archive_entry_size(entry);
        // Without this call the disk reader would list a folder but not visit what it holds.
        archive_read_disk_descend(disk);
        // The path on disk is kept apart because the entry's own name is shortened next, and the
        // file has to be opened by its full path.
        const std::string source = archive_entry_sourcepath(entry) ? archive_entry_sourcepath(entry) : std::string();
        std::string name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : std::string();
        // With the prefix "/a/b/" the path "/a/b/Shot/x.png" is stored as "Shot/x.png", so
        // unpacking gives one folder named after the root.
        if (name.compare(0, std::size_t(parentPrefix.size()), parentPrefix.constData()) == 0)
            name.erase(0, std::size_t(parentPrefix.size()));
        archive_entry_set_pathname(entry, name.c_str());
        const int header = archive_write_header(out, entry);
        if (header < ARCHIVE_OK)
            std::printf("%s\n", archive_error_string(out));
        // Only a fatal error ends the job here. A warning still has its data copied, while after
        // ARCHIVE_FAILED the data is skipped and the walk goes on.
        if (header == ARCHIVE_FATAL) {
            archive_entry_free(entry);
            result = CompressFailed;
            break;
        }
        // Folders and links consist of their header alone; only regular files have data to copy.
        if (header != ARCHIVE_FAILED && archive_entry_filetype(entry) == AE_IFREG) {
            QFile file(QFile::decodeName(source.c_str()));
            if (!file.open(QIODevice::ReadOnly)) {
                // An entry without its data would be a damaged package.
                std::printf("cannot read %s\n", source.c_str());
                result = CompressFailed;
            }
            qint64 copied = 0;
            while (result == CompressDone) {
                const qint64 n = file.read(buffer.data(), qint64(buffer.size()));
                // Zero is the end of the file and a negative count is a read error, which fails
                // the whole package.
                if (n <= 0) {
                    if (n < 0)
                        result = CompressFailed;
                    break;
                }
                if (archive_write_data(out, buffer.data(), std::size_t(n)) < 0) {
                    std::printf("%s\n", archive_error_string(out));
                    result = CompressFailed;
                    break;
                }
                copied += n;
                // The count covers finished entries plus the whole KiB of this one, so a large
                // file moves the bar while it is being copied.
                const qint64 doneKib = totalKib + copied / 1024;
                if (doneKib - reportedKib >= stepKib) {
                    reportedKib = doneKib;
                    emit dialog.SetProgressValue(int32_t(std::min<qint64>(doneKib, INT32_MAX)));
                }
                // Tested after each block of at most 64 KiB, so a cancel does not have to wait for
                // the end of a large file.
                if (dialog.IsCancelled())
                    result = CompressCancelled;
            }
        }
        totalKib += (size + 1023) / 1024;
        archive_entry_free(entry);
    }
    archive_read_close(disk);
    archive_read_free(disk);
    emit dialog.SetProgressValue(int32_t(std::min<qint64>(totalKib, INT32_MAX)));
    // Closing writes the directory at the end of the zip, so an error here means an unusable
    // archive. An earlier cancel or failure keeps its own result.
    if (archive_write_close(out) != ARCHIVE_OK && result == CompressDone)
        result = CompressFailed;
    archive_write_free(out);
    // The archive has been freed by now, so its file is closed; Windows would refuse to delete it
    // while open.
    if (result != CompressDone && QFile::exists(archivePath))
        QFile::remove(archivePath);
    return result;
}

} // namespace

// The first listed format is the one used for new files. An edition without formats gives a lone
// dot.
QString CompositeShotExtension(int edition)
{
    const QStringList formats = KespFileFilter::CompositeShotFormats(edition);
    return QLatin1Char('.') + (formats.isEmpty() ? QString() : formats.first().toLower());
}

// The folder is joined to the name as it stands, so it must end with a slash. If "Shot" is taken,
// the next names tried are "Shot [2]" and "Shot [3]", each with the extension.
QString FreePackagePath(const QString& folder, const QString& name, int edition)
{
    const QString extension = CompositeShotExtension(edition);
    QString path = folder + name + extension;
    for (int counter = 2; QFileInfo::exists(path); ++counter)
        path = folder + name + QStringLiteral(" [%1]").arg(counter) + extension;
    return path;
}

CompressResult CompressFolderToZip(const QString& source, const QString& archive, QWidget* parent)
{
    // Entries are named from the source's parent on; the process's current folder stays.
    const QFileInfo info(source);
    const QString root = QDir::cleanPath(info.absoluteFilePath());
    QString parentFolder = QFileInfo(root).absolutePath();
    // A parent that is the root of the file system already ends with a slash, and a second one
    // would keep the prefix from matching.
    if (!parentFolder.endsWith(QLatin1Char('/')))
        parentFolder += QLatin1Char('/');
    // The archive library works on encoded bytes, so the prefix is encoded in the same way as the
    // root before the two are compared.
    const QByteArray prefix = QFile::encodeName(parentFolder);
    const QString archivePath = QFileInfo(archive).absoluteFilePath();
    const qint64 kib = FolderKib(root);

    auto* dialog = new common::AsyncProgressDialog(Tr("Compressing Files"), 0, parent);
    emit dialog->SetProgressDescription(Tr("Compressing files: ") + info.fileName());
    // The maximum is at least 1 even for an empty folder, and is held to what the signal's 32-bit
    // value can carry.
    emit dialog->SetProgressMax(int32_t(std::clamp<qint64>(kib, 1, INT32_MAX)));
    // Starts as a failure, so a job that never sets it is not taken for a success. The job writes
    // through a reference to this local, so it must have ended before exec() returns.
    std::atomic<int> result{CompressFailed};
    // One percent of the total, but at least 1 KiB: a package of 256000 KiB reports after every
    // 2560 KiB or more, about a hundred times.
    const qint64 step = std::max<qint64>(1, kib / 100);
    dialog->Start([&result, root, prefix, archivePath, step, dialog] {
        result = CompressJob(root, prefix, archivePath, step, *dialog);
    });
    dialog->exec();
    return CompressResult(result.load());
}

bool ContainsCompositeShotFiles(const QString& path, int edition)
{
    if (path.size() < 8 || !QFileInfo::exists(path))
        return false;
    const QStringList extensions = UpperExtensions(edition);
    // With no extensions nothing could match, so the whole walk is spared.
    if (extensions.isEmpty())
        return false;
    // The iterator walks level by level without recursion; folders it cannot list give nothing.
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (HasExtension(it.fileName(), extensions))
            return true;
    }
    return false;
}

std::vector<QString> TemplateFolders()
{
    std::vector<QString> folders;
    const QString installed = common::KespApplication::RegistryPath(L"Objects");
    const QString own =
        QDir(platform::KnownFolders::Path(platform::KnownFolder::AppLocalData)).filePath(QStringLiteral("Objects"));
    // The installed folder comes before the user's own, and this order carries through to the
    // callers.
    for (const QString& folder : {installed, own}) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            continue;
        // Both paths are made absolute and cleaned so that two spellings of one folder compare
        // equal and it is listed once.
        const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        if (std::find(folders.begin(), folders.end(), clean) == folders.end())
            folders.push_back(clean);
    }
    return folders;
}

bool ObjectsFolderHasCompositeShots(int edition)
{
    for (const QString& folder : TemplateFolders())
        if (ContainsCompositeShotFiles(folder, edition))
            return true;
    return false;
}

// Appends to the list without clearing it, so the results of several folders can be gathered by
// repeated calls.
void CollectInstalledTemplates(int edition, const QString& folder, std::vector<InstalledTemplateData>& list,
                               const QString& category)
{
    if (folder.size() < 8 || !QFileInfo::exists(folder))
        return;
    const QStringList extensions = UpperExtensions(edition);
    // Depth first from a list of folders still to read, never by recursion: sub-folders are
    // pushed in reverse so they are read in listing order.
    std::vector<std::pair<QString, QString>> pending{{folder, category}};
    while (!pending.empty()) {
        // This is a copy and not a reference, because the element is removed on the next line.
        const auto [current, currentCategory] = pending.back();
        pending.pop_back();
        const QFileInfoList entries =
            QDir(current).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        std::vector<std::pair<QString, QString>> folders;
        for (const QFileInfo& entry : entries) {
            const bool match = HasExtension(entry.fileName(), extensions);
            // Linked folders are not entered, which keeps a link that points back up the tree from
            // looping for ever.
            if (entry.isDir() && !entry.isSymLink()) {
                // A folder whose own name has a matching extension gives its base name as category
                // to everything below it. The outermost one wins: a matching folder "Smoke" inside
                // a matching folder "Fire" still lists its files under "Fire".
                folders.emplace_back(entry.absoluteFilePath(),
                                     match && currentCategory.isEmpty() ? entry.completeBaseName() : currentCategory);
            } else if (match && entry.isFile()) {
                // A picture belongs to a template when it lies beside it under the same base name;
                // otherwise the path stays empty.
                const QString picture =
                    entry.absolutePath() + QLatin1Char('/') + entry.completeBaseName() + QStringLiteral(".png");
                list.push_back({entry.absoluteFilePath(), entry.completeBaseName(), currentCategory,
                                QFileInfo(picture).isFile() ? picture : QString(), false});
            }
        }
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            pending.push_back(*it);
    }
}

CompressResult SaveCompositeShotTemplate(const TemplateSaveInfo& info, int edition,
                                         const std::shared_ptr<common::KespDocument>& document,
                                         const std::shared_ptr<ledra::CompositionAsset>& composite, QWidget* parent)
{
    // Missing input ends as a cancel, so no error box is shown.
    if (info.filePath.isEmpty() || !document || !composite)
        return CompressCancelled;
    QWidget* window = parent ? parent->window() : nullptr;
    // Held in an optional so that the cursor can be restored before a message box opens, and not
    // only at the end of the function.
    std::optional<kivo::CursorUtilities::AutoRevertCursor> busy;
    busy.emplace(Qt::BusyCursor);
    // The names given in the dialog are the ones the shot's published properties show from now on,
    // in the package too.
    composite->Template().SetTemplatePropertyUI(info.publishedProperties);
    const QFileInfo target(info.filePath);
    const auto fail = [&](const char* text) {
        busy.reset();
        QMessageBox::critical(window, QString(), Tr(text).arg(QDir::toNativeSeparators(info.filePath)),
                              QMessageBox::Ok);
        return CompressFailed;
    };
    // The package is put together in a folder of its own beside the target, so neither a failed
    // save nor the clean-up touches what the target holds until the archive is finished.
    if (target.isDir())
        return fail("The composite shot could not be saved to %1");
    // Being beside the target puts the folder on the same volume, which lets the final step be a
    // plain rename. Qt fills in the six X characters with a unique suffix and removes the folder
    // with its contents when this object goes out of scope.
    QTemporaryDir work(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral("-XXXXXX"));
    if (!work.isValid())
        return fail("The composite shot could not be saved to %1");
    // The folder bears the target's full file name because it becomes the top folder of every
    // entry in the archive.
    const QString folder = work.filePath(target.fileName());
    // The export takes the cache by reference, so one has to exist before the call.
    if (!document->FontCache())
        document->CreateFontCache();
    if (!common::ProjectIO::ExportCompositeShotPackage(edition, folder, document->Project(), composite,
                                                       *document->FontCache()))
        return fail("The composite shot could not be saved to %1");
    if (!info.thumbnailPath.isEmpty() && QFileInfo(info.thumbnailPath).isFile()) {
        composite->SetThumbnailPath(info.thumbnailPath.toStdWString());
        QPixmap picture(info.thumbnailPath);
        // The picture is only ever reduced: a height of 1024 becomes 256, while a height of 100
        // stays as it is.
        picture = picture.scaledToHeight(std::min(256, picture.height()), Qt::SmoothTransformation);
        QFile file(folder + QLatin1Char('/') + target.baseName() + QStringLiteral(".png"));
        if (file.open(QIODevice::WriteOnly))
            picture.save(&file, "PNG");
    } else {
        composite->SetThumbnailPath(std::wstring());
    }
    // Placed beside the exported folder and not in it, or the archive would be packing itself.
    const QString temporary = work.filePath(target.fileName() + QStringLiteral(".tmpcvcs"));
    CompressResult result = CompressFolderToZip(folder, temporary, window);
    if (result == CompressDone) {
        std::error_code error;
        // Only here is the target replaced. The overload with an error code reports a failure
        // without throwing, and the temporary archive then goes with the work folder.
        std::filesystem::rename(QFile::encodeName(temporary).toStdString(),
                                QFile::encodeName(target.absoluteFilePath()).toStdString(), error);
        if (error)
            result = CompressFailed;
    }
    busy.reset();
    // A cancel is the user's own choice and returns without a message.
    if (result == CompressFailed)
        QMessageBox::critical(
            window, QString(),
            Tr("Failed to compress the composite shot files to %1").arg(QDir::toNativeSeparators(info.filePath)),
            QMessageBox::Ok);
    return result;
}

} // namespace kesp::ui::media
