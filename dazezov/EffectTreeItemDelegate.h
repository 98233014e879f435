#pragma once

#include "inspector/PropertyTreeItemDelegate.h"

#include <QModelIndexList>

#include <memory>

namespace kesp::ui::effects {

/// The delegate of the effects browser's tree: a favourite toggle in column 2 of every effect and
/// preset row, and, once the rename action asks for it, a line editor that renames a preset in
/// column 0. The favourite toggle asks for the change (for the whole selection when its row is
/// selected) and never writes the model itself.
class EffectTreeItemDelegate : public common::PropertyTreeItemDelegate {
    Q_OBJECT

public:
    EffectTreeItemDelegate(common::PropertyTree* tree, QObject* parent);
    ~EffectTreeItemDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

signals:
    /// The rows (source-model indexes) should become favourites (`state`) or stop being ones.
    void RequestFavoriteDataChange(QModelIndexList indices, bool state);

protected:
    /// The source-model rows a favourite toggle on `index` acts on: the whole selection when the
    /// row is selected, else the row alone. Empty without a tree.
    QModelIndexList FavoriteTargets(const QModelIndex& index) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::effects
