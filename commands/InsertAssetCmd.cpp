/*
 * Puts an asset into a project and takes it out again as one undoable step. The constructor
 * validates the arguments, and redo and undo then work through the static AddAsset and
 * RemoveAsset, which can also be called without a command. The list position returned by an undo
 * is handed to the next redo, so the asset goes back where it stood. Because an undo also deletes
 * generated files, it first sets some aside in m_kept and then raises a flag that makes the next
 * redo load the media again.
 */
#include "commands/InsertAssetCmd.h"

#include "commands/AssetInstanceUtilities.h"
#include "commands/CompositionModelCommands.h"
#include "commands/IdentifierText.h"
#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/InsertMsg.h"
#include "common/ModelManager.h"
#include "common/RemoveMsg.h"
#include "common/TimelineModel.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/ledra/project/Project.h"
#include "prerender/PreRenderManager.h"
#include "prerender/ProxyMediaManager.h"
#include "projectio/MediaHandler.h"

#include <algorithm>
#include <stdexcept>

namespace kesp::ui::common {

namespace {

/// The folder an asset is filed in: none for a hidden asset, the root for an empty pointer.
std::shared_ptr<ledra::BinFolder> FolderFor(const std::shared_ptr<CommonModel>& model,
                                            const std::shared_ptr<ledra::AbstractAsset>& asset,
                                            const std::shared_ptr<ledra::BinFolder>& folder)
{
    // Being hidden wins over a folder passed in: the null result makes the callers skip the folder
    // step and its index check.
    if (asset->IsHidden())
        return nullptr;
    if (folder)
        return folder;
    const auto& project = model->Project();
    return project ? project->Bin() : nullptr;
}

// The raw pointer is borrowed and null without a document; callers test it and use it at once,
// never storing it.
MediaHandler* HandlerOf(const std::shared_ptr<CommonModel>& model)
{
    const auto document = model->Document();
    return document ? document->MediaHandler().get() : nullptr;
}

void CheckIndex(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::AbstractAsset>& asset,
                const std::shared_ptr<ledra::BinFolder>& folder, std::size_t index)
{
    // Has to come first, since FolderFor dereferences the asset.
    if (!asset)
        throw std::invalid_argument("The asset to insert is needed.");
    const auto target = FolderFor(model, asset, folder);
    // An index equal to the count is valid and files the asset last: a folder of 3 assets takes 0
    // to 3, and 4 throws.
    if (target && index > target->Assets().size())
        throw std::out_of_range("Index to insert asset is out of range.");
}

} // namespace

// The check runs while the base class is being initialised, before the members move from asset and
// folder, so it still sees both pointers. A null folder is stored as null and resolved to the
// project's root on each run.
InsertAssetCmd::InsertAssetCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::AbstractAsset> asset,
                               std::shared_ptr<ledra::BinFolder> folder, std::size_t index, int registerInstances,
                               QUndoCommand* parent)
    : CommonModelCmd(model, ValidatedParent(parent, [&] { CheckIndex(model, asset, folder, index); }))
    , m_asset(std::move(asset))
    , m_folder(std::move(folder))
    , m_index(index)
    , m_registerInstances(registerInstances)
{
    setText(tr("Insert Asset"));
    if (m_asset->Type() == ledra::AssetType_Composition) {
        // The document's model cache makes the shot's model; without a cache there is none to
        // keep.
        const auto document = model->Document();
        const auto& manager = document ? document->ModelManager() : nullptr;
        // Handing over this as parent gives the child to this command, which deletes it, so the
        // bare new needs no owner here.
        new InsertCompositionModelCmd(model, manager ? manager->Make(m_asset) : nullptr, this);
    }
    // The import is reported once, when the command is made, not on every redo.
    if (const auto document = model->Document()) {
        if (const auto& reporter = document->AnalyticsReporter())
            reporter->ReportAssetImported(m_asset);
    }
}

QString InsertAssetCmd::Key() const { return IdentifierText(m_asset->ID()); }

int InsertAssetCmd::KeyKind() const { return 4; }

void InsertAssetCmd::OnRedo()
{
    // On the first redo m_listIndex is still kAppend, so the asset goes to the end of the list.
    // Reload is 0: the asset is woken but not reloaded.
    AddAsset(model, m_asset, m_folder, m_index, 0, m_registerInstances, m_listIndex);
    // The undo deleted the media's conformed sound and waveform from the media cache: they are
    // made again, as when the media were first registered.
    if (m_cacheRemoved && m_asset->Type() == ledra::AssetType_Media) {
        if (MediaHandler* handler = HandlerOf(model))
            handler->LoadMedia(std::static_pointer_cast<ledra::MediaAsset>(m_asset));
    }
    m_kept.PutBack(model, m_asset);
}

void InsertAssetCmd::OnUndo()
{
    // Set aside before the removal would drop them: the redo brings them back.
    m_kept.Take(model, m_asset);
    try {
        m_listIndex = RemoveAsset(model, m_asset, m_folder, m_index, m_registerInstances);
    } catch (...) {
        // RemoveAsset may throw on a wrong folder position; what was taken is then returned, and
        // m_listIndex and m_cacheRemoved keep their former values.
        m_kept.PutBack(model, m_asset);
        throw;
    }
    m_cacheRemoved = true;
}

