#pragma once

#include <QString>

#include <vector>

class QWidget;

namespace kesp::ui::common {

/// Progress of an extraction, in KiB. The installer's own form is a window-modal progress
/// dialog; tests and batch callers may pass their own.
class ExtractProgress {
public:
    virtual ~ExtractProgress() = default;
    virtual void SetMaximum(int kib) = 0;
    virtual void SetValue(int kib) = 0;
    virtual bool WasCanceled() const = 0;
};

/// Unpacks content archives (every format and filter libarchive reads) into a folder.
class ContentInstaller {
public:
    /// Unpacks `archivePath` into `destinationFolder` with a progress dialog over `parent`
    /// (may be null). Files that are already up to date are kept, modification times are
    /// restored, `*fontInstalled` is set (never cleared) when a TrueType or OpenType font was
    /// written, and the written or kept files are appended to `*installedFiles` (emptied when
    /// the user cancels). Entries that would land outside the folder (absolute paths, ".."
    /// components, links) are refused and named in `*errorText`, as is a damaged entry, which
    /// ends the run without touching the file it would have replaced. Returns false, with
    /// nothing written, when the archive cannot be opened; true otherwise (also on cancel).
    /// Throws std::runtime_error "Failed to get last write time." when an existing file's
    /// time cannot be read.
    static bool Extract(const QString& archivePath, const QString& destinationFolder, QWidget* parent,
                        bool* fontInstalled, std::vector<QString>* installedFiles, QString* errorText = nullptr);

    /// The same with a caller-supplied progress.
    static bool Extract(const QString& archivePath, const QString& destinationFolder, ExtractProgress& progress,
                        bool* fontInstalled, std::vector<QString>* installedFiles, QString* errorText = nullptr);
};

} // namespace kesp::ui::common
