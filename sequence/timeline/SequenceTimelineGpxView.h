#pragma once

#include "common/IdentifierTable.h"
#include "common/ModelObserverAdaptor.h"
#include "composition/dragdrop/DropManager.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "qvtl/IdentifierMap.h"
#include "qvtl/QvID.h"
#include "qvtl/matl/QvVector.h"
#include "timeline/AbstractTimelineGpxView.h"
#include "timeline/previews/ThumbnailClient.h"

#include <boost/any.hpp>

#include <QCursor>
#include <QFont>
#include <QGraphicsRectItem>
#include <QPixmap>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <unordered_map>
#include <unordered_set>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kesp::ledra {
class AbstractAsset;
class AbstractSequenceObject;
class MediaAsset;
class AbstractSequenceTrack;
class Transition;
class EffectInstance;
} // namespace kesp::ledra

namespace kesp::ledra {
class KeyFrame;
} // namespace kesp::ledra

namespace kesp::ui::common {
class ColorLabelManager;
class IndicatorGpxItem;
class TimelineItem;
class ValueGraphCurveGraphicsItem;
class ValueGraphKeyFrameEditor;
class ValueGraphKeyFrameGraphicsItem;
} // namespace kesp::ui::common

namespace kesp::ui::sequence {

class ClipGraphMapping;
class ProxyTrackGpxItem;
class SequenceModel;
class SequenceTimelineGpxView;
class SequenceObjectGpxItem;
class SequenceTrackGpxItem;
class ThumbnailManager;
class TimelineDragDelegate;
class TimelineDropDelegate;
class TransitionGpxItem;

/// A clip drawn on a track row, 40 content units a frame: QGraphicsItem::UserType + 1203 for a
/// visual clip, + 1204 for an audio clip.
class SequenceClipGpxItem : public QGraphicsRectItem {
public:
    SequenceClipGpxItem(const std::shared_ptr<ledra::AbstractSequenceObject>& clip, int kind, double height,
                        SequenceTimelineGpxView* view, QGraphicsItem* parent);
    ~SequenceClipGpxItem() override;
    int type() const override { return m_type; }
    std::shared_ptr<ledra::AbstractSequenceObject> Clip() const { return m_clip.lock(); }
    const qvtl::QvID& ID() const { return m_id; }
    /// The row the item lies on (under one of the row's parts of clip items); null off a row.
    SequenceTrackGpxItem* Row() const;
    /// The rectangle follows the clip's frames.
    void UpdateGeometry();
    void SetHeight(double height);

    /// The first (0) or last (1) frame as extracted; `copy` 0 that picture, 1 its copy 55 high,
    /// 2 the copy 23 high.
    void SetFrameThumbnail(int which, const QImage& image);
    const QPixmap& FrameThumbnail(int which, int copy) const { return (which == 0 ? m_first : m_last)[copy]; }
    /// The film strip or waveform of the visible sequence frames [first, last]; a null picture or
    /// a frame of -1 clears it.
    void SetPreviewStrip(const QPixmap& strip, int first, int last);
    const QPixmap& PreviewStrip() const { return m_strip; }
    int StripFirstFrame() const { return m_stripFirst; }
    int StripLastFrame() const { return m_stripLast; }

    /// The widths in view pixels of the zones at the clip's start and end where a dropped
    /// transition lands: one second of frames, or a quarter of the bar when a second is more
    /// than half of it; an existing transition's own extent; never under 20.
    static void TransitionZoneWidths(const ledra::AbstractSequenceObject& clip, double frameRate, double scale,
                                     double barWidth, int& startWidth, int& endWidth);

    /// The text in the bar: the clip's name ("<No Title>" without one), with " [Offline]" while
    /// its asset is offline; empty once the clip has gone.
    QString DisplayTitle() const;
    /// The number of frames from the clip's start after which its source media runs out (the
    /// clip's length when the source covers it, 0 when the in point lies past the source's end);
    /// -1 for a clip without media or composite-shot source, or one whose source never ends.
    int MediaEndFrame() const;
    /// The clip's colour label (its own, else its asset kind's default); invalid without one.
    QColor LabelColor() const;
    /// The colour of the plane the clip plays; invalid for a clip of any other source.
    QColor PlaneColor() const;
    /// The squares shown through a plane's swatch where its colour is not opaque.
    static QColor CheckerLight() { return QColor(204, 204, 204); }
    static QColor CheckerDark() { return QColor(153, 153, 153); }