void InsertAssetCmd::AddAsset(const std::shared_ptr<CommonModel>& model,
                              const std::shared_ptr<ledra::AbstractAsset>& asset,
                              const std::shared_ptr<ledra::BinFolder>& folder, std::size_t index, int reload,
                              int registerInstances, std::size_t listIndex)
{
    if (MediaHandler* handler = HandlerOf(model)) {
        handler->WakeAsset(asset);
        if (reload)
            handler->ReloadAsset(asset);
    }
    const auto& project = model->Project();
    auto& assets = project->Assets().All();
    // The list finds an asset by its identifier at once; only an asset whose identifier is held
    // by another (or that has none) is looked for along the list.
    const qvtl::QvID id = asset->ID();
    const auto held = id.IsNull() ? nullptr : assets.GetByID(id);
    // An identifier that nobody holds settles the question without a scan. An asset already listed
    // is not inserted twice and keeps its position, whatever listIndex says.
    const bool listed = held == asset || ((held || id.IsNull()) && assets.IndexOf(asset) != assets.npos);
    // Clamping serves kAppend and outdated positions alike: with 5 assets listed, both kAppend and
    // 9 give 5, the end, while 2 stays 2.
    if (!listed)
        assets.Insert(std::min<std::size_t>(listIndex, assets.Count()), asset);
    const auto target = FolderFor(model, asset, folder);
    if (target) {
        // Tested again although the constructor did so, because the folder may have changed since
        // and this function can be called directly.
        if (index > target->Assets().size())
            throw std::out_of_range("Index to insert asset is out of range.");
        target->InsertAsset(index, asset);
    }
    // Only the value 1 connects instances, and RemoveAsset tests the same value, so pass both the
    // same number to keep them symmetrical.
    if (asset->Type() == ledra::AssetType_Composition && registerInstances == 1)
        AssetInstanceUtilities::ConnectCompositionInstances(project->Assets(),
                                                            std::static_pointer_cast<ledra::CompositionAsset>(asset));
    // Sent last, so that receivers find the list and folder already updated. A hidden asset has no
    // target and reports a null parent identifier.
    InsertMsg message(DataUtilities::AssetDataType(asset->Type()), asset, target ? target->ID() : qvtl::QvID::Null(),
                      index);
    model->Notify(message);
}

std::size_t InsertAssetCmd::RemoveAsset(const std::shared_ptr<CommonModel>& model,
                                        const std::shared_ptr<ledra::AbstractAsset>& asset,
                                        const std::shared_ptr<ledra::BinFolder>& folder, std::size_t index,
                                        int registerInstances)
{
    const auto& project = model->Project();
    if (const auto document = model->Document()) {
        // The managers are optional services of the document.
        if (asset->Type() == ledra::AssetType_Composition && document->PreRenderManager())
            document->PreRenderManager()->RemovePreRender(asset);
        if (asset->Type() == ledra::AssetType_Media && document->ProxyMediaManager())
            document->ProxyMediaManager()->DestroyProxy(asset);
    }
    // Mirrors AddAsset in reverse: instances are disconnected while the shot is still listed and
    // filed.
    if (asset->Type() == ledra::AssetType_Composition && registerInstances == 1)
        AssetInstanceUtilities::DisconnectCompositionInstances(
            project->Assets(), std::static_pointer_cast<ledra::CompositionAsset>(asset));
    const auto target = FolderFor(model, asset, folder);
    if (target) {
        const auto& filed = target->Assets();
        const auto at = static_cast<std::size_t>(std::find(filed.begin(), filed.end(), asset) - filed.begin());
        // The folder must be as the insertion left it; a different position means that something
        // else changed it, and the asset is then left in both folder and list.
        if (at != index)
            throw std::logic_error("Asset was not found at the correct index in the parent bin folder.");
        // Removing by identifier keeps the asset's parent folder, as the message's readers expect.
        target->RemoveAsset(asset->ID());
    }
    auto& assets = project->Assets().All();
    // Read before erasing, as this position is what the caller needs to restore the order.
    const std::size_t listIndex = assets.IndexOf(asset);
    if (listIndex != assets.npos)
        assets.Erase(listIndex);
    if (MediaHandler* handler = HandlerOf(model))
        handler->SleepAsset(asset, true);
    // This deletion is the reason OnUndo sets m_cacheRemoved.
    if (asset->Type() == ledra::AssetType_Media && project->MediaManager())
        project->MediaManager()->RemoveCachedMediaFiles(std::static_pointer_cast<ledra::MediaAsset>(asset));
    RemoveMsg message(DataUtilities::AssetDataType(asset->Type()), asset, target ? target->ID() : qvtl::QvID::Null(),
                      index, 0);
    model->Notify(message);
    // An asset that was not listed yields kAppend, so a later redo puts it at the end.
    return listIndex == assets.npos ? kAppend : listIndex;
}

} // namespace kesp::ui::common
