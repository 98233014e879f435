/*
 * Creates, loads, saves and copies a project, and works out which frames must be redrawn when
 * something in it changes. Both kinds of copy build their content with CopyInto, then fill the
 * asset list themselves and hand the media assets to the media manager. Changes travel upwards:
 * from an asset to the shots whose layers show it, on to the shots that nest those, and to the
 * editing sequence, telling the two callbacks on the way. The asset list stays one object
 * throughout, because the media manager is given its address.
 */
#include "engines/ledra/project/Project.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/PreRenders.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/LayerAssetInstance.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/project/ShownFrames.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace kesp::ledra {

namespace {

/// Set while frames are dirtied because what an asset is drawn from changed, not its content:
/// the pre-renders of the shots on the way stay.
thread_local bool t_keepPreRenders = false;

/// The layers of the composite shots use their assets: asset layers with their own entry, 3D
/// model layers with one per model instance and one per animation instance; so do the asset
/// clips of the editing sequence, with their own entry. Each instance is entered once in the
/// list of the asset it uses (an asset that is not in the list is left alone); the instances
/// already there are remembered, so entering stays linear in their number.
void EnterInstances(const AssetList& assets, const EditorSequence& sequence)
{
    std::unordered_set<const AbstractAssetInstance*> entered;
    for (const auto& asset : assets.All())
        asset->Instances().ForEach([&entered](const auto& instance) { entered.insert(instance.get()); });
    const auto enter = [&](const std::shared_ptr<AbstractAssetInstance>& instance) {
        const auto asset = instance ? assets.GetByID(instance->AssetID()) : nullptr;
        // The asset is tested first, so an instance whose asset is not in the list is not
        // remembered as entered.
        if (asset && entered.insert(instance.get()).second)
            asset->Instances().Append(instance);
    };
    const auto enterClips = [&enter](const auto& tracks) {
        for (const auto& track : tracks)
            for (const auto& clip : track->Objects())
                enter(clip->AssetInstance());
    };
    enterClips(sequence.VideoTracks());
    enterClips(sequence.AudioTracks());
    for (const auto& asset : assets.GetByType(AssetType_Composition)) {
        for (const auto& layer : static_cast<const CompositionAsset&>(*asset).Layers()) {
            if (layer->Type() == LayerType_Asset) {
                enter(static_cast<const AssetLayer&>(*layer).AssetInstance());
            } else if (layer->Type() == LayerType_Model3D) {
                for (const auto& instance : static_cast<const Model3DLayer&>(*layer).Model3DAssetInstances()) {
                    enter(instance->AssetInstance());
                    for (const auto& animation : instance->AnimationInstances())
                        enter(animation->AssetInstance());
                }
            }
        }
    }
}

/// Makes every asset filed in the tree name its folder as its parent.
void MarkParentFolders(const BinFolder& folder)
{
    // An asset filed in several folders ends up naming the one visited last, and a folder's own
    // assets are marked before those of its children.
    for (const auto& asset : folder.Assets())
        asset->SetParentFolderID(folder.ID());
    for (const auto& child : folder.Folders())
        MarkParentFolders(*child);
}

} // namespace

Project::Project()
    : m_bin(BinFolder::CreateRoot())
    , m_mediaManager(std::make_shared<ledra::MediaManager>())
{
    // The manager gets the address of the member, so later code replaces the list's content and
    // not the list.
    m_mediaManager->SetAssetList(&m_assets);
}

// The manager is shared and can outlive the project, so it has to let go of the list before the
// list is destroyed.
Project::~Project() { m_mediaManager->SetAssetList(nullptr); }

// Can be called at any time after loading: the media assets already in the list are handed over
// again with the new backend.
void Project::SetMediaBackend(const std::shared_ptr<AbstractMediaBackend>& media)
{
    m_media = media;
    AdoptMediaAssets();
}

void Project::AdoptMediaAssets()
{
    m_mediaManager->SetBackend(m_media);
    for (const auto& asset : m_assets.GetByType(AssetType_Media))
        m_mediaManager->Adopt(std::static_pointer_cast<MediaAsset>(asset));
}

