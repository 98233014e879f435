#pragma once

#include "common/ComThreadPool.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "exporter/writers/ExportDelegate.h"
#include "renderclient/DirectVideo.h"
#include "renderclient/ExportEngines.h"

#include <QObject>
#include <QSharedMemory>
#include <QString>
#include <QUuid>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace kesp::glarn {
class Glarn;
}
namespace kesp::ledra {
class CompositionAsset;
class EditorSequence;
class Project;
} // namespace kesp::ledra
namespace kesp::tovel {
class Tovel;
}

namespace kesp::ui::exporter {

/// Pixel layouts between the renderer and the writers: channels of a channel order, bytes of a
/// channel data type (0 for unknown values) and their product.
int ChannelCount(int channelOrder);
int BytesPerChannel(int channelDataType);
int BytesPerPixel(int channelDataType, int channelOrder);

/// The render client's frame pipeline of one task. Each frame is rendered on the calling thread
/// into one of a ring of buffers (with a renderer that defers its read-back, the frame's pixels
/// reach its buffer while the next frame renders, and its write is queued then), and a job of the exporter's own pool
/// mixes its audio and hands pixels and samples to the delegate, so that rendering overlaps writing by at most the
/// ring's size: eight frames for a delegate that writes one frame at a time (its encoder works
/// while later frames render), and for one that writes concurrently a worker a processor but
/// one (at least two, at most sixteen) with two slots more than workers. A write's failure surfaces when its slot is
/// reused or in `Finish`. On request a 8-bit RGB preview of a frame goes into a shared memory segment keyed by the
/// task. Every operation runs on one thread, the one that holds the OpenGL context.
///
/// A composite shot whose picture over the exported range is one untouched video clip of the
/// output's size and rate (`FindDirectVideoClip`), for a writer that stores its decoded 8-bit
/// 4:2:0 pictures as they are (`ExportDelegate::AcceptsPlanes`, the matrix and range of the
/// clip's first frame), is not rendered: each frame's decoded planes go to the writer unconverted,
/// the sound as before. A frame that does not decode so (or comes with other colour tags) and
/// every frame after it are rendered as usual.
class Exporter : public QObject {
    Q_OBJECT

public:
    /// The renderer and the mixer are kept weakly; either may be null (no video or no audio is
    /// then produced). `frameRate` and `frameCount` are the timeline's.
    Exporter(double frameRate, std::int64_t frameCount, ExportDelegatePtr delegate,
             const std::shared_ptr<ExportRenderer>& renderer, const std::shared_ptr<ExportAudioMixer>& mixer);
    ~Exporter() override;

    /// The exporter of a composite shot: rendered by `renderer`, its sound mixed for the audio
    /// engine's master bus (both engines kept weakly), at the shot's frame rate and length.
    static std::shared_ptr<Exporter> Create(const std::shared_ptr<ledra::Project>& project,
                                            const std::shared_ptr<ledra::CompositionAsset>& composition,
                                            ExportDelegatePtr delegate, const std::shared_ptr<glarn::Glarn>& renderer,
                                            const std::shared_ptr<tovel::Tovel>& audioEngine);
    /// The same for the editing sequence: its frames rendered, its audio clips mixed.
    static std::shared_ptr<Exporter> Create(const std::shared_ptr<ledra::Project>& project,
                                            const std::shared_ptr<ledra::EditorSequence>& sequence,
                                            ExportDelegatePtr delegate, const std::shared_ptr<glarn::Glarn>& renderer,
                                            const std::shared_ptr<tovel::Tovel>& audioEngine);

    virtual ExportDelegatePtr Delegate() const { return m_delegate; }

    /// Creates the preview segment of `width` x `height` RGB pixels (1 to 4096 each) under the
    /// task's key. False with a text when it cannot: the export then runs without preview.
    bool InitPreview(const QUuid& taskId, int width, int height, QString* error);
    /// The timeline frames the task exports, [`first`, `end`); the whole timeline unless told.
    void SetFrameRange(std::int64_t first, std::int64_t end);
    bool Begin(QString* error);
    /// Renders timeline frame `frame` and queues its write; `preview` asks for its preview.
    bool RenderFrame(int frame, bool preview, QString* error);
    /// Waits for every write; false with the first failed write's text.
    bool Finish(QString* error);
    /// Drops the writes that have not started and waits for the running ones.
    bool Abort(QString* error);

