#pragma once

#include <QString>

#include <functional>

namespace kesp::ui {

/// The free space of the volume that holds a path.
struct VolumeSpace {
    /// Bytes the user may still write there; -1 when the volume cannot be measured.
    qint64 bytesAvailable = -1;
    /// The volume's mount point.
    QString rootPath;

    /// The volume of `path`, or of its nearest existing parent folder when the path does not
    /// exist yet; measured by QStorageInfo unless a probe is set.
    static VolumeSpace Of(const QString& path);

    using Probe = std::function<VolumeSpace(const QString& path)>;
    /// Replaces the measurement for the whole process (test programs); an empty probe goes back
    /// to QStorageInfo.
    static void SetProbe(Probe probe);
};

} // namespace kesp::ui
