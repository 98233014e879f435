#pragma once

// Steps of the viewer end-to-end cases that go through what a user touches: the menu bar's
// menus clicked, a project opened through File > Open's dialog with its path typed, a shot
// opened by a double click on its bin row, a property row opened by its arrows and a value typed
// into it.

#include "ViewerE2EFixture.h"

#include "../../media/MediaEndToEnd.h"

#include "engines/kivo/DoubleEditorWidget.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "media/AbstractMediaWidget.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaTreeWidget.h"
#include "shell/WindowHeaderWidget.h"
#include "support/FileDialogAnswer.h"
#include "support/ModalDialogAnswer.h"
#include "support/SentMouse.h"
#include "widgets/KespMenuBar.h"
#include "widgets/MenuEventFilter.h"

#include <QAbstractScrollArea>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOptionSlider>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

/// File > Open... with `path` typed into its dialog: whether the menu entry and the dialog were
/// both there (the project's loading is for the caller to check).
inline bool OpenProjectFromTheFileMenu(Editor& editor, const QString& path) { return editor.PickOpenFromMenu(path); }

/// Double-clicks the bin row of the composite shot `shot`, which opens it in its panel and the
/// viewer; false when the bin shows no such row.
inline bool OpenShotFromTheBin(Editor& editor, const qvtl::QvID& shot)
{
    kesp::ui::media::MediaPanelWidget* content = zdtest::MediaContent(editor);
    kesp::ui::media::MediaTreeWidget* tree = content ? content->Tree() : nullptr;
    if (!tree || !QTest::qWaitFor([&] { return tree->RowWidget(shot) && tree->RowWidget(shot)->isVisible(); }, 10000))
        return false;
    kesp::ui::media::AbstractMediaWidget* row = tree->RowWidget(shot);
    const QPoint at(row->width() / 3, row->height() / 2);
    zdtest::DoubleClick(row, Qt::LeftButton, Qt::NoModifier, at);
    return QGuiApplication::mouseButtons() == Qt::NoButton;
}

/// The tree's index of the property row `key` (TreeItem::MakePropertyKey), its first column;
/// invalid when the shot's rows have none.
inline QModelIndex PropertyRowIndex(kesp::ui::common::TimelinePropertyTree* tree,
                                    const std::shared_ptr<kesp::ui::composition::CompositionModel>& model,
                                    const std::string& key)
{
    const auto item = model->ItemForKey(key);
    if (!item)
        return QModelIndex();
    const QModelIndex source = model->PropertyTreeModel().IndexFromItem(item);
    return tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0));
}

