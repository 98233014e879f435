#include "common/rows/PropertyTreeItemModel.h"

#include "common/rows/TreeItem.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QSize>
#include <QStringList>

#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kesp::ui::common {

struct PropertyTreeItemModel::Private {
    std::shared_ptr<TreeItem> root;
    std::unordered_map<qvtl::QvID, QModelIndex> indexCache;
    int batchDepth = 0;
    bool unreported = false;
    // Rows that left the tree in the unreported part of a batch, by address, in the order they
    // left: an index still pointing at one may point at freed memory. A list, not a map: a
    // removed layer takes dozens of rows with it, and only the few rows persistent indexes
    // point at are ever looked for, once, when the batch settles.
    std::vector<std::pair<const TreeItem*, std::weak_ptr<TreeItem>>> leaving;
    // Texts as elided in the application font, by the whole text: a tree repeats the same
    // labels on many rows, and a filter over it asks for every row's text.
    QFont elidedFont;
    QHash<QString, QString> elidedTexts;

    QString Elided(const QString& text, const TreeItem& row);
};

QString PropertyTreeItemModel::Private::Elided(const QString& text, const TreeItem& row)
{
    if (row.ItemFlags() & TreeItem::ItemFullRow)
        return text;
    const QFont font = QApplication::font();
    if (!(font == elidedFont)) {
        elidedFont = font;
        elidedTexts.clear();
    }
    const auto known = elidedTexts.constFind(text);
    if (known != elidedTexts.constEnd())
        return known.value();
    const QFontMetrics metrics(font);
    return elidedTexts.insert(text, metrics.elidedText(text, Qt::ElideMiddle, PropertyTreeItemModel::LabelWidth))
        .value();
}

PropertyTreeItemModel::PropertyTreeItemModel(QObject* parent)
    : QAbstractItemModel(parent)
    , d(std::make_unique<Private>())
{
    d->indexCache.max_load_factor(1.0f);
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, &PropertyTreeItemModel::ClearCache);
    connect(this, &QAbstractItemModel::rowsAboutToBeInserted, this, &PropertyTreeItemModel::ClearCache);
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, &PropertyTreeItemModel::ClearCache);
    connect(this, &QAbstractItemModel::rowsAboutToBeMoved, this, &PropertyTreeItemModel::ClearCache);
    // Connected before any view: a changed row is reported to views that already know the
    // batch's rows.
    connect(this, &QAbstractItemModel::dataChanged, this, &PropertyTreeItemModel::Settle);
}

PropertyTreeItemModel::~PropertyTreeItemModel() = default;

void PropertyTreeItemModel::ClearCache()
{
    // A clear costs the whole bucket array, whatever the cache holds: every inserted row clears
    // it, so a cache grown far past its entries is dropped for a small one instead.
    if (d->indexCache.empty())
        return;
    if (d->indexCache.bucket_count() > 4 * d->indexCache.size() + 64) {
        std::unordered_map<qvtl::QvID, QModelIndex> small;
        small.max_load_factor(1.0f);
        d->indexCache.swap(small);
    } else {
        d->indexCache.clear();
    }
}

void PropertyTreeItemModel::SetRootItem(const std::shared_ptr<TreeItem>& root)
{
    Settle();
    beginResetModel();
    ClearCache();
    d->root = root;
    endResetModel();
}

const std::shared_ptr<TreeItem>& PropertyTreeItemModel::RootItem() const { return d->root; }

void PropertyTreeItemModel::BeginBatch() { ++d->batchDepth; }

void PropertyTreeItemModel::EndBatch()
{
    if (d->batchDepth == 0)
        return;
    if (--d->batchDepth == 0)
        Settle();
}

bool PropertyTreeItemModel::IsBatching() const { return d->batchDepth > 0; }

bool PropertyTreeItemModel::HasUnreportedChanges() const { return d->unreported; }

bool PropertyTreeItemModel::Batched()
{
    if (d->batchDepth == 0)
        return false;
    if (!d->unreported) {
        // Views and proxies store their persistent indexes against the rows as they are now.
        emit layoutAboutToBeChanged();
        d->unreported = true;
    }
    ClearCache();
    return true;
}

