/*
 * Paints the cells of a timeline's property tree and brings the editors that sit on them up to
 * date. Painting picks one background brush from the tree's style, lets the delegate draw the
 * content where no widget covers the cell, and closes with the border line. Filling reads the
 * row's state bits and, for titles, the model's key-frame times. Neither function keeps anything
 * between calls, so a changed row or playhead shows only after another call.
 */
#include "inspector/TimelineRowPainting.h"

#include "common/DataType.h"
#include "common/TimelineModel.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/ElidedLabel.h"
#include "inspector/PropertyTreeTitleWidget.h"
#include "inspector/PropertyTreeWidget.h"
#include "inspector/TimelinePropertyTree.h"

#include <QPaintDevice>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTransform>

#include <cmath>

namespace kesp::ui::common {

namespace {

/// State bits of a row.
constexpr uint32_t StateEnabledBit = 0x8;
constexpr uint32_t StatePublishedBit = 0x40;

} // namespace

void PaintTimelineRow(const QStyledItemDelegate& delegate, QPainter* painter, const QStyleOptionViewItem& complete,
                      const QModelIndex& index, const PropertyTree& tree, bool propertyRow)
{
    // A tree of another class leaves this null: the brush then has no style, so the fill draws
    // nothing, and the border falls back to black.
    const auto* styled = qobject_cast<const TimelinePropertyTree*>(&tree);
    QBrush brush = styled ? styled->GroupItemBrush() : QBrush();
    if (styled && propertyRow)
        brush = styled->PropertyItemBrush();
    if (styled && (index.flags() & Qt::ItemIsEnabled)) {
        if (complete.state & QStyle::State_Selected)
            brush = styled->ItemSelectedBrush();
        else if (complete.state & QStyle::State_MouseOver)
            brush = styled->ItemHoverBrush();
    }
    painter->save();
    // The half pixel taken off the height puts the border inside the cell: with y 10 and height 20
    // the line runs at 29.5, within pixel row 29.
    const QRectF rect(complete.rect.x(), complete.rect.y(), complete.rect.width(), complete.rect.height() - 0.5);
    painter->fillRect(rect, brush);
    // The qualified call bypasses virtual dispatch; a delegate whose own paint override calls this
    // function would otherwise recurse.
    if (!tree.indexWidget(index))
        delegate.QStyledItemDelegate::paint(painter, complete, index);
    QPen pen = painter->pen();
    pen.setCosmetic(true);
    pen.setColor(styled ? styled->ItemBorderColor() : QColor(Qt::black));
    // On a plain device (no scale, whole-pixel offset, no antialiasing) the half-pixel line
    // covers exactly the cell's last pixel row and one pixel past its right edge: that row is
    // filled instead, as the raster engine fills a rectangle at once where it draws a line pixel
    // by pixel (every row of every repaint draws one).
    const QTransform& device = painter->deviceTransform();
    const bool plain = complete.rect.width() > 0 && complete.rect.height() > 0
        && device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx())
        && device.dy() == std::floor(device.dy()) && !(painter->renderHints() & QPainter::Antialiasing)
        && pen.style() == Qt::SolidLine && pen.widthF() <= 1.0 && painter->device()
        && painter->device()->devicePixelRatioF() == 1.0;
    if (plain) {
        // For y 10 and height 20 this fills row 29, the same row the line at 29.5 covers.
        painter->fillRect(
            QRect(complete.rect.x(), complete.rect.y() + complete.rect.height() - 1, complete.rect.width() + 1, 1),
            pen.color());
    } else {
        painter->setPen(pen);
        painter->drawLine(QPointF(rect.x(), rect.y() + rect.height()),
                          QPointF(rect.x() + rect.width() + 0.5, rect.y() + rect.height()));
    }
    painter->restore();
}

bool FillTimelineRowEditor(QWidget* editor, const TreeItem& row, const TimelineModel* model)
{
    if (!editor)
        return true;
    // Set before the editor's kind is known, so it also holds for editors that end in the false
    // return.
    editor->setEnabled((row.State() & StateEnabledBit) != 0);
    // An exact class match: a subclass of the title widget does not take this branch.
    if (editor->metaObject() == &PropertyTreeTitleWidget::staticMetaObject) {
        auto* title = static_cast<PropertyTreeTitleWidget*>(editor);
        if (row.Kind() == TypePropertyRow && title->Label())
            title->Label()->setText(row.Label());
        unsigned state = 0;
        // Times are looked up by the row's key, the playhead by its ID. With times 0 and 24, a
        // playhead at 24 sets both key-frame bits, and one at 25 only the animated bit.
        const std::multiset<int>* times = model ? &model->KeyFrameTimes(row.Key()) : nullptr;
        if (times && !times->empty()) {
            state = PropertyTreeTitleWidget::StateAnimated;
            const int playhead = model->ObjectTimeRange(row.ID()).playheadTime;
            if (times->count(playhead) != 0)
                state |= PropertyTreeTitleWidget::StateKeyFrameHere;
        }
        // Needs no model, so a title can show this bit even when key-frame state is absent.
        if (row.State() & StatePublishedBit)
            state |= PropertyTreeTitleWidget::StatePublished;
        title->SetKeyFrameState(state);
        return true;
    }
    if (editor->inherits("kesp::ui::common::PropertyTreeWidget")) {
        static_cast<PropertyTreeWidget*>(editor)->UpdateAll();
        return true;
    }
    return false;
}

} // namespace kesp::ui::common