std::shared_ptr<Project> Project::Create(const AudioVideoSettings& settings)
{
    std::shared_ptr<Project> project(new Project());
    project->m_id = qvtl::QvID::Generate();
    project->m_sequence = EditorSequence::Create(L"Sequence", settings);
    return project;
}

// Reads the parts in the order they depend on each other: the bin looks its assets up by
// identifier, so the asset list comes first, and entering the instances needs both the assets and
// the sequence. No backend is set at this point; SetMediaBackend repeats the adoption once there
// is one.
std::shared_ptr<Project> Project::CreateFromXml(const XmlNode& element,
                                                const std::shared_ptr<AbstractPluginManager>& plugins,
                                                const std::shared_ptr<AbstractEffect3DEngine>& effects,
                                                int creationOption)
{
    XmlHelper::ExpectNode(element, QStringLiteral("Project"));
    XmlHelper::ExpectNodeName(element, QStringLiteral("Project"));
    XmlHelper::ReadVersion(element, FormatVersion, QStringLiteral("Version"));

    std::shared_ptr<Project> project(new Project());
    project->m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    project->m_name = XmlHelper::ReadWString(element, QStringLiteral("Name"));
    project->m_settings =
        ProjectSettings::CreateFromXml(XmlHelper::RequiredChild(element, QStringLiteral("ProjectSettings")));
    project->m_metadata =
        ProjectMetadata::CreateFromXml(XmlHelper::RequiredChild(element, QStringLiteral("ProjectMetadata")));
    // Assigning changes the content of `m_assets` but not its address, so the pointer the media
    // manager got in the constructor stays valid.
    project->m_assets = AssetList::CreateFromXml(XmlHelper::RequiredChild(element, QStringLiteral("AssetList")),
                                                 nullptr, plugins, effects, creationOption);
    const XmlNode bin = XmlHelper::RequiredChild(element, QStringLiteral("Bin"));
    const AssetList& assets = project->m_assets;
    project->m_bin = BinFolder::CreateFromXml(XmlHelper::RequiredChild(bin, QStringLiteral("BinFolder")),
                                              [&assets](const qvtl::QvID& id) { return assets.GetByID(id); });
    MarkParentFolders(*project->m_bin);
    project->m_sequence =
        EditorSequence::CreateFromXml(XmlHelper::RequiredChild(element, QStringLiteral("EditorSequence")), plugins);
    project->AdoptMediaAssets();
    EnterInstances(project->m_assets, *project->m_sequence);
    return project;
}

// The file name and the media backend are not written, so a project read back has neither until
// they are set.
XmlNode Project::Serialize(XmlDocument& document, XmlNode parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("Project"));
    element.SetAttribute(QStringLiteral("Version"), QString::number(FormatVersion));
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("Name"), m_name);
    m_settings.Serialize(element);
    m_metadata.Serialize(element);
    m_assets.Serialize(document, element);
    XmlNode bin = element.AppendElementNode(QStringLiteral("Bin"));
    m_bin->Serialize(document, bin);
    m_sequence->Serialize(element);
    return element;
}

// No earlier assets are passed to CopyInto, so each asset in the new project is a new copy. With
// option 0 the result has fresh identifiers, an empty root folder and cleared metadata, but still
// the source's name, file name and settings.
std::shared_ptr<Project> Project::Copy(const std::shared_ptr<const Project>& source, unsigned options)
{
    std::shared_ptr<Project> copy(new Project());
    std::vector<std::shared_ptr<AbstractAsset>> assets;
    CopyInto(*source, *copy, options, nullptr, assets);
    for (const auto& asset : assets)
        copy->m_assets.All().PushBack(asset);
    // CopyInto only sets the backend pointer; the manager of the new project learns of it, and of
    // the media assets, here.
    copy->AdoptMediaAssets();
    return copy;
}

// The replaced content is dropped at once; call TakeCopyKeepingReplaced to decide when it is
// destroyed.
void Project::TakeCopyOf(const Project& source, unsigned options) { TakeCopyKeepingReplaced(source, options); }