/// The scroll bar a user pages a tree with: its own vertical bar, or, for the layer tree of a shot
/// panel, which shows none, the bar of the key-frame timeline beside it, which scrolls both.
inline QScrollBar* PagingBarOf(QTreeView* rows)
{
    if (rows->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        return rows->verticalScrollBar();
    for (QWidget* up = rows->parentWidget(); up; up = up->parentWidget())
        if (auto* timeline = up->findChild<QAbstractScrollArea*>(QStringLiteral("graphicsViewTimeline")))
            return timeline->verticalScrollBar();
    return nullptr;
}

/// Scrolls the tree by clicks on its paging bar (PagingBarOf) until the middle of the row `row`
/// lies in its viewport; a row whose first cell has no width (its label column narrower than its
/// indent) by its first cell that has one. Whether it does.
inline bool ScrollAnyRowIntoView(QTreeView* rows, const QModelIndex& row)
{
    QModelIndex cell = row;
    for (int column = 1; rows->visualRect(cell).isEmpty() && column < rows->model()->columnCount(row.parent());
         ++column)
        cell = row.sibling(row.row(), column);
    QScrollBar* bar = PagingBarOf(rows);
    if (!bar)
        return false;
    // A scroll bar the opening of a row has just made needed is shown once the tree is laid out.
    if (!QTest::qWaitFor([bar] { return bar->maximum() == bar->minimum() || bar->isVisible(); }, 5000))
        return false;
    if (bar == rows->verticalScrollBar())
        return ScrollRowIntoView(rows, cell);
    for (int click = 0; click < 100; ++click) {
        const QRect shown = rows->visualRect(cell);
        if (shown.isEmpty())
            return false;
        if (rows->viewport()->rect().contains(shown.center()))
            return true;
        // The timeline beside a shot's tree takes the tree's new height when it is laid out in
        // turn, after the tree: its bar pages nothing until then.
        if (!QTest::qWaitFor([bar] { return bar->maximum() > bar->minimum(); }, 5000))
            return false;
        const int was = rows->verticalScrollBar()->value();
        if (!ClickScrollBarPage(bar, shown.top() < 0 ? QStyle::SC_ScrollBarSubPage : QStyle::SC_ScrollBarAddPage)
            || !QTest::qWaitFor([&] { return rows->verticalScrollBar()->value() != was; }, 5000))
            return false;
    }
    return false;
}

/// One click on the arrow at the end of `bar` that `line` names (QStyle::SC_ScrollBarSubLine or
/// SC_ScrollBarAddLine), as a user nudges a view by one step; whether the arrow was there.
inline bool ClickScrollBarArrow(QScrollBar* bar, QStyle::SubControl line)
{
    return zdtest::ClickScrollBarPart(bar, line);
}

/// Scrolls the graphics view by clicks on its scroll bars' arrows until the scene rectangle
/// `scene` lies in its viewport with `xMargin` and `yMargin` pixels round it, as far as the view
/// has room for (a rectangle taller or wider than the view shows its top or left part); whether
/// it does, or, where the arrows come no nearer, whether its middle shows. The rectangle is mapped anew after each
/// step, so one whose items move while the view scrolls is followed.
inline bool ScrollSceneRectIntoView(QGraphicsView* view, const std::function<QRectF()>& scene, int xMargin = 0,
                                    int yMargin = 0)
{
    const auto inside = [](int low, int high, int size, int margin, int& direction) {
        const int room = std::max(0, (size - (high - low)) / 2);
        const int m = std::min(margin, room);
        direction = low - m < 0 ? -1 : (high + m > size && low - m > 0 ? 1 : 0);
        return direction == 0;
    };
    int lastAcross = 0;
    int lastDown = 0;
    for (int click = 0; click < 1000; ++click) {
        const QRect shown = view->mapFromScene(scene()).boundingRect();
        const QSize size = view->viewport()->size();
        int across = 0;
        int down = 0;
        const bool inX = inside(shown.left(), shown.right() + 1, size.width(), xMargin, across);
        const bool inY = inside(shown.top(), shown.bottom() + 1, size.height(), yMargin, down);
        if (inX && inY)
            return true;
        QScrollBar* bar = inY ? view->horizontalScrollBar() : view->verticalScrollBar();
        const int direction = inY ? across : down;
        // A step back over where the last one went (the margins are narrower than a step), or
        // the bar at its end that way: the view comes no nearer, and the rectangle is shown when
        // its middle is.
        if ((across && across == -lastAcross) || (down && down == -lastDown)
            || bar->value() == (direction < 0 ? bar->minimum() : bar->maximum()))
            return view->viewport()->rect().contains(shown.center());
        (inY ? lastAcross : lastDown) = direction;
        const int was = bar->value();
        if (!ClickScrollBarArrow(bar, direction < 0 ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine)
            || !QTest::qWaitFor([&] { return bar->value() != was; }, 2000))
            return false;
    }
    return false;
}

/// The same for a scene rectangle that stays where it is.
inline bool ScrollSceneRectIntoView(QGraphicsView* view, const QRectF& scene, int xMargin = 0, int yMargin = 0)
{
    return ScrollSceneRectIntoView(view, std::function<QRectF()>([scene] { return scene; }), xMargin, yMargin);
}

/// The pointer moved onto the entry `entry` of the open menu `menu` (through the menu's window,
/// the real pointer left where it is) and the entry clicked: the menu closes and runs it.
inline void ClickMenuEntry(QMenu* menu, QAction* entry)
{
    const QPoint at = menu->actionGeometry(entry).center();
    if (QWindow* window = menu->windowHandle())
        QTest::mouseMove(window, window->mapFromGlobal(menu->mapToGlobal(at)));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
}

/// What OpenRowsAbove does with a row that lies out of the tree's view.
enum class RowsOutOfView {
    Fail, // the rows must lie in view
    Scroll, // brought into view by clicks on the tree's paging bar first (ScrollAnyRowIntoView)
};

/// Opens the rows above `index` in the tree from the top down, each by a click on its arrow. With
/// RowsOutOfView::Fail it scrolls none: the rows must lie in view, and the test fails when a row
/// to click is out of view. With RowsOutOfView::Scroll each row to click, and `index` at the end,
/// is first brought into view by clicks on the bar that pages the tree, as a user pages a tree
/// whose open rows overflow it. A shot or clip tree that shows one object's rows draws no row of
/// that object itself: its rows stand open.
inline void OpenRowsAbove(QTreeView* rows, const QModelIndex& index, RowsOutOfView outOfView = RowsOutOfView::Fail)
{
    std::vector<QModelIndex> ancestors;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        ancestors.insert(ancestors.begin(), up);
    const auto* tree = qobject_cast<const kesp::ui::common::TimelinePropertyTree*>(rows);
    const bool oneObject =
        tree && (tree->Options() & kesp::ui::common::PropertyTree::OptionRootItem) && tree->RootItem();
    for (const QModelIndex& up : ancestors) {
        if (rows->isExpanded(up) || (oneObject && !up.parent().isValid() && rows->visualRect(up).isEmpty()))
            continue;
        if (outOfView == RowsOutOfView::Scroll) {
            ASSERT_TRUE(ScrollAnyRowIntoView(rows, up)) << "the scroll bar brings the row to open into view";
        }
        const QRect cell = rows->visualRect(up);
        ASSERT_TRUE(rows->viewport()->rect().contains(cell.center())) << "the row to open is out of view";
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(cell.left() - rows->indentation() / 2, cell.center().y()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return rows->isExpanded(up); }, 5000)) << "the row did not open";
    }
    if (outOfView == RowsOutOfView::Scroll) {
        ASSERT_TRUE(ScrollAnyRowIntoView(rows, index)) << "the scroll bar brings the row into view";
    }
    ASSERT_TRUE(rows->viewport()->rect().contains(rows->visualRect(index).center())) << "the row is out of view";
}

