/*
 * Lists the groups directly below a model's root and lets the user rename them and tick the ones
 * with an individual transform. The list model shares the group objects with the asset, so an edit
 * changes the asset at once, with no separate apply step. The selection takes its own path: the
 * IDs of the selected groups are copied into a list on the asset, followed by a signal to redraw.
 * That list is filled only while the pane is shown; hiding empties it and showing fills it again.
 */
#include "media/model3d/Model3DGroupsPane.h"

#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DGroup.h"

#include <QAbstractListModel>
#include <QAction>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

#include <algorithm>

namespace kesp::ui::common {

namespace {

using GroupPtr = std::shared_ptr<ledra::Model3DGroup>;

class Model3DGroupListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Sorts without regard to case, so "arm" comes before "Body", which a plain comparison would
    // put first. The order of names that differ only in case is not fixed. The pointers are
    // dereferenced here, so none may be null. Renaming a group later does not move its row.
    void SetGroups(std::vector<GroupPtr> groups)
    {
        beginResetModel();
        m_groups = std::move(groups);
        std::sort(m_groups.begin(), m_groups.end(), [](const GroupPtr& a, const GroupPtr& b) {
            return QString::fromStdWString(a->Name()).toLower() < QString::fromStdWString(b->Name()).toLower();
        });
        endResetModel();
    }
    // Does no range check: the row must lie in 0..rowCount() - 1.
    const GroupPtr& Group(int row) const { return m_groups[std::size_t(row)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_groups.size());
    }
    Qt::ItemFlags flags(const QModelIndex&) const override
    {
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!Inside(index))
            return QVariant();
        const auto& group = Group(index.row());
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QString::fromStdWString(group->Name());
        if (role == Qt::CheckStateRole)
            return group->UseIndividualTransform() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!Inside(index))
            return false;
        // Writes straight into the shared group. For the check state only Qt::Checked ticks it; a
        // partial state counts as unticked.
        const auto& group = Group(index.row());
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            group->SetName(value.toString().toStdWString());
        else if (role == Qt::CheckStateRole)
            group->SetUseIndividualTransform(value.toInt() == Qt::Checked);
        else
            return false;
        emit dataChanged(index, index, {});
        return true;
    }
    // Announces a row whose group was changed directly and not through setData.
    void Touch(int row) { emit dataChanged(index(row, 0), index(row, 0), {}); }

private:
    bool Inside(const QModelIndex& index) const
    {
        return index.isValid() && index.row() >= 0 && index.row() < rowCount();
    }

    std::vector<GroupPtr> m_groups;
};

} // namespace

struct Model3DGroupsPane::Private {
    std::shared_ptr<ledra::Model3DAsset> asset;
    // The pane is the Qt parent of these objects and deletes them; the guarded pointers only
    // observe and turn null once that has happened.
    QPointer<Model3DGroupListModel> model;
    QPointer<QListView> view;
    QPointer<QAction> rename, tickSelected, untickSelected, tickAll, tickNone;
};

