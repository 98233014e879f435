#include "inspector/PropertyTree.h"

#include "common/DataType.h"
#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/InLineEdit.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/PropertyTreeItemDelegate.h"
#include "inspector/PropertyTreeWidget.h"
#include "widgets/MarkStripRepaint.h"
#include "widgets/NearRowEditors.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QRubberBand>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <list>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kesp::ui::common {

namespace {

// Whether the children of a parent row are visible, for the 100 parents asked last.
class VisibilityCache {
public:
    static constexpr std::size_t Capacity = 100;

    bool Find(const QModelIndex& parent, bool& visible)
    {
        const auto it = m_entries.find(parent);
        if (it == m_entries.end())
            return false;
        m_order.splice(m_order.end(), m_order, it->second.second);
        visible = it->second.first;
        return true;
    }

    void Store(const QModelIndex& parent, bool visible)
    {
        const auto it = m_entries.find(parent);
        if (it != m_entries.end()) {
            it->second.first = visible;
            m_order.splice(m_order.end(), m_order, it->second.second);
        } else {
            m_order.push_back(parent);
            m_entries.emplace(parent, std::make_pair(visible, std::prev(m_order.end())));
        }
        while (m_entries.size() > Capacity) {
            m_entries.erase(m_order.front());
            m_order.pop_front();
        }
    }

    void Clear()
    {
        m_entries.clear();
        m_order.clear();
    }

    std::size_t Size() const { return m_entries.size(); }

private:
    std::list<QModelIndex> m_order;
    std::map<QModelIndex, std::pair<bool, std::list<QModelIndex>::iterator>> m_entries;
};

/// Sets the row's span from its item flag and answers its editable cells while the row is shown.
std::vector<QPersistentModelIndex> SetRowSpan(PropertyTree& tree, const QModelIndex& index)
{
    std::vector<QPersistentModelIndex> cells;
    const std::shared_ptr<TreeItem> item = tree.ItemFromIndex(index);
    if (!item)
        return cells;
    const QModelIndex first = index.sibling(index.row(), 0);
    const QModelIndex parent = first.parent();
    const bool spanned = (item->ItemFlags() & TreeItem::ItemFullRow) != 0;
    if (tree.isFirstColumnSpanned(first.row(), parent) != spanned) {
        tree.setFirstColumnSpanned(first.row(), parent, spanned);
        tree.ForgetKeptSubtreeRects();
    }
    if (parent == tree.rootIndex() || tree.isExpanded(parent)) {
        const auto opens = [&tree](const QModelIndex& cell) {
            if (!(tree.model()->flags(cell) & Qt::ItemIsEditable))
                return false;
            const auto* delegate = qobject_cast<const PropertyTreeItemDelegate*>(tree.itemDelegate(cell));
            return !delegate || delegate->OpensRowEditor(cell);
        };
        if (spanned) {
            if (opens(first))
                cells.emplace_back(first);
        } else {
            for (int column = 0; column < tree.model()->columnCount(parent); ++column) {
                const QModelIndex cell = first.sibling(first.row(), column);
                if (cell.isValid() && opens(cell))
                    cells.emplace_back(cell);
            }
        }
    }
    return cells;
}

/// Expands the row when its item says it was expanded (in the timeline, its timeline state).
void RestoreRowExpansion(PropertyTree& tree, const QModelIndex& index)
{
    const std::shared_ptr<TreeItem> item = tree.ItemFromIndex(index);
    if (item && (item->State() & tree.ExpansionStateBit()))
        tree.expand(index.sibling(index.row(), 0));
}

/// A selection model that gives each range of a row selection its whole rows itself. Qt merges
/// the widened ranges one by one, each against all before it; ranges that cannot overlap, as a
/// view's or `SetSelectedItems`' are, come out the same (the same ranges in the same order) by
/// widening each in turn. Overlapping ranges, a foreign model's or a column selection are left to
/// Qt.
class RowSelectionModel : public QItemSelectionModel {
public:
    using QItemSelectionModel::QItemSelectionModel;
    using QItemSelectionModel::select;

    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override
    {
        QItemSelection rows;
        if ((command & Rows) && !(command & Columns) && selection.size() > 1 && WholeRows(selection, rows))
            QItemSelectionModel::select(rows, command & ~QItemSelectionModel::SelectionFlags(Rows));
        else
            QItemSelectionModel::select(selection, command);
    }

private:
    /// The ranges widened to whole rows in `rows`; false when two of them share a row.
    bool WholeRows(const QItemSelection& selection, QItemSelection& rows) const
    {
        const QAbstractItemModel* shown = model();
        if (PropertyTree::RangesShareARow(selection))
            return false;
        rows.reserve(selection.size());
        QModelIndex lastParent;
        int lastColumn = -1;
        for (const QItemSelectionRange& range : selection) {
            // A range whose rows went is skipped, as Qt skips it.
            if (!range.isValid())
                continue;
            if (range.model() != shown)
                return false;
            const QModelIndex parent = range.parent();
            // Ranges of one parent come together: its column count is asked once for them.
            if (lastColumn < 0 || parent != lastParent) {
                lastParent = parent;
                lastColumn = shown->columnCount(parent) - 1;
            }
            const QModelIndex first = shown->index(range.top(), 0, parent);
            const QModelIndex last = shown->index(range.bottom(), lastColumn, parent);
            if (first.isValid() && last.isValid())
                rows.append(QItemSelectionRange(first, last));
        }
        return true;
    }
};

} // namespace

