#include "commands/RemoveAssetCmd.h"

#include "commands/ChildPlan.h"
#include "commands/ClipReferences.h"
#include "commands/CompositionModelCommands.h"
#include "commands/FrameDirtying.h"
#include "commands/IdentifierText.h"
#include "commands/InsertAssetCmd.h"
#include "commands/ModelInstanceCommands.h"
#include "commands/RemoveLayerCmd.h"
#include "commands/RemoveObjectCmd.h"
#include "commands/ValidatedParent.h"
#include "common/CommonModel.h"
#include "common/ModelManager.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kesp::ui::common {

namespace {

using CompositionPtr = std::shared_ptr<ledra::CompositionAsset>;
using ModelLayerPtr = std::shared_ptr<ledra::Model3DLayer>;
using InstancePtr = std::shared_ptr<ledra::Model3DAssetInstance>;

/// The model that posts for a composite shot: its cached model, else the command's own.
std::shared_ptr<CommonModel> ModelOf(const std::shared_ptr<CommonModel>& model, const CompositionPtr& composition)
{
    const auto document = model ? model->Document() : nullptr;
    const auto& manager = document ? document->ModelManager() : nullptr;
    if (manager && manager->Contains(composition->ID()))
        return manager->At(composition->ID());
    return model;
}

CompositionPtr CompositionOf(const ledra::Project& project, const qvtl::QvID& id)
{
    const auto asset = project.Assets().GetByID(id);
    return asset && asset->Type() == ledra::AssetType_Composition
        ? std::static_pointer_cast<ledra::CompositionAsset>(asset)
        : nullptr;
}

/// The 3D model layer of `composition` whose instance list holds `instanceId`, with its index.
ModelLayerPtr HostOf(const CompositionPtr& composition, const qvtl::QvID& instanceId, std::size_t& index)
{
    if (!composition)
        return nullptr;
    for (const auto& layer : composition->Layers()) {
        if (layer->Type() != ledra::LayerType_Model3D)
            continue;
        const auto model = std::static_pointer_cast<ledra::Model3DLayer>(layer);
        const auto& instances = model->Model3DAssetInstances();
        for (std::size_t i = 0; i < instances.Count(); ++i) {
            if (instances.At(i)->ID() == instanceId) {
                index = i;
                return model;
            }
        }
    }
    return nullptr;
}

/// The users of an asset found by `RemoveAssetCmd::PlanUsers`, by kind.
struct Users {
    struct Layer {
        std::size_t index;
        std::shared_ptr<ledra::AbstractLayer> layer;
    };
    struct Instance {
        std::size_t index;
        InstancePtr instance;
    };
    struct Clip {
        std::shared_ptr<ledra::AbstractSequenceObject> clip;
        std::shared_ptr<ledra::AbstractSequenceTrack> track;
    };
    struct Animation {
        std::size_t index;
        std::shared_ptr<ledra::Model3DAnimationAssetInstance> animation;
    };
    std::vector<Clip> clips;
    std::map<CompositionPtr, std::vector<Layer>> layers;
    std::map<std::pair<CompositionPtr, ModelLayerPtr>, std::vector<Instance>> instances;
    std::map<std::pair<CompositionPtr, InstancePtr>, std::vector<Animation>> animations;
    std::unordered_set<qvtl::QvID> removedLayers;
    /// The layers of each shot that holds a user as (identifier, position), ordered by identifier
    /// and, for one identifier, by position: made once a shot, in one array.
    std::map<CompositionPtr, std::vector<std::pair<qvtl::QvID, std::size_t>>> layerPositions;