Model3DGroupsPane::Model3DGroupsPane()
    : d(std::make_unique<Private>())
{
    d->model = new Model3DGroupListModel(this);
    d->view = new QListView(this);
    d->rename = new QAction(QStringLiteral("Rename"), this);
    d->tickSelected = new QAction(QStringLiteral("Tick Selected"), this);
    d->untickSelected = new QAction(QStringLiteral("Untick Selected"), this);
    d->tickAll = new QAction(QStringLiteral("Tick All"), this);
    d->tickNone = new QAction(QStringLiteral("Tick None"), this);
    d->view->setFocusPolicy(Qt::NoFocus);
    d->view->setContextMenuPolicy(Qt::CustomContextMenu);
    d->view->setModel(d->model);
    d->view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    d->view->setProperty("special-border", QStringLiteral("top"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->view);
    connect(d->view, &QWidget::customContextMenuRequested, this, &Model3DGroupsPane::ShowContextMenu);
    // The view gets its selection model from setModel, so this connection has to come after it; a
    // later setModel would leave it attached to the old selection model.
    connect(d->view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Model3DGroupsPane::PublishSelection);
    connect(d->rename, &QAction::triggered, this, [this] {
        const QModelIndexList selected = d->view->selectionModel()->selectedIndexes();
        // Opens the in-place editor. The new name comes back through the model's setData with the
        // edit role.
        if (selected.size() == 1)
            d->view->edit(selected.front());
    });
    connect(d->tickSelected, &QAction::triggered, this, [this] { TickSelected(true); });
    connect(d->untickSelected, &QAction::triggered, this, [this] { TickSelected(false); });
    connect(d->tickAll, &QAction::triggered, this, [this] { TickAll(true); });
    connect(d->tickNone, &QAction::triggered, this, [this] { TickAll(false); });
}

Model3DGroupsPane::~Model3DGroupsPane() = default;

QListView* Model3DGroupsPane::View() const { return d->view; }

void Model3DGroupsPane::SetAsset(const std::shared_ptr<ledra::Model3DAsset>& asset)
{
    d->asset = asset;
    std::vector<GroupPtr> groups;
    if (asset && asset->RootGroup()) {
        for (const auto& group : asset->RootGroup()->ChildGroups()) {
            // Null children are dropped here because the model dereferences every pointer it
            // holds.
            if (group)
                groups.push_back(group);
        }
    }
    d->model->SetGroups(std::move(groups));
}

// Offers an action only where it would change something. With one ticked and one unticked row
// selected, both selected-row actions appear and Rename does not; with nothing selected, all three
// are hidden.
void Model3DGroupsPane::UpdateActionVisibility()
{
    const QModelIndexList selected = d->view->selectionModel()->selectedIndexes();
    bool selectedTicked = false, selectedUnticked = false, anyTicked = false, anyUnticked = false;
    for (const QModelIndex& index : selected) {
        const bool ticked = d->model->Group(index.row())->UseIndividualTransform();
        selectedTicked = selectedTicked || ticked;
        selectedUnticked = selectedUnticked || !ticked;
    }
    for (int row = 0; row < d->model->rowCount(); ++row) {
        const bool ticked = d->model->Group(row)->UseIndividualTransform();
        anyTicked = anyTicked || ticked;
        anyUnticked = anyUnticked || !ticked;
    }
    d->rename->setVisible(selected.size() == 1);
    d->tickSelected->setVisible(selectedUnticked);
    d->untickSelected->setVisible(selectedTicked);
    d->tickAll->setVisible(anyUnticked);
    d->tickNone->setVisible(anyTicked);
}

QList<QAction*> Model3DGroupsPane::MenuActions()
{
    // The tick states may have changed since the last menu, so visibility is worked out each time
    // the actions are handed out.
    UpdateActionVisibility();
    return {d->rename, d->tickSelected, d->untickSelected, d->tickAll, d->tickNone};
}

void Model3DGroupsPane::ShowContextMenu(const QPoint& position)
{
    QMenu menu;
    // The menu does not take ownership of the actions, so they outlive this local object.
    menu.addActions(MenuActions());
    menu.exec(mapToGlobal(position));
}

void Model3DGroupsPane::TickSelected(bool tick)
{
    const QModelIndexList selected = d->view->selectionModel()->selectedIndexes();
    for (const QModelIndex& index : selected)
        d->model->setData(index, tick ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

// Ignores the selection. It sets the groups directly and then has each row repainted through
// Touch.
void Model3DGroupsPane::TickAll(bool tick)
{
    for (int row = 0; row < d->model->rowCount(); ++row) {
        d->model->Group(row)->SetUseIndividualTransform(tick);
        d->model->Touch(row);
    }
}

void Model3DGroupsPane::PublishSelection()
{
    if (!d->asset)
        return;
    // A reference into the asset, so clearing and filling change the asset itself. The signal
    // waits until the list is complete.
    auto& ids = d->asset->SelectedGroupIDList();
    ids.clear();
    for (const QModelIndex& index : d->view->selectionModel()->selectedIndexes())
        ids.push_back(d->model->Group(index.row())->ID());
    emit UpdateView();
}

void Model3DGroupsPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The view keeps its selection while the pane is hidden, but hideEvent has emptied the asset's
    // list, so the list is rebuilt from the view.
    PublishSelection();
}

void Model3DGroupsPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Empties only the asset's list, so that groups do not stay marked as selected while their
    // list is out of sight.
    if (d->asset)
        d->asset->SelectedGroupIDList().clear();
}

void Model3DGroupsPane::paintEvent(QPaintEvent*)
{
    // A QWidget subclass does not draw a style sheet background on its own; drawing PE_Widget
    // through the style does it.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace kesp::ui::common
