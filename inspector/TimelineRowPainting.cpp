#include "inspector/TimelineRowPainting.h"

#include "common/DataType.h"
#include "common/TimelineModel.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/ElidedLabel.h"
#include "inspector/PropertyTreeTitleWidget.h"
#include "inspector/PropertyTreeWidget.h"
#include "inspector/TimelinePropertyTree.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace kesp::ui::common {

namespace {

/// State bits of a row.
constexpr uint32_t StateEnabledBit = 0x8;
constexpr uint32_t StatePublishedBit = 0x40;

} // namespace

void PaintTimelineRow(const QStyledItemDelegate& delegate, QPainter* painter, const QStyleOptionViewItem& complete,
                      const QModelIndex& index, const PropertyTree& tree, bool propertyRow)
{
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
    const QRectF rect(complete.rect.x(), complete.rect.y(), complete.rect.width(), complete.rect.height() - 0.5);
    painter->fillRect(rect, brush);
    if (!tree.indexWidget(index))
        delegate.QStyledItemDelegate::paint(painter, complete, index);
    QPen pen = painter->pen();
    pen.setCosmetic(true);
    pen.setColor(styled ? styled->ItemBorderColor() : QColor(Qt::black));
    painter->setPen(pen);
    painter->drawLine(QPointF(rect.x(), rect.y() + rect.height()),
                      QPointF(rect.x() + rect.width() + 0.5, rect.y() + rect.height()));
    painter->restore();
}

bool FillTimelineRowEditor(QWidget* editor, const TreeItem& row, const TimelineModel* model)
{
    if (!editor)
        return true;
    editor->setEnabled((row.State() & StateEnabledBit) != 0);
    if (editor->metaObject() == &PropertyTreeTitleWidget::staticMetaObject) {
        auto* title = static_cast<PropertyTreeTitleWidget*>(editor);
        if (row.Kind() == TypePropertyRow && title->Label())
            title->Label()->setText(row.Label());
        unsigned state = 0;
        const std::multiset<int>* times = model ? &model->KeyFrameTimes(row.Key()) : nullptr;
        if (times && !times->empty()) {
            state = PropertyTreeTitleWidget::StateAnimated;
            const int playhead = model->ObjectTimeRange(row.ID()).playheadTime;
            if (times->count(playhead) != 0)
                state |= PropertyTreeTitleWidget::StateKeyFrameHere;
        }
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
