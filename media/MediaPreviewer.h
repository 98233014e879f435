#pragma once

#include "common/LedraMetaTypes.h"
#include "engines/tovel/WaveformPreview.h"
#include "qvtl/QvID.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QSize>

#include <functional>
#include <memory>

namespace kesp::ui::media {

/// Computes the thumbnails of the bin's rows off the GUI thread: a still image scaled from its
/// file, or the first frames of video decoded through the asset's media backend. Each asset has
/// at most one answer per kind in flight; a newer request for the same asset and kind makes the
/// older answer be dropped. Waveforms are drawn from the audio stream's peak file. Answers arrive on the GUI thread
/// through the signals.
class MediaPreviewer : public QObject {
    Q_OBJECT

public:
    enum PreviewKind { PreviewImage = 0, PreviewMediaFrame = 1, PreviewWaveform = 2 };

    explicit MediaPreviewer(QObject* parent = nullptr);
    ~MediaPreviewer() override;

    /// The size previews are scaled to fit, keeping their aspect ratio (106 x 60 by default).
    void SetPreviewSize(const QSize& size);
    QSize PreviewSize() const;
    /// The size of waveform pictures in device-independent pixels; invalid (the default) makes
    /// every waveform fail.
    void SetWaveformSize(const QSize& size);
    QSize WaveformSize() const;

    /// An image asset's file, scaled.
    void RequestImage(const ledra::AssetPtr& imageAsset);
    /// Frame `frame` of a media asset's video (a sequence's frame counted from its first file).
    void RequestMediaFrame(const ledra::AssetPtr& mediaAsset, int frame);
    /// The picture of a media asset's sound from its audio stream's peak file, drawn at the
    /// waveform size times `devicePixelRatio`; "The audio waveform cannot be displayed." on failure.
    void RequestWaveform(const ledra::AssetPtr& mediaAsset, tovel::WaveformPreview::Style style,
                         tovel::WaveformPreview::Scale scale, double devicePixelRatio);
    /// Waits for every running loader and forgets every pending request; no answer follows.
    void Clear();
    /// Loaders still running.
    int PendingCount() const;

    /// The scaling every preview gets; public so that a caller can compare with its own images.
    static QImage Scaled(const QImage& image, const QSize& size);

    struct LoadResult {
        QImage image;
        QString error;
    };
    using Watcher = QFutureWatcher<LoadResult>;

signals:
    void ImageReady(kesp::ledra::AssetPtr imageAsset, QImage preview);
    void MediaFrameReady(kesp::ledra::AssetPtr mediaAsset, int frame, QImage preview);
    void MediaWaveformReady(kesp::ledra::AssetPtr mediaAsset, kesp::tovel::WaveformPreview::Style style,
                            kesp::tovel::WaveformPreview::Scale scale, QImage preview);
    void Error(kesp::ledra::AssetPtr asset, QString errorMessage);

private:
    Watcher* NewWatcher();
    void Start(int kind, const ledra::AssetPtr& asset, const QFuture<LoadResult>& load,
               const std::function<void(const QImage&)>& ready);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::media
