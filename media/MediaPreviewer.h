#pragma once

#include "common/LedraMetaTypes.h"
#include "engines/tovel/WaveformPreview.h"
#include "qvtl/QvID.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QSize>

#include <atomic>
#include <memory>

namespace kesp::ledra {
class CompositionAsset;
class ImageAsset;
using ImageAssetPtr = std::shared_ptr<ImageAsset>;
using CompositionAssetPtr = std::shared_ptr<CompositionAsset>;
} // namespace kesp::ledra

namespace kesp::ui::media {

/// Makes the previews of the bin's rows and of the trimmer away from the GUI thread: the
/// picture of a still, one video frame of a media asset (or of its proxy's video) or of a
/// composite shot's pre-render, and the waveform picture of an audio stream.
///
/// Every request takes an independent copy of the asset on the GUI thread; the worker reads
/// only that copy. Per asset and kind one loader runs at a time and one request waits, the
/// newest; results and errors arrive on the GUI thread through the signals, carrying the
/// asset the caller passed. Workers run on Qt's global thread pool; thumbnails, images and
/// waveforms at the lowest thread priority (which the default scheduler of Linux ignores: the
/// calls stay for schedulers that honour them).
class MediaPreviewer : public QObject {
    Q_OBJECT

public:
    /// What a frame is for: its reader, the flags given to the reader and the thread priority.
    enum RequestFramePurpose { Preview = 0, Playback = 1, Thumbnail = 2 };

    /// The outcome of a loader body.
    struct LoadResult {
        bool ok = false;
        QImage image;
        QString error;
    };

    MediaPreviewer();
    ~MediaPreviewer() override;

    /// The box image and frame previews are fitted into; invalid (the default) means no fitting.
    void SetPreviewSize(const QSize& size);
    QSize PreviewSize() const;
    /// The size of waveform pictures in device-independent pixels; invalid (the default) makes
    /// every waveform fail.
    void SetWaveformSize(const QSize& size);
    QSize WaveformSize() const;
    void SetAspectRatioMode(Qt::AspectRatioMode mode);
    Qt::AspectRatioMode AspectRatioMode() const;

    void RequestImage(const ledra::ImageAssetPtr& imageAsset, double devicePixelRatio);
    /// A frame of the asset's proxy video when it has one with video, else of the asset.
    void RequestMediaFrame(const ledra::MediaAssetPtr& mediaAsset, int frame, int downsample, double devicePixelRatio,
                           RequestFramePurpose purpose);
    /// Frame 0 of the composite shot's pre-render at full resolution, as a thumbnail.
    void RequestCompositionFrame(const ledra::CompositionAssetPtr& compAsset, double devicePixelRatio);
    void RequestWaveform(const ledra::MediaAssetPtr& mediaAsset, tovel::WaveformPreview::Style style,
                         tovel::WaveformPreview::Scale scale, double devicePixelRatio);
    /// Cancels everything: waits for every running loader, forgets every waiting request; no
    /// result or error follows for them. Also run on the application's quit and by the destructor.
    void Clear();
    /// Loaders still running.
    int PendingCount() const;

    /// The reader flags of a purpose (12, or 8 for playback), the reader's resolution code of a
    /// downsample (downsample 2 full, 1 half, 0 quarter give the codes 0, 1 and 2) and whether the purpose decodes with
    /// a reader of its own at the lowest priority.
    static int ReaderFlags(RequestFramePurpose purpose);
    static int ResolutionForDownsample(int downsample);
    static bool UsesOwnReader(RequestFramePurpose purpose);
    /// The fitting every image and frame preview gets: the box times the device pixel ratio
    /// (each side rounded) in `mode`, smoothly; the image unchanged for an invalid box.
    static QImage Fitted(const QImage& image, const QSize& box, Qt::AspectRatioMode mode, double devicePixelRatio);
    /// Pixel-aspect correction of a still: width times `factor`, truncated toward zero.
    static QImage AspectCorrected(const QImage& image, double factor);
    /// The process-wide cancel flag: true only while some previewer runs `Clear`.
    static std::atomic<bool>& CancelFlag();

signals:
    void ImageReady(kesp::ledra::ImageAssetPtr imageAsset, QImage preview);
    void MediaFrameReady(kesp::ledra::MediaAssetPtr mediaAsset, int frame, int downsample, QImage preview);
    void MediaWaveformReady(kesp::ledra::MediaAssetPtr mediaAsset, kesp::tovel::WaveformPreview::Style style,
                            kesp::tovel::WaveformPreview::Scale scale, QImage preview);
    void CompositionFrameReady(kesp::ledra::CompositionAssetPtr compAsset, int frame, int downsample, QImage preview);
    void Error(kesp::ledra::AssetPtr asset, QString errorMessage);

private:
    enum Kind { KindImage = 0, KindFrame = 1, KindWaveform = 2 };
    void StartImage(const ledra::AssetPtr& asset);
    void StartFrame(const ledra::AssetPtr& asset);
    void StartWaveform(const ledra::AssetPtr& asset);
    QFutureWatcher<QImage>* NewWatcher(Kind kind, const ledra::AssetPtr& asset);
    /// Takes the watcher's result, frees the asset's slot, starts its waiting request and
    /// returns the error text (empty on success).
    QString Finish(Kind kind, const ledra::AssetPtr& asset, QFutureWatcher<QImage>* watcher, QImage& image);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::media

Q_DECLARE_METATYPE(kesp::ledra::ImageAssetPtr)
Q_DECLARE_METATYPE(kesp::ledra::CompositionAssetPtr)
Q_DECLARE_METATYPE(kesp::tovel::WaveformPreview::Style)
Q_DECLARE_METATYPE(kesp::tovel::WaveformPreview::Scale)
