#pragma once

#include <QStyledItemDelegate>

namespace kesp::ui::common {

/// Puts an outline row editor (`TextPanelOutlineWidget`) into every row of the outline list and
/// writes its changes back at once; the remove button removes the row.
class TextOutlineItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit TextOutlineItemDelegate(QObject* parent = nullptr);
    ~TextOutlineItemDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace kesp::ui::common
