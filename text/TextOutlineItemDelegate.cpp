/*
 * Connects the outline editors in a view's first column to the model behind it. A change in an
 * editor emits commitData, on which the view calls setModelData to store the values or remove the
 * row. In the other direction setEditorData loads the stored outline into the editor's controls.
 * Other columns, and editors of another type, get Qt's default handling.
 */
#include "text/TextOutlineItemDelegate.h"

#include "text/TextOutlineStream.h"
#include "text/TextPanelOutlineWidget.h"

namespace kesp::ui::common {

using Outline = ledra::TextTokenFormat::Outline;

TextOutlineItemDelegate::TextOutlineItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

TextOutlineItemDelegate::~TextOutlineItemDelegate() = default;

QWidget* TextOutlineItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
    if (index.column() != 0)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* editor = new TextPanelOutlineWidget(parent);
    connect(editor, &TextPanelOutlineWidget::OutlineChanged, this, [this, editor] {
        // Committing can make the model report a change, and the view then reloads this editor
        // through setEditorData. With its signals blocked, that reload cannot emit OutlineChanged
        // and start another commit. The earlier blocking state is put back afterwards.
        const bool blocked = editor->blockSignals(true);
        emit const_cast<TextOutlineItemDelegate*>(this)->commitData(editor);
        editor->blockSignals(blocked);
    });
    return editor;
}

void TextOutlineItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* row = qobject_cast<TextPanelOutlineWidget*>(editor);
    if (index.column() != 0 || !row) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const Outline outline = index.data(Qt::EditRole).value<Outline>();
    row->Controls().model->Load(
        double(outline.size),
        QColor::fromRgbF(outline.color.R(false), outline.color.G(false), outline.color.B(false), outline.color.A()));
}

void TextOutlineItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* row = qobject_cast<TextPanelOutlineWidget*>(editor);
    if (index.column() != 0 || !row) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Checked before any value is read, and returns at once: after the removal the index no longer
    // stands for this row, so a setData here could hit its successor.
    if (row->Controls().removeRequested) {
        model->removeRows(index.row(), 1, index.parent());
        return;
    }
    const TextOutlineWidgetModel& values = *row->Controls().model;
    Outline outline;
    outline.size = float(values.Width());
    const QColor color = values.Color();
    outline.color = ledra::KespColor(float(color.redF()), float(color.greenF()), float(color.blueF()),
                                     float(color.alphaF()), false);
    model->setData(index, QVariant::fromValue(outline), Qt::EditRole);
}

void TextOutlineItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Drops the display text while the view is visible and updating, so it is not painted behind
    // the row's editor.
    if (option->widget && option->widget->isVisible() && option->widget->updatesEnabled()) {
        option->features &= ~QStyleOptionViewItem::HasDisplay;
        option->text.clear();
    }
}

void TextOutlineItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                   const QModelIndex& index) const
{
    QStyleOptionViewItem centred = option;
    // Taken before the height changes, because setHeight() keeps the top edge and shifts the
    // centre. A row spanning y 0 to 49 has centre 24; the 30 pixel editor then spans 10 to 39.
    const QPoint centre = option.rect.center();
    centred.rect.setHeight(30);
    centred.rect.moveCenter(QPoint(centred.rect.center().x(), centre.y()));
    QStyledItemDelegate::updateEditorGeometry(editor, centred, index);
}

} // namespace kesp::ui::common