// Turns this project into a copy of `source` while reusing assets that have not changed, and
// returns what was taken out: the dropped assets, the old bin and the old sequence. They live as
// long as the caller keeps the result. Copying a project onto itself changes nothing and returns
// an empty result.
Project::ReplacedContent Project::TakeCopyKeepingReplaced(const Project& source, unsigned options)
{
    ReplacedContent replacedContent;
    if (&source == this)
        return replacedContent;
    // Everything is copied before anything of this project changes.
    Project copy;
    std::vector<std::shared_ptr<AbstractAsset>> assets;
    CopyInto(source, copy, options, &m_assets, assets);

    // From here on `copy` holds the old values. The media manager is not swapped, since it is
    // bound to this project's own asset list.
    std::swap(m_id, copy.m_id);
    m_name.swap(copy.m_name);
    m_filename.swap(copy.m_filename);
    std::swap(m_settings, copy.m_settings);
    std::swap(m_metadata, copy.m_metadata);
    m_bin.swap(copy.m_bin);
    m_sequence.swap(copy.m_sequence);
    m_media.swap(copy.m_media);
    // The asset list stays the same object (its observers stay connected); its content is
    // replaced unless every asset of it was reused in its place.
    AssetList::List& list = m_assets.All();
    const auto& current = list.Items().Items();
    std::vector<std::size_t> replaced;
    bool sameOrder = current.size() == assets.size();
    // Compares the two lists place by place. With A, B, C now and A, B2, C to come, where B2 has
    // B's identifier, only index 1 is noted and the order counts as the same. A different
    // identifier at any place ends the loop and leads to a refill, which is what happens when a
    // copy with fresh identifiers replaces existing assets.
    for (std::size_t i = 0; sameOrder && i < assets.size(); ++i) {
        if (current[i] != assets[i]) {
            sameOrder = current[i]->ID() == assets[i]->ID();
            replaced.push_back(i);
        }
    }
    // A few new copies in the same order are swapped in one by one; otherwise the list is refilled.
    constexpr std::size_t kMaxReplacements = 64;
    // With 64 changed assets the others stay untouched in the list; with 65 the whole list is
    // refilled. When all assets were reused, `replaced` is empty and the list is not touched at
    // all.
    if (sameOrder && replaced.size() <= kMaxReplacements) {
        replacedContent.assets.reserve(replaced.size());
        for (const std::size_t i : replaced) {
            // The old asset is set aside before it is erased. Erasing and inserting at the same
            // index leaves the size as it was, so the indices still to come remain right.
            replacedContent.assets.push_back(current[i]);
            list.Erase(i);
            list.Insert(i, assets[i]);
        }
    } else {
        // Assets kept in the new content are not set aside: only the ones this copy drops.
        std::unordered_set<const AbstractAsset*> kept;
        kept.reserve(assets.size());
        for (const auto& asset : assets)
            kept.insert(asset.get());
        // The dropped assets are collected while the list still holds them; after Clear they could
        // no longer be found there.
        for (const auto& asset : current)
            if (!kept.count(asset.get()))
                replacedContent.assets.push_back(asset);
        list.Clear();
        for (const auto& asset : assets)
            list.PushBack(asset);
    }
    // Reads both `m_media` and the asset list, so it has to follow the swap and the refill.
    AdoptMediaAssets();
    // After the swap these are this project's former bin and sequence, not the copied ones.
    replacedContent.bin = std::move(copy.m_bin);
    replacedContent.sequence = std::move(copy.m_sequence);
    return replacedContent;
}