/// Opens the row `row` itself as OpenRowsAbove opens the rows above it: the rows above and then
/// the row, each by a click on its arrow, brought into view first as `outOfView` says.
inline void OpenRowByItsArrow(QTreeView* rows, const QModelIndex& row, RowsOutOfView outOfView = RowsOutOfView::Scroll)
{
    const QModelIndex under = rows->model()->index(0, 0, row);
    ASSERT_TRUE(under.isValid()) << "the row holds rows to show";
    ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(rows, under, outOfView));
}

/// Drags the effects browser's entry `entry` as a user does: the folders above it opened by their
/// arrows, the entry pressed, moved past the drag distance and let go on `target` at `at`.
inline void DragBrowserEntry(QTreeView* browser, const QModelIndex& entry, QWidget* target, const QPoint& at)
{
    ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(browser, entry));
    zdtest::DragFrom(browser->viewport(), browser->visualRect(entry).center(), target, at);
}

/// A left-button drag in `widget` from `from` through `steps` even moves to `to`, then the
/// release, each delivered to the widget's window as the window system delivers them (the window
/// hands the press to the widget under the point and the moves to the pressed one), with
/// `modifiers` held; the real pointer stays where it is. The points are fixed on the screen at
/// the start, so a widget that moves under the pointer does not carry them along.
inline void WindowDrag(QWidget* widget, const QPoint& from, const QPoint& to,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier, int steps = 4)
{
    QWindow* window = widget->window()->windowHandle();
    ASSERT_TRUE(window) << "the widget's window is shown";
    const QPoint start = window->mapFromGlobal(widget->mapToGlobal(from));
    const QPoint end = window->mapFromGlobal(widget->mapToGlobal(to));
    QTest::mousePress(window, Qt::LeftButton, modifiers, start);
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(window, start + (end - start) * i / steps);
    QTest::mouseRelease(window, Qt::LeftButton, modifiers, end);
}

/// Drags the handle `handle` of the splitter `splitter` by `by` pixels along the splitter (down or
/// right for a positive one) as a user does: pressed in its middle, moved in two steps and let go,
/// each delivered to the splitter's window, which hands the moves to the pressed handle. The
/// points are fixed on the screen at the start: the handle moves under the pointer.
inline void DragSplitterHandle(QSplitter* splitter, int handle, int by)
{
    ASSERT_TRUE(splitter && handle > 0 && handle < splitter->count());
    QSplitterHandle* grip = splitter->handle(handle);
    ASSERT_TRUE(grip && grip->isVisible());
    QWindow* window = splitter->window()->windowHandle();
    ASSERT_TRUE(window);
    const QPoint from = window->mapFromGlobal(grip->mapToGlobal(grip->rect().center()));
    const QPoint step = splitter->orientation() == Qt::Vertical ? QPoint(0, by) : QPoint(by, 0);
    const int before = splitter->sizes().value(handle - 1);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(window, from + step / 2);
    QTest::mouseMove(window, from + step);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + step);
    if (by != 0) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return splitter->sizes().value(handle - 1) != before; }, 5000))
            << "the splitter's handle moved";
    }
}

/// Drags the shot panel's splitter handle to the right, so that the tree shows the rows' names.
inline void WidenTheRowNames(QWidget* shotPanel)
{
    auto* splitter = shotPanel->findChild<QSplitter*>(QStringLiteral("splitter"));
    ASSERT_TRUE(splitter && splitter->count() > 1);
    const int treeWidth = splitter->sizes().value(0);
    ASSERT_NO_FATAL_FAILURE(DragSplitterHandle(splitter, 1, 350));
    ASSERT_TRUE(QTest::qWaitFor([&] { return splitter->sizes().value(0) > treeWidth + 200; }, 5000));
}

/// Clicks into the number of the row `index` (its value column), types `value` and presses
/// Enter.
inline void TypeIntoRow(kesp::ui::common::TimelinePropertyTree* rows, const QModelIndex& index, const QString& value)
{
    kesp::ui::kivo::DoubleEditorWidget* field = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            field = dynamic_cast<kesp::ui::kivo::DoubleEditorWidget*>(rows->indexWidget(index.sibling(index.row(), 1)));
            return field && field->isVisible();
        },
        5000))
        << "the row's number editor";
    ASSERT_TRUE(zdtest::TypeIntoField(field->SpinBox(), value, Qt::Key_Return)) << "the row's number typed";
}

} // namespace
