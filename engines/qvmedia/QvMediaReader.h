#pragma once

#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/qvmedia/QvMediaProbe.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace tso::media {

/// The reader that `QvMediaBackend` gives a media asset: what probing found, and the reads
/// that need the file again. Only the frame reads keep the file open
/// between calls (so that sequential frames decode forward without a seek), until `Sleep`;
/// while asleep it reads nothing.
class QvMediaReader : public kesp::ledra::MediaAssetReader {
public:
    /// `lastPath` empty: one file; otherwise the first and last file of a numbered range.
    QvMediaReader(const QString& path, const QString& lastPath, MediaFileInfo info);

    int Status() const override;
    bool HasVideo() const override { return m_info.HasVideo(); }
    bool HasAudio() const override { return m_info.HasAudio(); }
    ~QvMediaReader() override;
    void Sleep() override;
    void Wake() override { m_asleep = false; }
    bool IsAsleep() const { return m_asleep; }

    kesp::ledra::MediaInfo Info() const override;
    bool ReadFrameTimes(std::vector<std::int64_t>& microseconds) override;
    bool ReadVideoFrame(int frame, kesp::ledra::VideoFramePixels& pixels) override;
    bool ReadVideoFramePlanes(int frame, kesp::ledra::VideoFramePlanes& planes) override;
    void SetDecodeThreads(int threads) override { m_decodeThreads = threads < 0 ? 0 : threads; }
    /// How many times the frame reads have seeked in the file.
    int SeekCount() const { return m_seekCount.load(); }

    const MediaFileInfo& FileInfo() const { return m_info; }
    const QString& Path() const { return m_path; }

private:
    const QString m_path;
    const QString m_lastPath;
    const MediaFileInfo m_info;
    std::atomic<bool> m_asleep{false};
    struct FrameDecoder;
    /// Decodes frame `frame` of the one file into the decoder's frame (unreferenced by the
    /// caller); the decode lock is held.
    bool DecodeFrame(int frame);
    std::mutex m_decodeMutex;
    std::unique_ptr<FrameDecoder> m_decoder;
    std::atomic<int> m_seekCount{0};
    std::atomic<int> m_decodeThreads{0};
};

} // namespace tso::media