    /// Paints the bar with its pictures, as its row does for every bar it shows: `painter` in
    /// the row's coordinates, `widget` the viewport painted (null off screen). The painter comes
    /// back in the same place and strength; its pen and brush may be left changed.
    void PaintBar(QPainter* painter, const QWidget* widget) const;
    /// The bars of one row stack in the order their items were made, as the scene stacks them.
    std::uint64_t StackOrder() const { return m_stackOrder; }
    /// Repaints the bar: the item has no contents of its own, so its row repaints the bar's area.
    void update();

protected:
    /// Draws nothing: the row paints its bars in one pass (see PaintBar). The item stays for
    /// hit-testing, selection and drags, and has no contents, so the scene never paints it.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    /// A change of selection, enabling or visibility repaints the bar.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    /// A press over an edge handle that drags with the present tool is the handle's.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    /// The bar in its colour with its border, title, marks and a plane's swatch, in view pixels
    /// (the painter untransformed; its pen and brush may be left changed);
    /// `pixelsPerUnit` is the view's horizontal scale.
    void PaintBody(QPainter* painter, const ledra::AbstractSequenceObject& clip, const QRectF& bar,
                   double pixelsPerUnit, bool small) const;
    /// Whether the clip lies on an audio track that shows its own value graph over its clips.
    bool OnTrackGraphRow() const;
    /// The same as the public ones, from the clip's asset looked up once by the caller (null
    /// when it has none).
    QString Title(const ledra::AbstractSequenceObject& clip, const ledra::AbstractAsset* asset) const;
    int MediaEndFrame(const ledra::AbstractSequenceObject& clip, const ledra::AbstractAsset* asset) const;
    static QColor PlaneColor(const ledra::AbstractAsset* asset);
    /// Whether the asset is a composite shot's copy that a clip plays as a template.
    static bool IsTemplate(const ledra::AbstractAsset* asset);
    /// The clip's asset in the view's asset list; null without one.
    std::shared_ptr<ledra::AbstractAsset> Asset(const ledra::AbstractSequenceObject& clip) const;

    std::weak_ptr<ledra::AbstractSequenceObject> m_clip;
    qvtl::QvID m_id;
    int m_type = 0;
    double m_height = 0;
    SequenceTimelineGpxView* m_view = nullptr;
    QPixmap m_first[3];
    QPixmap m_last[3];
    QPixmap m_strip;
    int m_stripFirst = -1;
    int m_stripLast = -1;
    std::uint64_t m_stackOrder = NextStackOrder();
    /// The title as last drawn: the text, the font and the room it had, and what it took.
    struct DrawnTitle {
        QString text;
        QFont font;
        int room = -1;
        int width = 0;
        QString elided;
        /// The title's own width with its margin for `text` and `font`, and, once a room as wide
        /// needed it, the title elided to that width.
        int natural = 0;
        bool naturalElidedKnown = false;
        QString naturalElided;
    };
    mutable DrawnTitle m_drawnTitle;