struct PropertyTree::Private {
    int options = 0;
    std::weak_ptr<TreeItem> rootItem;
    QPointer<QAbstractItemModel> sourceModel;
    // The source as a tree item model, cast once when set: the filter asks for the row of every
    // index it judges (each top-level row at each layout of a long shot).
    QPointer<PropertyTreeItemModel> treeSource;
    QPointer<PropertyTreeFilterProxyModel> proxy;
    std::vector<std::shared_ptr<TreeItem>> pendingRowUpdates;
    QTimer rowUpdateTimer;
    std::vector<std::shared_ptr<TreeItem>> pendingEditorRefreshes;
    QTimer editorRefreshTimer;
    VisibilityCache visibilityCache;
    int dropIndicatorY = 0;
    QBrush dropIndicatorBrush{Qt::red, Qt::SolidPattern};
    bool dropIndicatorVisible = false;
    /// The repaints of the mark's strips as it follows a drag (made with the first mark).
    std::unique_ptr<MarkStripRepaint> dropStrips;
    bool rootItemPinned = false;
    bool inScroll = false;
    bool openingRowEditors = false;
    /// Set while the view expands every row; the rows it expands wait here for their editors.
    bool expandingAll = false;
    std::vector<QPersistentModelIndex> expandedDuringLayout;
    /// Set while the rows an expansion of every row revealed get their editors: all of them
    /// open at once, as they did when each row's editors opened with its expansion.
    bool openingRevealedRows = false;
    /// Rows whose editors wait until the row comes near the viewport.
    std::unordered_map<const TreeItem*, std::weak_ptr<TreeItem>> waitingEditors;
    QTimer nearEditorsTimer;
    /// Set while the view takes in inserted rows; the editors are then placed by the timer.
    bool insertingRows = false;
    QTimer editorGeometryTimer;
    /// In a tree of many editors, the placement of those near the viewport only.
    common::NearRowEditors nearEditors;
    /// Each editor opened and its row, to find the rows with widgets among many changed rows
    /// without asking the view about every one of them (closed editors are dropped on the way).
    std::vector<std::pair<QPointer<QWidget>, std::weak_ptr<TreeItem>>> editorRows;
    std::size_t editorRowsPruned = 0;
    /// Rows of a shown tree whose widgets were out of sight when the rows changed: the widgets
    /// are brought up to date when their rows next come near the viewport (at a scroll, a
    /// resize or a layout, before the widgets can be seen there).
    std::unordered_map<const TreeItem*, std::weak_ptr<TreeItem>> staleEditors;
    bool placingEditors = false;
    /// The row under the last left press and where it was, in contents coordinates.
    QPersistentModelIndex dragPressed;
    QPoint dragPressPosition;
    /// KeptSubtreeRect's answers by row, and the header whose column changes forget them.
    QHash<QModelIndex, QRect> keptBlocks;
    QPointer<QHeaderView> keptBlocksHeader;
    std::vector<QMetaObject::Connection> keptBlocksHeaderConnections;
};

PropertyTree::PropertyTree(QWidget* parent)
    : kivo::KespTreeView(parent)
    , d(std::make_unique<Private>())
{
    setIndentation(20);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetRubberBandingEnabled(true);
    setProperty("special-style", QStringLiteral("property-tree"));
    setFocusPolicy(Qt::ClickFocus);
    setAutoScroll(false);
    setHeaderHidden(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);

    qRegisterMetaType<int32_t>("int32_t");
    d->proxy = new PropertyTreeFilterProxyModel(this);
    d->proxy->SetTree(this);
    d->proxy->SearchTimer()->setSingleShot(true);
    connect(d->proxy->SearchTimer(), &QTimer::timeout, d->proxy.data(), &PropertyTreeFilterProxyModel::ApplyFilter);
    d->proxy->setFilterKeyColumn(0);
    d->proxy->setFilterRole(Qt::UserRole);
    d->proxy->setSortRole(Qt::UserRole + 1);

    connect(d->proxy, &QAbstractItemModel::modelReset, this, &PropertyTree::OnProxyReset);
    connect(d->proxy, &PropertyTreeFilterProxyModel::FilterWasApplied, this, &PropertyTree::OpenAllRowEditors);
    d->rowUpdateTimer.setSingleShot(true);
    d->rowUpdateTimer.setInterval(1);
    connect(&d->rowUpdateTimer, &QTimer::timeout, this, &PropertyTree::FlushRowUpdates);
    d->editorRefreshTimer.setSingleShot(true);
    d->editorRefreshTimer.setInterval(0);
    connect(&d->editorRefreshTimer, &QTimer::timeout, this, &PropertyTree::FlushEditorRefreshes);
    d->nearEditorsTimer.setSingleShot(true);
    d->nearEditorsTimer.setInterval(0);
    connect(&d->nearEditorsTimer, &QTimer::timeout, this, &PropertyTree::OpenNearRowEditors);
    d->editorGeometryTimer.setSingleShot(true);
    d->editorGeometryTimer.setInterval(0);
    connect(&d->editorGeometryTimer, &QTimer::timeout, this, &PropertyTree::updateEditorGeometries);
    d->nearEditors.SetBeforePlacingRow([this](const QModelIndex& row) { RefreshStaleEditors(row); });
    // A collapse or expansion can change the answer for any parent below it: the cache starts
    // over, keeping what is certain.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex&) {
        d->visibilityCache.Clear();
        ForgetKeptSubtreeRects();
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        d->visibilityCache.Clear();
        ForgetKeptSubtreeRects();
        d->visibilityCache.Store(index, false);
    });
    connect(d->proxy, &QAbstractItemModel::rowsAboutToBeInserted, this, &PropertyTree::OnStructureChange);
    connect(d->proxy, &QAbstractItemModel::rowsAboutToBeRemoved, this, &PropertyTree::OnStructureChange);
    connect(d->proxy, &QAbstractItemModel::rowsAboutToBeRemoved, this, &PropertyTree::ForgetWaitingEditors);
    connect(d->proxy, &QAbstractItemModel::rowsAboutToBeMoved, this, &PropertyTree::OnStructureChange);
    // A source that reports a batch of row changes at once announces it before the first change
    // and settles it when first read: the rows this tree laid out are stale meanwhile, so
    // anything that asks the tree lays it out again first, which settles the source.
    connect(d->proxy, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] {
        OnStructureChange();
        scheduleDelayedItemsLayout();
    });
    connect(d->proxy, &QAbstractItemModel::layoutChanged, this, &PropertyTree::OnStructureChange);
    // The structure changes announced before are also told after they happened (the view lays the
    // rows out between the two).
    for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                         &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved}) {
        connect(d->proxy, changed, this, &PropertyTree::ForgetKeptSubtreeRects);
    }
    connect(d->proxy, &QAbstractItemModel::rowsMoved, this, &PropertyTree::ForgetKeptSubtreeRects);
    connect(d->proxy, &QAbstractItemModel::columnsMoved, this, &PropertyTree::ForgetKeptSubtreeRects);
}

PropertyTree::~PropertyTree()
{
    // The proxy is deleted with the tree's children, after this record: it must not call back.
    if (d->proxy) {
        d->proxy->SetTree(nullptr);
        disconnect(d->proxy, nullptr, this, nullptr);
    }
}

void PropertyTree::SetOptions(int options) { d->options = options; }

int PropertyTree::Options() const { return d->options; }

uint32_t PropertyTree::ExpansionStateBit() const
{
    return (d->options & OptionRootItem) ? TreeItem::StateExpandedInTimeline : TreeItem::StateExpanded;
}

void PropertyTree::SetRootItemPinned(bool pinned) { d->rootItemPinned = pinned; }

void PropertyTree::SetSourceModel(QAbstractItemModel* model)
{
    d->sourceModel = model;
    d->treeSource = qobject_cast<PropertyTreeItemModel*>(model);
    if (!d->proxy)
        return;
    d->proxy->setSourceModel(model);
    setModel(d->proxy);
    if (!dynamic_cast<RowSelectionModel*>(selectionModel())) {
        QItemSelectionModel* replaced = selectionModel();
        setSelectionModel(new RowSelectionModel(d->proxy, this));
        if (replaced && replaced->parent() == this)
            replaced->deleteLater();
    }
}

PropertyTreeItemModel* PropertyTree::SourceModel() const { return d->sourceModel ? d->treeSource.data() : nullptr; }

