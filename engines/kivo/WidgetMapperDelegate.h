#pragma once

#include <QItemDelegate>

namespace kesp::ui::kivo {

/// The item delegate of a QDataWidgetMapper: a mapped widget shows its row's value and commits
/// its own through its user property. Besides the focus-out and Return commits of QItemDelegate,
/// a choice in a combo box's list and a click on a button commit at once, so the model follows
/// the user's picks without waiting for the focus to move.
class WidgetMapperDelegate : public QItemDelegate {
    Q_OBJECT

public:
    explicit WidgetMapperDelegate(QObject* parent);
    ~WidgetMapperDelegate() override;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    void Watch(QWidget* editor) const;
};

} // namespace kesp::ui::kivo