// Fills `target` except for its asset list: the assets go to `assets`, in source order, so that
// the caller can decide how they enter a list. `previous` holds assets that may be reused and can
// be null. The steps build on each other: the bin needs the map of copied assets, and the metadata
// needs the finished map of new identifiers.
void Project::CopyInto(const Project& source, Project& target, unsigned options, const AssetList* previous,
                       std::vector<std::shared_ptr<AbstractAsset>>& assets)
{
    const bool keepIds = (options & CopyOption_KeepIdentifiers) != 0;
    // Leads from old to new identifiers for the project, its assets and its sequence; it stays
    // empty when identifiers are kept.
    std::unordered_map<qvtl::QvID, qvtl::QvID> newIds;
    target.m_id = keepIds ? source.m_id : qvtl::QvID::Generate();
    target.m_name = source.m_name;
    target.m_filename = source.m_filename;
    target.m_settings = source.m_settings;
    target.m_media = source.m_media;
    if (!keepIds)
        newIds.emplace(source.m_id, target.m_id);

    const bool copyBin = (options & CopyOption_BinFolders) != 0;
    std::unordered_map<const AbstractAsset*, std::shared_ptr<AbstractAsset>> copies;
    if (copyBin)
        copies.reserve(source.m_assets.Count());
    assets.reserve(source.m_assets.Count());
    for (const auto& asset : source.m_assets.All()) {
        // An earlier asset is found by identifier, so reuse is only possible when identifiers are
        // kept. It must also report that it is an unchanged copy under the same options; otherwise
        // a new copy takes its place.
        std::shared_ptr<AbstractAsset> copy = previous && keepIds ? previous->GetByID(asset->ID()) : nullptr;
        if (!copy || !copy->IsUnchangedCopyOf(*asset, options))
            copy = asset->Copy(source.m_media, options);
        if (copyBin)
            copies.emplace(asset.get(), copy);
        if (!keepIds)
            newIds.emplace(asset->ID(), copy->ID());
        // Moving empties `copy`, so both maps have to be filled before this.
        assets.push_back(std::move(copy));
    }

    if (copyBin) {
        target.m_bin = BinFolder::Copy(source.m_bin, options, [&copies](const std::shared_ptr<AbstractAsset>& asset) {
            const auto found = copies.find(asset.get());
            return found == copies.end() ? nullptr : found->second;
        });
        // With fresh identifiers the assets must be made to name the copied folders; with kept
        // ones they are left as they are.
        if (!keepIds)
            MarkParentFolders(*target.m_bin);
    } else {
        target.m_bin = BinFolder::CreateRoot();
    }

    target.m_sequence = source.m_sequence->Copy(options);
    if (!keepIds)
        newIds.emplace(source.m_sequence->ID(), target.m_sequence->ID());

    if (options & CopyOption_Metadata) {
        target.m_metadata = source.m_metadata;
        if (!keepIds) {
            // An identifier that is not in the map is handed back unchanged.
            target.m_metadata.RemapIdentifiers([&newIds](const qvtl::QvID& id) {
                const auto found = newIds.find(id);
                return found == newIds.end() ? id : found->second;
            });
        }
    } else {
        target.m_metadata.Clear();
    }
}

void Project::SetDirtySequenceFramesCallback(DirtySequenceFramesCallback callback)
{
    m_dirtySequenceFrames = std::move(callback);
}

void Project::SetDirtyCompositionFramesCallback(DirtyCompositionFramesCallback callback)
{
    m_dirtyCompositionFrames = std::move(callback);
}

// Does nothing for an empty list, without a sequence or before a callback is set.
void Project::DirtySequenceFrames(const FrameBlockList& frames)
{
    if (!frames.IsEmpty() && m_sequence && m_dirtySequenceFrames)
        m_dirtySequenceFrames(m_sequence, frames);
}

void Project::DirtyCompositionFrames(const qvtl::QvID& compositionId, const FrameBlockList& frames)
{
    // An unknown identifier, or that of an asset which is not a composition, gives null here and
    // nothing is dirtied.
    if (auto composition = std::dynamic_pointer_cast<CompositionAsset>(m_assets.GetByID(compositionId))) {
        std::unordered_set<qvtl::QvID> visited;
        DirtyComposition(composition, frames, visited);
    }
}

void Project::DirtyAssetFrames(const qvtl::QvID& assetId) { DirtyAsset(assetId, nullptr); }

void Project::DirtyAssetFrames(const qvtl::QvID& assetId, const AssetUsers& users) { DirtyAsset(assetId, &users); }

// A composition is dirtied over its whole length, from frame 0, before the change goes on to its
// users; another asset has no frames of its own to report, so only its users hear of it. `users`
// may be null, in which case they are looked up.
void Project::DirtyAsset(const qvtl::QvID& assetId, const AssetUsers* users)
{
    std::unordered_set<qvtl::QvID> visited;
    if (auto composition = std::dynamic_pointer_cast<CompositionAsset>(m_assets.GetByID(assetId))) {
        DirtyComposition(composition, FrameBlockList{{0, composition->Settings().FrameCount()}}, visited, users);
        return;
    }
    DirtyUsersOf(assetId, visited, users);
}

