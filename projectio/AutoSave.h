#pragma once

#include <QFileInfo>
#include <QList>

namespace qvtl {
class QvID;
}

namespace kesp::ui::common {

/// The numbered autosave files of open projects, all in the folder of the `AutoSavePath`
/// preference. A project's files are named by its identifier, the edition's project extension,
/// ".autosave" and a number that only grows:
///
///   0a1b2c3d-....-....-....-............zavpx.autosave1, ...autosave2, ...
///
/// A missing or unreadable folder holds no files. GUI thread.
namespace AutoSave {

/// The autosave interval: the `AutoSaveFrequency` preference (minutes) in milliseconds.
int IntervalMs();
/// The file the project's next autosave is to be written to (its highest number plus one).
QFileInfo LatestFile(const qvtl::QvID& projectId, int edition);
/// Deletes the project's autosave files; the null identifier deletes nothing.
void RemoveFiles(const qvtl::QvID& projectId, int edition);
/// True when the folder holds autosave files of the edition; `files` then receives them, sorted
/// by name, and is left as it was otherwise.
bool HasFiles(QList<QFileInfo>& files, int edition);
/// Deletes every autosave file of the edition.
void RemoveAll(int edition);

/// The number of an autosave file name: the text after its last dot without "autosave"; 0 when
/// that is no number.
int FileNumber(const QString& fileName);

} // namespace AutoSave
} // namespace kesp::ui::common
