/*
 * Binds one preset to the property tree and carries every edit back into it. The delegate and the
 * model both read and write through PresetValue and SetPresetValue, so a value typed in an editor
 * and a toggled box take the same path. A write stores the value, lets the preset name the rows it
 * affects, refreshes those rows and then emits the signal. Editors that must change kind or state
 * are queued and reopened together from a timer.
 */
#include "exportpanel/ExportPresetPropertiesTreeView.h"

#include "common/DataUtilities.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "exportpanel/ExportPresetPropertiesItemDelegate.h"
#include "exportpanel/ExportPresetPropertiesItemModel.h"
#include "inspector/PropertyTreeFilterProxyModel.h"

#include <QTimer>

namespace kesp::ui::exporter {

using common::TreeItem;

ExportPresetPropertiesTreeView::ExportPresetPropertiesTreeView(QWidget* parent)
    : PropertyTree(parent)
{
    // Editors stay open in the rows, which is why a changed row needs QueueEditorRebuild as well
    // as UpdateItem.
    SetOptions(OptionPersistentEditors);
    setUniformRowHeights(false);
    SetRubberBandingEnabled(false);
    m_delegate = std::make_shared<ExportPresetPropertiesItemDelegate>(
        this, [this](const std::shared_ptr<TreeItem>& row, const std::string& key) { return PresetValue(row, key); },
        [this](const std::shared_ptr<TreeItem>& row, const boost::any& value, const std::string& key) {
            SetPresetValue(row, value, key);
        });
    m_model = std::make_shared<ExportPresetPropertiesItemModel>(this);
    SetSourceModel(m_model.get());
    setHeaderHidden(false);
    RestoreHeaderState(QStringLiteral("ExportScreen"), QStringLiteral("ExportPresetPropertiesHeaderViewState"));
    setItemDelegate(m_delegate.get());
}

ExportPresetPropertiesTreeView::~ExportPresetPropertiesTreeView()
{
    // The view lets go of the delegate and the model before they go.
    setItemDelegate(nullptr);
    SetSourceModel(nullptr);
}

void ExportPresetPropertiesTreeView::SetPreset(const ExportPresetPtr& preset)
{
    m_preset = preset;
    // The copy is taken at binding time, before this tree can write to the preset, so it holds the
    // values to go back to. Without a preset or its properties it is null.
    m_snapshot = preset && preset->Properties() ? ledra::PropertyManager::Copy(preset->Properties(), 0) : nullptr;
    // Rows still queued belong to the previous preset. A timer that is already running then finds
    // an empty list and just resets its flag.
    m_rebuild.clear();
    m_model->SetRootItem(preset ? preset->CreatePropertyTree() : nullptr);
    FilterProxyModel()->ClearSearch();
}

boost::any ExportPresetPropertiesTreeView::PresetValue(const std::shared_ptr<TreeItem>&, const std::string& key) const
{
    const ExportPresetPtr preset = m_preset.lock();
    // A preset that is gone and an unknown key both give an empty value, which readers must be
    // ready for.
    if (!preset || !preset->Properties() || !preset->Properties()->HasProperty(key))
        return boost::any();
    return common::DataUtilities::ValueToAny(preset->Properties()->StaticValue(key));
}

void ExportPresetPropertiesTreeView::SetPresetValue(const std::shared_ptr<TreeItem>& row, const boost::any& value,
                                                    const std::string& key)
{
    const ExportPresetPtr preset = m_preset.lock();
    if (!preset || !preset->Properties() || !preset->Properties()->HasProperty(key))
        return;
    preset->Properties()->SetStaticValue(key, common::DataUtilities::AnyToValue(value));
    ExportPreset::TreeRows visibilityChanged;
    ExportPreset::TreeRows rowsChanged;
    // The value has to be stored before this call, so that the preset works out the affected rows
    // from the new state.
    preset->OnPropertyChanged(key, &visibilityChanged, &rowsChanged);
    // A companion switches the row between its editor and "From Source".
    if (row && key == row->PropertyKey() + "_useSource")
        rowsChanged.insert(row);
    for (const auto& changed : visibilityChanged)
        RefreshItem(changed);
    for (const auto& changed : rowsChanged) {
        UpdateItem(changed);
        QueueEditorRebuild(changed);
    }
    emit PropertyWasChanged(row, value, key);
}

void ExportPresetPropertiesTreeView::QueueEditorRebuild(const std::shared_ptr<TreeItem>& row)
{
    m_rebuild.push_back(row);
    // One timer serves all rows queued until it fires: three changed rows give three list entries
    // but a single rebuild.
    if (std::exchange(m_rebuildQueued, true))
        return;
    QTimer::singleShot(1, this, &ExportPresetPropertiesTreeView::RebuildQueuedEditors);
}

void ExportPresetPropertiesTreeView::RebuildQueuedEditors()
{
    m_rebuildQueued = false;
    // The flag is reset and the list taken out before any editor is touched, so a row queued
    // during the loop starts a new pass instead of changing the list being walked.
    const auto rows = std::exchange(m_rebuild, {});
    for (const auto& weak : rows) {
        const auto row = weak.lock();
        const QModelIndex source = row ? m_model->IndexFromItem(row) : QModelIndex();
        // A row that has expired yields an invalid index, and so does one the filter hides. Both
        // are skipped below, so the row is not null from there on. Column 1 is the value column.
        const QModelIndex cell = FilterProxyModel()->mapFromSource(source.sibling(source.row(), 1));
        if (!cell.isValid())
            continue;
        // A persistent editor is not refreshed by data changes: it is opened again with the
        // row's state, value and editor kind.
        if (isPersistentEditorOpen(cell))
            closePersistentEditor(cell);
        // Rows that do not show are left without an editor. For a row that follows the source the
        // delegate creates none, so its text becomes visible.
        if (row->IsVisible() && IsRowVisible(cell))
            openPersistentEditor(cell);
    }
}

} // namespace kesp::ui::exporter