    /// The position of a layer in its shot's list (the first, should two share the identifier);
    /// npos when the shot does not hold it.
    std::size_t LayerPosition(const CompositionPtr& composition, const qvtl::QvID& id)
    {
        const auto [entry, added] = layerPositions.try_emplace(composition);
        auto& positions = entry->second;
        if (added) {
            const auto& list = composition->Layers();
            positions.reserve(list.Count());
            for (std::size_t i = 0; i < list.Count(); ++i)
                positions.emplace_back(list.At(i)->ID(), i);
            std::sort(positions.begin(), positions.end(), Before);
        }
        const auto found =
            std::lower_bound(positions.begin(), positions.end(), std::make_pair(id, std::size_t(0)), Before);
        return found == positions.end() || !(found->first == id) ? ledra::CompositionAsset::LayerList::npos
                                                                 : found->second;
    }

private:
    /// Identifiers by their bytes, then positions.
    static bool Before(const std::pair<qvtl::QvID, std::size_t>& a, const std::pair<qvtl::QvID, std::size_t>& b)
    {
        const int order = std::memcmp(&a.first, &b.first, sizeof(qvtl::QvID));
        return order != 0 ? order < 0 : a.second < b.second;
    }
};

/// The clip of the sequence that a clip's instance stands for. The track the clip names is asked
/// first (one look-up, not one per track); a clip that track does not hold is looked for in the
/// whole sequence.
std::shared_ptr<ledra::AbstractSequenceObject> ClipOf(const ledra::EditorSequence& sequence,
                                                      const ledra::AbstractAssetInstance& instance)
{
    if (const auto* shown = dynamic_cast<const ledra::SequenceAssetInstance*>(&instance)) {
        const ledra::AbstractSequenceObject& named = shown->Clip();
        if (named.ID() == instance.ID()) {
            if (const auto track = sequence.FindSequenceTrackByID(named.ParentTrackID())) {
                if (auto clip = track->FindObjectByID(instance.ID()); clip.get() == &named)
                    return clip;
            }
        }
    }
    return sequence.FindObjectByID(instance.ID());
}

template <class Entry>
void HighestFirst(std::vector<Entry>& entries)
{
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.index > b.index; });
}

} // namespace

