#pragma once

#include "common/ModelObserverAdaptor.h"
#include "timeline/AbstractTimelineGpxView.h"

#include <QBrush>
#include <QColor>
#include <QPoint>

#include <functional>
#include <memory>
#include <vector>

class QDrag;
class QGraphicsProxyWidget;
class QMenu;

namespace kesp::ledra {
class AbstractSequenceTrack;
class EditorSequence;
} // namespace kesp::ledra

namespace kesp::ui::common {
class DropManager;
}

namespace kesp::ui::sequence {

class ProxyTrackGpxItem;
class SequenceModel;

/// The column of track headers beside a sequence timeline: one row per track (a proxy widget
/// holding the track's header widget, as tall as the track's timeline row), the proxy track
/// row while a drop would make a new track, reordering by dragging one header onto another, and
/// the track menu ("Insert Track", "Delete Track", "Delete Empty Tracks", "Rename Track").
/// Rows follow the model's insert and remove messages; one deferred layout serves a burst of
/// changes. The video column (kind 1201) stacks upwards from its bottom, the audio column
/// (kind 1202, with the master track's row below its tracks) downwards from its top.
class TrackListGpxView : public common::AbstractTimelineGpxView, public common::ModelObserverAdaptor<SequenceModel> {
    Q_OBJECT
    Q_PROPERTY(QColor dropTrackItemBorderColor READ DropTrackItemBorderColor WRITE SetDropTrackItemBorderColor)
    Q_PROPERTY(QBrush dropTrackItemBrush READ DropTrackItemBrush WRITE SetDropTrackItemBrush)

public:
    using TrackPtr = std::shared_ptr<ledra::AbstractSequenceTrack>;
    /// Runs a header drag to its end; the default is QDrag::exec with the move action.
    using DragRunner = std::function<Qt::DropAction(QDrag* drag)>;

    ~TrackListGpxView() override;

    /// Stacks the rows in the order of the sequence's track list (the proxy row last), as the
    /// panel asks after resetting the model and later the layout timer.
    void LayoutRows();
    /// The laid-out header rows in list order (the audio master last), without the proxy row.
    std::vector<QGraphicsProxyWidget*> HeaderRows() const;
    /// The header widget of a track; null when the view has none.
    QWidget* HeaderWidget(const TrackPtr& track) const;
    ProxyTrackGpxItem* ProxyTrackRow() const;
    QMenu* Menu() const;
    common::DropManager* Drops() const;
    /// Whether a deferred layout waits for the event loop.
    bool IsLayoutPending() const;
    /// Whether a drag started by this view runs now.
    bool IsDragging() const;

    /// Removes a track (and its clips, after asking when it has any) as one "Remove Track(s)" step.
    void RemoveTrackWithConfirmation(const std::shared_ptr<SequenceModel>& model, const TrackPtr& track,
                                     const std::shared_ptr<ledra::EditorSequence>& sequence);

    virtual QPoint DropIndicatorPosition(const QPoint& viewPoint, bool topEdge);
    virtual QGraphicsItem* RowItem(const TrackPtr& track);
    virtual void StartDrag(QGraphicsItem* row);
    virtual void ShowContextMenu(const QPoint& pos);

    void OnMessage(const common::Message& message) override;
    void ModelChanged(const std::shared_ptr<SequenceModel>& oldModel,
                      const std::shared_ptr<SequenceModel>& newModel) override;

    QColor DropTrackItemBorderColor() const;
    void SetDropTrackItemBorderColor(const QColor& color);
    QBrush DropTrackItemBrush() const;
    void SetDropTrackItemBrush(const QBrush& brush);

    /// Replaces the way header drags run (an empty function restores QDrag::exec); for drivers
    /// that deliver the drag's events themselves.
    static void SetDragRunner(DragRunner runner);

public slots:
    void SetProxyTrackVisible(bool isVisible);

signals:
    void ShowDropIndicator(QPoint globalPt);
    void HideDropIndicator();

protected:
    /// `kind` 1201 (video tracks) or 1202 (audio tracks).
    TrackListGpxView(int kind, QWidget* parent);

    /// The header widget of a new row, not yet synchronised with its track.
    virtual QWidget* CreateHeaderWidget(const std::shared_ptr<SequenceModel>& model, const TrackPtr& track) = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    friend struct Private;
};

} // namespace kesp::ui::sequence
