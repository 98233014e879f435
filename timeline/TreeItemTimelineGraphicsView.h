#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/StepEndCall.h"
#include "common/TimelineModel.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "timeline/AbstractTimelineGpxView.h"

#include <QBrush>
#include <QColor>
#include <QTimer>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace kesp::ui::common {

class AheadOfPaintCall;
class GraphEditor;
class TimelineKeyFrameEditor;
class TimelineKeyFrameGraphicsItem;
class TreeItem;
class TreeItemTrackGraphicsItem;

/// The timeline beside a property tree: one row for every row the tree shows, in its order and
/// with its heights, and on the rows of animated properties a mark per key frame. Marks are
/// selected with clicks and rubber bands and dragged in time (Ctrl copies, Alt stretches a
/// selection); each drag is one "Move Keyframe(s)" step.
///
/// Two layouts: the layer timeline (every reachable row under the root with item flag 0x1, 23
/// pixels high) and the controls panel (the rows below one object with item flag 0x2, as high as
/// their editors).
class TreeItemTimelineGraphicsView : public AbstractTimelineGpxView, public ModelObserverAdaptor<TimelineModel> {
    Q_OBJECT
    Q_PROPERTY(QColor propertyItemBorderColor READ PropertyItemBorderColor WRITE SetPropertyItemBorderColor)
    Q_PROPERTY(QBrush propertyItemBrush READ PropertyItemBrush WRITE SetPropertyItemBrush)
    Q_PROPERTY(QColor groupItemBorderColor READ GroupItemBorderColor WRITE SetGroupItemBorderColor)
    Q_PROPERTY(QBrush groupItemBrush READ GroupItemBrush WRITE SetGroupItemBrush)

public:
    explicit TreeItemTimelineGraphicsView(QWidget* parent = nullptr);
    ~TreeItemTimelineGraphicsView() override;

    void SetControlPanelLayout(bool on) { m_controlPanelLayout = on; }
    bool IsControlPanelLayout() const { return m_controlPanelLayout; }
    void SetLargeEditors(bool on);
    void SetPinned(bool on) { m_pinned = on; }
    bool IsPinned() const { return m_pinned; }
    /// While off, relayouts wait (the property tree's filter is being changed).
    void SetRowLayoutEnabled(bool on);

    /// Shows the rows below `item`; nothing while pinned to a living root.
    void SetRootItem(const std::shared_ptr<TreeItem>& item);
    std::shared_ptr<TreeItem> RootItem() const { return m_root.lock(); }
    /// Makes the rows (and marks) of the item and its reachable descendants.
    void AddRows(const std::shared_ptr<TreeItem>& item, bool* changed);
    /// Deletes the rows of the item and its descendants, with their marks.
    void RemoveRows(const std::shared_ptr<TreeItem>& item, bool* changed);
    TreeItemTrackGraphicsItem* RowItem(const std::shared_ptr<TreeItem>& item) const;
    /// The row at a viewport position: its object kind (1000 when there is none) and the row.
    struct Hit {
        int objectKind = 1000;
        std::weak_ptr<TreeItem> row;
    };
    Hit HitTest(const QPoint& viewportPos) const;
    TimelineKeyFrameGraphicsItem* KeyFrameItem(const ledra::KeyFramePtr& keyFrame) const;
    /// A relayout now, or, within 250 ms of the last one or while the model resets, once the
    /// event loop is reached again (updates off meanwhile), ahead of the window's next paint.
    void ScheduleRelayout();
    /// Stacks the shown rows top-down by their heights.
    void RelayoutRows();
    /// After the row was expanded or collapsed: the rows below it are taken again and the rows
    /// below them moved, the rest of the last layout kept. False, changing nothing, when the last
    /// layout is not current (rows changed since, or a relayout is due) or does not show the
    /// row's own track row.
    bool RelayoutBranch(const std::shared_ptr<TreeItem>& item);
    /// True while a relayout attaches rows to the scene: a selected row's items joining the
    /// scene then change its selection without anyone selecting anything.
    bool AttachingRows() const { return m_attachingRows; }
    void UpdateKeyFrameItem(const ledra::KeyFramePtr& keyFrame);
    void Clear();
    const std::shared_ptr<TimelineKeyFrameEditor>& KeyFrameEditor() const { return m_editor; }
    /// "<object> > <property>\n<time>\n<value>" of a mark: the object's label elided to 250
    /// pixels, "Frame: n" or a time code, each value component with two decimals and a space.
    QString ToolTipText(const TimelineKeyFrameGraphicsItem& mark) const;
    /// The value editor of a property row with marks, for tool tips; null when none.
    std::shared_ptr<GraphEditor> RowGraphEditor(const std::shared_ptr<TreeItem>& row) const;

    QColor PropertyItemBorderColor() const { return m_propertyBorder; }
    void SetPropertyItemBorderColor(const QColor& color) { m_propertyBorder = color; }
    QBrush PropertyItemBrush() const { return m_propertyBrush; }
    void SetPropertyItemBrush(const QBrush& brush) { m_propertyBrush = brush; }
    QColor GroupItemBorderColor() const { return m_groupBorder; }
    void SetGroupItemBorderColor(const QColor& color) { m_groupBorder = color; }
    QBrush GroupItemBrush() const { return m_groupBrush; }
    void SetGroupItemBrush(const QBrush& brush) { m_groupBrush = brush; }

