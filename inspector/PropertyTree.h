#pragma once

#include "engines/kivo/KespTreeView.h"
#include "qvtl/QvID.h"

#include <QBrush>
#include <QHash>
#include <QHeaderView>
#include <QList>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace kesp::ui::common {

class MarkStripRepaint;
class PropertyTreeFilterProxyModel;
class PropertyTreeItemModel;
class PropertyTreeWidget;
class TreeItem;

/// The tree view of every property inspector. It shows a `PropertyTreeItemModel` through a
/// `PropertyTreeFilterProxyModel` that it owns, maps view indexes back to rows, batches row
/// repaints, keeps row editors open when asked to, can show the subtree of one item only
/// (root-item mode), paints a drop indicator and reports its scrolling so that a timeline beside
/// it can follow. A tree that drags its rows starts the drag at the first move of the left button
/// beyond the drag distance from a press on a draggable row, and its `startDrag` takes that row
/// (`DragPressedIndex`): a quick drag may have left the row, and the tree, by then.
class PropertyTree : public kivo::KespTreeView {
    Q_OBJECT
    Q_PROPERTY(
        QBrush dropIndicatorBrush READ DropIndicatorBrush WRITE SetDropIndicatorBrush DESIGNABLE true STORED true)

public:
    /// Bits of the option word.
    enum Option : int {
        /// Set by the composite-shot panel; no meaning to the tree itself.
        OptionPanel = 1,
        /// Compact row editors.
        OptionCompactEditors = 2,
        /// Show the subtree of one item (the timeline controls): rows admitted by item flag 0x02,
        /// expansion kept in state bit 0x04.
        OptionRootItem = 4,
        /// The editors of visible rows stay open.
        OptionPersistentEditors = 8,
    };

    explicit PropertyTree(QWidget* parent = nullptr);
    ~PropertyTree() override;

    /// The option word, set once right after construction.
    void SetOptions(int options);
    int Options() const;
    /// The state bit of a row that this tree keeps the row's expansion in: the timeline's with
    /// `OptionRootItem`, else the tree's.
    uint32_t ExpansionStateBit() const;
    /// While pinned and a root item is set, `SetRootItem` changes nothing.
    void SetRootItemPinned(bool pinned);

    /// Shows `model` through the tree's proxy.
    void SetSourceModel(QAbstractItemModel* model);
    PropertyTreeItemModel* SourceModel() const;
    PropertyTreeFilterProxyModel* FilterProxyModel() const;

    /// The row of a proxy or source index: empty for an invalid index or a model without root,
    /// the root for an index that maps to no source row.
    std::shared_ptr<TreeItem> ItemFromIndex(const QModelIndex& index) const;

    /// Queues a repaint of a visible row (1 ms later, one flush for every call before it); false
    /// when the row is not shown or lies in a collapsed branch. While the source model holds row
    /// changes not reported yet the row is queued and checked when the queue is flushed.
    bool UpdateItem(const std::shared_ptr<TreeItem>& item);
    /// `UpdateItem` for each row, the flush timer started once for all of them.
    void UpdateItems(const std::vector<std::shared_ptr<TreeItem>>& items);
    /// For a row whose flags or state changed: refilters and refreshes the row's editors.
    void RefreshItem(const std::shared_ptr<TreeItem>& item);
    /// Whether the row's ancestors up to the root index are all expanded (memoised per parent).
    bool IsRowVisible(const QModelIndex& proxyIndex);

    /// In root-item mode, shows the subtree of `item` (empty: the whole model).
    void SetRootItem(const std::shared_ptr<TreeItem>& item);
    std::shared_ptr<TreeItem> RootItem() const;
    /// Replaces the selection with the shown rows of the identifiers, keyed by DataType, silently.
    virtual void SetSelectedItems(const QHash<int, QList<qvtl::QvID>>& ids);
    /// In root-item mode, expands the rows of the subtree whose state says they are expanded.
    void RestoreExpansion(const std::shared_ptr<TreeItem>& item);
    /// Expands or collapses each of the rows, the rows laid out once afterwards (when next asked
    /// for, or by the event loop): one by one, each collapse would lay out the rows below it and
    /// measure the columns and place the editors again.
    void SetRowsExpanded(const std::vector<QModelIndex>& rows, bool expand);

