#pragma once

#include <QAbstractItemModel>

#include <memory>

namespace kesp::ui::common {

class TreeItem;

/// The item model over the rows of a property tree; one column, the row label.
class PropertyTreeItemModel : public QAbstractItemModel {
    Q_OBJECT

public:
    PropertyTreeItemModel();
    ~PropertyTreeItemModel() override;

    const std::shared_ptr<TreeItem>& Root() const { return m_root; }
    /// Drops every row and installs `root` (which may be empty) inside one model reset.
    void ResetRoot(const std::shared_ptr<TreeItem>& root);
    /// Inserts `item` under `parent` before `position` (clamped to 0 .. child count) inside the
    /// model's insert notifications; the parent must be the root or lie under it.
    void InsertItem(const std::shared_ptr<TreeItem>& parent, int position, const std::shared_ptr<TreeItem>& item);
    /// Takes `item` from its parent inside the model's remove notifications; nothing for a row
    /// without a parent.
    void RemoveItem(const std::shared_ptr<TreeItem>& item);
    /// The index of a row of this model; invalid for the root or a row without a parent.
    QModelIndex IndexOf(const std::shared_ptr<TreeItem>& item) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    TreeItem* ItemOf(const QModelIndex& index) const;

    std::shared_ptr<TreeItem> m_root;
};

} // namespace kesp::ui::common
