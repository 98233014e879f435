/*
 * Keeps the media bin's lookup tables of folders and assets in step with the messages sent through
 * the model, so that an object can be fetched by identifier and type. Inserted objects enter a
 * table in BeforeNotify and removed ones leave it in AfterNotify, so both can be looked up while
 * the message is being handled. Reset empties the tables and refills them by sending an insert for
 * each folder and asset of the current project. Messages of other models come in through
 * OnBroadcastMessage, which filters them and sends the rest through Notify. Changes of audio
 * settings also make the document's media handler conform sound.
 */
#include "media/MediaModel.h"

#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/RemoveMsg.h"
#include "common/ScopedCall.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/project/Project.h"
#include "projectio/MediaHandler.h"

#include <stdexcept>

namespace kesp::ui::media {

using namespace common;

namespace {

// The range test relies on the numeric order of the type constants; the 3D animation kind lies
// outside that range and is tested by itself.
bool IsAssetKind(int kind)
{
    return (kind >= TypeMediaAsset && kind <= TypeModel3DAsset) || kind == TypeModel3DAnimationAsset;
}

/// The position of the asset in the folder's list, or 0 when the folder does not list it.
uint64_t PositionInFolder(const ledra::BinFolder& folder, const ledra::AbstractAsset* asset)
{
    // Compares object addresses, not identifiers. A result of 0 can mean the first place or no
    // place at all, so it cannot serve as a membership test.
    const auto& assets = folder.Assets();
    for (std::size_t i = 0; i < assets.size(); ++i) {
        if (assets[i].get() == asset)
            return i;
    }
    return 0;
}

} // namespace

// The tables hold what has been announced through Notify. The actions are held weakly, so the
// model does not keep them alive and Actions() gives null once their owner lets go.
struct MediaModel::Private {
    bool autoExpand = false;
    FolderCache folders;
    AssetCache assets;
    std::weak_ptr<MediaActions> actions;
};

std::shared_ptr<MediaModel> MediaModel::Create(const std::shared_ptr<KespDocument>& document)
{
    return std::shared_ptr<MediaModel>(new MediaModel(document));
}

MediaModel::MediaModel(const std::shared_ptr<KespDocument>& document)
    : CommonModel(ModelMediaBin, document)
    , d(std::make_unique<Private>())
{
    SetDispatchMode(DispatchBroadcast);
}

MediaModel::~MediaModel() = default;

std::shared_ptr<ledra::Project> MediaModel::CurrentProject() const { return Document()->Project(); }

qvtl::QvID MediaModel::ID() const
{
    const auto project = CurrentProject();
    return project ? project->ID() : qvtl::QvID::Null();
}

bool MediaModel::AutoExpand() const { return d->autoExpand; }

void MediaModel::SetAutoExpand(bool autoExpand) { d->autoExpand = autoExpand; }

const MediaModel::FolderCache& MediaModel::Folders() const { return d->folders; }

const MediaModel::AssetCache& MediaModel::Assets() const { return d->assets; }

std::shared_ptr<MediaActions> MediaModel::Actions() const { return d->actions.lock(); }

void MediaModel::SetActions(const std::shared_ptr<MediaActions>& actions) { d->actions = actions; }

// Tells listeners that one panel setting of the project changed. The message names the field but
// carries no value, so the value must be in the project's metadata before this is called. Without
// a project nothing is sent.
void MediaModel::PostSettingChange(int field)
{
    const auto project = CurrentProject();
    if (!project)
        return;
    FieldChangeMsg change;
    change.type = TypeMediaPanelProject;
    change.object = project;
    change.id = DataUtilities::ObjectID(TypeMediaPanelProject, change.object);
    change.field = field;
    change.marker = 1;
    Notify(change);
}

void MediaModel::Reset()
{
    // A message that throws must not leave the model silent towards the other models, nor the
    // tree without automatic expansion.
    ScopedCall restore([this] { SetDispatchMode(DispatchLocal); },
                       [this] {
                           d->autoExpand = true;
                           SetDispatchMode(DispatchBroadcast);
                       });
    // Clearing has to come first: BeforeNotify throws for an identifier that is already in a
    // table, so a second Reset would fail at its first folder.
    d->folders.clear();
    d->assets.clear();
    // Without a project the tables stay empty, and the guard above still restores the dispatch
    // mode and automatic expansion on return.
    const auto project = CurrentProject();
    if (!project)
        return;

    auto& metadata = project->Metadata();
    const auto owner = project->ID();
    metadata.GetOrSetIntegerValue(owner, FieldMediaPanelGroupBy, KespUserPref::DefaultMediaPanelGroupByMode());
    metadata.GetOrSetIntegerValue(owner, FieldMediaPanelDisplayMode, KespUserPref::DefaultMediaPanelDisplayMode());
    metadata.GetOrSetIntegerValue(owner, FieldMediaPanelArrangeBy, KespUserPref::DefaultMediaPanelArrangeByMode());
    metadata.GetOrSetIntegerValue(owner, FieldMediaPanelSortOrder, 0);
    // Unlike the four settings above, the search flag is overwritten, so a reset always ends an
    // active search.
    metadata.SetBooleanValue(owner, FieldMediaPanelSearchActive, false);
    for (int field : {FieldMediaPanelGroupBy, FieldMediaPanelDisplayMode, FieldMediaPanelArrangeBy,
                      FieldMediaPanelSortOrder, FieldMediaPanelSearchActive})
        PostSettingChange(field);

    // Stays off while the inserts below are sent; the guard turns it on again when the function is
    // left.
    d->autoExpand = false;
    const auto root = project->Bin();
    // Only the top level is announced here, since AfterNotify announces the sub-folders of each
    // inserted folder. All folders are therefore cached before the first asset names one as its
    // parent.
    const auto topFolders = root->Folders();
    for (std::size_t i = 0; i < topFolders.size(); ++i) {
        InsertMsg insert(TypeBinFolder, topFolders[i], qvtl::QvID::Null(), i);
        Notify(insert);
    }
    for (const auto& asset : project->Assets().All()) {
        uint64_t index = 0;
        // Hidden assets are announced and cached too, with index 0, because no folder position is
        // looked up for them.
        if (!asset->IsHidden()) {
            std::shared_ptr<ledra::BinFolder> folder;
            if (!asset->ParentFolderID().IsNull())
                folder = root->FindFolderByID(asset->ParentFolderID());
            // A parent identifier that is null or finds no folder makes the root the list to
            // search; the message below still carries the asset's own parent identifier.
            index = PositionInFolder(folder ? *folder : *root, asset.get());
        }
        InsertMsg insert(DataUtilities::AssetDataType(asset->Type()), asset, asset->ParentFolderID(), index);
        Notify(insert);
    }
}

// An identifier that is not cached makes at() throw std::out_of_range; a type that is neither
// folder nor asset throws the runtime_error below.
boost::any MediaModel::Object(const qvtl::QvID& id, int dataType) const
{
    if (dataType == TypeBinFolder)
        return d->folders.at(id);
    if (IsAssetKind(dataType))
        return d->assets.at(id);
    throw std::runtime_error("Unknown object type");
}

// Runs when the sequence's audio sample rate changes. Media assets are conformed directly, while
// composite shots get a field change message. Without a media handler the messages are still sent
// and the conforming is skipped.
void MediaModel::ConformSequenceAudio()
{
    const auto project = CurrentProject();
    const auto document = Document();
    if (!project)
        return;
    const auto& handler = document->MediaHandler();
    for (const auto& asset : project->Assets().All()) {
        std::shared_ptr<ledra::AssetProxy> record;
        if (asset->Type() == ledra::AssetType_Media) {
            const auto media = std::static_pointer_cast<ledra::MediaAsset>(asset);
            if (handler)
                handler->ConformAudio(media);
            record = media->Proxy();
        } else if (asset->Type() == ledra::AssetType_Composition) {
            const auto shot = std::static_pointer_cast<ledra::CompositionAsset>(asset);
            FieldChangeMsg change;
            change.type = TypeCompositionAsset;
            change.id = shot->ID();
            // The cast to the base pointer matters: any_cast needs the exact stored type, and this
            // file reads assets back as shared_ptr to AbstractAsset.
            change.object = std::static_pointer_cast<ledra::AbstractAsset>(shot);
            change.field = FieldCompositeShotAudioSampleRate;
            change.marker = 1;
            Notify(change);
            record = ledra::PreRenderOf(*shot);
        }
        // A proxy or pre-render is played in place of its asset: its sound follows the new rate
        // as the asset's own does.
        if (record && handler) {
            if (record->HasVideo())
                handler->ConformAudio(record->VideoAsset());
            if (record->HasAudio())
                handler->ConformAudio(record->AudioAsset());
        }
    }
}

void MediaModel::BeforeNotify(const Message& message)
{
    switch (message.Type()) {
    case MsgInsert: {
        const auto& insert = static_cast<const InsertMsg&>(message);
        if (insert.type == TypeBinFolder) {
            auto folder = boost::any_cast<std::shared_ptr<ledra::BinFolder>>(insert.object);
            if (!d->folders.emplace(folder->ID(), folder).second)
                throw std::runtime_error("BinFolder is already cached");
        } else if (IsAssetKind(insert.type)) {
            auto asset = boost::any_cast<std::shared_ptr<ledra::AbstractAsset>>(insert.object);
            if (!d->assets.emplace(asset->ID(), asset).second)
                throw std::runtime_error("Asset is already cached");
        }
        break;
    }
    case MsgRemove: {
        const auto& remove = static_cast<const RemoveMsg&>(message);
        if (remove.type != TypeBinFolder)
            break;
        // The message's own object is preferred, with the cached folder as fallback. If both are
        // absent no sub-folder is announced, and AfterNotify then throws because the identifier is
        // not cached.
        const auto cached = d->folders.find(remove.id);
        const auto folder = !remove.object.empty() ? boost::any_cast<std::shared_ptr<ledra::BinFolder>>(remove.object)
            : cached != d->folders.end()           ? cached->second
                                                   : nullptr;
        if (!folder)
            break;
        // Each nested Notify comes back here, so the deepest folders go first. Counting down keeps
        // the indexes right: of three sub-folders 2 goes, then 1, then 0, and none shifts before
        // its turn. Assets filed in these folders are not covered and need remove messages of
        // their own.
        const auto subFolders = folder->Folders();
        for (std::size_t i = subFolders.size(); i-- > 0;) {
            const auto& sub = subFolders[i];
            RemoveMsg subRemove(TypeBinFolder, sub, sub->ParentFolderID(), i, 0);
            Notify(subRemove);
        }
        break;
    }
    case MsgFieldChange: {
        const auto& change = static_cast<const FieldChangeMsg&>(message);
        if (change.type == TypeSequence && change.field == FieldSequenceAudioSampleRate)
            ConformSequenceAudio();
        break;
    }
    default: break;
    }
}

void MediaModel::AfterNotify(const Message& message)
{
    switch (message.Type()) {
    case MsgInsert: {
        const auto& insert = static_cast<const InsertMsg&>(message);
        if (insert.type != TypeBinFolder)
            break;
        const auto folder = boost::any_cast<std::shared_ptr<ledra::BinFolder>>(insert.object);
        // Sub-folders follow their parent, so a listener knows the parent before a child refers to
        // it: A holding B holding C is announced as A, B, C. The parent identifier is set first
        // because the later removal reads it from the sub-folder.
        const auto subFolders = folder->Folders();
        for (std::size_t i = 0; i < subFolders.size(); ++i) {
            subFolders[i]->SetParentFolderID(folder->ID());
            InsertMsg subInsert(TypeBinFolder, subFolders[i], folder->ID(), i);
            Notify(subInsert);
        }
        break;
    }
    case MsgFieldChange: {
        const auto& change = static_cast<const FieldChangeMsg&>(message);
        if (change.type != TypeMediaAsset || change.field != FieldMediaAudioStream)
            break;
        const auto asset = boost::any_cast<std::shared_ptr<ledra::AbstractAsset>>(change.object);
        const auto& handler = Document()->MediaHandler();
        if (handler && asset->Type() == ledra::AssetType_Media) {
            const auto media = std::static_pointer_cast<ledra::MediaAsset>(asset);
            handler->ConformAudio(media);
            handler->EnsureWaveformPreview(media);
        }
        break;
    }
    case MsgRemove: {
        const auto& remove = static_cast<const RemoveMsg&>(message);
        // The identifier is the object's own; removals that other models pass on may carry
        // no object.
        if (remove.type == TypeBinFolder) {
            // Erasing waits until now so that Object() still finds the folder or asset during the
            // removal. A second removal of the same identifier erases nothing and throws.
            if (d->folders.erase(remove.id) == 0)
                throw std::runtime_error("BinFolder is not cached");
        } else if (IsAssetKind(remove.type)) {
            if (d->assets.erase(remove.id) == 0)
                throw std::runtime_error("Asset is not cached");
        }
        break;
    }
    default: break;
    }
}

void MediaModel::OnBroadcastMessage(const Message& message)
{
    if (message.Type() == MsgSelectionChanged)
        return;
    if (message.Type() == MsgRemove) {
        const auto& remove = static_cast<const RemoveMsg&>(message);
        // The range is wider than IsAssetKind accepts. A type inside it that is never cached is
        // looked up among the assets, not found, and dropped below.
        if (remove.type < TypeBinFolder || remove.type > TypeModel3DAnimationAsset)
            return;
        // Another model's removal of something the bin never cached (a shot of another
        // project's model, a 3D group) is none of the bin's business; passing it on would
        // throw "not cached" out of that model's dispatch.
        const bool cached =
            remove.type == TypeBinFolder ? d->folders.count(remove.id) != 0 : d->assets.count(remove.id) != 0;
        if (!cached)
            return;
    }
    // The message keeps its origin, so it is not broadcast again; Notify takes it non-const as
    // its sender did.
    Notify(const_cast<Message&>(message));
}

} // namespace kesp::ui::media