    /// The row widget in column 0 of the index's row, or null.
    static PropertyTreeWidget* RowWidgetAt(QAbstractItemView* view, const QModelIndex& index);

    void SetDropIndicatorRow(int y);
    void ClearDropIndicator();
    bool IsDropIndicatorShown() const;
    /// The mark's top, in viewport coordinates.
    int DropIndicatorY() const;
    QBrush DropIndicatorBrush() const;
    void SetDropIndicatorBrush(const QBrush& brush);

    /// With option 8: the row's span from item flag 0x1000 and its persistent editors when shown.
    void UpdateRowEditors(const QModelIndex& index);
    /// UpdateRowEditors on the row and, while expanded, every row below it. Spans and expansion
    /// are set on every row at once; the editors of rows far outside the viewport (more than its
    /// height above or below), or of a hidden tree, are opened when showing, scrolling, a resize
    /// or a layout brings the rows near, the same editors the row would have had at once.
    void OpenRowEditors(const QModelIndex& index);
    /// OpenRowEditors on every child row of the parent (the root index: every top row), in one
    /// pass.
    void OpenChildRowEditors(const QModelIndex& parent);
    /// OpenRowEditors on each of the rows, in one pass and with one layout, taken from the back.
    void OpenRowEditorsFrom(std::vector<QModelIndex> pending);
    /// Closes the persistent editors of the row and every row below it, and forgets those still
    /// waiting to be opened.
    static void CloseRowEditors(QAbstractItemView* view, const QModelIndex& index);
    /// Rows whose editors wait for the row to come near the viewport.
    int WaitingRowEditorCount() const;
    /// While row editors are being opened the layout waits, as a delayed layout, for the first
    /// question that needs it or the event loop: laid out at each span, the tree would place
    /// every editor opened so far again.
    void doItemsLayout() override;

