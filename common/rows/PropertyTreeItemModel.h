#pragma once

#include "qvtl/QvID.h"

#include <QAbstractItemModel>

#include <memory>

namespace kesp::ui::common {

class TreeItem;

/// The item model over the rows of a property tree. Column 0 shows a row's label, icon and check
/// box, column 1 holds the row editor; only column 0 has children. Rows of a shown tree change
/// only through `InsertItem`, `RemoveItem`, `MoveItem` and `SetRootItem`, so that views hear of
/// every structural change. Indexes of rows are cached by row identifier; every structural change
/// empties the cache.
///
/// Between `BeginBatch` and `EndBatch` the rows change at once but the views hear of all the
/// changes as one layout change: views and proxies re-map their persistent indexes once instead
/// of once per row. Until the change is reported (`Settle`, the outermost `EndBatch`, or before
/// any other signal of this model) only this model's own tree is current: a proxy over it must
/// settle it before it is read.
class PropertyTreeItemModel : public QAbstractItemModel {
    Q_OBJECT

public:
    /// The role whose value is the label followed by the row's search terms (a QStringList).
    static constexpr int SearchRole = Qt::UserRole;
    /// Labels wider than this are elided in the middle unless the row shows its label in full.
    static constexpr int LabelWidth = 250;

    explicit PropertyTreeItemModel(QObject* parent = nullptr);
    ~PropertyTreeItemModel() override;

    /// Installs `root` (which may be empty) inside one model reset.
    void SetRootItem(const std::shared_ptr<TreeItem>& root);

    /// Opens one level of a batch of structural changes (see the class comment).
    void BeginBatch();
    /// Closes one level; closing the outermost reports what changed within the batch.
    void EndBatch();
    /// Whether a batch is open.
    bool IsBatching() const;
    /// Whether rows changed in the open batch that the views have not heard of yet.
    bool HasUnreportedChanges() const;
    /// Reports the changes made so far in the open batch as one layout change; the batch stays
    /// open. Nothing when there are none.
    void Settle();
    const std::shared_ptr<TreeItem>& RootItem() const;

    /// The column-0 index of a row; invalid for an empty pointer, the root and rows without a
    /// live parent.
    virtual QModelIndex IndexFromItem(const std::shared_ptr<TreeItem>& item) const;
    /// The column-0 index of the row with identifier `id`; invalid when no row has it.
    QModelIndex IndexFromID(const qvtl::QvID& id) const;

    /// Inserts `item` under `parent` before `position` (clamped to 0 .. child count) and returns
    /// its index (invalid when the parent is not shown by this model).
    QModelIndex InsertItem(const std::shared_ptr<TreeItem>& parent, int position,
                           const std::shared_ptr<TreeItem>& item);
    /// Takes `item` from its parent; the rows linked to it forget it. Nothing for a row without a
    /// live parent.
    void RemoveItem(const std::shared_ptr<TreeItem>& item);
    /// Moves `item` under `newParent` so that it ends at `position` there and returns its index.
    /// A move into the row's own subtree, or of a row without a live parent, changes nothing.
    QModelIndex MoveItem(const std::shared_ptr<TreeItem>& item, const std::shared_ptr<TreeItem>& newParent,
                         int position);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// Only the check state of a checkable row is writable; it spreads to the row's enabled
    /// children and equally labelled siblings, and sets the parent to checked or partly checked.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    /// The row of an index of this model (the root for an invalid one).
    TreeItem* ItemOf(const QModelIndex& index) const;

private:
    struct Private;
    void ClearCache();
    /// Called before a row changes: in a batch, announces the layout change once and answers
    /// true (the change is then made without further signals).
    bool Batched();
    /// Remembers the rows of a subtree leaving the tree within a batch, so that indexes of them
    /// can be told from indexes of live rows when the batch is reported.
    void NoteLeaving(const std::shared_ptr<TreeItem>& item);
    void SetCheck(TreeItem* row, int state);

    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
