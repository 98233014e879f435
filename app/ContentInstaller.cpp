/*
 * Unpacks an archive into a folder, reading it twice: a first reader sums the entry sizes for the
 * progress range, and a second one writes the files. Each entry passes through name decoding, the
 * name and link checks and a time comparison before its data goes into a QSaveFile. A refused or
 * unwritable entry is reported and skipped, while damaged data or a cancel ends the run. Error
 * messages gather in one string, and the list of files reaches the caller only at the end.
 */
#include "app/ContentInstaller.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>

namespace kesp::ui::common {
namespace {

// Serves both as libarchive's read size for the archive file and as the size of the buffer that
// entry data passes through.
constexpr size_t kBlockSize = 65536;
// POSIX file-type bits in octal: a mode of 0100644 masked with 0170000 gives 0100000, a regular
// file.
constexpr mode_t kTypeMask = 0170000;
constexpr mode_t kDirectory = 0040000;
constexpr mode_t kRegular = 0100000;

QString Tr(const char* text) { return QCoreApplication::translate("ContentInstaller", text); }

// Rounds up to whole KiB: 1 and 1024 bytes give 1, 1025 give 2. Zero and negative sizes give 0, so
// they cannot move the progress backwards.
int KiB(la_int64_t size) { return size <= 0 ? 0 : static_cast<int>((size + 1023) / 1024); }

struct ReaderDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<archive, ReaderDeleter>;

// Returns null when any step fails; the unique_ptr then frees the half-prepared handle. The caller
// gets no reason, only the null.
Reader OpenReader(const QString& path)
{
    Reader reader(archive_read_new());
    if (!reader || archive_read_support_filter_all(reader.get()) != ARCHIVE_OK
        || archive_read_support_format_all(reader.get()) != ARCHIVE_OK)
        return nullptr;
    // The encoded name is a temporary that lives until the end of this condition, long enough for
    // the open call that reads it.
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), kBlockSize) != ARCHIVE_OK)
        return nullptr;
    return reader;
}

QString EntryName(archive_entry* entry)
{
    // The UTF-8 form is null when the stored name cannot be converted; the raw bytes are then read
    // in the local file-name encoding. With neither, the name is empty and IsSafeName refuses the
    // entry.
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const char* raw = archive_entry_pathname(entry))
        return QFile::decodeName(raw);
    return QString();
}

