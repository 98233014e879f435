/*
 * Answers whether a link between layers or nested shots would close a circle, and whether a
 * layer's parents depend on the camera. The first two tests search a graph with an explicit stack
 * and a set of visited objects, while the last follows the single line of parents by identifier.
 * None of them changes a layer or a shot, so they have to be asked before the link is made.
 */
#include "engines/ledra/layers/TransformationHelper.h"

#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"

#include <set>
#include <unordered_set>
#include <vector>

namespace kesp::ledra::TransformationHelper {

bool CanSetAsParent(const std::shared_ptr<Project>& /*project*/, const std::shared_ptr<CompositionAsset>& composition,
                    const std::shared_ptr<AbstractLayer>& layer, const std::shared_ptr<AbstractLayer>& candidate)
{
    if (!candidate)
        return true;
    if (!layer || candidate == layer)
        return false;
    // Links may already loop among themselves without touching `layer`; the set makes the walk end
    // there too.
    std::set<const AbstractLayer*> seen;
    std::vector<std::shared_ptr<AbstractLayer>> pending{candidate};
    while (!pending.empty()) {
        // Copied before the pop, which destroys the stack's own pointer.
        const std::shared_ptr<AbstractLayer> at = pending.back();
        pending.pop_back();
        if (!at || !seen.insert(at.get()).second)
            continue;
        if (at == layer)
            return false;
        // A layer without a parent pushes null here, and the null is dropped when it is popped.
        pending.push_back(at->ParentLayer());
        const qvtl::QvID target = at->AutoOrientationLayerID();
        // Without a composition, targets can't be looked up and the walk follows parents alone.
        if (composition && !target.IsNull())
            pending.push_back(composition->FindLayerByID(target));
    }
    return true;
}

bool CanSetDimension(const std::shared_ptr<Project>& project, const std::shared_ptr<CompositionAsset>& composition,
                     const std::shared_ptr<AbstractLayer>& layer, LayerDimensions dimensions)
{
    if (dimensions != LayerDimensions_3DUnrolled || !project || !composition || !layer
        || layer->Type() != LayerType_Asset)
        return true;
    const AssetList& assets = project->Assets();
    // Gives null for a layer that holds no composition, so the loop below can push each result
    // unchecked.
    const auto nestedOf = [&assets](const AbstractLayer& each) -> std::shared_ptr<CompositionAsset> {
        if (each.Type() != LayerType_Asset)
            return nullptr;
        const auto asset = assets.GetByID(static_cast<const AssetLayer&>(each).AssetID());
        return asset && asset->Type() == AssetType_Composition ? std::static_pointer_cast<CompositionAsset>(asset)
                                                               : nullptr;
    };
    std::set<const CompositionAsset*> seen;
    std::vector<std::shared_ptr<CompositionAsset>> pending{nestedOf(*layer)};
    while (!pending.empty()) {
        const std::shared_ptr<CompositionAsset> shot = pending.back();
        pending.pop_back();
        if (!shot || !seen.insert(shot.get()).second)
            continue;
        // If shot A gets a layer of shot B and B holds a layer of A, the walk starts at B, reaches
        // A and refuses. The dimension of the nested layers isn't consulted.
        if (shot == composition)
            return false;
        for (const LayerPtr& each : shot->Layers()) {
            if (each)
                pending.push_back(nestedOf(*each));
        }
    }
    return true;
}

bool UsesCameraProjection(const AbstractLayer& layer)
{
    return layer.AutoOrientation() == AutoOrient_TowardsActiveCamera && layer.Dimension() != LayerDimensions_2D
        && layer.Type() != LayerType_Camera && layer.Type() != LayerType_Light;
}

bool LayerParentChainUsesCameraProjection(
    std::vector<qvtl::QvID>& visited, const std::function<std::shared_ptr<AbstractLayer>(const qvtl::QvID&)>& lookup,
    const std::shared_ptr<AbstractLayer>& layer, const std::shared_ptr<AbstractLayer>& other)
{
    if (!layer)
        return false;
    // Seeding with the layer's own identifier stops a chain that leads back to it.
    std::unordered_set<qvtl::QvID> met(visited.begin(), visited.end());
    met.insert(layer->ID());
    std::shared_ptr<AbstractLayer> at = layer;
    while (!at->ParentLayerID().IsNull()) {
        const qvtl::QvID id = at->ParentLayerID();
        if (!met.insert(id).second)
            return false;
        // Noted before the look-up, so the identifier of a missing parent is in `visited` as well.
        visited.push_back(id);
        std::shared_ptr<AbstractLayer> parent = other && other->ID() == id ? other : lookup ? lookup(id) : nullptr;
        if (!parent)
            return false;
        // Tested on parents only; the starting layer's own camera alignment doesn't count.
        if (UsesCameraProjection(*parent)
            || (parent->AutoOrientation() == AutoOrient_TowardsLayer
                && parent->AutoOrientationLayerID() == layer->ID()))
            return true;
        at = std::move(parent);
    }
    return false;
}

} // namespace kesp::ledra::TransformationHelper