// Unlike DirtyAssetFrames, this leaves the asset's own frames alone, even if it is a composition,
// and starts at the shots and clips that show it.
void DirtyFramesShowingAsset(Project& project, const qvtl::QvID& assetId)
{
    // `outer` is initialised before the constructor body sets the flag, so the destructor puts
    // back the earlier value. Nested calls and exceptions therefore leave the flag as they found
    // it.
    struct KeepPreRenders {
        const bool outer = t_keepPreRenders;
        KeepPreRenders() { t_keepPreRenders = true; }
        ~KeepPreRenders() { t_keepPreRenders = outer; }
    } keep;
    const Project::AssetUsers users = project.UsersOf(assetId);
    for (const auto& [composition, spans] : users.shots)
        project.DirtyCompositionFrames(composition->ID(), spans);
    project.DirtySequenceFrames(users.sequence);
}

// Reports the frames of one shot and then climbs to whatever shows it; DirtyUsersOf comes back
// here for the shots one level up. `users` covers this shot alone, and the levels above are looked
// up afresh.
void Project::DirtyComposition(const std::shared_ptr<CompositionAsset>& composition, const FrameBlockList& frames,
                               std::unordered_set<qvtl::QvID>& visited, const AssetUsers* users)
{
    // `visited` holds the shots on the way up from the change: a shot that nests itself
    // (directly or not) ends the way there. A shot reached on two ways hears both.
    if (frames.IsEmpty() || !visited.insert(composition->ID()).second)
        return;
    if (m_dirtyCompositionFrames)
        m_dirtyCompositionFrames(composition, frames);
    // What the shot shows changed: a pre-render of it is out of date (its owner drops it).
    if (const std::shared_ptr<AssetProxy> preRender = t_keepPreRenders ? nullptr : PreRenderOf(*composition))
        preRender->SourceChanged();
    DirtyUsersOf(composition->ID(), visited, users);
    // Taken off again so that another way can pass: if A is nested in B and C, and both of them in
    // D, a change in A reaches D once through B and once through C.
    visited.erase(composition->ID());
}

void Project::DirtyUsersOf(const qvtl::QvID& assetId, std::unordered_set<qvtl::QvID>& visited, const AssetUsers* known)
{
    // The whole span of every layer or clip that shows the asset: how the asset's own frames map
    // into it (speed, instance start, frame rates) is left to the renderer, so more is dropped
    // rather than a stale frame kept.
    if (known) {
        DirtyUsers(*known, visited);
        return;
    }
    DirtyUsers(UsersOf(assetId), visited);
}

void Project::DirtyUsers(const AssetUsers& users, std::unordered_set<qvtl::QvID>& visited)
{
    // The spans are counted in the using shot's own frames, so they can be passed on as that
    // shot's changed frames.
    for (const auto& [composition, spans] : users.shots)
        DirtyComposition(composition, spans, visited);
    DirtySequenceFrames(users.sequence);
}

namespace {

/// The users of an asset below every shot and video track of the project.
Project::AssetUsers UsersByWalk(const AssetList& assets, const EditorSequence* sequence, const qvtl::QvID& assetId)
{
    // Needs no instance lists, but visits all layers of all shots for one asset. A shot is listed
    // once, with the spans of all its matching layers together, in the order of the asset list.
    Project::AssetUsers users;
    for (const auto& asset : assets.All()) {
        auto composition = std::dynamic_pointer_cast<CompositionAsset>(asset);
        if (!composition)
            continue;
        FrameBlockList spans;
        for (const auto& layer : composition->Layers()) {
            const auto assetLayer = std::dynamic_pointer_cast<AssetLayer>(layer);
            // A block is a start and a length: a layer from frame 10 to 40 adds 30 frames from
            // frame 10.
            if (assetLayer && assetLayer->AssetID() == assetId)
                spans.AddBlock(layer->StartFrame(), layer->EndFrame() - layer->StartFrame());
        }
        if (!spans.IsEmpty())
            users.shots.emplace_back(std::move(composition), std::move(spans));
    }
    if (!sequence)
        return users;
    for (const auto& track : sequence->VideoTracks()) {
        for (const auto& object : track->Objects()) {
            const auto clip = std::dynamic_pointer_cast<AssetVisualObject>(object);
            if (clip && clip->AssetID() == assetId)
                users.sequence.AddBlock(clip->StartFrame(), clip->EndFrame() - clip->StartFrame());
        }
    }
    return users;
}

} // namespace

