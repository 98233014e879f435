/*
 * Unpacks an archive read through libarchive into a destination folder, file by file, and collects
 * one message for each problem instead of giving up at the first. Extract reads the archive twice:
 * DeclaredSizes walks the headers to add up what will be written, then, once the free space and
 * the folder are settled, EntryInstaller walks it again and writes. Each entry gets its kind from
 * KindOf, has its name checked against the destination, and is then kept, copied or refused.
 * ExtractProgress runs through both copy loops, counting in KiB and carrying the user's cancel
 * back.
 */
#include "common/application/ContentInstaller.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QProgressDialog>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <limits>
#include <memory>
#include <stdexcept>

namespace kesp::ui::common {
namespace {

// Used both as libarchive's read size and as the size of EntryInstaller's copy buffer, so the copy
// loops may ask for this many bytes and no more.
constexpr size_t kBlockSize = 65536;

// Texts marked with QT_TRANSLATE_NOOP elsewhere are looked up here at run time, so their context
// must stay "ContentInstaller" too.
QString Tr(const char* text) { return QCoreApplication::translate("ContentInstaller", text); }

// Rounds up, so 1 and 1024 bytes give 1 and 1025 gives 2. Dividing first avoids the overflow that
// adding 1023 would cause near the top of the range; zero and negative sizes give 0.
qint64 KiB(qint64 bytes) { return bytes <= 0 ? 0 : bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0); }

// Both values must be non-negative, since the subtraction below would overflow for a negative a.
// With a at the maximum minus 5, adding 5 gives the maximum exactly and adding 6 stays there
// instead of wrapping to a negative total that would pass the free space check.
qint64 SaturatingAdd(qint64 a, qint64 b)
{
    return b > std::numeric_limits<qint64>::max() - a ? std::numeric_limits<qint64>::max() : a + b;
}

struct ReaderDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<archive, ReaderDeleter>;

// Gives a reader placed before the first header, or null when the file cannot be opened. A reader
// only moves forward, so each pass over the archive needs one of its own.
Reader OpenReader(const QString& path)
{
    Reader reader(archive_read_new());
    if (!reader || archive_read_support_filter_all(reader.get()) != ARCHIVE_OK
        || archive_read_support_format_all(reader.get()) != ARCHIVE_OK)
        return nullptr;
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), kBlockSize) != ARCHIVE_OK)
        return nullptr;
    return reader;
}

// Prefers the UTF-8 form; the raw bytes are decoded in the system's file name encoding when
// libarchive has no UTF-8 form to give. With neither, the result is empty, which IsSafeName
// rejects.
QString DecodeName(const char* utf8, const char* raw)
{
    if (utf8)
        return QString::fromUtf8(utf8);
    return raw ? QFile::decodeName(raw) : QString();
}

QString EntryName(archive_entry* entry)
{
    return DecodeName(archive_entry_pathname_utf8(entry), archive_entry_pathname(entry));
}