// An entry name stays inside the destination only when it is relative and has no ".."
// component, whichever separator the archive used.
bool IsSafeName(const QString& name)
{
    // Refuses absolute names with either separator, and drive forms such as "C:x", recognised by
    // the colon in second place.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return false;
    // Whole components are compared, so "a\..\b" splits into "a", "..", "b" and is refused, while
    // "a..b" passes.
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

// The target's nearest existing folder must resolve inside the destination, so a link that
// already sits in the destination cannot carry a write elsewhere.
bool ResolvesInside(const QString& target, const QString& canonicalDestination)
{
    QFileInfo info(target);
    // A link standing at the target itself is refused here, because the walk below looks only at
    // the folders above it.
    if (info.isSymLink())
        return false;
    QString folder = info.absolutePath();
    // Climbs to the first folder that exists: for /d/a/b/c.txt with only /d present it tries
    // /d/a/b, /d/a, then /d. A root is its own parent, which ends the loop when nothing exists.
    while (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return false;
        folder = parent;
    }
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // The added slash keeps a sibling out: /data/content-old starts with /data/content but not
    // with /data/content/.
    return canonical == canonicalDestination || canonical.startsWith(canonicalDestination + QLatin1Char('/'));
}

void AddError(QString* errorText, const QString& message)
{
    // Callers may pass null, and the message is then dropped. Otherwise messages are kept one per
    // line, without a trailing line break.
    if (!errorText)
        return;
    if (!errorText->isEmpty())
        errorText->append(QLatin1Char('\n'));
    errorText->append(message);
}

class DialogProgress : public ExtractProgress {
public:
    // The range 0 to 0 shows a busy indicator until SetMaximum supplies the real total.
    DialogProgress(const QString& archivePath, QWidget* parent)
        : m_dialog(Tr("Installing: ") + QFileInfo(archivePath).fileName(), Tr("Cancel"), 0, 0, parent,
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    {
        m_dialog.setWindowModality(Qt::WindowModal);
    }
    void SetMaximum(int kib) override { m_dialog.setRange(0, kib); }
    // For a modal dialog setValue also processes pending events, which is how a click on Cancel
    // gets noticed. Extract therefore calls SetValue before each WasCanceled.
    void SetValue(int kib) override { m_dialog.setValue(kib); }
    bool WasCanceled() const override { return m_dialog.wasCanceled(); }

private:
    QProgressDialog m_dialog;
};

} // namespace

bool ContentInstaller::Extract(const QString& archivePath, const QString& destinationFolder, QWidget* parent,
                               bool* fontInstalled, std::vector<QString>* installedFiles, QString* errorText)
{
    DialogProgress progress(archivePath, parent);
    return Extract(archivePath, destinationFolder, progress, fontInstalled, installedFiles, errorText);
}

bool ContentInstaller::Extract(const QString& archivePath, const QString& destinationFolder, ExtractProgress& progress,
                               bool* fontInstalled, std::vector<QString>* installedFiles, QString* errorText)
{
    // Sizing pass.
    int totalKiB = 0;
    // A libarchive reader only moves forward, so sizing needs a reader of its own. If the archive
    // cannot be opened the total stays 0, and the second open below reports the error.
    if (Reader sizing = OpenReader(archivePath)) {
        archive_entry* entry = nullptr;
        while (archive_read_next_header(sizing.get(), &entry) == ARCHIVE_OK)
            totalKiB += KiB(archive_entry_size(entry));
    }

    Reader reader = OpenReader(archivePath);
    if (!reader) {
        AddError(errorText, Tr("The archive \"%1\" could not be opened.").arg(QDir::toNativeSeparators(archivePath)));
        return false;
    }
    if (!QDir().mkpath(destinationFolder)) {
        AddError(errorText,
                 Tr("The folder \"%1\" could not be created.").arg(QDir::toNativeSeparators(destinationFolder)));
        return false;
    }
    // Taken after mkpath, because canonicalFilePath returns an empty string for a folder that does
    // not exist.
    const QString canonicalDestination = QFileInfo(destinationFolder).canonicalFilePath();

    progress.SetMaximum(totalKiB);
    std::vector<QString> written;
    int finishedKiB = 0;
    bool canceled = false;
    archive_entry* entry = nullptr;
    std::unique_ptr<char[]> block(new char[kBlockSize]);

    bool stoppedOnDamage = false;
    int headerResult = ARCHIVE_OK;
    // A warning still delivers a usable entry, so the loop goes on; any other result ends it and
    // is judged after the loop.
    while ((headerResult = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK
           || headerResult == ARCHIVE_WARN) {
        progress.SetValue(finishedKiB);
        if (progress.WasCanceled()) {
            canceled = true;
            break;
        }
        const QString name = EntryName(entry);
        const int entryKiB = KiB(archive_entry_size(entry));
        const mode_t type = archive_entry_filetype(entry) & kTypeMask;
        const QString target = destinationFolder + QLatin1Char('/') + name;
        const bool isLink = archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr;
        if (!IsSafeName(name) || isLink || !ResolvesInside(target, canonicalDestination)) {
            AddError(errorText,
                     Tr("The archive entry \"%1\" was not installed because it points outside the "
                        "destination folder.")
                         .arg(name));
            // Each skipped entry still adds its full size, so the bar keeps in step with the total
            // from the sizing pass.
            finishedKiB += entryKiB;
            continue;
        }

        if (type == kDirectory) {
            if (!QFileInfo::exists(target))
                QDir().mkpath(target);
            finishedKiB += entryKiB;
            continue;
        }
        // Entries of other types and entries without content create no file and are neither listed
        // nor reported.
        if (type != kRegular || archive_entry_size(entry) <= 0) {
            finishedKiB += entryKiB;
            continue;
        }

        const QDateTime entryTime = QDateTime::fromSecsSinceEpoch(archive_entry_mtime(entry));
        const QFileInfo targetInfo(target);
        if (targetInfo.exists()) {
            const QDateTime existingTime = targetInfo.lastModified();
            if (!existingTime.isValid())
                throw std::runtime_error("Failed to get last write time.");
            // Equal times count as up to date. Since an installed file receives the entry's time
            // below, a second run over the same archive keeps it and still lists it.
            if (existingTime >= entryTime) {
                written.push_back(targetInfo.absoluteFilePath());
                finishedKiB += entryKiB;
                continue;
            }
        }
        // An archive may hold "a/b.txt" without an entry for "a", so the parent folder is made
        // here as well.
        QDir().mkpath(targetInfo.absolutePath());

        // The new content replaces the old file only once it is complete.
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly)) {
            AddError(errorText, Tr("The file \"%1\" could not be written.").arg(QDir::toNativeSeparators(target)));
            finishedKiB += entryKiB;
            continue;
        }
        qint64 done = 0;
        bool damaged = false;
        bool writeFailed = false;
        for (;;) {
            // Returns the bytes read, 0 at the end of the entry and a negative code on failure.
            const la_ssize_t n = archive_read_data(reader.get(), block.get(), kBlockSize);
            if (n == 0)
                break;
            if (n < 0) {
                damaged = true;
                break;
            }
            if (file.write(block.get(), n) != n) {
                writeFailed = true;
                break;
            }
            done += n;
            // With 10 KiB finished and one full block of 65536 bytes written, this shows 10 + 64 =
            // 74.
            progress.SetValue(finishedKiB + KiB(done));
            if (progress.WasCanceled()) {
                canceled = true;
                break;
            }
        }
        if (damaged || writeFailed || canceled) {
            // After cancelWriting, commit only discards the temporary file, so a file already at
            // the target keeps its old content.
            file.cancelWriting();
            file.commit();
            // Damage leaves the outer loop, since the reader's position can no longer be relied
            // on. A failed write costs only this entry: the next header call skips its unread
            // data.
            if (damaged) {
                AddError(errorText, Tr("The archive entry \"%1\" is damaged and was not installed.").arg(name));
                stoppedOnDamage = true;
                break;
            }
            if (writeFailed) {
                AddError(errorText, Tr("The file \"%1\" could not be written.").arg(QDir::toNativeSeparators(target)));
                finishedKiB += entryKiB;
                continue;
            }
            break;
        }
        if (!file.commit()) {
            AddError(errorText, Tr("The file \"%1\" could not be written.").arg(QDir::toNativeSeparators(target)));
            finishedKiB += entryKiB;
            continue;
        }
        // Reached only for files written in this run; a font that was kept leaves the flag as it
        // was.
        if (fontInstalled && !*fontInstalled) {
            const QString suffix = targetInfo.suffix().toUpper();
            if (suffix == QLatin1String("TTF") || suffix == QLatin1String("OTF"))
                *fontInstalled = true;
        }
        // Times are set after the commit, since writing the content would change them, and
        // setFileTime needs an open file.
        QFile times(target);
        if (times.open(QIODevice::ReadWrite)) {
            times.setFileTime(entryTime, QFileDevice::FileModificationTime);
            times.setFileTime(entryTime, QFileDevice::FileAccessTime);
        }
        written.push_back(QFileInfo(target).absoluteFilePath());
        finishedKiB += entryKiB;
    }

    // A cancel or a damaged entry leaves headerResult short of the end too; the two flags keep
    // this second message from being added for them.
    if (!canceled && !stoppedOnDamage && headerResult != ARCHIVE_EOF)
        AddError(errorText,
                 Tr("The archive \"%1\" is damaged; the rest of it was not installed.")
                     .arg(QDir::toNativeSeparators(archivePath)));
    // A canceled run appends nothing, although files committed before the cancel stay on disk.
    if (installedFiles && !canceled)
        installedFiles->insert(installedFiles->end(), written.begin(), written.end());
    progress.SetValue(totalKiB);
    return true;
}

} // namespace kesp::ui::common