    // What the ring was sized to, for the export client's report and for tests.
    int SlotCount() const { return int(m_slots.size()); }
    std::size_t ThreadCount() const { return m_pool.ThreadCount(); }
    std::size_t VideoBufferSize() const { return m_videoBufferSize; }
    std::size_t AudioBufferSize() const { return m_audioBufferSize; }
    std::size_t RowBytes() const { return m_rowBytes; }
    int SamplesPerFrameRoundedUp() const { return m_samplesPerFrameCeil; }
    std::int64_t TotalSamples() const { return m_totalSamples; }
    bool PreviewEnabled() const { return m_previewEnabled; }
    /// Whether the frames since `Begin` went to the writer as decoded pictures, unrendered.
    bool WritesDecodedFrames() const { return m_directReader != nullptr; }

signals:
    void HasPreview();
    void Warning(QString warningString);

private:
    struct Slot {
        std::vector<std::uint8_t> video;
        std::vector<std::uint8_t> audio;
        std::future<int> pendingWrite;
        bool planes = false; ///< `video` holds decoded 4:2:0 planes rather than rendered pixels
    };

    int WriteFrameJob(int frame, Slot& slot);
    /// Tells the delegate of `frame` and queues the write of its slot.
    void QueueWrite(int frame, Slot& slot);
    /// Queues the write of the frame whose pixels a deferred render left waiting, once they are in.
    void QueueHeldFrame(bool collect);
    void LockPreview();
    void UnlockPreview();
    void DisablePreview(const QString& warning);
    void WaitForAll(bool collect);
    /// Chooses the decoded frames' road for the range when it holds; see the class.
    void ChooseDirectVideo();
    /// The decoded planes of `frame` into `slot`; false when they cannot be read as chosen.
    bool ReadPlanes(int frame, Slot& slot);
    /// Leaves the decoded frames' road: this frame and those after are rendered.
    void StartRendering();
    void WritePreviewOfPlanes(const Slot& slot);

    // The engines' adapters an exporter made for itself (`Create`); they hold the engines weakly.
    std::shared_ptr<ExportRenderer> m_ownRenderer;
    std::shared_ptr<ExportAudioMixer> m_ownMixer;
    std::weak_ptr<ExportRenderer> m_renderer;
    std::weak_ptr<ExportAudioMixer> m_mixer;
    ExportDelegatePtr m_delegate;
    std::size_t m_videoBufferSize = 0;
    std::size_t m_audioBufferSize = 0;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::size_t m_current = 0;
    // The frame rendered last whose pixels the renderer delivers with the next render (a
    // renderer that defers its read-back, with a ring of two slots or more), and its slot.
    Slot* m_held = nullptr;
    int m_heldFrame = -1;
    std::size_t m_rowBytes = 0;
    QSharedMemory m_preview;
    bool m_previewEnabled = false;
    std::int64_t m_totalSamples = 0;
    double m_samplesPerFrame = 0;
    int m_samplesPerFrameCeil = 0;
    std::atomic<std::int64_t> m_nextSample{-1};
    glarn::FrameRequest m_exportRequest;
    glarn::FrameRequest m_previewRequest;
    int m_sampleRate = 0;
    common::ComThreadPool m_pool;
    std::atomic<bool> m_aborting{false};

    double m_frameRate = 0;
    std::int64_t m_rangeFirst = 0;
    std::int64_t m_rangeEnd = 0;
    // The clip of a composite shot that may stand for its picture (see the class), found at `Begin`.
    std::function<DirectVideoClip(std::int64_t first, std::int64_t end)> m_findDirectVideo;
    std::shared_ptr<ledra::MediaAssetReader> m_directReader;
    std::int64_t m_directOffset = 0;
    int m_directMatrix = 0;
    bool m_directFullRange = false;
    ledra::VideoFramePlanes m_planes; // the first frame, read when the road was chosen, then spare
    int m_planesFrame = -1; // the timeline frame `m_planes` holds; -1 for none
    bool m_usesRenderer = true; // false while the decoded frames' road is taken: the renderer was not begun
};

} // namespace kesp::ui::exporter