ChildPlan RemoveAssetCmd::PlanUsers(const std::shared_ptr<CommonModel>& model,
                                    const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    ChildPlan plan;
    const auto project = model ? model->Project() : nullptr;
    if (!asset || !project)
        return plan;
    const auto sequence = project->Sequence();
    Users users;
    // Expired entries are skipped, as every walk of the list does: the user they stood for is
    // gone already.
    asset->Instances().ForEach([&](const std::shared_ptr<ledra::AbstractAssetInstance>& instance) {
        switch (instance->InstanceKind()) {
        case 0:
        case 1: {
            const auto clip = sequence ? ClipOf(*sequence, *instance) : nullptr;
            const auto track = clip ? sequence->FindSequenceTrackByID(clip->ParentTrackID()) : nullptr;
            if (!track)
                throw std::logic_error("Clip not found in its track.");
            users.clips.push_back({clip, track});
            break;
        }
        case 2: {
            const auto composition = CompositionOf(*project, instance->ParentTimelineID());
            const auto index = composition ? users.LayerPosition(composition, instance->ID())
                                           : ledra::CompositionAsset::LayerList::npos;
            if (index == ledra::CompositionAsset::LayerList::npos)
                throw std::logic_error("Asset layer not found in parent composition.");
            users.removedLayers.insert(instance->ID());
            users.layers[composition].push_back({index, composition->Layers().At(index)});
            break;
        }
        case 3: {
            const auto composition = CompositionOf(*project, instance->ParentTimelineID());
            std::size_t index = 0;
            const auto layer = HostOf(composition, instance->ID(), index);
            if (!layer)
                throw std::logic_error("Model instance not hosted by model layer.");
            users.instances[{composition, layer}].push_back({index, layer->Model3DAssetInstances().At(index)});
            break;
        }
        case 4: {
            const auto composition = CompositionOf(*project, instance->ParentTimelineID());
            std::size_t found = 0;
            InstancePtr host;
            bool hosted = false;
            // The animation's entry names its model instance through the instance's own list.
            if (composition) {
                for (const auto& layer : composition->Layers()) {
                    if (layer->Type() != ledra::LayerType_Model3D)
                        continue;
                    for (const auto& each :
                         std::static_pointer_cast<ledra::Model3DLayer>(layer)->Model3DAssetInstances()) {
                        const auto& animations = each->AnimationInstances();
                        for (std::size_t i = 0; i < animations.Count(); ++i) {
                            if (animations.At(i)->AssetInstance() == instance) {
                                host = each;
                                found = i;
                                hosted = true;
                            }
                        }
                    }
                }
            }
            if (!hosted)
                throw std::logic_error("Model animation instance not hosted by model instance.");
            users.animations[{composition, host}].push_back({found, host->AnimationInstances().At(found)});
            break;
        }
        default: break;
        }
    });

    // Each track loses its clips from its end (and its transitions from the end of their list),
    // so no removal moves the clips and transitions after it; the undo puts them back in order.
    // The tracks keep the order in which their first clip was found.
    std::unordered_map<const ledra::AbstractSequenceTrack*, std::size_t> trackOrder;
    for (const auto& each : users.clips)
        trackOrder.emplace(each.track.get(), trackOrder.size());
    std::stable_sort(users.clips.begin(), users.clips.end(), [&](const Users::Clip& a, const Users::Clip& b) {
        if (a.track != b.track)
            return trackOrder[a.track.get()] < trackOrder[b.track.get()];
        return a.clip->StartFrame() > b.clip->StartFrame();
    });
    for (const auto& [clip, track] : users.clips)
        plan.Add([clip = clip, track = track](CommonModelCmd* parent) {
            new RemoveObjectCmd(parent->Model(), clip, track, parent);
        });

    // The layers removed together keep their references to each other: they all go.
    const std::unordered_set<qvtl::QvID>& together = users.removedLayers;
    for (auto& [composition, layers] : users.layers) {
        HighestFirst(layers);
        const auto owner = ModelOf(model, composition);
        // What the removal can fail on is found now: the composite shot's model.
        const auto document = owner->Document();
        if (!document || !document->ModelManager() || !document->ModelManager()->Contains(composition->ID()))
            throw std::out_of_range("The composite shot has no model.");
        // The references to every removed layer are found in one walk of the shot; every child
        // is made before any of them runs, so they all see the shot as it is now.
        std::vector<std::shared_ptr<ledra::AbstractLayer>> removed;
        removed.reserve(layers.size());
        for (const auto& entry : layers)
            removed.push_back(entry.layer);
        auto children = std::make_shared<std::vector<ChildPlan>>(
            RemoveLayerCmd::PlanRemovals(owner, composition, removed, together));
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const auto layer = layers[i].layer;
            const auto target = composition;
            const auto index = layers[i].index;
            plan.Add([owner, layer, target, children, index, i](CommonModelCmd* parent) {
                new RemoveLayerCmd(owner, layer, target, parent, index, (*children)[i]);
            });
        }
    }
    for (auto& [where, instances] : users.instances) {
        HighestFirst(instances);
        const auto owner = ModelOf(model, where.first);
        const auto layer = where.second;
        for (const auto& entry : instances) {
            const auto instance = entry.instance;
            plan.Add([owner, instance, layer](CommonModelCmd* parent) {
                new RemoveModelInstanceCmd(owner, instance, layer, parent);
            });
        }
    }
    for (auto& [where, animations] : users.animations) {
        HighestFirst(animations);
        const auto owner = ModelOf(model, where.first);
        const auto host = where.second;
        for (const auto& entry : animations) {
            const auto animation = entry.animation;
            plan.Add([owner, animation, host](CommonModelCmd* parent) {
                new RemoveModelAnimationInstanceCmd(owner, animation, host, parent);
            });
        }
    }

    if (asset->Type() == ledra::AssetType_Composition) {
        // A document without a model cache has nothing to keep in step; a cache without the
        // shot's model is an error (std::out_of_range).
        const auto document = model->Document();
        if (document && document->ModelManager()) {
            const auto cached = document->ModelManager()->At(asset->ID());
            plan.Add(
                [cached](CommonModelCmd* parent) { new RemoveCompositionModelCmd(parent->Model(), cached, parent); });
        }
    }
    return plan;
}

