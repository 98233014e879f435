/*
 * Shows the list of export presets and runs the commands on it, from creating and editing to
 * choosing the default. The commands act on the current selection and change presets through the
 * preset manager; the manager's signals then update the rows, so a change made elsewhere shows up
 * the same way. Manager, actions and task manager are held weakly and looked up on each use.
 * SetPresetManager creates the model and has to run before anything that selects or adds rows.
 */
#include "exportpanel/ExportPresetTreeView.h"

#include "common/rows/TreeItem.h"
#include "exporter/ExportPresetManager.h"
#include "exporter/ExportTaskManager.h"
#include "exportpanel/ExportPresetActions.h"
#include "exportpanel/ExportPresetDialog.h"
#include "exportpanel/ExportPresetItemModel.h"
#include "inspector/PropertyTreeFilterProxyModel.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesp::ui::exporter {

ExportPresetTreeView::ExportPresetTreeView(QWidget* parent)
    : PropertyTree(parent)
{
    // Sorting ignores case, so "beta" comes before "Gamma".
    FilterProxyModel()->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_delegate = std::make_shared<ExportPresetItemDelegate>(this);
    setItemDelegate(m_delegate.get());
    m_hint = new QLabel(tr("No presets found. Use the 'Create Preset' button to create one or more presets."), this);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    // The label lies over the view, so it lets mouse events through to what is beneath it.
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* box = new QVBoxLayout(this);
    box->addWidget(m_hint);
    m_hint->show();
}

ExportPresetTreeView::~ExportPresetTreeView()
{
    // The view lets go of the model and the delegate before they go.
    setItemDelegate(nullptr);
    SetSourceModel(nullptr);
}

void ExportPresetTreeView::SetPresetManager(const std::shared_ptr<ExportPresetManager>& manager)
{
    m_manager = manager;
    m_model = std::make_shared<ExportPresetItemModel>(this);
    SetSourceModel(m_model.get());
    setHeaderHidden(false);
    RestoreHeaderState(QStringLiteral("ExportScreen"), QStringLiteral("ExportPresetHeaderViewState"));
    // This comes after the model is set because a Qt view gets its selection model along with its
    // model.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
    // Without a manager the columns are set up all the same, but no preset is listed.
    if (!manager)
        return;
    // The manager is captured as a plain pointer and is also the context object, so Qt drops the
    // connection when it is destroyed. A captured shared pointer would keep the manager alive as
    // long as the model.
    ExportPresetManager* raw = manager.get();
    connect(m_model.get(), &ExportPresetItemModel::UserRenamedPreset, raw,
            [raw](const ExportPresetPtr& preset, const QString& newName) { raw->RenamePreset(preset, newName); });
    connect(raw, &ExportPresetManager::PresetsWereReloaded, this, [this] {
        Reload();
        UpdateEmptyHint();
    });
    connect(raw, &ExportPresetManager::PresetWasAdded, this, &ExportPresetTreeView::OnPresetAdded);
    connect(raw, &ExportPresetManager::PresetWasEdited, this,
            [this](const ExportPresetPtr& preset) { m_model->UpdatePreset(preset); });
    connect(raw, &ExportPresetManager::PresetWasRemoved, this, [this](const ExportPresetPtr& preset) {
        const auto item = m_model->ItemOfPreset(preset);
        // ItemOfPreset returns the root for a preset without a row, and removing that would take
        // the whole list with it.
        if (item && item != m_model->RootItem())
            m_model->RemoveItem(item);
        UpdateEmptyHint();
    });
    connect(raw, &ExportPresetManager::DefaultPresetWasSet, this,
            [this](const ExportPresetPtr& preset) { m_model->SetDefaultPreset(preset); });
    // Fetches the presets the manager already had before the signals were connected.
    Reload();
}