    /// Where a drop would insert while rows are dragged. The index under `pos` (viewport
    /// coordinates), walked up to the first row whose kind is in `dataTypes` (any row when
    /// empty); invalid when there is none.
    static QModelIndex IndexOfTypeAt(PropertyTree* tree, const QPoint& pos, const std::set<int>& dataTypes);
    /// The viewport area of the index's row together with its shown descendants; a null
    /// rectangle for an invalid index.
    static QRect SubtreeRect(QTreeView* view, const QModelIndex& index);
    /// `SubtreeRect` of the tree's `index` as a drag's moves ask it: each row's answer is kept
    /// until the rows may have moved in the viewport or changed their extent (a layout; rows
    /// inserted, removed or moved; a reset; an expansion or collapse; a change of a row's data
    /// or span; a scroll; a resize; a change of the columns). A drag asks for the same few rows
    /// at move after move; each ask of the view looks its row up among the rows laid out and
    /// asks the filter whether it has children.
    QRect KeptSubtreeRect(const QModelIndex& index);
    /// Forgets every kept answer of `KeptSubtreeRect`.
    void ForgetKeptSubtreeRects();
    /// The insertion line's left end in global coordinates (mapped with the view itself), and in
    /// `row` the insertion row: before the row of the wanted kind under `pos` when in its upper
    /// half, else after it and its shown descendants; after the last top-level row below every
    /// row, and row 0 of an empty tree. A view that is not a property tree matches any row.
    static QPoint DropPositionAt(QTreeView* view, const QPoint& pos, const std::set<int>& dataTypes, int64_t* row);
    /// The same with the view's index under `pos` given (`view->indexAt(pos)`, found already).
    static QPoint DropPositionAt(QTreeView* view, const QPoint& pos, const QModelIndex& indexAtPos,
                                 const std::set<int>& dataTypes, int64_t* row);
    /// The same line end in the tree's own coordinates, with the row of the index under `pos`
    /// given too when it is known (`ItemFromIndex(indexAtPos)`; null: looked up), for a caller
    /// that maps to the screen itself. `tree` must not be null.
    static QPoint DropPositionInView(PropertyTree* tree, const QPoint& pos, const QModelIndex& indexAtPos,
                                     const std::shared_ptr<TreeItem>& itemAtPos, const std::set<int>& dataTypes,
                                     int64_t* row);
    /// True when two of the selection's valid ranges hold a row in common (ranges of one row's
    /// different columns do).
    static bool RangesShareARow(const QItemSelection& selection);

public slots:
    void OpenAllRowEditors();
    /// Expands every row. The view tells of each row it expands while it lays the rows out,
    /// where opening that row's editors would lay the rows out again under it: the editors of
    /// the rows expanded open after, in one pass.
    void expandAll();
    /// Starts renaming the current row in place (only while the tree has focus).
    void RenameSelectedItem();
    void CollapseAllIfFocused();
    /// Ignored while the tree itself scrolls; the tree's own signals are blocked.
    void SetVerticalScrollValue(int value);

signals:
    void WasScrolledHorizontally(int32_t y);
    void WasScrolledVertically(int32_t y);

protected:
    /// Sends the queued row repaints now (see `UpdateItem`) instead of at the flush timer.
    void FlushQueuedRowUpdates();
    /// The row the left button pressed for the drag that starts now; invalid when the press was
    /// on no row or the row went since.
    QModelIndex DragPressedIndex() const;
    /// The source model's index of the row with identifier `id` (invalid when no row has it),
    /// as the selection looks it up. The model alone finds a row it has not cached by walking its
    /// rows; a tree whose model keeps its rows by identifier finds it there.
    virtual QModelIndex SourceIndexOfID(const qvtl::QvID& id) const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    /// Inserted rows move the open editors once, at the next turn of the event loop: placed at
    /// each insertion, every editor is placed again and the whole tree laid out for it, once per
    /// inserted row.
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    /// In a shown tree of many persistent editors, places those of the rows near the viewport
    /// (see `PlaceNearEditors`); else every open editor, as the view does.
    void updateEditorGeometries() override;
    /// A change within one row repaints that row's cells and refreshes their editors: taken as
    /// a range, it would repaint the whole viewport and look through every open editor.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QVector<int>& roles = QVector<int>()) override;
    /// The viewport area a selection change repaints: a selection of more ranges than the
    /// viewport has rows is the whole viewport, which costs one repaint of it instead of asking
    /// the filter for the place of every range.
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

private:
    struct Private;
    /// Opens the waiting editors of the shown rows near the viewport.
    void OpenNearRowEditors();
    /// The shown rows (column 0) within the near band above and below the viewport, top down.
    std::vector<QModelIndex> NearRows();
    /// Opens the cell's persistent editor, noted among the editors placed.
    void OpenEditor(const QModelIndex& cell);
    /// Whether a change of the rows places only the editors near the viewport: a shown tree of
    /// persistent editors with many widgets in its viewport.
    bool PlacesNearEditorsOnly() const;
    void PlaceNearEditors();
    /// With uniform row heights every row takes the height the view measured on the first row
    /// when it last laid the rows out; an editor opened since (one that waited while the row was
    /// far) can make that row taller. Lays the rows out again (once, later) when the measure is
    /// stale.
    void RemeasureUniformRows();
    /// Queues the row's repaint as `UpdateItem` does, without starting the flush timer.
    bool QueueRowUpdate(const std::shared_ptr<TreeItem>& item);
    void FlushRowUpdates();
    /// From this many queued rows on, the flush looks the changed rows up among the rows in
    /// sight and the rows with widgets.
    static constexpr std::size_t kManyRowUpdates = 32;
    void FlushManyRowUpdates(const std::vector<std::shared_ptr<TreeItem>>& pending);
    /// Notes that the row's widgets missed a change while out of sight.
    void NoteStaleEditors(const std::shared_ptr<TreeItem>& item);
    /// Brings the widgets of the row up to date if they missed a change while out of sight.
    void RefreshStaleEditors(const QModelIndex& row);
    /// `RefreshStaleEditors` for the rows near the viewport.
    void RefreshNearStaleEditors();
    /// Fills the row's open editors from the row.
    void FillRowEditors(const QModelIndex& row);
    void FlushEditorRefreshes();
    void OnStructureChange();
    /// Forgets the waiting editors of the rows about to be removed and of the rows below them.
    void ForgetWaitingEditors(const QModelIndex& parent, int first, int last);
    void OnProxyReset();
    void RepaintDropStrip();
    MarkStripRepaint& DropStrips();

    std::unique_ptr<Private> d;
};

/// The header of the timeline variant: takes no room, keeps the name column at least 175 px and
/// the value column at 150 px.
class KespHeaderView : public QHeaderView {
public:
    explicit KespHeaderView(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnSectionResized(int logicalIndex, int oldSize, int newSize);
};

} // namespace kesp::ui::common