RemoveAssetCmd::RemoveAssetCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::AbstractAsset> asset,
                               std::shared_ptr<ledra::BinFolder> folder, std::size_t index, QUndoCommand* parent)
    : RemoveAssetCmd(model, asset, std::move(folder), index, parent, PlanUsers(model, asset))
{
}

RemoveAssetCmd::RemoveAssetCmd(const std::shared_ptr<CommonModel>& model, std::shared_ptr<ledra::AbstractAsset> asset,
                               std::shared_ptr<ledra::BinFolder> folder, std::size_t index, QUndoCommand* parent,
                               const ChildPlan& users)
    : CommonModelCmd(model, parent)
    , m_asset(std::move(asset))
    , m_folder(std::move(folder))
    , m_index(index)
    , m_frames(model, m_asset ? m_asset->ID() : qvtl::QvID::Null())
{
    setText(tr("Remove Asset"));
    // Each clip removal looks for the picks of its clip: one walk of the sequence serves them all.
    const auto project = model ? model->Project() : nullptr;
    const ClipReferences::PickIndexScope picks(project ? project->Sequence() : nullptr);
    users.Build(this);
    // The clip removals leave the frames of their transitions to this command: gathered once,
    // in order of their starts, so the union costs no more than sorting them.
    std::vector<ledra::FrameBlock> blocks;
    for (int i = 0; i < childCount(); ++i) {
        const auto* removal = dynamic_cast<const RemoveObjectCmd*>(child(i));
        if (!removal)
            continue;
        for (const auto& transition : {removal->Clip()->IncomingTransition(), removal->Clip()->OutgoingTransition()})
            if (transition)
                for (const auto& block : FrameDirtying::TransitionFrames(*transition))
                    blocks.push_back(block);
    }
    std::sort(blocks.begin(), blocks.end(),
              [](const ledra::FrameBlock& a, const ledra::FrameBlock& b) { return a.start < b.start; });
    for (const auto& block : blocks)
        m_transitionFrames.AddBlock(block.start, block.count);
}

QString RemoveAssetCmd::Key() const { return IdentifierText(m_asset->ID()); }

int RemoveAssetCmd::KeyKind() const { return 4; }

void RemoveAssetCmd::redo()
{
    const bool enabled = IsEnabled();
    // The generated media are set aside first: the shot itself does not change, and dropping its
    // frames must not drop its pre-render.
    if (enabled)
        m_kept.Take(model, m_asset);
    try {
        // While the users are still there to say which frames showed the asset.
        if (enabled) {
            m_frames.Dirty(model);
            if (!m_transitionFrames.IsEmpty())
                FrameDirtying::SequenceChanged(model, m_transitionFrames);
        }
        CommonModelCmd::redo();
    } catch (...) {
        if (enabled)
            m_kept.PutBack(model, m_asset);
        throw;
    }
}

void RemoveAssetCmd::AfterUndo()
{
    m_frames.Dirty(model);
    if (!m_transitionFrames.IsEmpty())
        FrameDirtying::SequenceChanged(model, m_transitionFrames);
    m_kept.PutBack(model, m_asset);
}

void RemoveAssetCmd::OnRedo() { m_listIndex = InsertAssetCmd::RemoveAsset(model, m_asset, m_folder, m_index, 1); }

void RemoveAssetCmd::OnUndo() { InsertAssetCmd::AddAsset(model, m_asset, m_folder, m_index, 1, 1, m_listIndex); }

} // namespace kesp::ui::common
