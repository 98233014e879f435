#pragma once

#include "common/ModelObserverAdaptor.h"
#include "qvtl/QvID.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <set>
#include <vector>

class QAction;
class QGraphicsView;
class QSplitter;
class QToolButton;

namespace kesp::ledra {
class AbstractPlugin;
class MediaAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {
class AbstractTimelineGpxView;
class ScaleControlWidget;
class SnappingOverlayWidget;
class TimebarGraphicsView;
class TimelineDurationSpinBox;
class TransformActionGroup;
} // namespace kesp::ui::common

namespace kesp::ui::sequence {

class AudioTimelineGpxView;
class AudioTrackListGpxView;
class SequenceTimelineGpxView;
class SequenceActions;
class SequenceModel;
class VideoTimelineGpxView;
class VideoTrackListGpxView;

/// The content of the editor panel: the tool column (the timeline tools, "Settings", "Sync
/// Scrolling" and "Snapping"), the header tool bar ("New Clip", "Make Composite Shot", the
/// key-frame navigation and interpolation buttons, the cache button and "Export"), the current
/// time box, the time bar, the video and audio track headers and timelines in a splitter, and
/// the zoom control. It makes the panel's SequenceActions and hands them to the model, which
/// holds them until this widget goes; every button shows its action.
///
/// The views move together: one zoom for the time bar and both timelines, one horizontal
/// position, each track list with its timeline, and with "Sync Scrolling" the audio area
/// mirroring the video area about the line between them. Film strips and waveforms are asked
/// for again once scrolling or zooming has rested for 500 ms. A press with the selection tool
/// on empty timeline space draws a band over both timelines that selects the clips it covers
/// (with Alt the view's own band selects within that view).
class EditorSequenceWidget : public QWidget, public common::ModelObserverAdaptor<SequenceModel> {
    Q_OBJECT

public:
    EditorSequenceWidget(const std::shared_ptr<SequenceModel>& model, QWidget* parent);
    ~EditorSequenceWidget() override;

    /// The video view and the audio view.
    std::vector<QGraphicsView*> TimelineViews() const;
    VideoTimelineGpxView* VideoTimeline() const;
    AudioTimelineGpxView* AudioTimeline() const;
    VideoTrackListGpxView* VideoTrackList() const;
    AudioTrackListGpxView* AudioTrackList() const;
    common::TimebarGraphicsView* Timebar() const;
    common::ScaleControlWidget* ScaleControl() const;
    common::TimelineDurationSpinBox* CurrentTimeBox() const;
    QSplitter* Splitter() const;
    QWidget* BandOverlay() const;
    common::SnappingOverlayWidget* SnappingOverlay() const;
    SequenceActions* Actions() const;
    /// The frame-fitting commands, enabled while a selected visual clip can be fitted.
    common::TransformActionGroup* TransformActions() const;
    QAction* InOutToContentsAction() const;
    QAction* RemoveEmptyTracksAction() const;
    /// The button of the form with that object name ("toolButtonPointer" ...); null when none.
    QToolButton* Button(const QString& objectName) const;
    /// The panel has become the active one: the time bar shows what the cache holds.
    void Activated();
    int ActivationCount() const;

    /// Looks the sequence's frames up in the render cache and shows the found ones in the time
    /// bar; only while this sequence is the viewer's timeline and the cache is available.
    void RefreshCacheFrames();
    /// Empties the render cache of the sequence and asks for a new frame.
    void ClearTimelineCache();

    /// The offset of the other area when one area of the synchronised pair is `offset` away
    /// from the line between them: scaled from `fromRowHeight` to `toRowHeight` rows, nearest
    /// integer, halves away from zero.
    static int MirroredOffset(int offset, int fromRowHeight, int toRowHeight);

    /// An effect of the effect menus on the selected clips that support it, as one undo step
    /// "Insert Effect(s)"; a null target means the viewer's timeline.
    void InsertEffectOnTimeline(const std::shared_ptr<ledra::AbstractPlugin>& plugin, const qvtl::QvID& targetModelID);
    /// A recording on a new audio track "Voiceover" after the last one, at `startFrame`.
    void OverlayAudioRecording(const std::shared_ptr<ledra::MediaAsset>& mediaAsset, int startFrame);
    /// Asked by the effect menus: whether "insertEffect" with that plug-in identifier applies to
    /// the selected clips. A text that is no identifier answers false.
    /// The effect menus call it by name; the work is done by InsertEffectOnTimeline.
    Q_INVOKABLE void insertEffect() { }
    Q_INVOKABLE bool MethodIsValid(QString methodName, QString actionID);

    void OnMessage(const common::Message& message) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct Private;

    QWidget* BuildToolColumn();
    QWidget* BuildHeader();
    void BuildViews(QSplitter* splitter);
    void ConnectViews();
    void ConnectActions();
    /// The track-select button shows the chosen direction's action and icon; its tool tip says
    /// that holding it offers the other.
    void UpdateTrackSelectButton(int tool);
    void ApplyZoom(double power);
    void ScrolledVertically(bool video, bool fromTimeline, int y);
    void LayoutOverlays(bool dropOverlaysOnly);
    void UpdateBand(const QPoint& overlayPoint);
    void ShowDropIndicator(bool video, const QPoint& globalPt);
    void OnObjectDoubleClicked(const qvtl::QvID& id);
    /// Shows where a drag in the view snapped: the playhead highlight, the slot's line and its
    /// in- or out-point caret.
    void ShowSnap(common::AbstractTimelineGpxView* view, bool start, const QPoint& globalPt);
    /// With the Slice Tool: a red line where a click at the viewport point would slice the clip
    /// under it (snapped, strictly inside the clip); none off clips or without a point.
    void ShowSliceLine(SequenceTimelineGpxView* view, const QPoint* viewPos);

    std::unique_ptr<Private> d;
    std::weak_ptr<SequenceModel> m_model;
    QPointer<SequenceActions> m_actions;
    int m_activations = 0;
    QPointer<QAction> m_inOutToContents;
    QPointer<QAction> m_removeEmptyTracks;
};

} // namespace kesp::ui::sequence
