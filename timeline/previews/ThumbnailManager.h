#pragma once

#include "timeline/previews/AudioPreviewActiveObject.h"
#include "timeline/previews/ThumbnailClient.h"
#include "timeline/previews/VisualPreviewActiveObject.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <memory>
#include <utility>

namespace kesp::ledra {
class AbstractAsset;
class AbstractSequenceObject;
} // namespace kesp::ledra

namespace kesp::ui::sequence {

/// Turns the clips of a timeline view into picture requests (frames and film strips on the
/// video timeline, waveforms on the audio one) and hands the results to the view on the GUI
/// thread. Results that arrive after the view is gone are dropped.
class ThumbnailManager : public QObject {
    Q_OBJECT
public:
    ThumbnailManager(std::shared_ptr<common::KespDocument> document, ThumbnailClient* view);
    ~ThumbnailManager() override;

    /// The height of pictures on a track of a preview size: 0, 23, 55 or 120.
    static int PreviewHeight(int previewSize);
    /// The decode downsample of a proxy scaled to these percentages: 2 at 25 % or less in
    /// either axis, else 1 at 50 % or less, else 0.
    static int ProxyDownsample(double xPercent, double yPercent);

    /// which 0: first and last frames, 1 the first, 2 the last.
    void ExtractFrames(int which, const std::shared_ptr<ledra::AbstractSequenceObject>& clip, double frameRate);
    void ExtractFilmStrip(const std::shared_ptr<ledra::AbstractSequenceObject>& clip, int visibleStart,
                          const QRectF& clipRect, int width, int firstVisibleFrame, int lastVisibleFrame,
                          double frameRate);
    void ExtractWaveform(const std::shared_ptr<ledra::AbstractSequenceObject>& clip, int width, int firstVisibleFrame,
                         int lastVisibleFrame, double frameRate);
    void Cancel();
    void ClearClip(const qvtl::QvID& clipID);

    VisualPreviewActiveObject* VisualObject() const { return m_visual.get(); }
    AudioPreviewActiveObject* AudioObject() const { return m_audio.get(); }

signals:
    void SignalFrameExtracted(qvtl::QvID objectID, VisualPreviewActiveObject::FrameType type, QImage frame);
    void SignalFilmStripExtracted(qvtl::QvID objectID, VisualPreviewActiveObject::FrameType type, QImage frame,
                                  std::pair<int, int> frames);
    void SignalWaveformExtracted(qvtl::QvID objectID, QImage frame, int startFrame, int endFrame);

private:
    /// The asset the clip shows, its proxy's media in its place when `video` / audio has one;
    /// `proxied` tells whether the proxy was taken.
    std::shared_ptr<ledra::AbstractAsset> ClipAsset(const ledra::AbstractSequenceObject& clip, bool video,
                                                    bool* proxied, double* xPercent, double* yPercent) const;
    ThumbnailClient* Client() const { return m_guard ? m_view : nullptr; }

    QPointer<QObject> m_guard;
    ThumbnailClient* m_view;
    std::unique_ptr<VisualPreviewActiveObject> m_visual;
    std::unique_ptr<AudioPreviewActiveObject> m_audio;
};

} // namespace kesp::ui::sequence
