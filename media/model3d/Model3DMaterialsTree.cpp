/*
 * Shows an asset's materials in a tree view over a filter proxy over the item model, and passes
 * edits, selection and search between them. Indexes taken from the view belong to the proxy, so a
 * row number there can differ from the one in the model. Persistent editors are opened by code
 * when rows appear or expand, and have to be opened again after the filter changes. Selection
 * travels from the view into the model's selected flag, and from there into the asset's list of
 * selected ids. Two single-shot timers hold back repaint requests and searches.
 */
#include "media/model3d/Model3DMaterialsTree.h"

#include "common/rows/TreeItem.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/kivo/SearchLineEdit.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "media/model3d/Model3DMaterialDataDelegate.h"
#include "media/model3d/Model3DMaterialItemDelegate.h"
#include "media/model3d/Model3DMaterialItemModel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace kesp::ui::common {
namespace {

using Path = QList<QPair<int, int>>;

// A row still to be looked at by the search filter.
struct FilterEntry {
    int row;
    QModelIndex parent;
};

/// The search filter: hidden rows never show; during a search a property row shows when its
/// label holds every word, a material row when one of its rows shows.
class FilterMaterialPropertiesProxyModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Lower case, as OnSearchTextChanged() stores it; the label is lowered too, which is why a
    // case-sensitive comparison is enough. Setting it doesn't refilter: the caller must invalidate
    // the proxy afterwards.
    QString filterText;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        // Walked with an explicit stack: a material row is accepted when any row below it is.
        std::vector<FilterEntry> pending;
        // Settles the cases that need no descent: no search, a hidden row or a row without
        // children.
        if (AcceptsOwn({sourceRow, sourceParent}, pending))
            return true;
        while (!pending.empty()) {
            const FilterEntry entry = pending.back();
            pending.pop_back();
            if (AcceptsOwn(entry, pending))
                return true;
        }
        return false;
    }

private:
    // Whether the row is accepted on its own; a visible row with children during a search
    // pushes its children to be looked at instead and answers false.
    bool AcceptsOwn(const FilterEntry& entry, std::vector<FilterEntry>& pending) const
    {
        const QAbstractItemModel* source = sourceModel();
        const QModelIndex label = source->index(entry.row, 0, entry.parent);
        // Visibility and the item are read from column 1, while children hang below column 0, so
        // both indexes are needed.
        const QModelIndex value = source->index(entry.row, 1, entry.parent);
        const bool visible = source->data(value, Model3DMaterialItemModel::VisibleRole).toBool();
        // A hidden row answers false before its children are pushed, so nothing below it can make
        // its parent show.
        if (!visible || filterText.isEmpty())
            return visible;
        const int children = source->rowCount(label);
        if (children > 0) {
            // Pushed last to first, so that the stack gives them back in row order.
            for (int child = children - 1; child >= 0; --child)
                pending.push_back({child, label});
            // The label of a row with children is not compared: a search for a material's own name
            // finds it only if a row below it matches too.
            return false;
        }
        const auto item = source->data(value, Model3DMaterialItemModel::ItemRole).value<TreeItemPtr>();
        const QString text = item ? item->Label().toLower() : QString();
        // "spec col" accepts "Specular Color" because both parts occur, in whatever order. Two
        // blanks in a row yield an empty part, which every label contains, so stray blanks don't
        // hide rows.
        for (const QString& word : filterText.split(QLatin1Char(' '))) {
            if (!text.contains(word, Qt::CaseSensitive))
                return false;
        }
        return true;
    }
};

/// A tree view whose open editors can be told to read their values again.
class EditorTreeView : public QTreeView {
public:
    using QTreeView::QTreeView;
    // The base class keeps this slot protected; the tree calls it when a data delegate reports
    // changed values.
    void UpdateEditorData() { updateEditorData(); }
};

} // namespace

struct Model3DMaterialsTree::Private {
    QPointer<Model3DMaterialItemModel> model;
    FilterMaterialPropertiesProxyModel* proxy = nullptr;
    QPointer<QSortFilterProxyModel> proxyGuard;
    EditorTreeView* view = nullptr;
    QPointer<QTreeView> viewGuard;
    QPointer<kivo::SearchLineEdit> searchEdit;
    QTimer updateTimer;
    QTimer searchTimer;
    // True from the first repaint request until the timer fires; requests in between are dropped.
    bool updatePending = false;
    std::shared_ptr<ledra::Model3DAsset> asset;
    // The expanded rows from before the search, as row and column steps from the root. Positions
    // are stored because filtering removes rows from the proxy, and indexes to them would not
    // survive that.
    QList<Path> expandedPaths;