PropertyTreeFilterProxyModel* PropertyTree::FilterProxyModel() const { return d->proxy; }

std::shared_ptr<TreeItem> PropertyTree::ItemFromIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    QModelIndex source = index;
    const PropertyTreeItemModel* model = SourceModel();
    if (d->proxy && index.model() == d->proxy) {
        source = d->proxy->mapToSource(index);
    } else if (model && index.model() == model) {
        // An index of the source itself, as the filter asks for.
    } else if (const auto* own = qobject_cast<const PropertyTreeItemModel*>(index.model())) {
        // An index of the item model itself (also when the view shows it without the proxy).
        model = own;
    }
    if (!model || !model->RootItem())
        return nullptr;
    if (!source.isValid())
        return model->RootItem();
    return static_cast<TreeItem*>(source.internalPointer())->shared_from_this();
}

namespace {

QModelIndex ProxyIndex(const PropertyTreeFilterProxyModel* proxy, const PropertyTreeItemModel* model,
                       const std::shared_ptr<TreeItem>& item)
{
    if (!proxy || !model || proxy->sourceModel() != model)
        return QModelIndex();
    return proxy->mapFromSource(model->IndexFromItem(item));
}

/// True when a row above `item` is collapsed in `view` (which shows the whole model): the row
/// cannot show. The rows above are looked at from the top down and the first collapsed one
/// ends the look, so only rows of expanded parents are mapped; mapping the row itself would make
/// the proxy filter every row beside it, for each row of a collapsed group that changes.
/// False whenever this cannot be told so cheaply; the caller then maps the row as usual.
bool UnderCollapsedRow(const PropertyTree& view, const PropertyTreeFilterProxyModel* proxy,
                       const PropertyTreeItemModel* model, const std::shared_ptr<TreeItem>& item)
{
    if (!item || !proxy || !model || proxy->sourceModel() != model || view.rootIndex().isValid())
        return false;
    const std::shared_ptr<TreeItem> root = model->RootItem();
    std::vector<std::shared_ptr<TreeItem>> above;
    std::shared_ptr<TreeItem> up = item->Parent();
    for (; up && up != root; up = up->Parent())
        above.push_back(up);
    if (!up)
        return false;
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        const QModelIndex at = proxy->mapFromSource(model->IndexFromItem(*it));
        if (!at.isValid())
            return false;
        if (!view.isExpanded(at))
            return true;
    }
    return false;
}

} // namespace

bool PropertyTree::UpdateItem(const std::shared_ptr<TreeItem>& item)
{
    if (!QueueRowUpdate(item))
        return false;
    d->rowUpdateTimer.start();
    return true;
}

void PropertyTree::UpdateItems(const std::vector<std::shared_ptr<TreeItem>>& items)
{
    // Many rows are looked at when the queue is flushed, against the rows in sight and those
    // with widgets: mapping each through the filter now would cost more than all of those.
    if (items.size() >= kManyRowUpdates) {
        d->pendingRowUpdates.insert(d->pendingRowUpdates.end(), items.begin(), items.end());
        d->rowUpdateTimer.start();
        return;
    }
    bool queued = false;
    for (const std::shared_ptr<TreeItem>& item : items)
        queued = QueueRowUpdate(item) || queued;
    if (queued)
        d->rowUpdateTimer.start();
}

bool PropertyTree::QueueRowUpdate(const std::shared_ptr<TreeItem>& item)
{
    // While the source holds row changes the tree has not heard of, mapping the row would report
    // them now, once per updated row: the row is checked when the queue is flushed instead.
    if (item && SourceModel() && SourceModel()->HasUnreportedChanges()) {
        d->pendingRowUpdates.push_back(item);
        return true;
    }
    if (UnderCollapsedRow(*this, d->proxy, SourceModel(), item))
        return false;
    const QModelIndex at = ProxyIndex(d->proxy, SourceModel(), item);
    if (!at.isValid() || !IsRowVisible(at))
        return false;
    d->pendingRowUpdates.push_back(item);
    return true;
}

void PropertyTree::FlushQueuedRowUpdates()
{
    d->rowUpdateTimer.stop();
    // The source reports its held row changes first: mapping a row while it does so would
    // read the filter's places as they are being rebuilt.
    if (d->proxy)
        d->proxy->SettleSource();
    FlushRowUpdates();
}

void PropertyTree::FlushRowUpdates()
{
    std::vector<std::shared_ptr<TreeItem>> pending = std::exchange(d->pendingRowUpdates, {});
    if (pending.empty() || !d->proxy || !model())
        return;
    // In a shown tree a widget out of sight is brought up to date when its row next comes near
    // the viewport (see `RefreshNearStaleEditors`), before it can be seen.
    const bool deferFar = isVisible();
    if (pending.size() >= kManyRowUpdates && deferFar) {
        FlushManyRowUpdates(pending);
        return;
    }
    // A row outside the viewport with no widget of its own shows nothing of the change: it is
    // painted from the row as it is when scrolled in, and an editor opened for it then is filled
    // from it. Only the rows in sight and those with widgets are told (a step that renumbers a
    // long shot's layers changes every layer row, of which the viewport shows a few).
    const int sightHeight = viewport()->height();
    // A row indented beyond its first column's width has a rectangle of no width but the row's
    // top and height; a row the view has not placed counts as in sight.
    const auto inSight = [this, sightHeight](const QModelIndex& row) {
        const QRect rect = visualRect(row);
        return rect.height() <= 0 || (rect.bottom() >= 0 && rect.top() < sightHeight);
    };
    for (const std::shared_ptr<TreeItem>& item : pending) {
        const QModelIndex first = ProxyIndex(d->proxy, SourceModel(), item);
        if (!first.isValid() || !IsRowVisible(first))
            continue;
        const QModelIndex last = first.sibling(first.row(), 1);
        if (!last.isValid())
            continue;
        if (!inSight(first)) {
            if (!indexWidget(first) && !indexWidget(last))
                continue;
            if (deferFar) {
                NoteStaleEditors(item);
                continue;
            }
        }
        emit d->proxy->dataChanged(first, last, {Qt::DisplayRole});
    }
}