void PropertyTreeItemModel::NoteLeaving(const std::shared_ptr<TreeItem>& item)
{
    std::vector<TreeItem*> pending{item.get()};
    while (!pending.empty()) {
        TreeItem* row = pending.back();
        pending.pop_back();
        d->leaving.emplace_back(row, row->weak_from_this());
        for (const std::shared_ptr<TreeItem>& child : row->Children())
            pending.push_back(child.get());
    }
}

void PropertyTreeItemModel::Settle()
{
    if (!d->unreported)
        return;
    d->unreported = false;
    ClearCache();
    // Every persistent index is found again from its row, once for the whole batch; indexes of
    // rows that left the tree become invalid.
    const QModelIndexList from = persistentIndexList();
    // The leaving record of each address an index points at. The first record of an address
    // stands: a later one is the same row leaving again or a new row at a freed row's address.
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::unordered_map<const TreeItem*, std::size_t> recordOf;
    if (!d->leaving.empty()) {
        recordOf.reserve(static_cast<std::size_t>(from.size()));
        for (const QModelIndex& old : from)
            recordOf.emplace(static_cast<const TreeItem*>(old.internalPointer()), none);
        for (std::size_t i = 0; i < d->leaving.size(); ++i) {
            const auto pointed = recordOf.find(d->leaving[i].first);
            if (pointed != recordOf.end() && pointed->second == none)
                pointed->second = i;
        }
    }
    QModelIndexList to;
    to.reserve(from.size());
    // Rows moved within the batch shift every row between their places: each parent notes its
    // children's places once, instead of each lookup searching out as far as its row shifted.
    std::unordered_set<const TreeItem*> placed;
    for (const QModelIndex& old : from) {
        auto* raw = static_cast<TreeItem*>(old.internalPointer());
        std::shared_ptr<TreeItem> row;
        const auto gone = recordOf.find(raw);
        if (gone != recordOf.end() && gone->second != none)
            row = d->leaving[gone->second].second.lock();
        else if (raw)
            row = raw->shared_from_this();
        for (auto parent = row ? row->Parent() : nullptr; parent && placed.insert(parent.get()).second;
             parent = parent->Parent())
            parent->RememberChildPlaces();
        QModelIndex now = row ? IndexFromItem(row) : QModelIndex();
        if (now.isValid() && old.column() != 0)
            now = now.sibling(now.row(), old.column());
        to.append(now);
    }
    d->leaving = {};
    changePersistentIndexList(from, to);
    emit layoutChanged();
}

TreeItem* PropertyTreeItemModel::ItemOf(const QModelIndex& index) const
{
    if (index.isValid())
        return static_cast<TreeItem*>(index.internalPointer());
    return d->root.get();
}

QModelIndex PropertyTreeItemModel::IndexFromItem(const std::shared_ptr<TreeItem>& item) const
{
    if (!item)
        return QModelIndex();
    const std::shared_ptr<TreeItem> parentItem = item->Parent();
    if (!parentItem)
        return QModelIndex();
    const auto hit = d->indexCache.find(item->ID());
    if (hit != d->indexCache.end() && hit->second.internalPointer() == item.get())
        return hit->second;
    const QModelIndex parentIndex = IndexFromItem(parentItem);
    // A row whose parent is neither shown nor the root lies outside this model's tree.
    if (!parentIndex.isValid() && parentItem != d->root)
        return QModelIndex();
    const int position = parentItem->IndexOf(item.get());
    if (position < 0)
        return QModelIndex();
    const QModelIndex result = index(position, 0, parentIndex);
    if (result.isValid())
        d->indexCache.emplace(item->ID(), result);
    return result;
}

QModelIndex PropertyTreeItemModel::IndexFromID(const qvtl::QvID& id) const
{
    if (!d->root)
        return QModelIndex();
    const auto hit = d->indexCache.find(id);
    if (hit != d->indexCache.end() && hit->second.isValid())
        return hit->second;
    // Depth first through the model's own operations (a derived model decides which rows are
    // entered); a stack instead of recursion, children pushed last first.
    std::vector<QModelIndex> pending{QModelIndex()};
    while (!pending.empty()) {
        const QModelIndex at = pending.back();
        pending.pop_back();
        if (at.isValid() && ItemOf(at)->ID() == id) {
            d->indexCache.emplace(id, at);
            return at;
        }
        if (!hasChildren(at))
            continue;
        for (int row = rowCount(at) - 1; row >= 0; --row)
            pending.push_back(index(row, 0, at));
    }
    return QModelIndex();
}