    void OpenChildEditors(const QModelIndex& index, bool open)
    {
        // The view's model is the proxy, so `index` must be a proxy index, as the view's own
        // signals deliver it.
        const QAbstractItemModel* shown = view->model();
        for (int row = 0; row < shown->rowCount(index); ++row) {
            for (int column = 0; column < shown->columnCount(index); ++column) {
                const QModelIndex cell = shown->index(row, column, index);
                // Just the direct children are visited, and cells that aren't editable, such as
                // plain labels, get no editor.
                if (!(shown->flags(cell) & Qt::ItemIsEditable))
                    continue;
                if (open)
                    view->openPersistentEditor(cell);
                else
                    view->closePersistentEditor(cell);
            }
        }
    }
    void RecordExpanded(const QModelIndex& start)
    {
        std::vector<QModelIndex> pending{start};
        const QAbstractItemModel* shown = view->model();
        while (!pending.empty()) {
            const QModelIndex index = pending.back();
            pending.pop_back();
            if (index.isValid() && shown->hasChildren(index) && view->isExpanded(index)) {
                // Built from the row upwards by prepending, so it reads from the root down: the
                // third child of the second material becomes (1,0), (2,0).
                Path path;
                for (QModelIndex at = index; at.isValid(); at = at.parent())
                    path.prepend(qMakePair(at.row(), at.column()));
                expandedPaths.append(path);
            }
            // Children go on in row order, parents before them.
            for (int row = shown->rowCount(index) - 1; row >= 0; --row)
                pending.push_back(shown->index(row, 0, index));
        }
    }
};