void PropertyTree::FlushManyRowUpdates(const std::vector<std::shared_ptr<TreeItem>>& pending)
{
    // The rows in sight and the rows with widgets are few beside a long list of changed rows:
    // they are looked up among the changed rows instead of each changed row being placed.
    std::unordered_set<const TreeItem*> changed;
    changed.reserve(pending.size());
    for (const std::shared_ptr<TreeItem>& item : pending) {
        if (item)
            changed.insert(item.get());
    }
    std::unordered_set<const TreeItem*> told;
    const auto tell = [this](const QModelIndex& first) {
        const QModelIndex last = first.sibling(first.row(), 1);
        if (last.isValid())
            emit d->proxy->dataChanged(first, last, {Qt::DisplayRole});
    };
    // The rows in sight, top down.
    const int sightHeight = viewport()->height();
    QModelIndex at = indexAt(QPoint(0, 0));
    at = at.isValid() ? at.sibling(at.row(), 0) : model()->index(0, 0, rootIndex());
    for (; at.isValid(); at = indexBelow(at)) {
        const QRect rect = visualRect(at);
        if (rect.top() >= sightHeight)
            break;
        if (rect.bottom() < 0)
            continue;
        const std::shared_ptr<TreeItem> item = ItemFromIndex(at);
        if (item && changed.count(item.get()) != 0 && told.insert(item.get()).second)
            tell(at);
    }
    // The changed rows out of sight that have widgets: brought up to date when they come near.
    std::vector<std::pair<QPointer<QWidget>, std::weak_ptr<TreeItem>>>& editors = d->editorRows;
    for (std::size_t i = 0; i < editors.size();) {
        const std::shared_ptr<TreeItem> item = editors[i].second.lock();
        if (!editors[i].first || !item) {
            editors[i] = std::move(editors.back());
            editors.pop_back();
            continue;
        }
        ++i;
        if (changed.count(item.get()) != 0 && told.count(item.get()) == 0)
            NoteStaleEditors(item);
    }
    d->editorRowsPruned = editors.size();
}

void PropertyTree::NoteStaleEditors(const std::shared_ptr<TreeItem>& item)
{
    // A row that went leaves its entry until the map has grown well past the open editors.
    if (d->staleEditors.size() >= 64 && d->staleEditors.size() >= 2 * d->editorRows.size()) {
        for (auto it = d->staleEditors.begin(); it != d->staleEditors.end();)
            it = it->second.expired() ? d->staleEditors.erase(it) : std::next(it);
    }
    // A new row at a freed row's address takes the entry over.
    d->staleEditors[item.get()] = item;
}

void PropertyTree::RefreshStaleEditors(const QModelIndex& row)
{
    if (d->staleEditors.empty() || !model())
        return;
    const std::shared_ptr<TreeItem> item = ItemFromIndex(row);
    const auto stale = item ? d->staleEditors.find(item.get()) : d->staleEditors.end();
    if (stale == d->staleEditors.end())
        return;
    const bool same = stale->second.lock() == item;
    d->staleEditors.erase(stale);
    if (same)
        FillRowEditors(row);
}

void PropertyTree::RefreshNearStaleEditors()
{
    if (d->staleEditors.empty() || !model())
        return;
    for (const QModelIndex& row : NearRows())
        RefreshStaleEditors(row);
}

void PropertyTree::FillRowEditors(const QModelIndex& row)
{
    // What the view does for an editor whose cell changed.
    const QModelIndex first = row.sibling(row.row(), 0);
    for (int column = 0; column < model()->columnCount(first.parent()); ++column) {
        const QModelIndex cell = first.sibling(first.row(), column);
        QWidget* editor = cell.isValid() ? indexWidget(cell) : nullptr;
        if (QAbstractItemDelegate* delegate = editor ? itemDelegate(cell) : nullptr)
            delegate->setEditorData(editor, cell);
    }
}

void PropertyTree::RefreshItem(const std::shared_ptr<TreeItem>& item)
{
    if (!d->proxy)
        return;
    d->proxy->ClearAcceptCache();
    d->proxy->SettleSource();
    d->proxy->invalidate();
    const QModelIndex at = ProxyIndex(d->proxy, SourceModel(), item);
    if (at.isValid() && item->IsVisible()) {
        d->pendingEditorRefreshes.push_back(item);
        d->editorRefreshTimer.start();
    }
}

void PropertyTree::FlushEditorRefreshes()
{
    const std::vector<std::shared_ptr<TreeItem>> pending = std::exchange(d->pendingEditorRefreshes, {});
    for (const std::shared_ptr<TreeItem>& item : pending) {
        const QModelIndex at = ProxyIndex(d->proxy, SourceModel(), item);
        if (at.isValid())
            UpdateRowEditors(at);
    }
}

bool PropertyTree::IsRowVisible(const QModelIndex& proxyIndex)
{
    const QModelIndex parent = proxyIndex.sibling(proxyIndex.row(), 0).parent();
    if (!parent.isValid() || parent == rootIndex())
        return true;
    bool visible = false;
    if (d->visibilityCache.Find(parent, visible))
        return visible;
    for (QModelIndex up = parent; up.isValid() && up != rootIndex(); up = up.parent()) {
        if (!isExpanded(up)) {
            d->visibilityCache.Store(parent, false);
            return false;
        }
    }
    d->visibilityCache.Store(parent, true);
    return true;
}

void PropertyTree::OnStructureChange()
{
    ForgetKeptSubtreeRects();
    if (d->rowUpdateTimer.isActive())
        d->rowUpdateTimer.start();
    d->visibilityCache.Clear();
}

void PropertyTree::OnProxyReset()
{
    ForgetKeptSubtreeRects();
    d->waitingEditors.clear();
    d->staleEditors.clear();
    d->rootItem.reset();
    d->pendingRowUpdates.clear();
    d->rowUpdateTimer.stop();
    d->editorRefreshTimer.stop();
    d->visibilityCache.Clear();
}

std::shared_ptr<TreeItem> PropertyTree::RootItem() const { return d->rootItem.lock(); }

void PropertyTree::SetRootItem(const std::shared_ptr<TreeItem>& item)
{
    if (!(d->options & OptionRootItem) || !d->proxy)
        return;
    if (d->rootItemPinned && !d->rootItem.expired())
        return;
    if (!item) {
        d->rootItem.reset();
        setRootIndex(QModelIndex());
        d->proxy->ClearAcceptCache();
        d->proxy->SettleSource();
        d->proxy->invalidate();
        return;
    }
    if (item == d->rootItem.lock())
        return;
    d->rootItem = item;
    {
        QItemSelectionModel* selection = selectionModel();
        const QSignalBlocker blocker(selection);
        setRootIndex(QModelIndex());
        d->proxy->ClearAcceptCache();
        d->proxy->SettleSource();
        d->proxy->invalidate();
    }
    setRootIndex(ProxyIndex(d->proxy, SourceModel(), item));
    d->proxy->ClearSearch();
    RestoreExpansion(item);
    OpenAllRowEditors();
}

QModelIndex PropertyTree::SourceIndexOfID(const qvtl::QvID& id) const
{
    const PropertyTreeItemModel* model = SourceModel();
    return model ? model->IndexFromID(id) : QModelIndex();
}