// Finds the users through the asset's own list of instances when `m_usersListed` is set and the
// asset is in the project, and by walking the project otherwise. Being in the list is not enough:
// an instance counts only if it still names the asset and its layer or clip is still held by this
// project.
Project::AssetUsers Project::UsersOf(const qvtl::QvID& assetId) const
{
    const auto asset = m_usersListed ? m_assets.GetByID(assetId) : nullptr;
    if (!asset)
        return UsersByWalk(m_assets, m_sequence.get(), assetId);
    AssetUsers users;
    std::unordered_map<qvtl::QvID, std::size_t> shotIndex;
    asset->Instances().ForEach([&](const std::shared_ptr<AbstractAssetInstance>& instance) {
        // An instance can have been pointed at another asset since it was entered here.
        if (instance->AssetID() != assetId)
            return;
        if (const auto* used = dynamic_cast<const LayerAssetInstance*>(instance.get())) {
            // A layer shows the asset while its shot is in the project and holds it.
            const AssetLayer& layer = used->Layer();
            auto shot = std::dynamic_pointer_cast<CompositionAsset>(m_assets.GetByID(layer.ParentCompositionID()));
            // Compares objects and not just identifiers, because a copy that keeps identifiers has
            // a different layer under the same one.
            if (!shot || shot->FindLayerByID(layer.ID()).get() != &layer)
                return;
            // Remembers where a shot stands in `users.shots`. The first layer of the first shot
            // gets index 0 and adds the entry; a second layer of that shot finds 0 and adds its
            // block to the same spans.
            const auto [at, added] = shotIndex.emplace(shot->ID(), users.shots.size());
            if (added)
                users.shots.emplace_back(std::move(shot), FrameBlockList());
            users.shots[at->second].second.AddBlock(layer.StartFrame(), layer.EndFrame() - layer.StartFrame());
        } else if (const auto* shown = dynamic_cast<const SequenceAssetInstance*>(instance.get())) {
            // A clip shows the asset while a video track of the sequence holds it.
            const AbstractSequenceObject& clip = shown->Clip();
            // Clips that are not visual objects, such as those on audio tracks, show no frames and
            // are passed over.
            if (!m_sequence || !dynamic_cast<const AssetVisualObject*>(&clip))
                return;
            // A track names itself in the clips it inserts: that track is asked first.
            const auto& tracks = m_sequence->VideoTracks();
            const auto track = std::find_if(tracks.begin(), tracks.end(),
                                            [&](const auto& each) { return each->ID() == clip.ParentTrackID(); });
            const bool held = track != tracks.end() && (*track)->FindObjectByID(clip.ID()).get() == &clip;
            // If the named track is missing or does not hold this very clip, the whole sequence is
            // searched before the clip is given up.
            if (!held && m_sequence->FindVisualObjectByID(clip.ID()).get() != &clip)
                return;
            users.sequence.AddBlock(clip.StartFrame(), clip.EndFrame() - clip.StartFrame());
        }
    });
    // A shot whose matching layers span no frames is dropped, as in the walk.
    users.shots.erase(
        std::remove_if(users.shots.begin(), users.shots.end(), [](const auto& shot) { return shot.second.IsEmpty(); }),
        users.shots.end());
    if (users.shots.size() > 1) {
        // In the order of the asset list, as every receiver hears them.
        std::unordered_map<const AbstractAsset*, std::size_t> order;
        // Entering the found shots first lets the pass over the asset list number just these. If
        // the list holds X, S2, S1 and the shots were found as S1, S2, then S2 gets 0 and S1 gets
        // 1, and sorting puts S2 first.
        for (const auto& shot : users.shots)
            order.emplace(shot.first.get(), 0);
        std::size_t position = 0;
        for (const auto& each : m_assets.All()) {
            const auto found = order.find(each.get());
            if (found != order.end())
                found->second = position++;
        }
        std::sort(users.shots.begin(), users.shots.end(),
                  [&](const auto& a, const auto& b) { return order[a.first.get()] < order[b.first.get()]; });
    }
    return users;
}

} // namespace kesp::ledra