Model3DMaterialsTree::Model3DMaterialsTree()
    : d(std::make_unique<Private>())
{
    d->model = new Model3DMaterialItemModel(this);
    d->proxy = new FilterMaterialPropertiesProxyModel(this);
    d->proxyGuard = d->proxy;
    d->view = new EditorTreeView(this);
    d->viewGuard = d->view;
    // The chain must stand before the connections below: setModel() gives the view a new selection
    // model, and a connection made to an earlier one would miss the changes.
    d->proxy->setSourceModel(d->model);
    d->view->setModel(d->proxy);

    d->view->setFocusPolicy(Qt::NoFocus);
    d->view->setHeaderHidden(true);
    d->view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    d->view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // 0 measures only the rows in sight when sizing columns; SlotOpenTopLevelEditors() raises this
    // to all rows once there is content.
    d->view->header()->setResizeContentsPrecision(0);
    d->view->setItemDelegate(new Model3DMaterialItemDelegate(d->view, d->model, this));
    // Editors are opened by openPersistentEditor() alone, which these triggers don't affect.
    d->view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view measure one row and use that height for all, so the delegate has to give every
    // row the same height.
    d->view->setUniformRowHeights(true);
    d->view->setProperty("item-bottom-border", true);

    d->updateTimer.setSingleShot(true);
    d->updateTimer.setInterval(30);
    d->searchTimer.setSingleShot(true);
    // Each keystroke restarts this timer, so it measures from the last one. The update timer is
    // not restarted while it runs.
    d->searchTimer.setInterval(500);

    d->searchEdit = new kivo::SearchLineEdit(this);
    d->searchEdit->setPlaceholderText(tr("Search in Materials"));
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(10, 6, 10, 4);
    searchRow->addWidget(d->searchEdit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(searchRow);
    layout->addWidget(d->view);
    d->view->setProperty("special-border", QStringLiteral("top"));

    connect(d->view, &QTreeView::expanded, this, &Model3DMaterialsTree::SlotItemExpanded);
    connect(d->view, &QTreeView::collapsed, this, &Model3DMaterialsTree::SlotItemCollapsed);
    connect(d->searchEdit, &QLineEdit::textChanged, this, [this](const QString& text) { OnSearchTextChanged(text); });
    connect(&d->searchTimer, &QTimer::timeout, this, [this] { ApplySearch(); });
    connect(&d->updateTimer, &QTimer::timeout, this, &Model3DMaterialsTree::SlotUpdateTimeout);
    connect(d->view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Model3DMaterialsTree::SlotSelectionChanged);
    d->view->installEventFilter(this);
    d->view->viewport()->installEventFilter(this);
}

Model3DMaterialsTree::~Model3DMaterialsTree()
{
    // The view is a child and is normally still alive here, while `d` goes before the base class
    // deletes the children. Without the removal the view's events could still be sent to an object
    // that is being taken apart.
    if (d->viewGuard) {
        d->view->removeEventFilter(this);
        d->view->viewport()->removeEventFilter(this);
    }
}

QTreeView* Model3DMaterialsTree::View() const { return d->view; }

QLineEdit* Model3DMaterialsTree::SearchEdit() const { return d->searchEdit; }

Model3DMaterialItemModel* Model3DMaterialsTree::Model() const { return d->model; }

// `asset` must not be null, as its materials are read at once. Each material gets a data delegate
// whose signals are tied to this widget, and null entries in the list are skipped.
void Model3DMaterialsTree::SetAsset(const std::shared_ptr<CommonModel>& model,
                                    const std::shared_ptr<ledra::Model3DAsset>& asset)
{
    d->asset = asset;
    for (const auto& material : asset->Materials()) {
        if (!material)
            continue;
        auto delegate = std::make_shared<Model3DMaterialDataDelegate>(model, asset, material);
        d->model->AddDataDelegate(delegate);
        Model3DMaterialDataDelegate* raw = delegate.get();
        connect(raw, &Model3DMaterialDataDelegate::UpdateView, this, [this] { ScheduleUpdateView(); });
        // Queued, so the proxy is rebuilt after the delegate has finished its change and not in
        // the middle of it.
        connect(
            raw, &Model3DMaterialDataDelegate::VisibilityChanged, this, [this] { ApplySearch(); },
            Qt::QueuedConnection);
        connect(raw, &Model3DMaterialDataDelegate::UpdateEditors, this, [this] { d->view->UpdateEditorData(); });
        connect(raw, &Model3DMaterialDataDelegate::SignalMaterialOverrideChanged, this,
                &Model3DMaterialsTree::SignalMaterialOverrideChanged);
    }
    d->proxy->invalidate();
    // Runs when control is back in the event loop, with the rows of all materials in place.
    QTimer::singleShot(0, this, &Model3DMaterialsTree::SlotOpenTopLevelEditors);
}

// Gives each material row its editor and lets it span all columns. Rows that the filter removed
// and brought back have lost both, so this runs after each filter change; for a row whose editor
// is still open the call changes nothing.
void Model3DMaterialsTree::SlotOpenTopLevelEditors()
{
    const QAbstractItemModel* shown = d->view->model();
    for (int row = 0; row < shown->rowCount(); ++row) {
        d->view->openPersistentEditor(shown->index(row, 0));
        d->view->setFirstColumnSpanned(row, QModelIndex(), true);
    }
    d->view->setColumnWidth(0, 220);
    d->view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    d->view->header()->setResizeContentsPrecision(-1);
}

void Model3DMaterialsTree::SlotItemExpanded(const QModelIndex& index) { d->OpenChildEditors(index, true); }

void Model3DMaterialsTree::SlotItemCollapsed(const QModelIndex& index) { d->OpenChildEditors(index, false); }

void Model3DMaterialsTree::ScheduleUpdateView()
{
    if (d->updatePending)
        return;
    // Requests at 0, 10 and 25 ms lead to one signal at about 30 ms. The timer isn't restarted by
    // the later ones, so a steady stream of edits, such as a dragged slider, still repaints
    // regularly.
    d->updateTimer.start();
    d->updatePending = true;
}

void Model3DMaterialsTree::SlotUpdateTimeout()
{
    // Cleared before the signal, so a request made by a receiver starts a new period and isn't
    // lost.
    d->updatePending = false;
    emit SignalUpdateView();
}

void Model3DMaterialsTree::SlotMaterialOverrideChanged() { emit SignalMaterialOverrideChanged(); }

void Model3DMaterialsTree::SlotSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QAbstractItemModel* shown = d->view->model();
    // Deselected rows first, then selected ones, so that the flags are complete when
    // UpdateSelectedMaterials() reads them.
    for (const QModelIndex& index : deselected.indexes())
        shown->setData(index, false, Model3DMaterialItemModel::SelectedRole);
    for (const QModelIndex& index : selected.indexes())
        shown->setData(index, true, Model3DMaterialItemModel::SelectedRole);
    UpdateSelectedMaterials();
}