void PropertyTree::SetSelectedItems(const QHash<int, QList<qvtl::QvID>>& ids)
{
    QItemSelectionModel* selection = selectionModel();
    const PropertyTreeItemModel* model = SourceModel();
    if (!selection || !model || !d->proxy)
        return;
    QModelIndex current;
    std::map<QModelIndex, std::vector<int>> rowsByParent;
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        // Key frames have no rows: looking one up would walk every row for nothing.
        if (it.key() == TypeKeyFrame)
            continue;
        for (const qvtl::QvID& id : it.value()) {
            const QModelIndex at = d->proxy->mapFromSource(SourceIndexOfID(id));
            if (!at.isValid())
                continue;
            if (!current.isValid())
                current = at;
            rowsByParent[at.parent()].push_back(at.row());
        }
    }
    // One range per run of neighbouring rows, selected at once: row by row, every select
    // merges with all the ranges before it.
    QItemSelection rows;
    for (auto& [parent, parentRows] : rowsByParent) {
        std::sort(parentRows.begin(), parentRows.end());
        const int lastColumn = std::max(0, d->proxy->columnCount(parent) - 1);
        for (std::size_t i = 0; i < parentRows.size();) {
            std::size_t end = i + 1;
            while (end < parentRows.size() && parentRows[end] <= parentRows[end - 1] + 1)
                ++end;
            rows.append(QItemSelectionRange(d->proxy->index(parentRows[i], 0, parent),
                                            d->proxy->index(parentRows[end - 1], lastColumn, parent)));
            i = end;
        }
    }
    // Selecting again what is selected changes nothing on screen: an edit that re-selects its
    // own row must not repaint the whole tree and every editor in it.
    if ((!current.isValid() || selection->currentIndex() == current) && selection->selection() == rows)
        return;
    QPointer<PropertyTree> self(this);
    const bool updates = updatesEnabled();
    if (updates)
        setUpdatesEnabled(false);
    {
        const QSignalBlocker blocker(selection);
        selection->clear();
        if (current.isValid())
            selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        if (!rows.isEmpty())
            selection->select(rows, QItemSelectionModel::Select);
    }
    if (updates && self)
        setUpdatesEnabled(true);
}

void PropertyTree::RestoreExpansion(const std::shared_ptr<TreeItem>& item)
{
    if (!item || !(d->options & OptionRootItem))
        return;
    std::vector<std::shared_ptr<TreeItem>> pending{item};
    while (!pending.empty()) {
        const std::shared_ptr<TreeItem> row = pending.back();
        pending.pop_back();
        const QModelIndex at = ProxyIndex(d->proxy, SourceModel(), row);
        if (at.isValid() && at != rootIndex() && model()->hasChildren(at))
            setExpanded(at, (row->State() & TreeItem::StateExpandedInTimeline) != 0);
        const auto& children = row->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    }
}

PropertyTreeWidget* PropertyTree::RowWidgetAt(QAbstractItemView* view, const QModelIndex& index)
{
    if (!view || !index.isValid())
        return nullptr;
    QWidget* widget = view->indexWidget(index.sibling(index.row(), 0));
    if (widget && widget->inherits("kesp::ui::common::PropertyTreeWidget"))
        return static_cast<PropertyTreeWidget*>(widget);
    return nullptr;
}

void PropertyTree::RenameSelectedItem()
{
    if (!hasFocus())
        return;
    PropertyTreeWidget* row = RowWidgetAt(this, currentIndex());
    if (row && row->NameEdit())
        row->NameEdit()->SetState(kivo::InLineEdit::StateEditing);
}

void PropertyTree::CollapseAllIfFocused()
{
    if (hasFocus())
        collapseAll();
}

void PropertyTree::scrollContentsBy(int dx, int dy)
{
    // Still set while the signals go out, so that a follower feeding the value back is ignored.
    const bool wasInScroll = std::exchange(d->inScroll, true);
    ForgetKeptSubtreeRects();
    QTreeView::scrollContentsBy(dx, dy);
    // The scroll moved the viewport's pixels, the drop mark's with them: it is drawn anew at its
    // row of the viewport and cleared where its pixels went.
    if (dy != 0 && d->dropStrips)
        d->dropStrips->Scrolled(dy);
    if (dy != 0)
        OpenNearRowEditors();
    if (dy != 0 && d->nearEditors.IsPlacingNearOnly() && PlacesNearEditorsOnly())
        PlaceNearEditors();
    else if (dy != 0)
        RefreshNearStaleEditors();
    if (dx != 0)
        emit WasScrolledHorizontally(horizontalScrollBar()->value());
    if (dy != 0)
        emit WasScrolledVertically(verticalScrollBar()->value());
    d->inScroll = wasInScroll;
}

void PropertyTree::SetVerticalScrollValue(int value)
{
    if (d->inScroll)
        return;
    const QSignalBlocker blocker(this);
    verticalScrollBar()->setValue(value);
}

QRect PropertyTree::KeptSubtreeRect(const QModelIndex& index)
{
    if (!index.isValid() || index.model() != model())
        return SubtreeRect(this, index);
    // The columns' widths and places come from the header (which a tree may replace).
    QHeaderView* columns = header();
    if (d->keptBlocksHeader != columns) {
        for (const QMetaObject::Connection& connection : d->keptBlocksHeaderConnections)
            disconnect(connection);
        d->keptBlocksHeaderConnections.clear();
        d->keptBlocks.clear();
        d->keptBlocksHeader = columns;
        if (columns) {
            d->keptBlocksHeaderConnections = {
                connect(columns, &QHeaderView::sectionResized, this, &PropertyTree::ForgetKeptSubtreeRects),
                connect(columns, &QHeaderView::sectionMoved, this, &PropertyTree::ForgetKeptSubtreeRects),
                connect(columns, &QHeaderView::sectionCountChanged, this, &PropertyTree::ForgetKeptSubtreeRects),
                connect(columns, &QHeaderView::geometriesChanged, this, &PropertyTree::ForgetKeptSubtreeRects)};
        }
    }
    // A layout still to come is done first: it may move the rows (and forgets what was kept).
    executeDelayedItemsLayout();
    const auto kept = d->keptBlocks.constFind(index);
    if (kept != d->keptBlocks.constEnd())
        return kept.value();
    // A drag asks for the rows it passes over: a table as large as this holds them all.
    constexpr int kMostKept = 512;
    if (d->keptBlocks.size() >= kMostKept)
        d->keptBlocks.clear();
    const QRect rect = SubtreeRect(this, index);
    d->keptBlocks.insert(index, rect);
    return rect;
}

void PropertyTree::ForgetKeptSubtreeRects()
{
    if (!d->keptBlocks.isEmpty())
        d->keptBlocks.clear();
}

void PropertyTree::RepaintDropStrip()
{
    // The mark is painted on the viewport, in its coordinates.
    viewport()->update(0, d->dropIndicatorY, viewport()->width(), 3);
}

MarkStripRepaint& PropertyTree::DropStrips()
{
    if (!d->dropStrips) {
        d->dropStrips = std::make_unique<MarkStripRepaint>(
            viewport(), [this](int y) { return QRect(0, y, viewport()->width(), 3); });
    }
    return *d->dropStrips;
}