QModelIndex PropertyTreeItemModel::InsertItem(const std::shared_ptr<TreeItem>& parent, int position,
                                              const std::shared_ptr<TreeItem>& item)
{
    if (!parent || !item)
        return QModelIndex();
    const int count = parent->ChildCount();
    const int at = position < 0 ? 0 : (position > count ? count : position);
    const QModelIndex parentIndex = IndexFromItem(parent);
    if (!parentIndex.isValid() && parent != d->root) {
        // Not shown by this model: nothing to tell the views.
        parent->InsertChild(at, item);
        return QModelIndex();
    }
    if (Batched()) {
        parent->InsertChild(at, item);
    } else {
        beginInsertRows(parentIndex, at, at);
        parent->InsertChild(at, item);
        endInsertRows();
    }
    const QModelIndex result = index(at, 0, parentIndex);
    if (result.isValid())
        d->indexCache.emplace(item->ID(), result);
    return result;
}

void PropertyTreeItemModel::RemoveItem(const std::shared_ptr<TreeItem>& item)
{
    const std::shared_ptr<TreeItem> parentItem = item ? item->Parent() : nullptr;
    if (!parentItem)
        return;
    const int position = parentItem->IndexOf(item.get());
    if (position < 0)
        return;
    for (const std::shared_ptr<TreeItem>& linked : item->LinkedItems())
        linked->UnlinkItem(item);
    const QModelIndex parentIndex = IndexFromItem(parentItem);
    if (!parentIndex.isValid() && parentItem != d->root) {
        parentItem->RemoveChild(item);
        return;
    }
    if (Batched()) {
        NoteLeaving(item);
        parentItem->RemoveChild(item);
        return;
    }
    beginRemoveRows(parentIndex, position, position);
    parentItem->RemoveChild(item);
    endRemoveRows();
}

QModelIndex PropertyTreeItemModel::MoveItem(const std::shared_ptr<TreeItem>& item,
                                            const std::shared_ptr<TreeItem>& newParent, int position)
{
    const std::shared_ptr<TreeItem> oldParent = item ? item->Parent() : nullptr;
    if (!oldParent || !newParent)
        return IndexFromItem(item);
    // Into its own subtree: refused.
    for (std::shared_ptr<TreeItem> up = newParent; up; up = up->Parent()) {
        if (up == item)
            return IndexFromItem(item);
    }
    const QModelIndex sourceParentIndex = IndexFromItem(oldParent);
    const QModelIndex destinationParentIndex = IndexFromItem(newParent);
    if ((!sourceParentIndex.isValid() && oldParent != d->root)
        || (!destinationParentIndex.isValid() && newParent != d->root))
        return IndexFromItem(item);
    const int sourceRow = oldParent->IndexOf(item.get());
    if (sourceRow < 0)
        return IndexFromItem(item);
    const bool sameParent = oldParent == newParent;
    const int count = newParent->ChildCount() - (sameParent ? 1 : 0);
    const int row = position < 0 ? 0 : (position > count ? count : position);
    // Qt counts the destination before the moved row is taken out.
    const int destination = row + (sameParent && row > sourceRow ? 1 : 0);
    if (sameParent && (destination == sourceRow || destination == sourceRow + 1))
        return IndexFromItem(item);
    if (Batched()) {
        oldParent->RemoveChild(item);
        newParent->InsertChild(row, item);
        return IndexFromItem(item);
    }
    if (!beginMoveRows(sourceParentIndex, sourceRow, sourceRow, destinationParentIndex, destination))
        return IndexFromItem(item);
    oldParent->RemoveChild(item);
    newParent->InsertChild(row, item);
    endMoveRows();
    return IndexFromItem(item);
}

QModelIndex PropertyTreeItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!d->root || row < 0 || column < 0)
        return QModelIndex();
    if (parent.isValid() && (parent.column() != 0 || parent.model() != this))
        return QModelIndex();
    if (column >= columnCount(parent))
        return QModelIndex();
    TreeItem* parentItem = ItemOf(parent);
    if (row >= parentItem->ChildCount())
        return QModelIndex();
    return createIndex(row, column, parentItem->ChildAt(row).get());
}