void ExportPresetTreeView::SetActions(const std::shared_ptr<ExportPresetActions>& actions)
{
    m_actions = actions;
    if (!actions)
        return;
    // Adding the menu's actions to the widget itself lets their shortcuts work here without
    // opening the menu.
    addActions(actions->Menu()->actions());
    // The menu passes on the chosen action, whose data tells CreatePreset the format.
    connect(actions->CreatePresetMenu(), &QMenu::triggered, this, &ExportPresetTreeView::CreatePreset);
    connect(actions->EditAction(), &QAction::triggered, this, &ExportPresetTreeView::EditPreset);
    connect(actions->DeleteAction(), &QAction::triggered, this, &ExportPresetTreeView::DeletePresets);
    connect(actions->DuplicateAction(), &QAction::triggered, this, &ExportPresetTreeView::DuplicatePresets);
    connect(actions->MakeDefaultAction(), &QAction::triggered, this, &ExportPresetTreeView::MakeDefault);
    connect(actions->RenameAction(), &QAction::triggered, this, &ExportPresetTreeView::RenamePreset);
    connect(actions->SelectAllAction(), &QAction::triggered, this, &QAbstractItemView::selectAll);
    QAction* makeDefault = actions->MakeDefaultAction();
    // A double click takes the same route as the menu entry. MakeDefault checks the selection
    // again, so a double click on a folder, which holds no preset, changes nothing.
    connect(this, &QAbstractItemView::doubleClicked, makeDefault, &QAction::trigger);
}

// QueueIsBusy reports an idle queue when no task manager is set or it is gone.
void ExportPresetTreeView::SetTaskManager(const std::shared_ptr<ExportTaskManager>& manager) { m_tasks = manager; }

// Collects the presets of the selected rows that match the filter, which is tested bit by bit.
// Folders have no preset and drop out, so a selection of one folder and two presets gives at most
// two entries.
std::vector<ExportPresetPtr> ExportPresetTreeView::SelectedPresets(int filter) const
{
    std::vector<ExportPresetPtr> presets;
    if (!selectionModel() || !m_model)
        return presets;
    for (const QModelIndex& selected : selectionModel()->selectedRows(0)) {
        if (!selected.isValid())
            continue;
        // The selection normally refers to the proxy, while the model understands its own indexes
        // only.
        const QModelIndex source =
            selected.model() == FilterProxyModel() ? FilterProxyModel()->mapToSource(selected) : selected;
        const ExportPresetPtr preset = m_model->PresetAt(source);
        if (!preset)
            continue;
        const bool ofKind = preset->IsUserCreated() ? (filter & User) : (filter & Shipped);
        // InUse is independent of the kind: on its own it returns both user and shipped presets
        // that have tasks, and together with a kind it adds to that kind instead of narrowing it.
        if (ofKind || ((filter & InUse) && !preset->Tasks().empty()))
            presets.push_back(preset);
    }
    return presets;
}

bool ExportPresetTreeView::QueueIsBusy() const
{
    const auto tasks = m_tasks.lock();
    return tasks && !tasks->TasksInStates(ExportTaskManager::InProgress).empty();
}

void ExportPresetTreeView::UpdateActions()
{
    const auto actions = m_actions.lock();
    const bool busy = QueueIsBusy();
    // While the queue is exporting, names cannot be edited in place; otherwise a click on an
    // already selected row starts editing. This is set before the test for actions, so it also
    // holds for a view without them.
    setEditTriggers(busy ? QAbstractItemView::NoEditTriggers : QAbstractItemView::SelectedClicked);
    if (!actions)
        return;
    // With one shipped and one user preset selected and an idle queue, the lists have 2 and 1
    // entries: Edit and Make Default are off, while Delete and Rename are on and act on the user
    // preset alone.
    const std::vector<ExportPresetPtr> every = SelectedPresets(Every);
    const std::vector<ExportPresetPtr> user = SelectedPresets(User);
    const auto manager = m_manager.lock();
    const ExportPresetPtr current = manager ? manager->DefaultPreset() : nullptr;
    actions->CreatePresetMenu()->menuAction()->setEnabled(true);
    actions->EditAction()->setEnabled(every.size() == 1 && !busy);
    actions->SelectAllAction()->setEnabled(model() && model()->rowCount() > 0);
    actions->DuplicateAction()->setEnabled(!every.empty());
    // The preset that is already the default cannot be chosen again. Without a default the
    // comparison is with null, so any single preset qualifies.
    actions->MakeDefaultAction()->setEnabled(every.size() == 1 && every.front() != current);
    actions->DeleteAction()->setEnabled(!user.empty() && !busy);
    actions->RenameAction()->setEnabled(user.size() == 1 && !busy);
}