// Rebuilds the asset's list in place from the flags of the top-level rows that the proxy shows. A
// selected property row adds nothing, and neither does a material that the filter hides.
void Model3DMaterialsTree::UpdateSelectedMaterials()
{
    if (!d->asset)
        return;
    auto& list = d->asset->SelectedMaterialIDList();
    list.clear();
    const QAbstractItemModel* shown = d->view->model();
    for (int row = 0; row < shown->rowCount(); ++row) {
        const QModelIndex index = shown->index(row, 0);
        if (!shown->data(index, Model3DMaterialItemModel::SelectedRole).toBool())
            continue;
        const QVariant id = shown->data(index, Model3DMaterialItemModel::MaterialIdRole);
        // A selected row without a material id still takes a place in the list, as the null id.
        list.push_back(id.canConvert<qvtl::QvID>() ? id.value<qvtl::QvID>() : qvtl::QvID::Null());
    }
    emit SignalUpdateView();
}

bool Model3DMaterialsTree::event(QEvent* event)
{
    // Leaving the tab empties the asset's list, so the selection no longer counts while the tree
    // is hidden. The flags in the model stay, and the next Show fills the list from them again.
    if (event->type() == QEvent::Show) {
        UpdateSelectedMaterials();
    } else if (event->type() == QEvent::Hide && d->asset) {
        d->asset->SelectedMaterialIDList().clear();
        emit SignalUpdateView();
    }
    return QWidget::event(event);
}

bool Model3DMaterialsTree::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Space:
        case Qt::Key_A:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (key->modifiers() & Qt::ControlModifier) {
                // Returning true keeps the key from the view; ignoring the event lets Qt offer it
                // to the parent widget.
                event->ignore();
                return true;
            }
            break;
        case Qt::Key_Select: event->ignore(); return false;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Model3DMaterialsTree::OnSearchTextChanged(const QString& text)
{
    // Recorded on the step from no search to a search. Going from "a" to "ab" must not record
    // again, since ApplySearch() may have expanded rows by then.
    if (d->proxy->filterText.isEmpty() && !text.isEmpty()) {
        d->expandedPaths.clear();
        d->RecordExpanded(d->view->rootIndex());
    }
    d->proxy->filterText = text.toLower();
    if (!text.isEmpty()) {
        // The text is stored at once but the proxy is rebuilt by ApplySearch() when the timer
        // fires. Clearing the field takes effect immediately, below.
        d->searchTimer.start();
        return;
    }
    d->proxy->invalidate();
    // Undoes what the search expanded before the recorded rows are expanded again. expand()
    // reports through SlotItemExpanded(), which opens the editors of the children.
    d->view->collapseAll();
    const QAbstractItemModel* shown = d->view->model();
    for (const Path& path : d->expandedPaths) {
        QModelIndex at;
        for (const auto& [row, column] : path)
            at = shown->index(row, column, at);
        if (at.isValid())
            d->view->expand(at);
    }
    SlotOpenTopLevelEditors();
}

void Model3DMaterialsTree::ApplySearch()
{
    const kivo::CursorUtilities::AutoRevertCursor wait(Qt::WaitCursor);
    d->proxy->invalidate();
    const QAbstractItemModel* shown = d->view->model();
    for (int row = 0; row < shown->rowCount(); ++row) {
        const QModelIndex index = shown->index(row, 0);
        if (!d->proxy->filterText.isEmpty() && shown->hasChildren(index))
            d->view->expand(index);
        // expand() emits nothing for a row that is already expanded, yet the new filter may have
        // brought in children without editors, so they are opened here in any case.
        d->OpenChildEditors(index, d->view->isExpanded(index));
    }
    if (shown->rowCount() == 0) {
        d->view->selectionModel()->clearSelection();
        // With no row left in the proxy there is no index to write the flags through, so they are
        // cleared in the source model, and the asset's list then comes out empty.
        for (int row = 0; row < d->model->rowCount(); ++row)
            d->model->setData(d->model->index(row, 0), false, Model3DMaterialItemModel::SelectedRole);
        UpdateSelectedMaterials();
    }
    SlotOpenTopLevelEditors();
}

} // namespace kesp::ui::common
