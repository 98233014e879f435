#pragma once

#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/qvmedia/QvMediaProbe.h"

#include <atomic>

namespace tso::media {

/// The reader that `QvMediaBackend` gives a media asset: what probing found, and the reads
/// that need the file again. It holds no file open between calls; while asleep it reads nothing.
class QvMediaReader : public kesp::ledra::MediaAssetReader {
public:
    /// `lastPath` empty: one file; otherwise the first and last file of a numbered range.
    QvMediaReader(const QString& path, const QString& lastPath, MediaFileInfo info);

    int Status() const override;
    bool HasVideo() const override { return m_info.HasVideo(); }
    bool HasAudio() const override { return m_info.HasAudio(); }
    void Sleep() override { m_asleep = true; }
    void Wake() override { m_asleep = false; }
    bool IsAsleep() const { return m_asleep; }

    kesp::ledra::MediaInfo Info() const override;
    bool ReadFrameTimes(std::vector<std::int64_t>& microseconds) override;

    const MediaFileInfo& FileInfo() const { return m_info; }
    const QString& Path() const { return m_path; }

private:
    const QString m_path;
    const QString m_lastPath;
    const MediaFileInfo m_info;
    std::atomic<bool> m_asleep{false};
};

} // namespace tso::media
