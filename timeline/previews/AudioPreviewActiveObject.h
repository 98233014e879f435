#pragma once

#include "common/Executor.h"
#include "common/QvIDMetaType.h"
#include "engines/tovel/WaveformPreview.h"
#include "qvtl/QvID.h"
#include "qvtl/thread/QvCriticalSection.h"
#include "qvtl/thread/QvEvent.h"
#include "timeline/previews/PreviewJobs.h"

#include <QImage>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace kesp::ledra {
class MediaAsset;
}

namespace kesp::ui::common {
class KespDocument;
}

namespace kesp::ui::sequence {

/// Draws the waveforms of the audio clips on a worker thread from their streams' peak files.
/// Requests come on the GUI thread; each image goes to its callback on the worker. The last
/// waveform of each clip is kept.
class AudioPreviewActiveObject : public QObject {
    Q_OBJECT
public:
    struct CallbackInfo {
        qvtl::QvID objectID = qvtl::QvID::Null();
        QImage frame;
    };
    using Callback = std::function<void(const CallbackInfo&)>;
    /// Draws into the image's bits; 0 on success. The stream's rate, length in samples,
    /// channels, peak file and offset; then the time range, style and scale.
    using Renderer =
        std::function<int(QImage& image, std::uint32_t rate, std::uint64_t samples, std::uint8_t channels,
                          const std::wstring& peakFile, double offset, double start, double end, int style, int scale)>;

    /// Seconds the merged audio of a clip starts at: its first sample over the conformed rate
    /// when merged and not at sample 0; else, or without a conformed rate, 0.
    static double MergedOffset(bool merged, std::int64_t firstSample, int conformedRate);

    explicit AudioPreviewActiveObject(std::shared_ptr<common::KespDocument> document);
    ~AudioPreviewActiveObject() override;

    void ExtractWaveform(const std::shared_ptr<ledra::MediaAsset>& asset, const qvtl::QvID& clipID, double startTime,
                         double endTime, int width, int height, tovel::WaveformPreview::Style style,
                         tovel::WaveformPreview::Scale scale, Callback callback);

    void Cancel();
    void ClearClip(const qvtl::QvID& clipID);
    bool RemoveJob(const qvtl::QvID& clipID, const qvtl::QvID& jobID);

    /// Test hook: draws with another renderer than the playback library's.
    void SetRenderer(Renderer renderer) { m_renderer = std::move(renderer); }

private:
    /// What a waveform picture shows and how it is drawn.
    struct WaveformShape {
        double startTime = 0.0;
        double endTime = 0.0;
        double offset = 0.0;
        int width = 0;
        int height = 0;
        int style = 0;
        int scale = 0;

        bool SameAs(const WaveformShape& other) const;
    };
    struct Job : WaveformShape {
        qvtl::QvID jobID;
        std::uint32_t sampleRate = 0;
        std::uint64_t sampleCount = 0;
        std::uint8_t channels = 0;
        std::wstring peakFile;
        qvtl::QvID clipID;
        Callback callback;
    };
    struct CachedWaveform : WaveformShape {
        QImage image;
    };

    void Run(const Job& job);

    qvtl::thread::QvEvent m_cancel{qvtl::thread::QvEvent::ManualReset};
    std::shared_ptr<common::KespDocument> m_document;
    PreviewJobs m_jobs;
    std::unordered_map<qvtl::QvID, CachedWaveform> m_cache;
    qvtl::thread::QvCriticalSection m_lock;
    Renderer m_renderer;
    common::Executor m_executor;
};

} // namespace kesp::ui::sequence
