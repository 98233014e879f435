#pragma once

#include "exporter/presets/ExportPreset.h"
#include "inspector/PropertyTree.h"

#include <boost/any.hpp>

#include <memory>
#include <string>

namespace kesp::ledra {
class PropertyManager;
}

namespace kesp::ui::exporter {

class ExportPresetPropertiesItemDelegate;
class ExportPresetPropertiesItemModel;

/// Every property of one export preset in three columns: the row's label (a switch for the
/// rows that turn a stream on or off), its value editor, and "Use Source" for properties with a
/// "_useSource" companion; while the companion is set the value reads "From Source" in italics
/// and no editor shows. Edits go straight into the preset; `Snapshot` holds the values it had
/// when it was bound, so that a caller can put them back.
class ExportPresetPropertiesTreeView : public common::PropertyTree {
    Q_OBJECT

public:
    explicit ExportPresetPropertiesTreeView(QWidget* parent = nullptr);
    ~ExportPresetPropertiesTreeView() override;

    /// Shows the rows the preset builds and takes a copy of its values. The caller keeps the
    /// preset alive while the tree shows it.
    void SetPreset(const ExportPresetPtr& preset);
    ExportPresetPtr Preset() const { return m_preset.lock(); }
    /// The preset's values as they were when it was bound; null before.
    const std::shared_ptr<ledra::PropertyManager>& Snapshot() const { return m_snapshot; }
    ExportPresetPropertiesItemModel* PresetModel() const { return m_model.get(); }

    /// The bound preset's value of `key`; empty when the preset has no such property.
    boost::any PresetValue(const std::shared_ptr<common::TreeItem>& row, const std::string& key) const;
    /// Stores the value under `key`, lets the preset update its rows, refreshes them and emits
    /// `PropertyWasChanged`.
    void SetPresetValue(const std::shared_ptr<common::TreeItem>& row, const boost::any& value, const std::string& key);

signals:
    /// After every value written, with the key actually written (the "_useSource" companion
    /// when the "Use Source" box was toggled).
    void PropertyWasChanged(std::shared_ptr<kesp::ui::common::TreeItem> item, boost::any value,
                            std::string propertyName);

private:
    /// Opens the value editors of the rows again, once the event loop turns: their enabled
    /// state, value or editor kind changed.
    void QueueEditorRebuild(const std::shared_ptr<common::TreeItem>& row);
    void RebuildQueuedEditors();

    std::weak_ptr<ExportPreset> m_preset;
    std::shared_ptr<ExportPresetPropertiesItemModel> m_model;
    std::shared_ptr<ExportPresetPropertiesItemDelegate> m_delegate;
    std::shared_ptr<ledra::PropertyManager> m_snapshot;
    std::vector<std::weak_ptr<common::TreeItem>> m_rebuild;
    bool m_rebuildQueued = false;
};

} // namespace kesp::ui::exporter
