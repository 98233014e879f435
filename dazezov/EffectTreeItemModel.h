#pragma once

#include "common/EffectMenuTree.h"
#include "common/rows/PropertyTreeItemModel.h"
#include "common/settings/DazezovFavoritesManager.h"
#include "qvtl/QvList.h"

#include <QIcon>
#include <QStringList>

#include <memory>
#include <set>
#include <vector>

namespace kesp::ledra {
class AbstractPlugin;
class AbstractPluginManager;
} // namespace kesp::ledra

namespace kesp::ui::effects {

class DazezovActions;

/// What a browser row is dragged as, and which rows the type filter and the registries group.
enum EffectDragKind : int {
    DragKindNone = 0,
    DragKindEffect3D = 1,
    DragKindVisualEffect = 2,
    DragKindAudioEffect = 3,
    DragKindPreset2D = 4,
    DragKindPreset3D = 5,
    DragKindVisualTransition = 6,
    DragKindAudioTransition = 7,
    DragKindGeometryEffect = 8,
    DragKindBehaviorEffect = 9,
    DragKindOfxVisualEffect = 10,
    DragKindAeVisualEffect = 11,
    DragKindFolder = 12,
};

/// The item model of the effects browser and of the searchable effect pop-up menu: plug-in
/// categories and effects, the built-in 3D effects, preset files and folders, with "Recents" and
/// "Favorites" folders that hold linked copies of rows and follow the favourites manager. Every
/// row carries its record (effect, 3D effect, preset or folder) in its editor value; the copies
/// share their row's record. The model never sorts. Three columns: name, nothing, favourite flag.
/// GUI thread only.
class EffectTreeItemModel : public common::PropertyTreeItemModel {
    Q_OBJECT

public:
    enum Role : int {
        SearchKeysRole = Qt::UserRole,
        LabelRole = Qt::UserRole + 1,
        FolderKindRole = Qt::UserRole + 2,
        RenameRequestedRole = Qt::UserRole + 3,
    };
    /// Folder kinds: categories and preset sub-folders, "Recents" and "Favorites", "Presets".
    enum FolderKind : int { PlainFolderKind = 0, FavoritesFolderKind = 1, PresetsFolderKind = 2 };

    explicit EffectTreeItemModel(QObject* parent = nullptr);
    ~EffectTreeItemModel() override;

    /// Folders can be selected (the pop-up menu); user folders always can.
    void SetFoldersSelectable(bool selectable);

    // Building: every row goes last under its parent.
    /// Keeps the manager, appends "Recents" and "Favorites" to the root and follows the manager.
    void SetFavoritesManager(const std::shared_ptr<DazezovFavoritesManager>& manager);
    /// Adds a category tree; the number of plug-in nodes met. Unnamed categories add nothing and
    /// categories left without rows are removed again.
    int AddPluginTree(const std::shared_ptr<common::TreeItem>& parent,
                      const std::shared_ptr<common::PluginTreeNode>& node, int productEdition);
    QModelIndex AddPluginEffect(const std::shared_ptr<common::TreeItem>& parent,
                                const std::shared_ptr<ledra::AbstractPlugin>& plugin, int productEdition);
    /// Invalid when the 3D effect has no name.
    QModelIndex AddEffect3D(const std::shared_ptr<common::TreeItem>& parent, const qvtl::QvID& effectId);
    std::shared_ptr<common::TreeItem> AddFolder(const std::shared_ptr<common::TreeItem>& parent, const QString& label,
                                                bool userFolder, int folderKind);
    /// Lists a preset file (under its sub-folders of the user presets folder when
    /// `createSubFolders`); invalid when it is refused: outside that folder, unreadable, or with an
    /// identifier already listed that cannot be replaced in the file. `productEdition` 5000 drops
    /// the composite-shot-only restriction.
    QModelIndex AddPreset(const std::shared_ptr<common::TreeItem>& parent, const QString& path,
                          const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager, bool createSubFolders,
                          int productEdition);
    /// A new, not inserted copy of `row` linked to the row and all its copies.
    std::shared_ptr<common::TreeItem> DuplicateItem(const std::shared_ptr<common::TreeItem>& row);
    /// Removes the copies of the row and of its descendants; the row itself stays.
    void RemoveDuplicates(const std::shared_ptr<common::TreeItem>& row);
    void ClearPresetIDs();