void PropertyTree::SetDropIndicatorRow(int y)
{
    // A drag tells of every move; the mark only moves when the drop's place does, and its strips
    // are repainted once per paint however often it moved in between.
    if (d->dropIndicatorVisible && d->dropIndicatorY == y)
        return;
    d->dropIndicatorVisible = true;
    d->dropIndicatorY = y;
    DropStrips().Moved(true, y);
}

bool PropertyTree::IsDropIndicatorShown() const { return d->dropIndicatorVisible; }

int PropertyTree::DropIndicatorY() const { return d->dropIndicatorY; }

void PropertyTree::ClearDropIndicator()
{
    if (!d->dropIndicatorVisible)
        return;
    d->dropIndicatorVisible = false;
    DropStrips().Moved(false, d->dropIndicatorY);
}

QBrush PropertyTree::DropIndicatorBrush() const { return d->dropIndicatorBrush; }

void PropertyTree::SetDropIndicatorBrush(const QBrush& brush)
{
    d->dropIndicatorBrush = brush;
    if (d->dropIndicatorVisible)
        RepaintDropStrip();
}

namespace {

QPoint ContentsOffset(const QAbstractScrollArea& area)
{
    return QPoint(area.horizontalScrollBar()->value(), area.verticalScrollBar()->value());
}

} // namespace

QModelIndex PropertyTree::DragPressedIndex() const { return d->dragPressed; }

void PropertyTree::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        d->dragPressed = indexAt(event->pos());
        d->dragPressPosition = event->pos() + ContentsOffset(*this);
    }
    kivo::KespTreeView::mousePressEvent(event);
}

void PropertyTree::mouseMoveEvent(QMouseEvent* event)
{
    // The drag starts at the first move beyond the drag distance (the item view's own start waits
    // for a second one): a quick drag may be released by then.
    if (dragEnabled() && state() == NoState && (event->buttons() & Qt::LeftButton) && d->dragPressed.isValid()
        && (d->dragPressed.flags() & Qt::ItemIsDragEnabled)
        && (event->pos() + ContentsOffset(*this) - d->dragPressPosition).manhattanLength()
            > QApplication::startDragDistance())
        setState(DraggingState);
    kivo::KespTreeView::mouseMoveEvent(event);
}

void PropertyTree::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        d->dragPressed = QPersistentModelIndex();
    kivo::KespTreeView::mouseReleaseEvent(event);
}

void PropertyTree::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (!d->dropIndicatorVisible)
        return;
    QPainter painter(viewport());
    painter.fillRect(QRect(0, d->dropIndicatorY, viewport()->width(), 3), d->dropIndicatorBrush);
}

void PropertyTree::UpdateRowEditors(const QModelIndex& index)
{
    if (!(d->options & OptionPersistentEditors) || !index.isValid() || !model())
        return;
    for (const QPersistentModelIndex& cell : SetRowSpan(*this, index))
        OpenEditor(cell);
    RestoreRowExpansion(*this, index);
}

void PropertyTree::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    // A row's new data can change its height.
    ForgetKeptSubtreeRects();
    if (topLeft.isValid() && bottomRight.isValid() && topLeft != bottomRight && topLeft.row() == bottomRight.row()
        && topLeft.parent() == bottomRight.parent()) {
        for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
            const QModelIndex cell = topLeft.sibling(topLeft.row(), column);
            kivo::KespTreeView::dataChanged(cell, cell, roles);
        }
        return;
    }
    kivo::KespTreeView::dataChanged(topLeft, bottomRight, roles);
}

bool PropertyTree::RangesShareARow(const QItemSelection& selection)
{
    // Each range's rows under its parent, sorted once: only neighbours can share a row.
    struct Run {
        QModelIndex parent;
        int top;
        int bottom;
    };
    std::vector<Run> runs;
    runs.reserve(static_cast<std::size_t>(selection.size()));
    for (const QItemSelectionRange& range : selection) {
        if (range.isValid())
            runs.push_back({range.parent(), range.top(), range.bottom()});
    }
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
        return a.parent < b.parent || (a.parent == b.parent && a.top < b.top);
    });
    for (std::size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].parent == runs[i - 1].parent && runs[i].top <= runs[i - 1].bottom)
            return true;
    }
    return false;
}

QRegion PropertyTree::visualRegionForSelection(const QItemSelection& selection) const
{
    // The whole viewport is always a region that holds the selection's shown rows. Placing each
    // range maps its corners through the filter and looks for them among the laid-out rows; once
    // there are more ranges than rows fit in the viewport, that costs more than the repaint.
    const int rowsShown = viewport()->height() / std::max(1, fontMetrics().height()) + 1;
    if (selection.size() > rowsShown)
        return QRegion(viewport()->rect());
    return kivo::KespTreeView::visualRegionForSelection(selection);
}

void PropertyTree::SetRowsExpanded(const std::vector<QModelIndex>& rows, bool expand)
{
    if (rows.empty())
        return;
    // With a layout pending the view only notes each expansion and collapse.
    if (rows.size() > 1)
        scheduleDelayedItemsLayout();
    for (const QModelIndex& row : rows) {
        if (expand)
            QTreeView::expand(row);
        else
            QTreeView::collapse(row);
    }
}

void PropertyTree::doItemsLayout()
{
    ForgetKeptSubtreeRects();
    if (d->openingRowEditors) {
        scheduleDelayedItemsLayout();
        return;
    }
    kivo::KespTreeView::doItemsLayout();
    // Rows may have moved near the viewport (an expansion or removal above them).
    if (!d->waitingEditors.empty())
        d->nearEditorsTimer.start();
}

void PropertyTree::rowsInserted(const QModelIndex& parent, int start, int end)
{
    ForgetKeptSubtreeRects();
    const bool inserting = std::exchange(d->insertingRows, true);
    kivo::KespTreeView::rowsInserted(parent, start, end);
    d->insertingRows = inserting;
}

void PropertyTree::updateEditorGeometries()
{
    if (d->insertingRows) {
        d->editorGeometryTimer.start();
        return;
    }
    d->editorGeometryTimer.stop();
    // The layout a placement runs first places the editors again itself: once is enough.
    if (d->placingEditors)
        return;
    if (PlacesNearEditorsOnly()) {
        PlaceNearEditors();
        return;
    }
    // Every widget is placed where its row is: those left out of date while far that are now
    // near the viewport are brought up to date first.
    RefreshNearStaleEditors();
    d->nearEditors.Reset(*this);
    kivo::KespTreeView::updateEditorGeometries();
}

bool PropertyTree::PlacesNearEditorsOnly() const
{
    return (d->options & OptionPersistentEditors) && model() && isVisible()
        && common::NearRowEditors::HasManyWidgets(*this);
}