    bool IsItemInteractive(QGraphicsItem* item) override;
    void OnMessage(const Message& message) override;
    void ModelChanged(const std::shared_ptr<TimelineModel>& oldModel,
                      const std::shared_ptr<TimelineModel>& newModel) override;

    /// The selected marks become the model's whole selection: their key frames (2300) and
    /// property rows (2111); no selected mark clears it.
    virtual void SceneSelectionChanged();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool IsRowReachable(const std::shared_ptr<TreeItem>& item) const;
    /// Whether a row below `item` (whose track row is `row`, or null) can be reached through it:
    /// it is visible and, having a track row, not a collapsed branch.
    bool OpensChildren(const TreeItem& item, const TreeItemTrackGraphicsItem* row) const;
    TreeItemTrackGraphicsItem* CreateRowItem(const std::shared_ptr<TreeItem>& item);
    /// AddRows for a row known to be reachable.
    void AddReachableRows(const std::shared_ptr<TreeItem>& item, bool* changed);
    /// The marks of a key-framed property row (only that key frame's when given).
    void AddMarks(const std::shared_ptr<TreeItem>& row, TreeItemTrackGraphicsItem* rowItem,
                  const ledra::KeyFramePtr& only);
    void ForgetMarksOf(TreeItemTrackGraphicsItem* rowItem);
    /// One "Move Keyframe(s)" step for every key frame a drag step moved.
    void OnKeyFrameTimesWereChanged(const std::vector<std::pair<ledra::KeyFramePtr, ledra::RelativeTime>>& changes);
    /// Deletes the rows of tree items that are gone or no longer in the tree.
    void DropRowsOfGoneItems();
    /// Selects the marks of the model's selected key frames, telling nobody.
    void SelectMarksOfModel();
    /// Under `item`, which opens its children: the track rows shown, top-down.
    void CollectShownRows(const std::shared_ptr<TreeItem>& item, std::vector<QGraphicsItem*>& shown,
                          std::vector<std::weak_ptr<TreeItem>>& shownItems);

    bool m_controlPanelLayout = false;
    std::weak_ptr<TreeItem> m_root;
    std::map<std::weak_ptr<TreeItem>, TreeItemTrackGraphicsItem*, std::owner_less<std::weak_ptr<TreeItem>>> m_rows;
    /// Where this view is in the log of rows gone from their tree.
    uint64_t m_detachedRowsSeen = 0;
    /// A row was made for a tree item without a parent: the next look for gone rows looks at
    /// every row.
    bool m_parentlessRows = false;
    /// The tree items whose rows the last layout showed, top down (one for each laid-out row).
    std::vector<std::weak_ptr<TreeItem>> m_shownItems;
    /// Whether the last layout still holds: no row was deleted and no relayout asked for since.
    bool m_layoutCurrent = false;
    QTimer m_relayoutTimer;
    /// Lays out the rows a step asked to lay out when the step ends, before the view is painted
    /// (the timer would run after the paint, and paint again). Owned by this view.
    StepEndCall* m_relayoutAtStepEnd = nullptr;
    /// Lays out the rows a relayout that waits for the event loop asked to lay out, before the
    /// window is painted: the rows beside the view would be painted in their new places, this
    /// view's in their old ones. Owned by this view.
    AheadOfPaintCall* m_relayoutAheadOfPaint = nullptr;
    qint64 m_lastRelayoutTime = 0;
    bool m_rowLayoutEnabled = true;
    bool m_attachingRows = false;
    std::shared_ptr<TimelineKeyFrameEditor> m_editor;
    std::map<std::weak_ptr<ledra::KeyFrame>, TimelineKeyFrameGraphicsItem*,
             std::owner_less<std::weak_ptr<ledra::KeyFrame>>>
        m_marks;
    /// Marks of key frames taken off their lists during a drag: transparent, handed back when
    /// the drag puts their key frames back, deleted at the release.
    std::map<std::weak_ptr<ledra::KeyFrame>, TimelineKeyFrameGraphicsItem*,
             std::owner_less<std::weak_ptr<ledra::KeyFrame>>>
        m_parkedMarks;
    /// The key frames of the marks dragged since the press.
    std::set<ledra::KeyFramePtr> m_pressSelection;
    std::set<ledra::KeyFramePtr> m_copySet;
    bool m_copying = false;
    bool m_largeEditors = false;
    bool m_pinned = false;
    std::map<std::weak_ptr<TreeItem>, std::shared_ptr<GraphEditor>, std::owner_less<std::weak_ptr<TreeItem>>>
        m_graphEditors;
    TimelineKeyFrameGraphicsItem* m_pressedMark = nullptr;
    ledra::AudioVideoSettings m_settings;
    QColor m_propertyBorder = Qt::black;
    QBrush m_propertyBrush = QBrush(Qt::lightGray);
    QColor m_groupBorder = Qt::black;
    QBrush m_groupBrush = QBrush(Qt::gray);
};

} // namespace kesp::ui::common
