/*
 * Keeps the identifiers that a layer's effects, model nodes and 3D effect objects hold in step
 * with the layers and masks that exist. Layer picks of effects and of model nodes pass through one
 * helper that tests a single property, while a 3D effect clears the picks of its own objects. Mask
 * picks are redirected through a map instead of cleared. The code here reads and writes static
 * values and does not touch keyframes itself.
 */
#include "engines/ledra/layers/LayerPickers.h"

#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <boost/variant/get.hpp>

#include <vector>

namespace kesp::ledra {

namespace {

/// Clears `key` of `properties` when it holds an identifier outside `valid`.
int ClearPick(PropertyManager& properties, const std::string& key, const std::unordered_set<qvtl::QvID>& valid)
{
    if (!properties.HasProperty(key))
        return 0;
    const auto* picked = boost::get<qvtl::QvID>(&properties.StaticValue(key));
    // A null pick counts as no pick: without this test a null absent from `valid` would be written
    // again and counted as cleared.
    if (!picked || picked->IsNull() || valid.count(*picked))
        return 0;
    // `picked` points into the stored value, so it must not be read after this write.
    properties.SetStaticValue(key, PropertyValue(qvtl::QvID::Null()));
    return 1;
}

/// Clears the layer picks of a node tree, walked with a list of its own rather than on the stack.
int ClearNodes(const Model3DTransformNode& root, const std::unordered_set<qvtl::QvID>& valid)
{
    int cleared = 0;
    std::vector<const Model3DTransformNode*> pending{&root};
    while (!pending.empty()) {
        // The node is taken off before its children are pushed; popping afterwards would drop a
        // child and leave the node on the list.
        const Model3DTransformNode* node = pending.back();
        pending.pop_back();
        if (node->Properties())
            cleared += ClearPick(*node->Properties(), "parentLayerID", valid);
        for (const auto& child : node->ChildNodes())
            if (child)
                pending.push_back(child.get());
    }
    return cleared;
}

} // namespace

int ClearInvalidLayerPickerValues(AbstractLayer& layer, const std::unordered_set<qvtl::QvID>& valid)
{
    int cleared = 0;
    for (const auto* list : {&layer.Dazezov(), &layer.GeometryDazezov(), &layer.BehaviorDazezov()}) {
        for (const auto& effect : *list) {
            if (!effect || !effect->Properties())
                continue;
            for (const char* key : effect->LayerPickerPropertyNames())
                cleared += ClearPick(*effect->Properties(), key, valid);
        }
    }
    if (layer.Type() == LayerType_Model3D) {
        // The cast is unchecked and relies on the type test above.
        for (const auto& instance : static_cast<Model3DLayer&>(layer).Model3DAssetInstances())
            cleared += ClearNodes(*instance->TransformNode(), valid);
    }
    if (layer.Type() == LayerType_Effect3D) {
        if (const auto& effect = static_cast<Effect3DLayer&>(layer).Effect())
            effect->ClearInvalidLayerPickerValues(valid);
    }
    return cleared;
}

int ClearInvalid3DUnrolledLayerPickerValues(AbstractLayer& layer, const std::unordered_set<qvtl::QvID>& unrolled)
{
    if (unrolled.empty() || layer.Type() != LayerType_Effect3D)
        return 0;
    const auto& effect = static_cast<Effect3DLayer&>(layer).Effect();
    return effect ? effect->ClearInvalid3DUnrolledLayerPickerValues(unrolled) : 0;
}

int ChangeMaskPickerValues(EffectInstance& effect, const std::unordered_map<qvtl::QvID, qvtl::QvID>& map)
{
    PropertyManager* properties = effect.Properties().get();
    if (!properties)
        return 0;
    int changed = 0;
    for (const char* key : effect.MaskPickerPropertyNames()) {
        if (!properties->HasProperty(key))
            continue;
        const auto* picked = boost::get<qvtl::QvID>(&properties->StaticValue(key));
        // A property that holds no identifier gets the end iterator, so it is skipped just like a
        // mask the map does not name. The result is not looked up again: with A to B and B to C in
        // the map, a pick of A becomes B, not C.
        const auto found = picked ? map.find(*picked) : map.end();
        if (found == map.end())
            continue;
        properties->SetStaticValue(key, PropertyValue(found->second));
        ++changed;
    }
    return changed;
}

} // namespace kesp::ledra