void PropertyTree::OpenEditor(const QModelIndex& cell)
{
    openPersistentEditor(cell);
    QWidget* editor = indexWidget(cell);
    if (!editor)
        return;
    d->nearEditors.Note(editor);
    if (const std::shared_ptr<TreeItem> item = ItemFromIndex(cell)) {
        // The editors closed since the last look are dropped once the list has doubled.
        std::vector<std::pair<QPointer<QWidget>, std::weak_ptr<TreeItem>>>& editors = d->editorRows;
        if (editors.size() >= 64 && editors.size() >= 2 * d->editorRowsPruned) {
            editors.erase(std::remove_if(editors.begin(), editors.end(),
                                         [](const auto& entry) { return !entry.first || entry.second.expired(); }),
                          editors.end());
            d->editorRowsPruned = editors.size();
        }
        editors.emplace_back(editor, item);
    }
}

void PropertyTree::PlaceNearEditors()
{
    // The view places every open editor at each change of the rows (an expansion, a collapse, a
    // layout), looking each one's row up among all the rows laid out: expanding the rows of a
    // large tree one by one would cost the square of its editors. Only the editors of the rows
    // near the viewport are placed; those placed before whose rows are no longer near hide (the
    // rows are out of sight), and show again at their places when scrolling, a resize or a
    // layout brings their rows near.
    {
        const QScopedValueRollback<bool> placing(d->placingEditors, true);
        executeDelayedItemsLayout();
    }
    d->nearEditors.Place(*this, viewOptions());
}

void PropertyTree::resizeEvent(QResizeEvent* event)
{
    ForgetKeptSubtreeRects();
    kivo::KespTreeView::resizeEvent(event);
    if (d->waitingEditors.empty())
        return;
    // A taller viewport shows rows beyond the band: they get their editors before it is painted.
    if (isVisible() && event->size().height() > event->oldSize().height())
        OpenNearRowEditors();
    d->nearEditorsTimer.start();
}

void PropertyTree::showEvent(QShowEvent* event)
{
    kivo::KespTreeView::showEvent(event);
    OpenNearRowEditors();
    if (!d->waitingEditors.empty())
        d->nearEditorsTimer.start();
}

int PropertyTree::WaitingRowEditorCount() const { return int(d->waitingEditors.size()); }

void PropertyTree::ForgetWaitingEditors(const QModelIndex& parent, int first, int last)
{
    if (d->waitingEditors.empty() || !model())
        return;
    // The rows that go take the rows below them along, shown or not: none of them is waited for
    // any more (a row that comes back is waited for again when its editors are asked for).
    std::vector<const TreeItem*> pending;
    const QModelIndex under = parent.sibling(parent.row(), 0);
    for (int row = first; row <= last; ++row) {
        if (const std::shared_ptr<TreeItem> item = ItemFromIndex(model()->index(row, 0, under)))
            pending.push_back(item.get());
    }
    while (!pending.empty() && !d->waitingEditors.empty()) {
        const TreeItem* item = pending.back();
        pending.pop_back();
        d->waitingEditors.erase(item);
        for (const auto& child : item->Children())
            pending.push_back(child.get());
    }
}

std::vector<QModelIndex> PropertyTree::NearRows() { return common::NearRowEditors::NearRows(*this); }

void PropertyTree::OpenNearRowEditors()
{
    if (d->waitingEditors.empty() || d->openingRowEditors || !model())
        return;
    const std::vector<QModelIndex> near = NearRows();
    for (const QModelIndex& row : near) {
        const std::shared_ptr<TreeItem> item = ItemFromIndex(row);
        const auto waiting = item ? d->waitingEditors.find(item.get()) : d->waitingEditors.end();
        if (waiting == d->waitingEditors.end())
            continue;
        const bool same = waiting->second.lock() == item;
        d->waitingEditors.erase(waiting);
        if (!same)
            continue;
        for (const QPersistentModelIndex& cell : SetRowSpan(*this, row)) {
            if (cell.isValid())
                OpenEditor(cell);
        }
    }
    RemeasureUniformRows();
}

void PropertyTree::RemeasureUniformRows()
{
    if (!uniformRowHeights() || !model() || model()->rowCount(rootIndex()) == 0)
        return;
    const QModelIndex first = model()->index(0, 0, rootIndex());
    if (indexRowSizeHint(first) != rowHeight(first))
        scheduleDelayedItemsLayout();
}

void PropertyTree::OpenRowEditors(const QModelIndex& index) { OpenRowEditorsFrom({index}); }

void PropertyTree::OpenChildRowEditors(const QModelIndex& parent)
{
    if (!model())
        return;
    if (d->expandingAll) {
        d->expandedDuringLayout.emplace_back(parent);
        return;
    }
    const QModelIndex first = parent.sibling(parent.row(), 0);
    const QModelIndex under = parent.isValid() ? first : parent;
    std::vector<QModelIndex> rows;
    // Last first: the walk takes them from the back, in order.
    for (int row = model()->rowCount(under) - 1; row >= 0; --row)
        rows.push_back(model()->index(row, 0, under));
    OpenRowEditorsFrom(std::move(rows));
}

void PropertyTree::expandAll()
{
    const bool expanding = std::exchange(d->expandingAll, true);
    // The view lays every row out anew without telling of the rows it expands.
    ForgetKeptSubtreeRects();
    kivo::KespTreeView::expandAll();
    ForgetKeptSubtreeRects();
    d->expandingAll = expanding;
    if (expanding)
        return;
    std::vector<QPersistentModelIndex> expanded = std::move(d->expandedDuringLayout);
    d->expandedDuringLayout.clear();
    if (expanded.empty() || !model())
        return;
    // A row whose parent was expanded too is reached by the walk from that parent.
    QSet<QPersistentModelIndex> parents(expanded.begin(), expanded.end());
    std::vector<QModelIndex> rows;
    for (auto at = expanded.rbegin(); at != expanded.rend(); ++at) {
        const QModelIndex parent = *at;
        if (!parent.isValid())
            continue;
        const QModelIndex above = parent.parent();
        if (above.isValid() && parents.contains(QPersistentModelIndex(above.sibling(above.row(), 0))))
            continue;
        const QModelIndex first = parent.sibling(parent.row(), 0);
        for (int row = model()->rowCount(first) - 1; row >= 0; --row)
            rows.push_back(model()->index(row, 0, first));
    }
    const bool revealing = std::exchange(d->openingRevealedRows, true);
    OpenRowEditorsFrom(std::move(rows));
    d->openingRevealedRows = revealing;
}

