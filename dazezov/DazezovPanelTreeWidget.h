#pragma once

#include <QModelIndex>
#include <QWidget>

#include <memory>
#include <vector>

class QDir;

namespace kesp::ledra {
class AbstractPluginManager;
} // namespace kesp::ledra

namespace kesp::ui::common {
class DazezovPropertyTree;
class KespDocument;
class TreeItem;
} // namespace kesp::ui::common

namespace kesp::ui::effects {

class DazezovActions;
class EffectTreeItemDelegate;
class EffectTreeItemModel;

/// The content of the effects browser panel: a searchable, filterable, sortable tree of the
/// installed effects and transitions, the built-in 3D effects and the preset files, with
/// "Favorites" and "Recents" on top and "Presets" last. A double-click inserts an effect, rows are
/// dragged out in the effects-resource formats, and the options menu manages presets and
/// favourites. The tree is rebuilt whenever the plug-in list changes.
class DazezovPanelTreeWidget : public QWidget {
    Q_OBJECT

public:
    DazezovPanelTreeWidget(const std::shared_ptr<common::KespDocument>& document, QWidget* parent = nullptr);
    ~DazezovPanelTreeWidget() override;

    common::DazezovPropertyTree* Tree() const;
    EffectTreeItemModel* Model() const;
    EffectTreeItemDelegate* Delegate() const;
    DazezovActions* Actions() const;
    std::shared_ptr<common::TreeItem> PresetsFolder() const;

    /// Fills the tree: plug-in categories, built-in 3D effects, presets; refreshes the counter.
    void PopulateDazezov(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager);
    /// The 3D effects under "Particles & Simulation" and "Deprecated"/"Quick 3D"; 12.
    int AddBuiltIn3DDazezov();
    /// The user's and the machine-wide presets under "Presets"; the number of files found.
    int PopulatePresets(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager);
    int ScanPresetFolder(const QDir& dir, const std::shared_ptr<common::TreeItem>& parentRow, bool removeEmptyFolders);
    /// Shows only rows of the given drag kinds (0 and kinds without rows lift the filter).
    void ApplyTypeFilter(const std::vector<int>& kinds);
    /// Lists a preset saved or imported into the user's presets folder; a file already listed is
    /// replaced. False when the model refuses it.
    bool AddInsertedPreset(const QString& filePath);
    void OnPluginListChanged(bool hasFinishedLoadingDazezov);
    /// Inserts the effect of a row (not transitions, presets, 3D effects or folders).
    void InsertEffect(const QModelIndex& index);
    void RefreshActions();

    void ReloadAllPresets();
    void ImportPresets();
    void ExportPresets();
    void ChangeFavoritesOfSelection(bool add);
    void ShowAbout();
    void RenameSelected();
    void RemoveSelected();
    void OpenFileLocation();

    /// `path`, or the first "name(n).suffix" beside it that does not exist.
    static QString UniqueFilePath(const QString& path);

private:
    struct Private;
    void BuildForm();
    void RefreshCounter();
    std::vector<std::shared_ptr<common::TreeItem>> SelectedItems() const;
    std::shared_ptr<ledra::AbstractPluginManager> PluginManager() const;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::effects