QModelIndex PropertyTreeItemModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.model() != this)
        return QModelIndex();
    const std::shared_ptr<TreeItem> parentItem = ItemOf(child)->Parent();
    if (!parentItem || parentItem == d->root)
        return QModelIndex();
    const std::shared_ptr<TreeItem> grandParent = parentItem->Parent();
    if (!grandParent)
        return QModelIndex();
    const int row = grandParent->IndexOf(parentItem.get());
    if (row < 0)
        return QModelIndex();
    return createIndex(row, 0, parentItem.get());
}

int PropertyTreeItemModel::rowCount(const QModelIndex& parent) const
{
    if (!d->root || parent.column() > 0 || (parent.isValid() && parent.model() != this))
        return 0;
    return ItemOf(parent)->ChildCount();
}

int PropertyTreeItemModel::columnCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return 2;
    return parent.column() == 0 && parent.model() == this ? 2 : 0;
}

QVariant PropertyTreeItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const TreeItem& row = *ItemOf(index);
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() != 0)
            return QVariant();
        return d->Elided(row.Label(), row);
    case Qt::DecorationRole:
        if (index.column() != 0 || row.Icon().isNull())
            return QVariant();
        return row.Icon();
    case Qt::ToolTipRole: return d->Elided(row.ToolTip().isEmpty() ? row.Label() : row.ToolTip(), row);
    case Qt::CheckStateRole:
        if (!(row.ItemFlags() & TreeItem::ItemCheckable))
            return QVariant();
        return row.CheckState();
    case SearchRole: {
        QStringList strings{row.Label()};
        strings += row.SearchTerms();
        return strings;
    }
    default: return QVariant();
    }
}

void PropertyTreeItemModel::SetCheck(TreeItem* row, int state)
{
    row->SetCheckState(state);
    const QModelIndex at = IndexFromItem(row->shared_from_this());
    if (at.isValid())
        emit dataChanged(at, at, {Qt::CheckStateRole});
}

bool PropertyTreeItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.model() != this || role != Qt::CheckStateRole)
        return false;
    TreeItem* row = ItemOf(index);
    if (!(row->ItemFlags() & TreeItem::ItemCheckable))
        return false;
    const int state = value.toInt();
    row->SetCheckState(state);
    emit dataChanged(index, index, {Qt::CheckStateRole});

    for (const std::shared_ptr<TreeItem>& child : row->Children()) {
        if (child->IsEnabled())
            SetCheck(child.get(), state);
    }

    const std::shared_ptr<TreeItem> parentItem = row->Parent();
    if (!parentItem)
        return true;
    // Siblings showing the same label follow the row.
    const QModelIndex first = this->index(0, 0, IndexFromItem(parentItem));
    if (first.isValid()) {
        for (const QModelIndex& twin : match(first, Qt::DisplayRole, row->Label(), -1, Qt::MatchExactly)) {
            TreeItem* sibling = ItemOf(twin);
            if (sibling != row && sibling->IsEnabled())
                SetCheck(sibling, state);
        }
    }
    if (parentItem->ItemFlags() & TreeItem::ItemCheckable) {
        bool allEqual = true;
        for (const std::shared_ptr<TreeItem>& child : parentItem->Children())
            allEqual = allEqual && (child.get() == row || child->CheckState() == state);
        parentItem->SetCheckState(allEqual ? state : Qt::PartiallyChecked);
        const QModelIndex parentIndex = IndexFromItem(parentItem);
        if (parentIndex.isValid())
            emit dataChanged(parentIndex, parentIndex, {Qt::CheckStateRole});
    }
    return true;
}

QVariant PropertyTreeItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return QVariant();
    const QVariant value = QAbstractItemModel::headerData(section, orientation, role);
    if (role == Qt::SizeHintRole)
        return value.canConvert<QSize>() ? value.toSize() : QSize(-1, -1);
    return value;
}

Qt::ItemFlags PropertyTreeItemModel::flags(const QModelIndex& index) const
{
    if (!d->root || !index.isValid() || index.model() != this)
        return Qt::NoItemFlags;
    const TreeItem& row = *ItemOf(index);
    Qt::ItemFlags result = Qt::ItemIsEditable;
    if (row.IsEnabled())
        result |= Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (row.ItemFlags() & TreeItem::ItemCheckable)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

} // namespace kesp::ui::common
