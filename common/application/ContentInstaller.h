#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

class QWidget;

namespace kesp::ui::common {

/// Progress of an extraction, in KiB (64-bit: an archive may declare terabytes). The
/// installer's own form is a window-modal progress dialog; tests and batch callers may pass
/// their own.
class ExtractProgress {
public:
    virtual ~ExtractProgress() = default;
    virtual void SetMaximum(qint64 kib) = 0;
    virtual void SetValue(qint64 kib) = 0;
    virtual bool WasCanceled() const = 0;
};

/// Unpacks content archives (every format and filter libarchive reads) into a folder.
class ContentInstaller {
public:
    /// The bytes free for this process on the volume that holds `folder` (an existing folder);
    /// negative when unknown.
    using FreeSpaceQuery = std::function<qint64(const QString& folder)>;

    /// Unpacks `archivePath` into `destinationFolder` with a progress dialog over `parent`
    /// (may be null). Files that are already up to date are kept, modification times are
    /// restored, `*fontInstalled` is set (never cleared) when a TrueType or OpenType font was
    /// written, and the written or kept files are appended to `*installedFiles` (emptied when
    /// the user cancels). A hard link inside the archive is installed as a plain copy of the
    /// file it links to. Entries that are not installed are named in `*errorText` with the
    /// reason: a path outside the folder (absolute, ".." components, a link pointing out),
    /// a symbolic link, a named pipe, a device, a socket, a sparse file, an undeclared size.
    /// A damaged entry, or one holding more data than it declares, ends the run without
    /// touching the file it would have replaced. Returns false, with nothing written, when the
    /// archive cannot be opened or when the sizes it declares exceed the destination's free
    /// space; true otherwise (also on cancel).
    /// Throws std::runtime_error "Failed to get last write time." when an existing file's
    /// time cannot be read.
    static bool Extract(const QString& archivePath, const QString& destinationFolder, QWidget* parent,
                        bool* fontInstalled, std::vector<QString>* installedFiles, QString* errorText = nullptr);

    /// The same with a caller-supplied progress and, when `freeSpace` is set, a caller-supplied
    /// answer to how much space the destination has (else the system's).
    static bool Extract(const QString& archivePath, const QString& destinationFolder, ExtractProgress& progress,
                        bool* fontInstalled, std::vector<QString>* installedFiles, QString* errorText = nullptr,
                        const FreeSpaceQuery& freeSpace = FreeSpaceQuery());
};

} // namespace kesp::ui::common