void ExportPresetTreeView::Reload()
{
    if (!m_model)
        return;
    m_model->Clear();
    if (const auto manager = m_manager.lock()) {
        for (const ExportPresetPtr& preset : manager->Presets())
            m_model->AddPreset(preset);
        // The default is marked after the rows are added, since the mark is shown in a preset's
        // row.
        m_model->SetDefaultPreset(manager->DefaultPreset());
    }
    // Clearing replaced the folders, so their expanded state has to be set again.
    expandAll();
    UpdateEmptyHint();
}

void ExportPresetTreeView::UpdateEmptyHint()
{
    const auto manager = m_manager.lock();
    // The hint also shows when the manager is gone. It depends on the manager's list and not on
    // visible rows, so a search without matches does not bring it up.
    m_hint->setVisible(!manager || manager->Presets().empty());
}

QModelIndex ExportPresetTreeView::ProxyIndexOf(const ExportPresetPtr& preset) const
{
    if (!m_model || !preset)
        return {};
    // A preset whose row is filtered out has no proxy index, so callers must test the result.
    return FilterProxyModel()->mapFromSource(m_model->IndexOfPreset(preset));
}

void ExportPresetTreeView::SelectPresets(const std::vector<ExportPresetPtr>& presets)
{
    selectionModel()->clearSelection();
    for (const ExportPresetPtr& preset : presets) {
        const QModelIndex index = ProxyIndexOf(preset);
        // Presets hidden by the filter are skipped. Select adds to the selection, so several
        // presets end up selected together, each across its whole row.
        if (index.isValid())
            selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void ExportPresetTreeView::OnPresetAdded(const ExportPresetPtr& preset)
{
    const QModelIndex source = m_model->AddPreset(preset);
    // The search is cleared only if it hides the new preset; a search that matches it stays in
    // place.
    if (!FilterProxyModel()->TypedSearchText().isEmpty() && !FilterProxyModel()->mapFromSource(source).isValid())
        FilterProxyModel()->ClearSearch();
    expandAll();
    SelectPresets({preset});
    UpdateEmptyHint();
}

void ExportPresetTreeView::CreatePreset(QAction* action)
{
    const auto manager = m_manager.lock();
    if (!manager || !action)
        return;
    const QVariant data = action->data();
    // An action without a format in its data falls back to a default-constructed one.
    const PresetFormat format = data.canConvert<PresetFormat>() ? data.value<PresetFormat>() : PresetFormat{};
    const ExportPresetPtr preset = manager->CreatePreset(format.type);
    if (!preset)
        return;
    ExportPresetDialog dialog(preset, window());
    // The dialog lives on the stack, so Qt must not delete it when it closes.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    std::weak_ptr<ExportPresetManager> weakManager = manager;
    connect(&dialog, &ExportPresetDialog::SavePreset, this, [weakManager, preset] {
        // The new preset is handed to the manager only when the dialog asks to save it.
        if (const auto presets = weakManager.lock())
            presets->AddPreset(preset);
    });
    connect(&dialog, &ExportPresetDialog::RenamePreset, this, [weakManager, preset](const QString& newName) {
        // Only a preset that was saved has a file to rename.
        const auto presets = weakManager.lock();
        if (presets && presets->FindPreset(preset->DisplayName()))
            presets->RenamePreset(preset, newName);
    });
    // Runs until the dialog is closed, so the local dialog and its connections last exactly as
    // long as they are needed.
    dialog.exec();
}

void ExportPresetTreeView::EditPreset()
{
    const auto manager = m_manager.lock();
    const std::vector<ExportPresetPtr> selected = SelectedPresets(Every);
    if (!manager || selected.size() != 1)
        return;
    const bool userMade = selected.front()->IsUserCreated();
    ExportPresetPtr preset = selected.front();
    if (!userMade) {
        // A shipped preset is edited as a clone, so its own values stay as they are. The clone is
        // named after the path that UniqueFilePath returns for the preset's file, and saving adds
        // it as a new preset.
        preset = preset->Clone();
        if (!preset)
            return;
        const QString path = ExportTaskManager::UniqueFilePath(ExportPreset::PresetFilePath(preset->Name()));
        preset->SetName(QFileInfo(path).baseName());
    }
    ExportPresetDialog dialog(preset, window());
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    if (!userMade)
        dialog.OkButton()->setText(tr("Save a Copy"));
    std::weak_ptr<ExportPresetManager> weakManager = manager;
    connect(&dialog, &ExportPresetDialog::SavePreset, this, [weakManager, preset, userMade] {
        const auto presets = weakManager.lock();
        if (!presets)
            return;
        if (!userMade) {
            // Adding suits the clone, which the manager does not list yet. A user preset is
            // already listed, so it is saved in place and announced only if saving succeeded.
            presets->AddPreset(preset);
        } else if (presets->SavePreset(preset, false)) {
            // Every list of the presets shows the new values.
            emit presets->PresetWasEdited(preset);
        }
    });
    connect(&dialog, &ExportPresetDialog::RenamePreset, this, [weakManager, preset](const QString& newName) {
        if (const auto presets = weakManager.lock())
            presets->RenamePreset(preset, newName);
    });
    dialog.exec();
}

void ExportPresetTreeView::DeletePresets()
{
    const auto manager = m_manager.lock();
    if (!manager)
        return;
    // Presets with tasks in the queue change the wording of the question but do not prevent the
    // deletion.
    const QString text = !SelectedPresets(InUse).empty()
        ? tr("One or more of the selected presets is in use in the queue.\n\nAre you sure you "
             "want to delete the selected preset(s)?\n\nThis cannot be undone.")
        : tr("Are you sure you want to delete the selected preset(s)?\n\nThis cannot be undone.");
    // Any answer other than Yes, including closing the box, leaves the presets alone.
    if (QMessageBox::warning(window(), QString(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    // Shipped presets in the selection are left out here; the rows go when the manager reports
    // each removal.
    manager->RemovePresets(SelectedPresets(User));
}

void ExportPresetTreeView::DuplicatePresets()
{
    const auto manager = m_manager.lock();
    if (!manager)
        return;
    std::vector<ExportPresetPtr> copies;
    // The selection is read once, before the loop. Each added copy can change it through
    // OnPresetAdded, which selects the new row alone.
    for (const ExportPresetPtr& preset : SelectedPresets(Every)) {
        ExportPresetPtr copy = preset->Clone();
        if (copy && manager->AddPreset(copy)) {
            emit manager->Success();
            copies.push_back(copy);
        } else {
            // A failed copy is reported on its own and the loop goes on with the remaining
            // presets.
            emit manager->Error(QCoreApplication::translate("ExportPresetManager",
                                                            "One or more export presets could not be duplicated."));
        }
    }
    // Selects all the copies together, as the additions left at most the last one selected.
    SelectPresets(copies);
}

void ExportPresetTreeView::MakeDefault()
{
    const auto manager = m_manager.lock();
    const std::vector<ExportPresetPtr> selected = SelectedPresets(Every);
    if (!manager || selected.size() != 1)
        return;
    const ExportPresetPtr& preset = selected.front();
    // The name is stored first. If that fails, no signal is sent and the check mark stays on the
    // previous default.
    if (!manager->StoreDefaultPresetName(preset->Name())) {
        emit manager->Error(
            QCoreApplication::translate("ExportPresetManager", "The preset '%1' could not be set as the default.")
                .arg(preset->DisplayName()));
        return;
    }
    // The model moves its check mark in response to this signal.
    emit manager->DefaultPresetWasSet(preset);
    emit manager->Success();
}

void ExportPresetTreeView::RenamePreset()
{
    // Only user presets are counted, so one of them selected along with shipped presets can still
    // be renamed.
    const std::vector<ExportPresetPtr> selected = SelectedPresets(User);
    if (selected.size() != 1)
        return;
    const QModelIndex index = ProxyIndexOf(selected.front());
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    // Opens the editor in the name cell. The new name travels through the model's
    // UserRenamedPreset signal to the manager, which does the renaming.
    edit(index);
}

void ExportPresetTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    // The queue may have started or finished since the last selection change, so the action states
    // are brought up to date before the menu opens.
    UpdateActions();
    if (const auto actions = m_actions.lock())
        actions->Menu()->exec(event->globalPos());
}

void ExportPresetTreeView::showEvent(QShowEvent* event)
{
    PropertyTree::showEvent(event);
    // The folders are opened each time the view is shown, even if the user had collapsed them.
    expandAll();
}

} // namespace kesp::ui::exporter
