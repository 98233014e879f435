#pragma once

#include "exporter/presets/ExportPreset.h"
#include "inspector/PropertyTree.h"

#include <QPointer>

#include <memory>
#include <vector>

class QAction;
class QLabel;

namespace kesp::ui::exporter {

class ExportPresetActions;
class ExportPresetItemDelegate;
class ExportPresetItemModel;
class ExportPresetManager;
class ExportTaskManager;

/// The list of export presets: the preset manager's shipped and user presets in two folders,
/// kept in step with the manager, and the commands of `ExportPresetActions` on the selection.
/// Renaming and deleting are refused while the export queue is exporting.
class ExportPresetTreeView : public common::PropertyTree {
    Q_OBJECT

public:
    /// Which selected presets `SelectedPresets` gives: shipped ones, user ones, and (whatever
    /// their kind) those an existing export task uses.
    enum SelectionFilter { Shipped = 1, User = 2, InUse = 4, Every = Shipped | User };

    explicit ExportPresetTreeView(QWidget* parent = nullptr);
    ~ExportPresetTreeView() override;

    void SetPresetManager(const std::shared_ptr<ExportPresetManager>& manager);
    void SetActions(const std::shared_ptr<ExportPresetActions>& actions);
    void SetTaskManager(const std::shared_ptr<ExportTaskManager>& manager);

    ExportPresetItemModel* PresetModel() const { return m_model.get(); }
    QLabel* EmptyHint() const { return m_hint; }

    std::vector<ExportPresetPtr> SelectedPresets(int filter) const;
    void UpdateActions();
    void Reload();
    void UpdateEmptyHint();
    void SelectPresets(const std::vector<ExportPresetPtr>& presets);

    /// Opens the preset dialog on a new preset of the format the entry carries; OK adds it.
    void CreatePreset(QAction* action);
    /// Opens the preset dialog on the one selected preset: a user preset is rewritten on OK, a
    /// shipped one is edited as a user copy under a free name ("Save a Copy").
    void EditPreset();
    void DeletePresets();
    void DuplicatePresets();
    void MakeDefault();
    void RenamePreset();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnPresetAdded(const ExportPresetPtr& preset);
    QModelIndex ProxyIndexOf(const ExportPresetPtr& preset) const;
    bool QueueIsBusy() const;

    std::shared_ptr<ExportPresetItemModel> m_model;
    std::shared_ptr<ExportPresetItemDelegate> m_delegate;
    std::weak_ptr<ExportPresetManager> m_manager;
    std::weak_ptr<ExportPresetActions> m_actions;
    std::weak_ptr<ExportTaskManager> m_tasks;
    QPointer<QLabel> m_hint;
};

} // namespace kesp::ui::exporter
