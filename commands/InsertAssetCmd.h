#pragma once

#include "commands/KeptGeneratedMedia.h"
#include "common/CommonModelCmd.h"

#include <QCoreApplication>

#include <cstddef>
#include <limits>
#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class BinFolder;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// "Insert Asset": appends an asset to the project's asset list and, for an asset filed in the
/// bin, inserts it into a bin folder at `index`; undo takes it out of both again. A composite
/// shot comes with its model (a child that caches it) and, with `registerInstances` 1, connects
/// the asset instances inside it. Making the command reports the import to the document's
/// usage reporter, when it has one. A redo after an undo has the media handler prepare a media
/// asset's cache files again, since the undo deleted them; the asset's finished proxy or
/// pre-render is kept by the undo and put back by the redo (see `KeptGeneratedMedia`).
class InsertAssetCmd : public CommonModelCmd {
    Q_DECLARE_TR_FUNCTIONS(InsertAssetCmd)

public:
    static constexpr std::size_t kAppend = std::numeric_limits<std::size_t>::max();

    /// `folder` null means the project's root bin folder. A hidden asset sits in no folder and
    /// ignores the index. Throws std::out_of_range "Index to insert asset is out of range." when
    /// `index` exceeds the folder's asset count (nothing built).
    InsertAssetCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::AbstractAsset> asset,
                   std::shared_ptr<ledra::BinFolder> folder, std::size_t index, int registerInstances,
                   QUndoCommand* parent = nullptr);

    QString Key() const override;
    int KeyKind() const override;
    void OnRedo() override;
    void OnUndo() override;

    const std::shared_ptr<ledra::AbstractAsset>& Asset() const { return m_asset; }
    std::size_t Index() const { return m_index; }
    int NestedAssets() const { return m_registerInstances; }

    /// Wakes the asset (and with `reload` reloads it) through the document's media handler,
    /// puts it into the project's asset list at `listIndex` (appended for `kAppend` or past the
    /// end) and, unless hidden, into the folder at `index` (std::out_of_range "Index to insert
    /// asset is out of range." beyond its end); connects a composite shot's instances with
    /// `registerInstances` 1; posts the insert message.
    static void AddAsset(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractAsset>& asset,
                         const std::shared_ptr<ledra::BinFolder>& folder, std::size_t index, int reload,
                         int registerInstances, std::size_t listIndex = kAppend);
    /// The reverse: drops a composite shot's pre-render and a media asset's proxy through the
    /// document's managers when it has them, disconnects a composite shot's instances (with `registerInstances` 1),
    /// takes the asset out of its folder (std::logic_error "Asset was not found at the correct index in the parent bin
    /// folder." when it is not at `index`) and out of the project, puts it to sleep purging its caches, deletes a media
    /// asset's cached media files and posts the remove message. Returns where the asset stood in the project's asset
    /// list.
    static std::size_t RemoveAsset(const std::shared_ptr<CommonModel>& model,
                                   const std::shared_ptr<ledra::AbstractAsset>& asset,
                                   const std::shared_ptr<ledra::BinFolder>& folder, std::size_t index,
                                   int registerInstances);

private:
    std::shared_ptr<ledra::AbstractAsset> m_asset;
    std::shared_ptr<ledra::BinFolder> m_folder;
    std::size_t m_index;
    int m_registerInstances;
    std::size_t m_listIndex = kAppend;
    /// Set once an undo has deleted the asset's files in the media cache.
    bool m_cacheRemoved = false;
    /// The asset's proxy or pre-render while the insertion is undone.
    KeptGeneratedMedia m_kept;
};

} // namespace kesp::ui::common
