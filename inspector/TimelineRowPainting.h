#pragma once

#include <QModelIndex>
#include <QStyleOptionViewItem>

class QPainter;
class QStyledItemDelegate;
class QWidget;

namespace kesp::ui::common {

class PropertyTree;
class TimelineModel;
class TreeItem;

/// Paints one cell of a timeline's property tree in the tree's style colours: the group brush, or
/// the property brush for `propertyRow`; on an enabled row the hover brush while hovered and the
/// selection brush while selected (selection wins). The content is the delegate's own styled
/// drawing unless a row widget sits on the cell, and every row ends with a one-pixel cosmetic
/// line in the border colour half a pixel above its bottom edge. `complete` is the option
/// already completed by the delegate's `initStyleOption`.
void PaintTimelineRow(const QStyledItemDelegate& delegate, QPainter* painter, const QStyleOptionViewItem& complete,
                      const QModelIndex& index, const PropertyTree& tree, bool propertyRow);

/// Fills a row editor of a timeline's property tree from its row: enables it by the row's state,
/// gives a property title its label and its key-frame state at the row's playhead, and has a row
/// widget refresh all it shows. False when the editor is none of these (the caller's base fills
/// it); `model` may be null, then titles show no key-frame state.
bool FillTimelineRowEditor(QWidget* editor, const TreeItem& row, const TimelineModel* model);

} // namespace kesp::ui::common
