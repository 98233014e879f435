#pragma once

#include <QStyledItemDelegate>

#include <memory>

class QTreeView;

namespace kesp::ui::common {

class Model3DMaterialItemModel;
class TreeItem;

/// The item delegate of the Materials tab: makes the editor a row's descriptor asks for (a
/// `Model3DMaterialWidget` across each material row), fills it from the model, writes every
/// change back at once, and keeps closed editors for reuse (up to 500).
class Model3DMaterialItemDelegate : public QStyledItemDelegate {
public:
    Model3DMaterialItemDelegate(QTreeView* view, Model3DMaterialItemModel* model, QObject* parent);
    ~Model3DMaterialItemDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    /// Writes the values the material had when the dialog opened it into every property row of
    /// the material row of `item`; name and override flag stay.
    void ResetMaterial(const std::shared_ptr<TreeItem>& item) const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QWidget* MakeEditor(QWidget* parent, const QModelIndex& index) const;
    void FillEditor(QWidget* editor, const QModelIndex& index) const;
    void WriteEditor(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