void PropertyTree::OpenRowEditorsFrom(std::vector<QModelIndex> pending)
{
    if (!(d->options & OptionPersistentEditors) || !model())
        return;
    // An expansion below reaches the delegate, which asks for the editors of the expanded row's
    // children: the walk visits them anyway.
    if (d->openingRowEditors)
        return;
    d->openingRowEditors = true;
    // Expansions first, then spans, editors last, the layout held until the tree is next asked
    // for it (see doItemsLayout): a span set while editors are open lays the tree out again with
    // every editor open so far, once per row. A row whose expansion is restored is expanded with
    // a layout pending, which the view only notes: expanded at once, each would lay out the rows
    // below it and place every open editor again. The rows are laid out once, when the walk
    // restored an expansion before the spans (the view finds a row laid out at once, but looks
    // through every row for one it has not laid out yet), and once to tell the rows near the
    // viewport from those whose editors wait.
    // A hidden tree has no viewport to be near: its editors wait until it is shown, and it is
    // not laid out for each row its model inserts while hidden.
    const bool shown = isVisible();
    std::vector<QModelIndex> rows;
    bool restored = false;
    while (!pending.empty()) {
        const QModelIndex at = pending.back();
        pending.pop_back();
        const QModelIndex first = at.sibling(at.row(), 0);
        if (at.isValid()) {
            rows.push_back(at);
            const std::shared_ptr<TreeItem> item = ItemFromIndex(at);
            if (item && (item->State() & ExpansionStateBit()) && !isExpanded(first)) {
                scheduleDelayedItemsLayout();
                expand(first);
                restored = true;
            }
        }
        if (at != rootIndex() && at.isValid() && !isExpanded(first))
            continue;
        const QModelIndex parent = at.isValid() ? first : at;
        for (int row = model()->rowCount(parent) - 1; row >= 0; --row)
            pending.push_back(model()->index(row, 0, parent));
    }
    if (restored && shown) {
        // Laying out may settle the source model's pending row changes: the rows are held
        // across it.
        const std::vector<QPersistentModelIndex> held(rows.begin(), rows.end());
        d->openingRowEditors = false;
        executeDelayedItemsLayout();
        d->openingRowEditors = true;
        rows.assign(held.begin(), held.end());
    }
    std::vector<QPersistentModelIndex> cells;
    for (const QModelIndex& at : rows) {
        if (!at.isValid())
            continue;
        std::vector<QPersistentModelIndex> rowCells = SetRowSpan(*this, at);
        cells.insert(cells.end(), std::make_move_iterator(rowCells.begin()), std::make_move_iterator(rowCells.end()));
    }
    // With uniform row heights every row takes the first row's height, which the view measures
    // with the editors that row has: the first row's editors open first, while the layout still
    // waits for the walk, so that the one layout below finds the height they give (opened after
    // it, a new first row's editors would lay every row out again). The rows are laid out again
    // only if the height still differs, before near rows are told from far.
    bool firstOpened = false;
    if (shown && !cells.empty() && uniformRowHeights() && model()->rowCount(rootIndex()) > 0) {
        const QModelIndex first = model()->index(0, 0, rootIndex());
        for (const QPersistentModelIndex& cell : cells) {
            if (cell.isValid() && QModelIndex(cell).sibling(cell.row(), 0) == first) {
                OpenEditor(cell);
                firstOpened = true;
            }
        }
    }
    d->openingRowEditors = false;
    if (cells.empty())
        return;
    if (shown) {
        executeDelayedItemsLayout();
        const QModelIndex first = firstOpened ? model()->index(0, 0, rootIndex()) : QModelIndex();
        if (first.isValid() && indexRowSizeHint(first) != rowHeight(first)) {
            scheduleDelayedItemsLayout();
            executeDelayedItemsLayout();
        }
    }
    for (const QPersistentModelIndex& cell : cells) {
        if (!cell.isValid())
            continue;
        if (shown && (d->openingRevealedRows || common::NearRowEditors::IsRowNear(*this, cell))) {
            OpenEditor(cell);
        } else if (const std::shared_ptr<TreeItem> item = ItemFromIndex(cell)) {
            d->waitingEditors.emplace(item.get(), item);
        }
    }
}

void PropertyTree::CloseRowEditors(QAbstractItemView* view, const QModelIndex& index)
{
    if (!view || !view->model())
        return;
    if (const auto* tree = qobject_cast<const PropertyTree*>(view)) {
        if (!(tree->Options() & OptionPersistentEditors))
            return;
    }
    const auto* treeView = qobject_cast<const QTreeView*>(view);
    auto* propertyTree = qobject_cast<PropertyTree*>(view);
    QAbstractItemModel* model = view->model();
    std::vector<QModelIndex> pending{index};
    while (!pending.empty()) {
        const QModelIndex at = pending.back();
        pending.pop_back();
        const QModelIndex first = at.sibling(at.row(), 0);
        if (at.isValid()) {
            if (propertyTree && !propertyTree->d->waitingEditors.empty()) {
                if (const std::shared_ptr<TreeItem> item = propertyTree->ItemFromIndex(at))
                    propertyTree->d->waitingEditors.erase(item.get());
            }
            if (treeView && treeView->isFirstColumnSpanned(first.row(), first.parent())) {
                view->closePersistentEditor(first);
            } else {
                for (int column = 0; column < model->columnCount(first.parent()); ++column)
                    view->closePersistentEditor(first.sibling(first.row(), column));
            }
        }
        const QModelIndex parent = at.isValid() ? first : at;
        for (int row = model->rowCount(parent) - 1; row >= 0; --row)
            pending.push_back(model->index(row, 0, parent));
    }
}

void PropertyTree::OpenAllRowEditors()
{
    if (!(d->options & OptionPersistentEditors) || !model())
        return;
    OpenChildRowEditors(rootIndex());
}

KespHeaderView::KespHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    connect(this, &QHeaderView::sectionResized, this, &KespHeaderView::OnSectionResized);
}

QSize KespHeaderView::sizeHint() const
{
    QSize hint = QHeaderView::sizeHint();
    hint.setHeight(0);
    return hint;
}

namespace {

constexpr int NameMinimum = 175;
constexpr int ValueWidth = 150;

int CappedNameWidth(int name, int headerWidth)
{
    if (name < NameMinimum)
        name = NameMinimum;
    if (headerWidth - name < ValueWidth)
        name = headerWidth - ValueWidth;
    return name;
}

} // namespace

void KespHeaderView::showEvent(QShowEvent* event)
{
    resizeSection(0, CappedNameWidth(static_cast<int>(width() * 0.5), width()));
    QHeaderView::showEvent(event);
}

void KespHeaderView::resizeEvent(QResizeEvent* event)
{
    const int oldWidth = event->oldSize().width();
    if (oldWidth > 0 && count() > 0) {
        const QSignalBlocker blocker(this);
        const int scaled = static_cast<int>(static_cast<double>(event->size().width()) / oldWidth * sectionSize(0));
        resizeSection(0, CappedNameWidth(scaled, event->size().width()));
    }
    QHeaderView::resizeEvent(event);
}

void KespHeaderView::OnSectionResized(int logicalIndex, int, int)
{
    if (logicalIndex != 0 || count() < 2)
        return;
    const QSignalBlocker blocker(this);
    if (sectionSize(1) >= ValueWidth)
        resizeSection(1, ValueWidth);
    if (sectionSize(0) + sectionSize(1) >= width())
        resizeSection(0, width() - sectionSize(1));
}

} // namespace kesp::ui::common