    static std::uint64_t NextStackOrder();
};

/// The video or the audio timeline of the editing sequence: one row per track of its kind with
/// the track's clips. The video rows stack upwards (the first track at the bottom), the audio
/// rows downwards. Film strips and waveforms are not drawn here; the view only counts the
/// requests for them, so the panel's refresh policy can be followed.
class SequenceTimelineGpxView : public common::AbstractTimelineGpxView,
                                public common::ModelObserverAdaptor<SequenceModel>,
                                public ThumbnailClient {
    Q_OBJECT
    Q_PROPERTY(QColor trackItemBorderColor READ TrackItemBorderColor WRITE SetTrackItemBorderColor)
    Q_PROPERTY(QBrush trackItemBrush READ TrackItemBrush WRITE SetTrackItemBrush)
    Q_PROPERTY(QColor dropTrackItemBorderColor READ DropTrackItemBorderColor WRITE SetDropTrackItemBorderColor)
    Q_PROPERTY(QBrush dropTrackItemBrush READ DropTrackItemBrush WRITE SetDropTrackItemBrush)
    Q_PROPERTY(QColor objectItemBorderColor READ ObjectItemBorderColor WRITE SetObjectItemBorderColor)
    Q_PROPERTY(QBrush videoObjectItemBrush READ VideoObjectItemBrush WRITE SetVideoObjectItemBrush)
    Q_PROPERTY(QBrush audioObjectItemBrush READ AudioObjectItemBrush WRITE SetAudioObjectItemBrush)
    Q_PROPERTY(QBrush objectItemSelectedBrush READ ObjectItemSelectedBrush WRITE SetObjectItemSelectedBrush)
    Q_PROPERTY(QColor textColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(QColor selectedTextColor READ SelectedTextColor WRITE SetSelectedTextColor)

public:
    /// `kind` 1203 (visual clips on video tracks) or 1204 (audio clips on audio tracks).
    SequenceTimelineGpxView(int kind, QWidget* parent);
    ~SequenceTimelineGpxView() override;

    int Kind() const { return m_kind; }
    /// Lays the track rows out again: the video rows from the bottom up (the proxy row on top,
    /// the content one pixel down), the audio rows from the top down (the master track, then the
    /// proxy row). Rows take the height of the preview size; hidden rows take no space. Nothing
    /// happens while the model dispatches locally (a reset in progress).
    void RebuildTrackItems();
    /// The row of a track; null when the view shows no such track.
    SequenceTrackGpxItem* TrackRowItem(const qvtl::QvID& trackId) const;
    /// The track whose row lies under a scene point; a point within 10 units of the scene's left
    /// edge counts as 20 units further right. Null when none.
    std::shared_ptr<ledra::AbstractSequenceTrack> TrackAtScenePoint(const QPointF& scenePos) const;
    ProxyTrackGpxItem* ProxyTrackItem() const { return m_proxy; }
    /// The item of a transition; null when the view shows no such transition.
    TransitionGpxItem* TransitionItem(const qvtl::QvID& transitionId) const;
    int TransitionItemCount() const { return static_cast<int>(m_transitions.size()); }
    /// Applies the sequence's timeline tool: the hand tool (1001) pans a non-interactive view;
    /// slip and slide (1003, 1004) show the clips' body handles, the other tools their edges;
    /// rubber-band selection only with the selection tool (1000); no auto-scroll while slipping.
    void ApplyTool(int tool);
    int CurrentTool() const { return m_currentTool; }
    /// The cursor of the track-select tools: all tracks forward (1008) or backward (1009), one
    /// track while Shift is among `modifiers`; the arrow for any other tool.
    static QCursor ToolCursor(int tool, double ratio, Qt::KeyboardModifiers modifiers);
    static QCursor ToolCursor(int tool, double ratio);
    /// Shows or hides the proxy row and reports the change.
    void SetProxyTrackVisible(bool visible);
    /// Times the deferred clip refresh has run: one for a whole burst of clip changes.
    int ClipRefreshCount() const { return m_clipRefreshes; }
    /// The clips the last deferred refresh looked at: those at and beside the places the burst
    /// changed, or every clip of the view after a burst that changed many.
    int ClipsLastRefreshed() const { return m_clipsLastRefreshed; }

    QColor TrackItemBorderColor() const { return m_trackItemBorderColor; }
    void SetTrackItemBorderColor(const QColor& color);
    QBrush TrackItemBrush() const { return m_trackItemBrush; }
    void SetTrackItemBrush(const QBrush& brush);
    QColor DropTrackItemBorderColor() const { return m_dropTrackItemBorderColor; }
    void SetDropTrackItemBorderColor(const QColor& color);
    QBrush DropTrackItemBrush() const { return m_dropTrackItemBrush; }
    void SetDropTrackItemBrush(const QBrush& brush);
    QColor ObjectItemBorderColor() const { return m_objectItemBorderColor; }
    void SetObjectItemBorderColor(const QColor& color);
    QBrush VideoObjectItemBrush() const { return m_videoObjectItemBrush; }
    void SetVideoObjectItemBrush(const QBrush& brush);
    QBrush AudioObjectItemBrush() const { return m_audioObjectItemBrush; }
    void SetAudioObjectItemBrush(const QBrush& brush);
    QBrush ObjectItemSelectedBrush() const { return m_objectItemSelectedBrush; }
    void SetObjectItemSelectedBrush(const QBrush& brush);
    QColor TextColor() const { return m_textColor; }
    void SetTextColor(const QColor& color);
    QColor SelectedTextColor() const { return m_selectedTextColor; }
    void SetSelectedTextColor(const QColor& color);
    /// Painted over a locked track and its clips.
    const QBrush& LockedTrackBrush() const { return m_lockedTrackBrush; }
    /// The clip under a scene point, an edge handle counting as its clip; null when none.
    std::shared_ptr<ledra::AbstractSequenceObject> ClipAtScenePoint(const QPointF& scenePos) const;
    /// The scene rectangle of a clip's item; empty when the view shows no such clip.
    QRectF ClipSceneRect(const qvtl::QvID& id) const;
    SequenceClipGpxItem* ClipItem(const qvtl::QvID& id) const;
    /// The handles of a clip; null when the view shows no such clip. The handles stand on their
    /// row from then on, even while the view shows frames far from the clip.
    SequenceObjectGpxItem* HandlesItem(const qvtl::QvID& id) const;
    /// The outline drawn for a cached timeline item (a dragged clip); null when none.
    common::IndicatorGpxItem* Indicator(const qvtl::QvID& id) const;
    int IndicatorCount() const { return static_cast<int>(m_indicators.size()); }
    int ClipItemCount() const { return static_cast<int>(m_clips.Size()); }
    const std::vector<QGraphicsRectItem*>& TrackRows() const { return m_rowItems; }

    /// While set, clip items draw no film strips or waveforms.
    void SetZooming(bool zooming) { m_zooming = zooming; }
    bool IsZooming() const { return m_zooming; }
    /// Asks again for the film strips / waveforms of the visible clips; with keep other than 1
    /// the current images are dropped first.
    void UpdateVideoThumbnails(int keep);
    void UpdateAudioWaveforms(int keep);
    int PreviewRequests() const { return m_previewRequests; }
    /// Cancels what is outstanding and asks again for the first and last frames of every clip.
    void UpdateClipFrames();
    void RequestClipFrames(int which, SequenceClipGpxItem* item);
    /// Ask for the film strip / waveform of the clip's visible part; false when nothing is asked.
    bool RequestClipStrip(SequenceClipGpxItem* item);
    bool RequestClipWaveform(SequenceClipGpxItem* item);
    /// Null until the view has a model.
    ThumbnailManager* Thumbnails() const { return m_thumbnails.get(); }
    /// The media came back (true): the pictures are asked for again, those shown kept until
    /// the new ones arrive. The media went (false): everything outstanding is cancelled.
    void OnMediaActive(bool active);
    /// The audio view asks for the waveforms of its clips of the media, or of the media whose
    /// proxy's audio it is, now that its waveform preview exists.
    void OnWaveformPreviewAvailable(const std::shared_ptr<ledra::MediaAsset>& asset);
    /// Whether the document's playback engine plays: nothing is asked for meanwhile.
    bool IsPlaybackRunning() const;

    QObject* ThumbnailClientObject() override { return this; }
    int TimelineKind() const override;
    double SequenceFrameRate() const;
    const ledra::AssetList* PreviewAssets() const override;
    /// The asset `clip` shows; null when it has gone. While the view paints, each asset is
    /// looked up once for the whole pass, which forgets what it found when it ends.
    std::shared_ptr<ledra::AbstractAsset> ShownAsset(const ledra::AbstractSequenceObject& clip) const;
    /// The document's colour labels; during a paint pass, as the pass found them once for all its
    /// bars. None without a model or a document.
    std::shared_ptr<common::ColorLabelManager> ShownLabels() const;
    int VideoPreviewSize() const override;
    int AudioPreviewSize() const override;
    void OnFrameExtracted(const qvtl::QvID& clipID, VisualPreviewActiveObject::FrameType type, const QImage& image,
                          int first, int last) override;
    void OnWaveformExtracted(const qvtl::QvID& clipID, const QImage& image, int first, int last) override;
    int LastPreviewKeep() const { return m_lastKeep; }
    /// Ends a drag over the timeline.
    void EndDrop();

    /// The drop manager watching the viewport, with the view's drag and drop delegates.
    common::DropManager* Drops() const { return m_dropManager; }
    TimelineDragDelegate* DragDelegate() const { return m_dragDelegate.get(); }
    /// The track index difference of this view's own clip drag (0 for a drag of the clips
    /// alone; the track-select drag's offset from the pressed track).
    int DragTrackOffset() const { return m_dragTrackOffset; }
    /// Whether a clip drag this view started is running (its drag loop has not returned).
    bool IsRunningClipDrag() const { return m_clipDragRunning; }
    /// Where a dragged object's start (`SnapObjectStart`) or end (`SnapObjectEnd`) at `frame`
    /// snaps, for an object that spanned start .. end when the drag began: the snap flags (0 when
    /// it does not snap, also with snapping off and for an edge resized onto its other edge), the
    /// frame in `snapped`. The snapped edge shows its indicator; a clip-edge snap whose far edge
    /// meets a clip of the same length (or the playhead, in or out point) shows the other one.
    int SnapObjectStart(int frame, int start, int end, int* snapped, bool resizing);
    int SnapObjectEnd(int frame, int start, int end, int* snapped, bool resizing);
    /// Where a dragged range of `length` frames lands when its start is under `frame`: the frame
    /// kept within the ten hours of the sequence, snapped by its start or else by its end.
    int SnapDropFrame(int frame, int start, int end, int length);
    /// A content x divided by 40, rounded half up (negative values too).
    static int RoundedFrame(double frames);
    /// The transition whose item lies under a view point; null when none.
    std::shared_ptr<ledra::Transition> TransitionAtViewPoint(const QPoint& viewPos) const;
    /// Whether an edge handle that drags with the present tool lies under the scene point.
    bool DraggableHandleAt(const QPointF& scenePos) const;
    /// The frame under a view point, the content x truncated first.
    int FrameAtViewPoint(const QPoint& viewPos) const;

    // The value graphs drawn over the clips and audio tracks: "opacity" on every visual clip,
    // "audioLevel" on every audio clip and on every audio track that has that property.
    using KeyFrameItems = std::vector<common::ValueGraphKeyFrameGraphicsItem*>;

    /// The curve of a clip or audio track under `parent`, made once per object; std::invalid_argument
    /// "Unknown object type" / "Unknown track type" for another kind.
    common::ValueGraphCurveGraphicsItem* CreateClipCurve(const std::shared_ptr<ledra::AbstractSequenceObject>& clip,
                                                         const std::string& property, QGraphicsItem* parent,
                                                         double scale);
    common::ValueGraphCurveGraphicsItem* CreateTrackCurve(const std::shared_ptr<ledra::AbstractSequenceTrack>& track,
                                                          const std::string& property, QGraphicsItem* parent,
                                                          double scale);
    /// Null when the object has no curve. A curve is made when it first shows (or holds key
    /// frames); one that cannot be seen waits outside the scene until it shows. Asked for here,
    /// it is made if it was not yet and joins its row.
    common::ValueGraphCurveGraphicsItem* CurveItem(const qvtl::QvID& id) const;
    /// The objects that have a curve, made or still waiting to be made.
    int CurveItemCount() const { return static_cast<int>(m_curveItems.size() + m_unmadeCurves.size()); }
    /// The curves made so far.
    int MadeCurveCount() const { return static_cast<int>(m_curveItems.size()); }
    /// The curve and its key frames' items go.
    void RemoveCurve(const qvtl::QvID& id);
    /// The curve takes its object's present frames.
    void RefreshCurve(const qvtl::QvID& id);
    void RefreshAllCurves();
    /// 24 units below the row's top, over the rest of the row, values upwards; its key frames
    /// laid out again.
    void UpdateCurveGeometry(const qvtl::QvID& id);
    /// A visual clip's curve shows unless the video rows are Small, an audio clip's unless the
    /// audio rows are Small and only while its track shows the clips' graphs; a curve narrower
    /// than 10 pixels is transparent.
    void UpdateClipCurveVisibility(const std::shared_ptr<ledra::AbstractSequenceObject>& clip, double scale);
    /// A track's curve shows unless the audio rows are Small and only while it shows its own
    /// graph; its clips' curves follow their rule.
    void UpdateTrackCurveVisibility(const std::shared_ptr<ledra::AbstractSequenceTrack>& track, double scale);
    /// Every curve's visibility and strength at the scale.
    void OnScaleChanged(double scale);
    /// A zoom step: only the width of the curves changes, so only those that can be seen are
    /// given their strength at the scale (those of the clips near what the view shows, the
    /// tracks' own and those a caller asked for); the others get theirs as they come near.
    void OnZoomed(double scale);
    /// Every curve's geometry and visibility again.
    void UpdateAllCurves(double scale);
    /// The items of a key frame of a clip's or track's curve property.
    KeyFrameItems CreateClipKeyFrameItems(const std::shared_ptr<ledra::KeyFrame>& keyFrame,
                                          const std::shared_ptr<ledra::AbstractSequenceObject>& clip);
    KeyFrameItems CreateTrackKeyFrameItems(const std::shared_ptr<ledra::KeyFrame>& keyFrame,
                                           const std::shared_ptr<ledra::AbstractSequenceTrack>& track);
    /// Empty when the key frame has none.
    KeyFrameItems KeyFrameItemsOf(const std::shared_ptr<ledra::KeyFrame>& keyFrame) const;
    /// While a key-frame drag runs the items are kept, hidden, until the key frame comes back or
    /// the drag ends; otherwise they are deleted.
    void RemoveKeyFrameItems(const std::shared_ptr<ledra::KeyFrame>& keyFrame);
    void RelayoutKeyFrame(const std::shared_ptr<ledra::KeyFrame>& keyFrame, const qvtl::QvID& id);
    void RelayoutObjectKeyFrames(const boost::any& object);
    void RelayoutAllKeyFrames();
    void DeleteDraggedKeyFrameItems();
    /// Every key frame's items, before their curves and rows go.
    void DeleteAllKeyFrameItems();
    /// Every track row with what stands on it, once nothing else of the previous model is left
    /// outside the content item; the content item, the proxy row and the auto-scroll item stay.
    void DeleteTrackRows();
    int DraggedKeyFrameItemCount() const;
    /// The Bezier handles of the selected key frames and of their neighbours' facing sides.
    void UpdateKeyFrameHandles();
    void ShowKeyFrameToolTip(common::ValueGraphKeyFrameGraphicsItem* item);
    void ShowCurveToolTip(common::ValueGraphCurveGraphicsItem* item, const QPoint& viewPos);
    /// The text of the tip: owner > property, the time and the values.
    QString GraphToolTipText(const qvtl::QvID& id, const std::string& property, int frame,
                             const ledra::PropertyValue& value) const;
    const std::shared_ptr<common::ValueGraphKeyFrameEditor>& KeyFrameEditor() const { return m_keyFrameEditor; }
    std::shared_ptr<ClipGraphMapping> GraphMapping(const qvtl::QvID& id) const;

    void OnMessage(const common::Message& message) override;
    void ModelChanged(const std::shared_ptr<SequenceModel>& oldModel,
                      const std::shared_ptr<SequenceModel>& newModel) override;

signals:
    void SignalDropAccepted();
    void SignalObjectDoubleClicked(qvtl::QvID id);
    void ProxyTrackVisibilityChanged(bool isVisible);

public slots:
    /// The scene's selection becomes the model's: the clips (with exactly Ctrl their linked
    /// clips, keeping the other view's clips that are unlinked) and transitions.
    void OnSceneSelectionChanged();
    void OnDragEnter(const kesp::ui::common::DropManager::DropData& data);
    void OnDragMoved(const kesp::ui::common::DropManager::DropData& data);
    void OnDragAccepted();
    void OnDragRejected();
    void OnDrop();
    // The edits of the curves and the key-frame editor, each one undoable command.
    void OnEditStaticValue(const qvtl::QvID& id, const ledra::PropertyValue& value);
    void OnEditKeyFrameValue(const qvtl::QvID& id, const std::shared_ptr<ledra::KeyFrame>& keyFrame,
                             const ledra::PropertyValue& value);
    void OnInsertKeyFrame(const qvtl::QvID& id, const std::shared_ptr<ledra::KeyFrame>& newKeyFrame);
    void OnKeyFrameValueChanged(const std::shared_ptr<ledra::KeyFrame>& keyFrame, const ledra::PropertyValue& value);
    void OnKeyFrameTimeChanged(const std::shared_ptr<ledra::KeyFrame>& keyFrame, int newTimeMs);
    void OnHandleItemsChanged(const std::shared_ptr<ledra::KeyFrame>& keyFrame,
                              const qvtl::matl::QvVector2_32f& incomingVector,
                              const qvtl::matl::QvVector2_32f& outgoingVector);

protected:
    /// Watches the program's key events: Shift swaps the track-select cursors. Never consumes.
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool IsItemInteractive(QGraphicsItem* item) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    /// The timeline menu for the frame, track, clip and transition under the pointer; a key
    /// frame's menu over a key frame. The frame may lie before 0 or past the sequence's end:
    /// the commands check it.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// What one paint pass has looked up, so that hundreds of bars of one asset ask the project
    /// once; empty outside a pass, so no edit ever meets what an earlier pass saw.
    struct PaintPass {
        bool running = false;
        const ledra::AssetList* assets = nullptr;
        qvtl::QvID lastID = qvtl::QvID::Null();
        std::shared_ptr<ledra::AbstractAsset> last;
        std::unordered_map<qvtl::QvID, std::shared_ptr<ledra::AbstractAsset>, qvtl::QvID::Hash> byID;
        std::shared_ptr<common::ColorLabelManager> labels;
        int videoPreviewSize = 0;
        int audioPreviewSize = 0;
        double frameRate = 0.0;
    };

    /// The press with the model at hand; false when the base press has not run.
    bool HandlePress(QMouseEvent* event, const std::shared_ptr<SequenceModel>& model);
    void HandleMove(QMouseEvent* event, const std::shared_ptr<SequenceModel>& model);
    /// Selects every clip whose colour label is the clip's, on both kinds of track.
    void SelectLabel(const std::shared_ptr<SequenceModel>& model, const ledra::AbstractSequenceObject& clip);
    /// The drags of the timeline's own objects; each ends with SignalExternalDragComplete.
    void StartClipDrag(const std::shared_ptr<SequenceModel>& model);
    void StartTransitionDrag(const std::shared_ptr<SequenceModel>& model, const ledra::Transition& transition);
    void StartTrackSelectDrag(const std::shared_ptr<SequenceModel>& model);
    /// Runs a drag of the objects (the payload of the timeline's clips) and ends it.
    void RunObjectDrag(const std::shared_ptr<SequenceModel>& model,
                       const QList<std::shared_ptr<ledra::AbstractSequenceObject>>& objects, bool trackSelect);
    /// A middle-button hand drag works with the hand tool and gives the previous tool back.
    void OnDragModeChanged(QGraphicsView::DragMode mode);
    void EmitDragComplete(const std::shared_ptr<SequenceModel>& model) const;
    /// The drop preview, indicators and tip taken away.
    void ClearDropPreview(const std::shared_ptr<SequenceModel>& model);

    SequenceTrackGpxItem* CreateTrackRowItem(const std::shared_ptr<ledra::AbstractSequenceTrack>& track);
    void RemoveTrackRowItem(const qvtl::QvID& trackId);
    void CreateClipItem(const std::shared_ptr<ledra::AbstractSequenceObject>& clip, SequenceTrackGpxItem* row);
    void RemoveClipItem(const qvtl::QvID& clipId);
    /// Gives a clip's items the row of the clip's present track.
    void ReparentClipItem(const std::shared_ptr<ledra::AbstractSequenceObject>& clip);
    /// The items of the asset's clips in this view's sequence and of its kind.
    std::vector<SequenceClipGpxItem*> ClipItemsOfAsset(const ledra::AbstractAsset& asset) const;
    /// Whether a clip belongs to the model's sequence and to this view's kind.
    bool IsClipOfView(const ledra::AbstractSequenceObject& clip) const;
    /// Places a transition's item from its clips and gives it their row.
    void PlaceTransition(TransitionGpxItem* item, bool inserting);
    void RepositionClipTransitions(const ledra::AbstractSequenceObject& clip);
    /// The edge handles of `clip` and of the clips touching it follow who touches whom now.
    void UpdateEdgeModesAround(const std::shared_ptr<ledra::AbstractSequenceObject>& clip);
    void RemoveTransitionItem(const qvtl::QvID& transitionId);
    void CreateTransitionItem(const std::shared_ptr<ledra::Transition>& transition);
    /// The video view shows visual transitions, the audio view audio ones.
    bool IsTransitionOfView(const ledra::Transition& transition) const;
    void HandleMessage(const common::Message& message);
    void OnInsert(const common::Message& message);
    void OnRemove(const common::Message& message);
    /// The effect-instance kind this view follows: visual effects on the video view, audio
    /// effects on the audio view.
    int EffectTypeOfView() const;
    /// Repaints the bar of the clip that holds (or held) the effect, when this view shows it.
    void RepaintEffectsClip(const std::shared_ptr<ledra::EffectInstance>& effect);
    void OnFieldChange(const common::Message& message);
    /// Asks for the deferred refresh of the clips at and beside frames [first, end) of the track:
    /// their edges (which of them touch a neighbour) and their transitions.
    void ScheduleClipRefresh(const qvtl::QvID& track, ledra::FrameNumber first, ledra::FrameNumber end);
    /// The same for the place the clip stands at now, and for the place its bar was last drawn at.
    void ScheduleClipRefresh(const ledra::AbstractSequenceObject& clip);
    void ScheduleClipRefresh(const SequenceClipGpxItem& item);
    void RefreshClips();
    void ShowHandlesForTool(SequenceObjectGpxItem* handles) const;
    /// Selects exactly the items of the model's selected clips.
    void MirrorSelection();
    void RestyleItems();
    void RequestPreviews(int keep);
    void OnTimelineItemMessage(const common::Message& message);
    /// Whether the view shows an indicator for a drag's timeline item.
    bool IsTimelineItemOfView(const common::TimelineItem& item) const;
    /// The row an indicator goes on; the proxy row past the last track (on insertion, or at
    /// exactly the track count), otherwise null.
    QGraphicsItem* IndicatorParent(const common::TimelineItem& item, bool inserting);
    /// The proxy row shows exactly while a visible indicator lies on it.
    void UpdateProxyVisibility();
    /// Stacks the track rows and the proxy row as they are.
    void StackTrackRows();
    /// Video tracks, or audio tracks without the master track.
    int TrackCount() const;
    static bool IsDragging(const SequenceObjectGpxItem* handles);
    /// The handles of a clip as they are, standing on their row or waiting in its store.
    SequenceObjectGpxItem* FindHandles(const qvtl::QvID& id) const;
    /// The frames the viewport shows, widened by 100 pixels each side; false without a scene.
    bool ShownFrames(std::int64_t& first, std::int64_t& last) const;
    /// Makes the handle window anew (three times what the view shows) when the view has left
    /// it or shows less than an eighth of it; true when it changed.
    bool UpdateHandleWindow();
    /// After a scroll, resize or zoom: the rows' handles follow a changed handle window. True when
    /// the window changed, and with it every curve of the window's clips was given its strength
    /// and place at the present scale.
    bool RefreshHandleWindow();
    /// Whether a clip meets the handle window (always, while there is none).
    bool InHandleWindow(const ledra::AbstractSequenceObject& clip);
    /// The handles of the row's clips that meet the window, and those pinned, dragged or given
    /// as `extra`, stand on the row, in the order their clips' items were made; the others wait
    /// hidden in the row's store, where painting and hit tests do not walk them.
    void StandHandles(SequenceTrackGpxItem* row, SequenceObjectGpxItem* extra = nullptr);
    /// Makes the edges of handles that stand on their row for the first time.
    void MakeEdges(SequenceObjectGpxItem* handles) const;
    void RefreshStrips(int keep);
    /// The clip's visible part: its first and last frame, the width in view pixels and the
    /// start in scene units from the clip's left edge; false when 20 units or less show.
    bool VisiblePart(SequenceClipGpxItem* item, int& first, int& last, int& width, int& startX) const;
    int PreviewMode() const;
    /// The object's curve as it stands, on its row or outside the scene.
    common::ValueGraphCurveGraphicsItem* FindCurve(const qvtl::QvID& id) const;
    common::ValueGraphCurveGraphicsItem* MakeCurve(const qvtl::QvID& id, int dataType, const boost::any& object,
                                                   const std::string& property, QGraphicsItem* parent);
    /// A curve not made yet: what it is drawn from and the row it lies on.
    struct UnmadeCurve {
        int dataType = 0;
        boost::any object;
        std::string property;
        QGraphicsItem* row = nullptr;
    };
    /// Whether an object's curve is made now (it has the property, and holds key frames, was
    /// asked for or shows); otherwise it is kept as not made yet.
    bool CurveWanted(const qvtl::QvID& id, const UnmadeCurve& unmade, double scale);
    /// Whether a curve not made yet would show now (visible, wide enough, near the view).
    bool UnmadeCurveShows(const UnmadeCurve& unmade, double scale, int videoSize, int audioSize) const;
    /// Makes a curve not made yet, with its key frames' items, its visibility and strength; the
    /// made curve when there is one; null when the object has none.
    common::ValueGraphCurveGraphicsItem* MakeUnmadeCurve(const qvtl::QvID& id);
    /// The object's curve, made now when it would show; null when it has none or it need not be
    /// made yet.
    common::ValueGraphCurveGraphicsItem* CurveIfShown(const qvtl::QvID& id, double scale);
    /// Whether a row lies within what the view shows, widened by the view's height each way.
    bool RowNearView(const QGraphicsItem* row) const;
    /// The curves not made yet of the rows near the view and the clips in the handle window that
    /// show now are made (after a vertical scroll, a resize, the first show).
    void MakeCurvesNearView();
    /// MakeCurvesNearView once the view has settled, or at its next paint.
    void ScheduleCurvesNearView();
    bool m_curvesNearViewDue = false;
    /// The curve's object, kind and property for a key frame: from its cache entry's owner.
    bool KeyFrameTarget(const std::shared_ptr<ledra::KeyFrame>& keyFrame, int& dataType, boost::any& object,
                        std::string& property, qvtl::QvID& id) const;
    KeyFrameItems CreateKeyFrameItemsFor(const std::shared_ptr<ledra::KeyFrame>& keyFrame, const qvtl::QvID& id,
                                         const std::function<void(common::ValueGraphKeyFrameGraphicsItem*)>& own);
    /// Curves, key frames and handles after a model message.
    void OnGraphMessage(const common::Message& message);
    /// The curve items and key-frame items of every curve follow the tool.
    void EnableGraphItems();
    bool IsEditingKeyFrames() const;
    /// Whether the curve's object is shown with its curve at all (no property: no curve). Given
    /// the curve's object `id`, a curve that would leave its row while a zoom runs stays there
    /// until the zoom has settled.
    void UpdateCurveOpacity(common::ValueGraphCurveGraphicsItem* curve, double scale,
                            const qvtl::QvID& id = qvtl::QvID::Null()) const;
    /// The curves kept on their rows during a zoom leave them if they still should.
    void PlaceLeavingCurves();

    int m_kind;
    bool m_zooming = false;
    int m_previewRequests = 0;
    int m_lastKeep = 1;
    int m_clipRefreshes = 0;
    int m_clipsLastRefreshed = 0;
    /// The places the burst of clip changes waiting for the deferred refresh touched.
    struct ClipSpan {
        qvtl::QvID track;
        ledra::FrameNumber first;
        ledra::FrameNumber end;
    };
    std::vector<ClipSpan> m_changedSpans;
    int m_currentTool = 1000;
    int m_savedTool = 1000;
    QTimer* m_updateTimer = nullptr;
    std::vector<QGraphicsRectItem*> m_rowItems;
    std::unordered_map<qvtl::QvID, SequenceTrackGpxItem*, qvtl::QvID::Hash> m_tracks;
    std::unordered_map<qvtl::QvID, TransitionGpxItem*, qvtl::QvID::Hash> m_transitions;
    ProxyTrackGpxItem* m_proxy = nullptr;
    QColor m_trackItemBorderColor = Qt::black;
    QBrush m_trackItemBrush = QBrush(Qt::lightGray);
    QColor m_dropTrackItemBorderColor = Qt::black;
    QBrush m_dropTrackItemBrush = QBrush(Qt::lightGray);
    QColor m_objectItemBorderColor = Qt::black;
    QBrush m_videoObjectItemBrush = QBrush(Qt::lightGray);
    QBrush m_audioObjectItemBrush = QBrush(Qt::lightGray);
    QBrush m_objectItemSelectedBrush = QBrush(Qt::lightGray);
    QColor m_textColor = Qt::black;
    QColor m_selectedTextColor = Qt::lightGray;
    QBrush m_lockedTrackBrush = QBrush(QColor(255, 255, 255, 128), Qt::BDiagPattern);
    // Every clip has an entry in both: open-addressed tables, so that a model's thousands of clips
    // cost no node allocation each and a look-up one probe.
    qvtl::IdentifierMap<SequenceClipGpxItem*> m_clips;
    qvtl::IdentifierMap<SequenceObjectGpxItem*> m_handles;
    std::unordered_map<qvtl::QvID, common::IndicatorGpxItem*, qvtl::QvID::Hash> m_indicators;
    std::shared_ptr<ThumbnailManager> m_thumbnails;
    /// To the document media handler's `MediaActive` and `WaveformPreviewAvailable`.
    QMetaObject::Connection m_mediaActiveConnection;
    QMetaObject::Connection m_waveformConnection;
    QPoint m_pressPosition;
    QGraphicsItem* m_pressedItem = nullptr;
    int m_dragTrackOffset = 0;
    bool m_clipDragRunning = false;
    std::unique_ptr<TimelineDragDelegate> m_dragDelegate;
    std::unique_ptr<TimelineDropDelegate> m_dropDelegate;
    common::DropManager* m_dropManager = nullptr;
    using KeyFrameItemMap =
        std::map<std::weak_ptr<ledra::KeyFrame>, KeyFrameItems, std::owner_less<std::weak_ptr<ledra::KeyFrame>>>;
    /// Flat tables: a zoom step looks up the curve of every clip near the view.
    common::IdentifierTable<common::ValueGraphCurveGraphicsItem*> m_curveItems;
    /// The curves of objects filed while their curve could not be seen and held no key frames.
    common::IdentifierTable<UnmadeCurve> m_unmadeCurves;
    /// The objects whose curves a caller asked for: they stand on their rows wherever the view is.
    mutable std::unordered_set<qvtl::QvID, qvtl::QvID::Hash> m_pinnedCurves;
    /// Runs from a zoom step until the zoom has settled; the objects whose curves it kept on
    /// their rows meanwhile.
    QTimer m_zoomSettle;
    mutable common::IdentifierTable<bool> m_leavingCurves;
    std::unordered_map<qvtl::QvID, std::shared_ptr<ClipGraphMapping>, qvtl::QvID::Hash> m_graphMappings;
    KeyFrameItemMap m_keyFrameItems;
    KeyFrameItemMap m_draggedKeyFrameItems;
    std::shared_ptr<common::ValueGraphKeyFrameEditor> m_keyFrameEditor;
    std::set<std::shared_ptr<ledra::KeyFrame>> m_copyOnMoveKeyFrames;
    mutable PaintPass m_pass;
    /// The frames within which clips' handles stand on their rows.
    struct HandleWindow {
        bool valid = false;
        std::int64_t first = 0;
        std::int64_t last = 0;
    };
    HandleWindow m_handleWindow;
};

class VideoTimelineGpxView : public SequenceTimelineGpxView {
    Q_OBJECT

public:
    explicit VideoTimelineGpxView(QWidget* parent = nullptr);
};

class AudioTimelineGpxView : public SequenceTimelineGpxView {
    Q_OBJECT

public:
    explicit AudioTimelineGpxView(QWidget* parent = nullptr);
};

} // namespace kesp::ui::sequence
