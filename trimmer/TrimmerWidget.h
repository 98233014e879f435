#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/ProfileType.h"
#include "trimmer/TrimmerModel.h"

#include <QAbstractListModel>
#include <QWidget>

#include <memory>

class QGraphicsLineItem;

namespace kesp::ledra {
class MediaAsset;
class ImageAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {
class MediaPlaybackEngine;
class TrimmerSlider;
} // namespace kesp::ui::common

namespace kesp::ui::trimmer {

class TrimmerFrameLoader;
class TrimmerGpxItem;
class TrimmerGraphicsView;

/// The three values behind the trimmer's counters: the render-timings text (row 0), the
/// playhead (row 1) and the frame count (row 2). Rows are chosen whatever the role.
class TrimmerWidgetModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit TrimmerWidgetModel(QObject* parent = nullptr);
    ~TrimmerWidgetModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    /// Writes both numbers at once inside a model reset.
    void Reset(int playhead, int frameCount);
    int Playhead() const { return m_playhead; }
    int FrameCount() const { return m_frameCount; }
    const QString& Text() const { return m_text; }

private:
    QString m_text;
    int m_playhead = 0;
    int m_frameCount = 0;
};

/// The trimmer panel's content: previews the asset the trimmer model holds (a video frame, a
/// still or an audio waveform), shows and moves the playhead, shows the in and out points,
/// plays the asset with sound, and starts the drag that takes the marked range to a timeline.
class TrimmerWidget : public QWidget, public common::ModelObserverAdaptor<TrimmerModel> {
    Q_OBJECT

public:
    explicit TrimmerWidget(QWidget* parent);
    ~TrimmerWidget() override;

    void ModelChanged(const std::shared_ptr<TrimmerModel>& oldModel,
                      const std::shared_ptr<TrimmerModel>& newModel) override;
    void OnMessage(const common::Message& message) override;

    TrimmerGraphicsView* View() const;
    TrimmerGpxItem* FrameItem() const;
    QGraphicsLineItem* PlayheadLine() const;
    common::TrimmerSlider* Slider() const;
    TrimmerWidgetModel* WidgetModel() const;
    common::MediaPlaybackEngine* Engine() const;
    /// Decodes ahead the frames of a forward playback at normal speed.
    TrimmerFrameLoader* FrameLoader() const;
    int PausedDownsampleMode() const;
    int PlaybackDownsampleMode() const;

    enum PlaybackCommand : int {
        CommandPlay,
        CommandStop,
        CommandShuttleRight,
        CommandShuttleLeft,
        CommandShuttleStop
    };
    void RunPlaybackCommand(int command);
    void SeekToFrame(int frame);
    void StartDrag(bool useVideo, bool useAudio);

    /// Full resolution for media whose proxy is itself downsampled, else `mode`.
    static int EffectiveDownsampleMode(int mode, const std::shared_ptr<ledra::AbstractAsset>& asset);
    /// The engine's tick for a video rate: half a frame period in whole milliseconds, at least 10.
    static int TickInterval(double frameRate);
    /// The source frame a clip-local frame shows.
    int SourceFrameForClipFrame(double frame, const std::shared_ptr<ledra::AbstractSequenceObject>& clip) const;

    /// Part of the preview display, public for the playback path and tests.
    void OnMediaFrameReady(const std::shared_ptr<ledra::MediaAsset>& mediaAsset, int frame, int downsample,
                           const QImage& preview);

private:
    void ShowCurrentAsset();
    void ClearTimeline();
    void Clear();
    void UpdateNameLabel();
    void BindActions();
    void RequestPreview();
    void ShowMessage(const std::shared_ptr<ledra::AbstractAsset>& asset, const QString& text);
    void SetInOutMarkers(int inFrame, int outFrame);
    /// The in and out markers at the source frames a clip of the sequence uses.
    void SetClipMarkers(const std::shared_ptr<ledra::AbstractSequenceObject>& clip);
    void OnImageReady(const std::shared_ptr<ledra::ImageAsset>& imageAsset, const QImage& preview);
    void OnMediaWaveformReady(const std::shared_ptr<ledra::MediaAsset>& mediaAsset, int style, int scale,
                              const QImage& preview);
    void OnWaveformPreviewAvailable(const std::shared_ptr<ledra::MediaAsset>& mediaAsset);
    void OnWaveformStyleChanged();
    void UpdatePlayheadLine(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void Play(int direction, int speed);
    void OnPlaybackStarting(int startFrame, int endFrame, int direction, int speed, bool didLoop);
    void OnPlaybackStarted();
    void OnPlaybackStopped();
    void OnDisplayFrame(const std::shared_ptr<ledra::MediaAsset>& mediaAsset, int frame);
    void OnDownsampleResolutionChanged(common::ProfileType profileType);
    void SetSliderValue(int value);
    void SetPlayButtonIcon(const QString& icon);
    std::shared_ptr<ledra::MediaAsset> ShownMedia() const;
    void MakeEngine(const std::shared_ptr<TrimmerModel>& model);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::trimmer
