#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace kesp::ui::common::DirectoryUtilities {

/// What the file system says about the volume that holds a folder.
struct VolumeInfo {
    bool valid = false;
    bool ready = false;
    QString rootPath;
    std::int64_t bytesAvailable = 0;
    bool readOnly = false; ///< mounted read-only
};

/// The least free space a long write asks for, in MB.
constexpr std::int64_t kMinimumFreeMegabytes = 100;

/// The volume holding `folder`, from the file system (or from the test hook below).
VolumeInfo QueryVolume(const QString& folder);
/// Test hook: answers `QueryVolume` instead of the file system; an empty function restores it.
void SetVolumeQuery(std::function<VolumeInfo(const QString& folder)> query);

/// Tests before a long write that `filePath` can be written: its folder exists, an existing file
/// is writable and can be opened for appending, the volume is ready with at least 100 MB free,
/// and a file can be created beside it (when none can, the text names the volume if it is
/// mounted read-only, else the folder). On failure returns false with a user text in `message`;
/// `message` is left alone on success. Any thread.
bool CheckWritable(const QString& filePath, QString& message);

} // namespace kesp::ui::common::DirectoryUtilities