// The name an entry is known by inside the archive, so that "./a" and "a" are one file.
QString NameKey(const QString& name)
{
    // Both separators and doubled slashes fall together as well: ".\fonts\a" and "fonts//a" become
    // "./fonts/a" and "fonts/a", then both "fonts/a". The size table and the table of installed
    // files are keyed this way, so every lookup in them has to pass through here.
    return QDir::cleanPath(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

// An entry name stays inside the destination only when it is relative and has no ".."
// component, whichever separator the archive used.
bool IsSafeName(const QString& name)
{
    // The colon test catches drive names such as "C:x", which have no leading slash and yet are
    // not relative to the destination.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return false;
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    // Whole components are compared, so "..a/b" is accepted while "a/../b" is refused, even though
    // it would end up inside.
    return !parts.contains(QStringLiteral(".."));
}

// A symbolic link's target stays inside the destination when it is relative and, taken from
// the link's own folder, never climbs above the destination.
bool LinkStaysInside(const QString& name, const QString& linkTarget)
{
    if (linkTarget.isEmpty() || linkTarget.startsWith(QLatin1Char('/')) || linkTarget.startsWith(QLatin1Char('\\'))
        || (linkTarget.size() > 1 && linkTarget.at(1) == QLatin1Char(':')))
        return false;
    // For the link "fonts/a" the folder is "fonts": a target "../b" resolves to "b" and stays
    // inside, while "../../b" resolves to "../b" and does not. The answer only picks the message,
    // as symbolic links are refused either way.
    const QString folder = QFileInfo(NameKey(name)).path();
    const QString resolved = QDir::cleanPath(folder + QLatin1Char('/') + NameKey(linkTarget));
    return resolved != QLatin1String("..") && !resolved.startsWith(QLatin1String("../"));
}

// The target's nearest existing folder must resolve inside the destination, so a link that
// already sits in the destination cannot carry a write elsewhere.
bool ResolvesInside(const QString& target, const QString& canonicalDestination)
{
    QFileInfo info(target);
    // A link at the target itself is refused outright, because the walk below looks at its folder
    // and would not notice it.
    if (info.isSymLink())
        return false;
    QString folder = info.absolutePath();
    // Folders the archive has yet to create do not exist and cannot be resolved, so the walk
    // climbs to the first one that does. Reaching the root without finding one counts as outside.
    while (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return false;
        folder = parent;
    }
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // The added slash keeps a sibling with the same beginning out: "/data/install" must not pass
    // for "/data/inst". The destination has to exist when its canonical path is taken, as a
    // missing folder gives an empty string and the prefix would then be just "/".
    return canonical == canonicalDestination || canonical.startsWith(canonicalDestination + QLatin1Char('/'));
}

// Messages gather one per line, in the order they occur. A caller that passes null gets none, and
// the installation runs the same way.
void AddError(QString* errorText, const QString& message)
{
    if (!errorText)
        return;
    if (!errorText->isEmpty())
        errorText->append(QLatin1Char('\n'));
    errorText->append(message);
}

// What an archive entry is, as far as installing it goes.
enum class EntryKind {
    Folder,
    File, ///< a plain file with data (also a hard link that carries its own data)
    EmptyFile,
    HardLink, ///< a second name of a file earlier in the archive
    SymbolicLink,
    Pipe,
    Device,
    Socket,
    Sparse, ///< a file stored with holes
    // Without a size, neither the free space check nor the limit in CopyArchiveData has a number
    // to go by.
    UndeclaredSize,
    Unknown,
};

// The order of the tests matters: links are settled before the file type is looked at, and the
// size is looked at last, for regular files alone.
EntryKind KindOf(archive_entry* entry)
{
    const auto type = archive_entry_filetype(entry) & AE_IFMT;
    if (archive_entry_symlink(entry) || type == AE_IFLNK)
        return EntryKind::SymbolicLink;
    // A hard link that brings its own data goes on to the switch and is treated as a plain file;
    // one without data needs a copy of the file it names.
    if (archive_entry_hardlink(entry) && archive_entry_size(entry) <= 0)
        return EntryKind::HardLink;
    switch (type) {
    case AE_IFDIR: return EntryKind::Folder;
    case AE_IFIFO: return EntryKind::Pipe;
    case AE_IFCHR:
    case AE_IFBLK: return EntryKind::Device;
    case AE_IFSOCK: return EntryKind::Socket;
    case AE_IFREG: break;
    default: return EntryKind::Unknown;
    }
    // Must come before the last line: libarchive returns 0 for a size that is not set, and the
    // entry would otherwise pass for an empty file.
    if (!archive_entry_size_is_set(entry))
        return EntryKind::UndeclaredSize;
    if (archive_entry_sparse_count(entry) > 0)
        return EntryKind::Sparse;
    return archive_entry_size(entry) > 0 ? EntryKind::File : EntryKind::EmptyFile;
}

// Why an entry of `kind` is not installed; null for the kinds that are.
const char* RefusalText(EntryKind kind)
{
    switch (kind) {
    case EntryKind::SymbolicLink:
        return QT_TRANSLATE_NOOP("ContentInstaller",
                                 "The archive entry \"%1\" was not installed because it is a symbolic link.");
    case EntryKind::Pipe:
        return QT_TRANSLATE_NOOP("ContentInstaller",
                                 "The archive entry \"%1\" was not installed because it is a named pipe.");
    case EntryKind::Device:
        return QT_TRANSLATE_NOOP("ContentInstaller",
                                 "The archive entry \"%1\" was not installed because it is a device.");
    case EntryKind::Socket:
        return QT_TRANSLATE_NOOP("ContentInstaller",
                                 "The archive entry \"%1\" was not installed because it is a socket.");
    case EntryKind::Sparse:
        return QT_TRANSLATE_NOOP("ContentInstaller",
                                 "The archive entry \"%1\" was not installed because it is a sparse file, which "
                                 "this installer does not write.");
    case EntryKind::UndeclaredSize:
        return QT_TRANSLATE_NOOP("ContentInstaller",
                                 "The archive entry \"%1\" was not installed because the archive does not declare "
                                 "its size.");
    case EntryKind::Unknown:
        return QT_TRANSLATE_NOOP("ContentInstaller",
                                 "The archive entry \"%1\" was not installed because it is not a file or a folder.");
    default: return nullptr;
    }
}

const char kOutsideText[] = QT_TRANSLATE_NOOP(
    "ContentInstaller", "The archive entry \"%1\" was not installed because it points outside the destination folder.");

// What the archive declares it will write: its plain files, and a copy for each hard link, of
// the size of the file the link names at the end of its chain (a link may name another link).
// Sizes add up without overflow (a crafted archive may declare exabytes).
struct Declared {
    qint64 bytes = 0;
    qint64 kib = 0; ///< each entry rounded up to a KiB, as the progress counts
};

// Reads headers without writing anything. An archive that cannot be opened gives zeros, and one
// that breaks off gives the sum up to that point; neither is reported here, as Extract and Run do
// that on the second pass. Files that will later be kept or refused are counted too.
Declared DeclaredSizes(const QString& archivePath)
{
    Declared total;
    Reader sizing = OpenReader(archivePath);
    if (!sizing)
        return total;
    QHash<QString, qint64> sizes;
    archive_entry* entry = nullptr;
    int result = ARCHIVE_OK;
    while ((result = archive_read_next_header(sizing.get(), &entry)) == ARCHIVE_OK || result == ARCHIVE_WARN) {
        qint64 size = 0;
        const EntryKind kind = KindOf(entry);
        if (kind == EntryKind::File) {
            size = archive_entry_size(entry);
            sizes.insert(NameKey(EntryName(entry)), size);
        } else if (kind == EntryKind::HardLink) {
            // If "a" holds 10 bytes, "b" links to "a" and "c" links to "b", the lookups give 10
            // each and the total is 30. A link to a name not met earlier counts as 0.
            size = sizes.value(NameKey(DecodeName(archive_entry_hardlink_utf8(entry), archive_entry_hardlink(entry))));
            sizes.insert(NameKey(EntryName(entry)), size);
        }
        total.bytes = SaturatingAdd(total.bytes, size);
        total.kib = SaturatingAdd(total.kib, KiB(size));
    }
    return total;
}

// Gives -1 when the volume cannot be queried; Extract takes a negative value as unknown and skips
// the check.
qint64 SystemFreeSpace(const QString& folder)
{
    const QStorageInfo volume(folder);
    return volume.isValid() && volume.isReady() ? volume.bytesAvailable() : -1;
}

// `path` itself when it is a folder, else its nearest existing parent folder.
QString NearestExistingFolder(const QString& path)
{
    QString folder = QFileInfo(path).absoluteFilePath();
    // The destination may not exist yet, and the volume is queried through a folder that does.
    // Testing for a folder, not mere existence, also steps past a plain file in the path.
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

class DialogProgress : public ExtractProgress {
public:
    DialogProgress(const QString& archivePath, QWidget* parent)
        : m_dialog(Tr("Installing: ") + QFileInfo(archivePath).fileName(), Tr("Cancel"), 0, 0, parent,
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    {
        m_dialog.setWindowModality(Qt::WindowModal);
    }
    // The dialog counts in int: past 2^31 KiB it counts in larger steps.
    void SetMaximum(qint64 kib) override
    {
        // For 3,000,000,000 KiB the step is 1 + 1 = 2 and the dialog's maximum 1,500,000,000,
        // which fits an int. Smaller totals keep a step of 1. SetValue must divide by the same
        // step, so SetMaximum has to come first.
        m_step = kib / std::numeric_limits<int>::max() + 1;
        m_dialog.setRange(0, int(kib / m_step));
    }
    // The limit matters because a hard link counts the real size of the file it copies, which may
    // exceed what the archive declared. On a modal dialog setValue also processes events, so a
    // click on Cancel is noticed here; callers therefore ask WasCanceled after SetValue.
    void SetValue(qint64 kib) override { m_dialog.setValue(int(qMin(kib / m_step, qint64(m_dialog.maximum())))); }
    bool WasCanceled() const override { return m_dialog.wasCanceled(); }

private:
    QProgressDialog m_dialog;
    qint64 m_step = 1;
};

/// One run over an opened archive: installs entry after entry into the destination.
class EntryInstaller {
public:
    // The destination folder must already exist, because its canonical path is taken here. The
    // reader, the progress and the two optional outputs are borrowed and must outlive the run.
    EntryInstaller(archive* reader, const QString& destination, ExtractProgress& progress, QString* errorText,
                   bool* fontInstalled)
        : m_reader(reader)
        , m_destination(destination)
        , m_canonicalDestination(QFileInfo(destination).canonicalFilePath())
        , m_progress(progress)
        , m_errorText(errorText)
        , m_fontInstalled(fontInstalled)
        , m_block(new char[kBlockSize])
    {
    }

    /// Installs every entry until the end, a cancel or damage; reports a damaged archive.
    void Run(const QString& archivePath);
    bool Canceled() const { return m_canceled; }
    // Absolute paths in archive order, including files that were already there and stayed. A name
    // that occurs twice in the archive can be listed twice.
    const std::vector<QString>& Written() const { return m_written; }

private:
    // Stop ends the whole run, while Next covers refused and failed entries too: their message is
    // already recorded and the rest can still be installed.
    enum class Step { Next, Stop };
    // Damaged and Outgrown concern the archive itself and end the run; WriteFailed concerns one
    // target, and the run goes on.
    enum class Copy { Done, Damaged, Outgrown, WriteFailed, Canceled };

    Step InstallEntry(archive_entry* entry);
    Step InstallFile(archive_entry* entry, const QString& name, const QString& target);
    Step InstallLinkedCopy(archive_entry* entry, const QString& name, const QString& target);
    /// Whether an existing file at `target` is as new as the entry and stays (listed as installed).
    bool KeepExisting(const QString& name, const QString& target, const QDateTime& entryTime);
    /// Sets `entryTime` from the entry; true when the existing file stays, else makes the target's folder.
    bool KeepOrMakePath(archive_entry* entry, const QString& name, const QString& target, QDateTime& entryTime);
    /// Commits a complete copy into `target`, or drops an incomplete one and reports why.
    Step Finish(QSaveFile& file, Copy copy, const QString& name, const QString& target, const QDateTime& entryTime);
    Copy CopyArchiveData(QSaveFile& file, qint64 declared);
    Copy CopyFileData(QFile& source, QSaveFile& file);
    /// Commits `file` and records it; false (with the message) when it cannot be committed.
    bool Commit(QSaveFile& file, const QString& name, const QString& target, const QDateTime& entryTime);
    Step Report(Copy copy, const QString& name, const QString& target);
    void Refuse(const char* text, const QString& name) { AddError(m_errorText, Tr(text).arg(name)); }
    void CouldNotWrite(const QString& target)
    {
        AddError(m_errorText, Tr("The file \"%1\" could not be written.").arg(QDir::toNativeSeparators(target)));
    }

    archive* m_reader;
    QString m_destination;
    QString m_canonicalDestination;
    ExtractProgress& m_progress;
    QString* m_errorText;
    bool* m_fontInstalled;
    // Shared by both copy loops, which works because one entry is copied at a time.
    std::unique_ptr<char[]> m_block;
    std::vector<QString> m_written;
    QHash<QString, QString> m_installedByName; ///< entry name key -> file installed or kept for it
    // The base to which the copy loops add the bytes of the entry in hand.
    qint64 m_finishedKiB = 0;
    qint64 m_entryKiB = 0; ///< what the current entry adds to the progress when it is done
    bool m_canceled = false;
};

void EntryInstaller::Run(const QString& archivePath)
{
    bool stopped = false;
    archive_entry* entry = nullptr;
    int headerResult = ARCHIVE_OK;
    // A warning still leaves a usable header, so it is treated like success; the end of the
    // archive and real errors leave the loop.
    while ((headerResult = archive_read_next_header(m_reader, &entry)) == ARCHIVE_OK || headerResult == ARCHIVE_WARN) {
        m_progress.SetValue(m_finishedKiB);
        if (m_progress.WasCanceled()) {
            m_canceled = true;
            return;
        }
        // Entries that copy nothing, such as folders and refused ones, leave this at 0, so a value
        // from the previous entry must not linger.
        m_entryKiB = 0;
        if (InstallEntry(entry) == Step::Stop) {
            stopped = true;
            break;
        }
        m_finishedKiB += m_entryKiB;
    }
    // An entry that stopped the run has reported its own reason, or was canceled, so this message
    // is kept for headers that could not be read.
    if (!stopped && headerResult != ARCHIVE_EOF)
        AddError(m_errorText,
                 Tr("The archive \"%1\" is damaged; the rest of it was not installed.")
                     .arg(QDir::toNativeSeparators(archivePath)));
}

EntryInstaller::Step EntryInstaller::InstallEntry(archive_entry* entry)
{
    const QString name = EntryName(entry);
    // Tested before IsSafeName because names like "./" are common for an archive's top folder and
    // need no message.
    if (NameKey(name) == QLatin1String(".")) {
        // The destination folder itself, made before the run; anything else under that name has
        // nowhere to go, and the user is told so.
        if (KindOf(entry) != EntryKind::Folder)
            Refuse(QT_TRANSLATE_NOOP("ContentInstaller",
                                     "The archive entry \"%1\" was not installed because it names the destination "
                                     "folder itself."),
                   name);
        return Step::Next;
    }
    const QString target = m_destination + QLatin1Char('/') + name;
    // The name is judged as text first; the file system is consulted only for names that pass.
    if (!IsSafeName(name) || !ResolvesInside(target, m_canonicalDestination)) {
        Refuse(kOutsideText, name);
        return Step::Next;
    }
    const EntryKind kind = KindOf(entry);
    switch (kind) {
    case EntryKind::Folder:
        if (!QFileInfo::exists(target))
            QDir().mkpath(target);
        return Step::Next;
    case EntryKind::EmptyFile: return Step::Next;
    case EntryKind::File: return InstallFile(entry, name, target);
    case EntryKind::HardLink: return InstallLinkedCopy(entry, name, target);
    case EntryKind::SymbolicLink: {
        const QString linkTarget = DecodeName(archive_entry_symlink_utf8(entry), archive_entry_symlink(entry));
        Refuse(LinkStaysInside(name, linkTarget) ? RefusalText(kind) : kOutsideText, name);
        return Step::Next;
    }
    default: Refuse(RefusalText(kind), name); return Step::Next;
    }
}

// Equal times keep the existing file: with an entry time of 14:00:05, a file of 14:00:05 stays and
// one of 14:00:04 is replaced. A file whose time cannot be read raises an exception that leaves
// Extract.
bool EntryInstaller::KeepExisting(const QString& name, const QString& target, const QDateTime& entryTime)
{
    const QFileInfo targetInfo(target);
    if (!targetInfo.exists())
        return false;
    const QDateTime existingTime = targetInfo.lastModified();
    if (!existingTime.isValid())
        throw std::runtime_error("Failed to get last write time.");
    if (existingTime < entryTime)
        return false;
    m_written.push_back(targetInfo.absoluteFilePath());
    // A kept file counts as installed, so that a later hard link to this name finds something to
    // copy.
    m_installedByName.insert(NameKey(name), targetInfo.absoluteFilePath());
    return true;
}

EntryInstaller::Step EntryInstaller::InstallFile(archive_entry* entry, const QString& name, const QString& target)
{
    const qint64 declared = archive_entry_size(entry);
    // Set before any early return, so that a kept or unwritable file still moves the progress on
    // by its declared size.
    m_entryKiB = KiB(declared);
    QDateTime entryTime;
    if (KeepOrMakePath(entry, name, target, entryTime))
        return Step::Next;

    // The new content replaces the old file only once it is complete.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        CouldNotWrite(target);
        return Step::Next;
    }
    return Finish(file, CopyArchiveData(file, declared), name, target, entryTime);
}

// Writes an independent copy instead of a link. The source must have been installed or kept
// earlier in this same run; a file that merely lies in the destination is not accepted.
EntryInstaller::Step EntryInstaller::InstallLinkedCopy(archive_entry* entry, const QString& name, const QString& target)
{
    const QString linked = DecodeName(archive_entry_hardlink_utf8(entry), archive_entry_hardlink(entry));
    if (!IsSafeName(linked)) {
        Refuse(kOutsideText, name);
        return Step::Next;
    }
    // The path comes from the table and is never built from the link's text, so a name the archive
    // made up leads nowhere.
    const QString source = m_installedByName.value(NameKey(linked));
    if (source.isEmpty()) {
        Refuse(QT_TRANSLATE_NOOP("ContentInstaller",
                                 "The archive entry \"%1\" was not installed because the file it links to was not "
                                 "installed."),
               name);
        return Step::Next;
    }
    // Measured on disk, since the entry itself declares no data; a kept source may differ in size
    // from the archive's own version.
    m_entryKiB = KiB(QFileInfo(source).size());
    QDateTime entryTime;
    if (KeepOrMakePath(entry, name, target, entryTime))
        return Step::Next;

    QFile in(source);
    QSaveFile file(target);
    if (!in.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly)) {
        CouldNotWrite(target);
        return Step::Next;
    }
    return Finish(file, CopyFileData(in, file), name, target, entryTime);
}

bool EntryInstaller::KeepOrMakePath(archive_entry* entry, const QString& name, const QString& target,
                                    QDateTime& entryTime)
{
    // An entry without a time gives 0, the start of 1970, so practically any existing file counts
    // as newer and stays.
    entryTime = QDateTime::fromSecsSinceEpoch(archive_entry_mtime(entry));
    if (KeepExisting(name, target, entryTime))
        return true;
    // The result is not checked here: if the folder cannot be made, opening the target fails next
    // and that is reported.
    QDir().mkpath(QFileInfo(target).absolutePath());
    return false;
}

EntryInstaller::Step EntryInstaller::Finish(QSaveFile& file, Copy copy, const QString& name, const QString& target,
                                            const QDateTime& entryTime)
{
    if (copy != Copy::Done) {
        // After cancelWriting, commit discards the temporary file and leaves the target as it was,
        // so an older version survives a failed or canceled copy.
        file.cancelWriting();
        file.commit();
        return Report(copy, name, target);
    }
    Commit(file, name, target, entryTime);
    return Step::Next;
}

// Writes at most the declared size, the figure the free space check was based on. For 100,000
// declared bytes, blocks of 65,536 and 34,464 end in Done; a second block of 40,000 gives Outgrown
// before it is written, and data ending after the first block gives Damaged.
EntryInstaller::Copy EntryInstaller::CopyArchiveData(QSaveFile& file, qint64 declared)
{
    qint64 done = 0;
    for (;;) {
        const la_ssize_t n = archive_read_data(m_reader, m_block.get(), kBlockSize);
        if (n == 0)
            return done == declared ? Copy::Done : Copy::Damaged;
        // Every negative code counts as damage, libarchive's warnings included.
        if (n < 0)
            return Copy::Damaged;
        if (n > declared - done)
            return Copy::Outgrown;
        if (file.write(m_block.get(), n) != n)
            return Copy::WriteFailed;
        done += n;
        m_progress.SetValue(m_finishedKiB + KiB(done));
        if (m_progress.WasCanceled())
            return Copy::Canceled;
    }
}

// The source is a finished file on disk, so there is no declared size to hold it to. A read error
// is returned as WriteFailed: the archive is not at fault and the run can go on.
EntryInstaller::Copy EntryInstaller::CopyFileData(QFile& source, QSaveFile& file)
{
    qint64 done = 0;
    for (;;) {
        const qint64 n = source.read(m_block.get(), qint64(kBlockSize));
        if (n == 0)
            return Copy::Done;
        if (n < 0 || file.write(m_block.get(), n) != n)
            return Copy::WriteFailed;
        done += n;
        m_progress.SetValue(m_finishedKiB + KiB(done));
        if (m_progress.WasCanceled())
            return Copy::Canceled;
    }
}

EntryInstaller::Step EntryInstaller::Report(Copy copy, const QString& name, const QString& target)
{
    switch (copy) {
    case Copy::Damaged:
        AddError(m_errorText, Tr("The archive entry \"%1\" is damaged and was not installed.").arg(name));
        return Step::Stop;
    case Copy::Outgrown:
        AddError(m_errorText,
                 Tr("The archive entry \"%1\" holds more data than the archive declares; it was not "
                    "installed, nor was the rest of the archive.")
                     .arg(name));
        return Step::Stop;
    // The data left unread needs no handling, as libarchive skips it when the next header is asked
    // for.
    case Copy::WriteFailed: CouldNotWrite(target); return Step::Next;
    case Copy::Canceled: m_canceled = true; return Step::Stop;
    case Copy::Done: break;
    }
    return Step::Next;
}

bool EntryInstaller::Commit(QSaveFile& file, const QString& name, const QString& target, const QDateTime& entryTime)
{
    if (!file.commit()) {
        CouldNotWrite(target);
        return false;
    }
    const QFileInfo targetInfo(target);
    // The flag is only ever raised, so the caller sets its starting value. It tells of fonts
    // written in this run; a font that was kept does not pass through here.
    if (m_fontInstalled && !*m_fontInstalled) {
        const QString suffix = targetInfo.suffix().toUpper();
        if (suffix == QLatin1String("TTF") || suffix == QLatin1String("OTF"))
            *m_fontInstalled = true;
    }
    // Times are set after the commit, on the file now at the target. They matter to the next run:
    // with the entry's own time on the file, KeepExisting finds it equal and does not write it
    // again. If it cannot be opened, the file still counts as installed.
    QFile times(target);
    if (times.open(QIODevice::ReadWrite)) {
        times.setFileTime(entryTime, QFileDevice::FileModificationTime);
        times.setFileTime(entryTime, QFileDevice::FileAccessTime);
    }
    m_written.push_back(targetInfo.absoluteFilePath());
    m_installedByName.insert(NameKey(name), targetInfo.absoluteFilePath());
    return true;
}

} // namespace

// Shows a dialog for as long as the call lasts and leaves the work to the other overload.
bool ContentInstaller::Extract(const QString& archivePath, const QString& destinationFolder, QWidget* parent,
                               bool* fontInstalled, std::vector<QString>* installedFiles, QString* errorText)
{
    DialogProgress progress(archivePath, parent);
    return Extract(archivePath, destinationFolder, progress, fontInstalled, installedFiles, errorText);
}

// False means that nothing was installed: the archive did not open, did not fit, or the folder
// could not be made. True means the run took place, even if it was canceled, entries were refused
// or the archive proved damaged; errorText holds the details, except for a cancel, which adds no
// message.
bool ContentInstaller::Extract(const QString& archivePath, const QString& destinationFolder, ExtractProgress& progress,
                               bool* fontInstalled, std::vector<QString>* installedFiles, QString* errorText,
                               const FreeSpaceQuery& freeSpace)
{
    const Declared declared = DeclaredSizes(archivePath);
    Reader reader = OpenReader(archivePath);
    if (!reader) {
        AddError(errorText, Tr("The archive \"%1\" could not be opened.").arg(QDir::toNativeSeparators(archivePath)));
        return false;
    }
    // Space is checked before the folder is created, so an archive that does not fit leaves no
    // empty folder behind.
    const QString volumeFolder = NearestExistingFolder(destinationFolder);
    const qint64 free = freeSpace ? freeSpace(volumeFolder) : SystemFreeSpace(volumeFolder);
    // An exact fit is accepted. The need is the full declared sum, with nothing taken off for
    // files that will be kept or replaced.
    if (free >= 0 && declared.bytes > free) {
        const QLocale locale;
        AddError(errorText,
                 Tr("The archive \"%1\" needs %2 of free space, but \"%3\" has only %4 free; nothing "
                    "was installed.")
                     .arg(QDir::toNativeSeparators(archivePath), locale.formattedDataSize(declared.bytes),
                          QDir::toNativeSeparators(volumeFolder), locale.formattedDataSize(free)));
        return false;
    }
    if (!QDir().mkpath(destinationFolder)) {
        AddError(errorText,
                 Tr("The folder \"%1\" could not be created.").arg(QDir::toNativeSeparators(destinationFolder)));
        return false;
    }

    progress.SetMaximum(declared.kib);
    EntryInstaller installer(reader.get(), destinationFolder, progress, errorText, fontInstalled);
    installer.Run(archivePath);
    // New paths are added after whatever the caller's list already holds. After a cancel the list
    // is left as it was, though files finished before it remain on disk.
    if (installedFiles && !installer.Canceled())
        installedFiles->insert(installedFiles->end(), installer.Written().begin(), installer.Written().end());
    // Refused entries add nothing to the progress, so the count may have stopped short; this
    // brings it to the end.
    progress.SetValue(declared.kib);
    return true;
}

} // namespace kesp::ui::common
