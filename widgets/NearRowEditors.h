#pragma once

#include <QPointer>
#include <QStyleOptionViewItem>

#include <functional>
#include <vector>

class QAbstractItemView;
class QModelIndex;
class QTreeView;
class QWidget;

namespace kesp::ui::common {

/// Placement of the widgets a tree view shows in its rows (persistent editors and index widgets)
/// once there are many: the view places every one of them at each change of the rows (an
/// insertion, an expansion, a sort, a layout), looking each one's row up among all the rows laid
/// out, and every shown widget outside the viewport still takes part in each repaint of the
/// viewport. Past `AllWidgetsLimit` widgets only those of the rows near the viewport are placed
/// and shown; the others hide until scrolling, a resize or a layout brings their rows near. With a
/// holder, the far widgets wait in it instead of the viewport: the viewport moves every child it
/// has, shown or not, at each step of a scroll. GUI thread only.
class NearRowEditors {
public:
    /// Up to this many widgets in the viewport, every change of the rows places every widget, as
    /// the view does; beyond, only the widgets near the viewport.
    static constexpr int AllWidgetsLimit = 200;

    /// Whether `view`'s viewport holds more than `AllWidgetsLimit` widgets.
    static bool HasManyWidgets(const QAbstractItemView& view);
    /// How far above and below the viewport rows count as near.
    static int NearBand(int viewportHeight);
    /// Whether the row lies within the near band above or below the viewport; a row the view
    /// cannot place yet counts as near.
    static bool IsRowNear(const QTreeView& tree, const QModelIndex& index);
    /// The shown rows (column 0) within the near band above and below the viewport, top down.
    static std::vector<QModelIndex> NearRows(const QTreeView& tree);

    /// Places and shows the widgets of the rows near the viewport, each with `option` (the view's
    /// item options) at its cell, and hides those placed before whose rows are no longer near; a
    /// widget holding the focus stays where it is. The first placement after the view placed
    /// every widget itself hides the far ones among all the viewport's widgets. The rows must be
    /// laid out.
    void Place(QTreeView& tree, QStyleOptionViewItem option);
    /// A hidden widget of the view's own where far widgets wait (null: they wait hidden in the
    /// viewport). A view that holds its widgets there counts them itself: its viewport holds few.
    void SetHolder(QWidget* holder) { m_holder = holder; }
    /// Called with each near row (column 0) before its widgets are placed and shown: a view that
    /// left the widgets of far rows as they were when their rows changed brings them up to date
    /// there.
    void SetBeforePlacingRow(std::function<void(const QModelIndex& row)> call) { m_beforePlacingRow = std::move(call); }
    /// Notes a widget opened since the last placement: the next one hides it if its row is far.
    void Note(QWidget* widget);
    /// The view is about to place every widget itself: the widgets waiting in the holder go back
    /// to the viewport, and the next placement starts over.
    void Reset(QAbstractItemView& view);
    /// Whether the last placement placed only the widgets near the viewport.
    bool IsPlacingNearOnly() const { return m_nearOnly; }

private:
    /// The widgets placed by the last placement and those noted since: every widget the tree
    /// shows is among them.
    std::vector<QPointer<QWidget>> m_placed;
    bool m_nearOnly = false;
    QPointer<QWidget> m_holder;
    std::function<void(const QModelIndex& row)> m_beforePlacingRow;
};

} // namespace kesp::ui::common
