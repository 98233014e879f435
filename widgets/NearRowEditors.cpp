#include "widgets/NearRowEditors.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QRubberBand>
#include <QTreeView>

#include <unordered_set>

namespace kesp::ui::common {

bool NearRowEditors::HasManyWidgets(const QAbstractItemView& view)
{
    return view.viewport()->children().size() > AllWidgetsLimit;
}

int NearRowEditors::NearBand(int viewportHeight)
{
    // A quarter of the viewport's height gives the wheel a few rows of look-ahead while the
    // widgets of little more than the rows in sight are placed.
    return viewportHeight / 4;
}

bool NearRowEditors::IsRowNear(const QTreeView& tree, const QModelIndex& index)
{
    // A row indented beyond its first column's width still has its place: its rectangle has no
    // width, but its top and height are the row's.
    const QRect rect = tree.visualRect(index.sibling(index.row(), 0));
    if (rect.height() <= 0)
        return true;
    const int height = tree.viewport()->height();
    const int band = NearBand(height);
    return rect.bottom() >= -band && rect.top() < height + band;
}

std::vector<QModelIndex> NearRowEditors::NearRows(const QTreeView& tree)
{
    std::vector<QModelIndex> near;
    if (!tree.model())
        return near;
    const int height = tree.viewport()->height();
    QModelIndex at = tree.indexAt(QPoint(0, 0));
    at = at.isValid() ? at.sibling(at.row(), 0) : tree.model()->index(0, 0, tree.rootIndex());
    // Up to the band above, then down to the band below.
    const int band = NearBand(height);
    for (QModelIndex up = tree.indexAbove(at); up.isValid() && tree.visualRect(up).bottom() >= -band;
         up = tree.indexAbove(up))
        at = up;
    for (; at.isValid(); at = tree.indexBelow(at)) {
        const QRect rect = tree.visualRect(at);
        if (rect.top() >= height + band)
            break;
        if (rect.bottom() >= -band)
            near.push_back(at);
    }
    return near;
}

void NearRowEditors::Place(QTreeView& tree, QStyleOptionViewItem option)
{
    std::unordered_set<QWidget*> placed;
    QAbstractItemModel* model = tree.model();
    for (const QModelIndex& row : NearRows(tree)) {
        if (m_beforePlacingRow)
            m_beforePlacingRow(row);
        const int columns = model->columnCount(row.parent());
        for (int column = 0; column < columns; ++column) {
            const QModelIndex cell = row.sibling(row.row(), column);
            QWidget* editor = cell.isValid() ? tree.indexWidget(cell) : nullptr;
            if (!editor)
                continue;
            option.rect = tree.visualRect(cell);
            if (!option.rect.isValid())
                continue;
            if (m_holder && editor->parentWidget() == m_holder)
                editor->setParent(tree.viewport());
            editor->show();
            if (QAbstractItemDelegate* delegate = tree.itemDelegate(cell))
                delegate->updateEditorGeometry(editor, option, cell);
            placed.insert(editor);
        }
    }
    QWidget* viewport = tree.viewport();
    QWidget* holder = m_holder;
    const auto hideFar = [viewport, holder, &placed](QWidget* editor) {
        if (!editor || placed.count(editor) || editor->parentWidget() != viewport)
            return;
        if (editor->isHidden() && !holder)
            return;
        // A widget being typed in stays where it is.
        const QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == editor || editor->isAncestorOf(focus)))
            return;
        if (holder)
            editor->setParent(holder);
        else
            editor->hide();
    };
    if (!m_nearOnly) {
        // Every widget may show until now: the far ones hide once.
        m_nearOnly = true;
        for (QObject* child : viewport->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget && !qobject_cast<QRubberBand*>(widget))
                hideFar(widget);
        }
    } else {
        for (const QPointer<QWidget>& editor : m_placed)
            hideFar(editor);
    }
    m_placed.assign(placed.begin(), placed.end());
}

void NearRowEditors::Note(QWidget* widget)
{
    if (widget)
        m_placed.emplace_back(widget);
}

void NearRowEditors::Reset(QAbstractItemView& view)
{
    m_nearOnly = false;
    m_placed.clear();
    if (!m_holder)
        return;
    // Back where the view places them; it shows those whose rows are shown.
    for (QObject* child : m_holder->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            widget->setParent(view.viewport());
}

} // namespace kesp::ui::common