    // Queries.
    int DragKindOfItem(const common::TreeItem* row) const;
    /// The live rows of a kind (never kinds 10 and 11 for kind 2); copies are not registered.
    std::vector<std::shared_ptr<common::TreeItem>> ItemsOfKind(int kind, bool includeLayerOnly,
                                                               bool includeTextOnly) const;
    std::shared_ptr<ledra::AbstractPlugin> PluginOfItem(const common::TreeItem* row) const;
    QString PresetPathOfItem(const common::TreeItem* row) const;
    qvtl::QvID EffectIDOfItem(const common::TreeItem* row) const;
    bool IsFavoriteItem(const common::TreeItem* row) const;
    /// Folder rows: their folder kind; -1 for others.
    int FolderKindOfItem(const common::TreeItem* row) const;
    bool IsUserFolder(const common::TreeItem* row) const;
    bool IsPresetEditable(const common::TreeItem* row) const;
    std::shared_ptr<common::TreeItem> RecentsFolder() const;
    std::shared_ptr<common::TreeItem> FavoritesFolder() const;

    // Favourites.
    /// Asks the manager to add or remove the identifiers of the rows (nulls and repeats skipped).
    void ChangeFavorites(const QModelIndexList& indexes, bool add);
    /// Sets the favourite flag of the row's record and signals column 2 of the row and its copies.
    bool SetItemFavorite(const QModelIndex& index, bool favorite);

    /// Shows and enables the browser's actions for the selected rows.
    void UpdateActions(DazezovActions& actions, const std::vector<std::shared_ptr<common::TreeItem>>& rows,
                       bool presetManagement) const;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// Column 0 renames a preset file (always false, also after a rename); role 259 stores the
    /// rename request.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    /// The effects-resource drag data of the rows; null for no rows or rows that cannot go
    /// together.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    /// "application/kesp-effects-resource-" + `kind` + "-" + the application version.
    static QString ResourceFormat(const QString& kind);

public slots:
    void OnFavoritesChanged(qvtl::QvList<qvtl::QvID> ids,
                            kesp::ui::effects::DazezovFavoritesManager::FavoriteChangeType changeType);
    void OnRecentChanged(qvtl::QvID id, kesp::ui::effects::DazezovFavoritesManager::RecentChangeType changeType);

signals:
    /// A copy went into "Recents" or "Favorites" after a change of the lists.
    void DuplicateAdded(QModelIndex index);

private:
    struct Private;
    std::shared_ptr<common::TreeItem> RowOf(const QModelIndex& index) const;
    void MarkFavoritesAndRecents(const std::shared_ptr<common::TreeItem>& row, const qvtl::QvID& id);
    void Register(const std::shared_ptr<common::TreeItem>& row, int kind, bool layerOnly, bool textOnly);
    std::unique_ptr<Private> d;
};

/// The drag kind of a plug-in (OpenFX before "ae").
int DragKindOfPlugin(const ledra::AbstractPlugin& plugin);
/// The name with its restriction and deprecation suffixes; 5000 drops " [Layer only]".
QString PluginItemLabel(const ledra::AbstractPlugin& plugin, int productEdition);
std::shared_ptr<common::TreeItem> CreatePluginItem(const ledra::AbstractPlugin& plugin, int productEdition);
std::shared_ptr<common::TreeItem> CreateEffect3DItem(const qvtl::QvID& effectId);
std::shared_ptr<common::TreeItem> CreatePresetItem(const qvtl::QvID& presetId, const QString& label, bool textOnly,
                                                   bool compositeShotOnly, int type);
/// The icon of a row: base + ".png", "-disabled.png" and "-hover.png".
QIcon RowIcon(const QString& base);

} // namespace kesp::ui::effects
