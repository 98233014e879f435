#pragma once

#include <QImage>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kesp::ledra {
class MediaAsset;
class MediaAssetReader;
} // namespace kesp::ledra

namespace kesp::ui::trimmer {

/// Decodes the frames of a requested range ahead of the playhead on a worker thread, into a
/// small pool of reused buffers; the GUI thread takes each frame out when it is to be shown.
class TrimmerFrameLoader {
public:
    TrimmerFrameLoader();
    ~TrimmerFrameLoader();
    TrimmerFrameLoader(const TrimmerFrameLoader&) = delete;
    TrimmerFrameLoader& operator=(const TrimmerFrameLoader&) = delete;

    /// How many frames of `bufferSize` bytes wait at most: about 250 MiB of them, 4 to 10.
    static int PoolCapacity(int bufferSize);
    /// The reader's resolution code of a downsample mode: 0 quarter (2), 1 half (1), else full (0).
    static int ResolutionCode(int mode);

    void SetAsset(const std::shared_ptr<ledra::MediaAsset>& asset);
    void Reset();
    void Stop();
    /// Frames [first, end) at the downsample mode; the caller then sleeps 200 ms.
    void Request(int first, int end, int mode);
    /// The playback looped back to the start of the same range.
    void RestartRequest();
    /// True when `Image` now holds that frame. Waits at most 500 ms for the frame being decoded.
    bool TakeFrame(int frame);
    /// The frame last taken; it may share a pooled buffer until the next call to the loader.
    const QImage& Image() const { return m_image; }
    bool HasReader() const;
    int Capacity() const;

private:
    struct Record {
        int capacity = 0;
        int resolution = 0;
        int frame = -1;
        int width = 0;
        int height = 0;
        int bytesPerLine = 0;
        std::vector<unsigned char> buffer;
        int result = 23;
    };
    using RecordPtr = std::unique_ptr<Record>;

    void Run();
    void Decode(int first, int end, int mode, const std::shared_ptr<ledra::MediaAssetReader>& reader);
    /// Pool lock held: resets the record and puts it in the free list.
    void Recycle(RecordPtr record);
    bool TakeFinished(int frame, int resolution);
    /// The reader set up last changed state: asleep stops the loader, any other change sets
    /// the asset up again with the reader it has now. GUI thread.
    void OnReaderStateChange(const ledra::MediaAssetReader* reader, int state);

    std::weak_ptr<ledra::MediaAsset> m_asset;
    double m_pixelAspect = 1.0;
    std::shared_ptr<ledra::MediaAssetReader> m_reader;
    int m_frameCount = 0;
    int m_bufferSize = 0;
    std::vector<RecordPtr> m_finished;
    QImage m_image;
    std::vector<RecordPtr> m_free;
    /// Pool lock: the record whose buffer the last picture handed out wraps, and that record
    /// once recycled, held aside from the free list until the next picture is handed out.
    const Record* m_shownRecord = nullptr;
    RecordPtr m_shown;
    std::mutex m_poolLock;
    int m_capacity = 0;
    int m_requestFirst = -1;
    int m_requestEnd = -1;
    int m_requestMode = 2;
    std::vector<RecordPtr> m_decoded;
    std::condition_variable m_condition;
    bool m_stop = false;
    bool m_pending = false;
    bool m_abort = false;
    bool m_running = false;
    int m_restartFrame = -1;
    int m_currentFrame = -1;
    mutable std::mutex m_lock;
    /// Watched weakly by the readers' state-change callbacks, which may outlive the loader.
    const std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::thread m_worker;
};

} // namespace kesp::ui::trimmer
