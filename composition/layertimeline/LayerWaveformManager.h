#pragma once

#include "engines/tovel/WaveformPreview.h"
#include "qvtl/QvID.h"

#include <QColor>
#include <QFutureWatcher>
#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace kesp::ledra {
class AbstractAsset;
class AssetLayer;
class CompositionAsset;
class Project;
using AssetLayerPtr = std::shared_ptr<AssetLayer>;
} // namespace kesp::ledra

namespace kesp::ui::composition {

/// Draws the waveforms shown in the content strips of asset layers. A request is cut into
/// windows along time, drawn in parallel on Qt's global thread pool from the peak file of the
/// media's audio stream and pasted side by side into one image. The last preview of each of ten
/// assets and the last hundred windows of each asset are kept, so that repainting and
/// scrolling back draw nothing again. Requests and signals live on the GUI thread.
class LayerWaveformManager : public QObject {
    Q_OBJECT
public:
    /// A finished waveform: `firstFrame` and `frameCount` are content frames (from the first
    /// frame of the layer's asset, at the composite shot's rate).
    struct LayerWaveformPreview {
        int firstFrame = 0;
        double frameCount = 0.0;
        QImage image;
        int style = 0;
        int scale = 0;
    };
    /// One slice of a request, in (fractional) media frames of the audio stream.
    struct FrameWindow {
        double start = 0.0;
        double end = 0.0;
        int index = 0;
    };
    struct FrameWindowImage {
        QImage image;
        int index = 0;
    };

    /// The window images of every asset, shared with the workers; every access holds the mutex.
    class FrameWindowImageCache {
    public:
        static constexpr std::size_t Capacity = 100;
        /// The cached image of the asset's window with this start and end, when it has `size`.
        bool Find(const qvtl::QvID& asset, const FrameWindow& window, const QSize& size, QImage& image);
        void Store(const qvtl::QvID& asset, const FrameWindow& window, const QImage& image);
        void Forget(const qvtl::QvID& asset);
        void Clear();
        std::size_t Count(const qvtl::QvID& asset) const;

    private:
        struct Entry {
            double start = 0.0;
            double end = 0.0;
            QImage image;
        };
        /// Most recently used first.
        using Entries = std::list<Entry>;
        mutable std::mutex m_mutex;
        std::unordered_map<qvtl::QvID, Entries> m_assets;
    };

    static constexpr std::size_t PreviewCapacity = 10;

    /// The windows of the media range [start, end] cut into `count`: one window is the whole
    /// range; more are lowered to the whole media frames of the range, and none remain below one.
    static std::vector<FrameWindow> FrameWindows(double start, double end, int count);
    /// The number of windows of a request `pixelWidth` device pixels wide: the setting
    /// `LayerWaveformChunks` when given (`chunks` valid; unreadable or below 1 the computed count), else one
    /// per 100 widget pixels, at least 1, never more than the pixel width.
    static int WindowCount(int pixelWidth, double devicePixelRatio, const QVariant& chunks);
    /// Whether the finished previews and windows are kept: the setting `CacheLayerWaveforms`
    /// when given, on without it.
    static bool CachingOn(const QVariant& setting);

    LayerWaveformManager(const std::shared_ptr<ledra::Project>& project,
                         const std::shared_ptr<ledra::CompositionAsset>& compositeShot, QObject* owner);
    ~LayerWaveformManager() override;

    /// Asks for the waveform of the layer's content shown between the composite-shot frames
    /// `firstFrame` and `lastFrame`, `size` widget pixels large. The answer comes later by one
    /// of the signals, or not at all (no peak file yet, not a media asset). Throws
    /// std::bad_weak_ptr when the project is gone.
    void RequestWaveformPreview(const std::shared_ptr<ledra::AssetLayer>& layer, const QSize& size, int firstFrame,
                                double lastFrame, tovel::WaveformPreview::Style style,
                                tovel::WaveformPreview::Scale scale, double devicePixelRatio);
    /// Stops every running request (waiting for it when `wait`); none of them signals.
    void CancelAll(bool wait);
    void ClearCache();
    /// Drops the kept preview and windows of the layer's asset.
    void Forget(const std::shared_ptr<ledra::AssetLayer>& layer);

    void SetWaveformColor(const QColor& color) { m_waveformColor = color; }
    void SetBackgroundColor(const QColor& color) { m_backgroundColor = color; }

    /// What is running and kept, for tests.
    std::size_t RunningJobs() const { return m_jobs.size(); }
    std::size_t CachedPreviews() const { return m_previews.size(); }
    std::size_t CachedWindows(const qvtl::QvID& asset) const { return m_windows->Count(asset); }

signals:
    void WaveformPreviewIsReady(ledra::AssetLayerPtr assetLayer,
                                kesp::ui::composition::LayerWaveformManager::LayerWaveformPreview preview);
    void Error(ledra::AssetLayerPtr assetLayer, QString errorMessage);

private:
    using Watcher = QFutureWatcher<QImage>;
    struct CachedPreview {
        std::weak_ptr<ledra::AbstractAsset> asset;
        LayerWaveformPreview preview;
        /// The speed of the layer it was drawn for.
        double speed = 1.0;
    };

    void Finished(const ledra::AssetLayerPtr& layer, int first, double length, int style, int scale,
                  const std::shared_ptr<Watcher>& watcher, double devicePixelRatio, bool caching,
                  const std::shared_ptr<ledra::AbstractAsset>& asset, double speed);
    void Emit(const ledra::AssetLayerPtr& layer, const LayerWaveformPreview& preview);
    void EmitError(const ledra::AssetLayerPtr& layer, const QString& message);
    void StorePreview(const std::shared_ptr<ledra::AbstractAsset>& asset, const LayerWaveformPreview& preview,
                      double speed);

    std::weak_ptr<ledra::Project> m_project;
    std::weak_ptr<ledra::CompositionAsset> m_compositeShot;
    QPointer<QObject> m_owner;
    std::map<std::weak_ptr<ledra::AssetLayer>, std::shared_ptr<Watcher>,
             std::owner_less<std::weak_ptr<ledra::AssetLayer>>>
        m_jobs;
    /// Most recently used first.
    std::list<CachedPreview> m_previews;
    std::shared_ptr<FrameWindowImageCache> m_windows;
    QColor m_waveformColor = Qt::white;
    QColor m_backgroundColor = Qt::black;
};

} // namespace kesp::ui::composition

Q_DECLARE_METATYPE(kesp::ledra::AssetLayerPtr)
Q_DECLARE_METATYPE(kesp::ui::composition::LayerWaveformManager::LayerWaveformPreview)
