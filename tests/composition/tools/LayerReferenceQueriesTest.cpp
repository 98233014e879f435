// What the composite-shot tools ask before they change how layers refer to each other: whether
// a layer may take a parent, and which layer pickers of the other layers name a layer.

#include "common/DataUtilities.h"
#include "common/InsertMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "composition/CompositionModel.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "support/ShotModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace kesp::ui::composition;
using namespace kesp::ledra;

namespace {

/// An effect with the layer pickers `keys`, each naming `picked`.
EffectInstancePtr PickerEffect(const std::shared_ptr<AbstractLayer>& owner, const std::vector<std::string>& keys,
                               const qvtl::QvID& picked)
{
    auto effect = EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::VisualEffect, 1, L"Picker");
    for (const std::string& key : keys)
        effect->Properties()->CreateProperty(key, PropertyValue(picked), 0);
    // Marks the properties created above as layer pickers; their values alone are plain IDs that
    // could refer to anything.
    effect->SetPickerPropertyNames(keys, {});
    effect->SetParent(owner->ID(), owner->ParentCompositionID(), 0);
    // Goes straight into the layer's list without telling the model. Effects put on a layer before
    // AddLayer therefore show in the tree, later ones do not.
    owner->Dazezov().PushBack(effect);
    return effect;
}

class LayerReferenceQueriesTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override { BuildShot(0, 100); }

    std::shared_ptr<AbstractLayer> NewLayer(const wchar_t* name)
    {
        auto made = AssetLayer::Create(qvtl::QvID::Null(), name, 0, 100, true, true);
        // PickerEffect reads the parent composition's ID from its owner, so it has to be set here,
        // before the layer is in the shot.
        made->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        return made;
    }

    using Records = std::vector<std::pair<qvtl::QvID, std::vector<std::string>>>;
    // Turns the records into pairs of ID and keys, which compare with a plain ==, order included.
    static Records Flat(const ObjectPropertyNameList& list)
    {
        Records records;
        for (const auto& each : list)
            records.emplace_back(each.objectId, each.keys);
        return records;
    }
};

} // namespace

TEST_F(LayerReferenceQueriesTest, PickerReferencesNameEachPropertyOfTheOtherLayersShownInTheTree)
{
    // The target's own picker names the target itself; it is never reported.
    PickerEffect(layer, {"self"}, layer->ID());
    const auto first = NewLayer(L"First");
    const auto both = PickerEffect(first, {"matte", "source"}, layer->ID());
    // Names a freshly made ID, not the target's, so this effect must not turn up in the result.
    const auto elsewhere = PickerEffect(first, {"other"}, qvtl::QvID::Generate());
    const auto second = NewLayer(L"Second");
    const auto later = PickerEffect(second, {"track", "unset"}, layer->ID());
    // A picker with no layer chosen: the same effect is reported for track but not for unset.
    later->Properties()->SetStaticValue("unset", PropertyValue(qvtl::QvID::Null()));
    AddLayer(first);
    AddLayer(second);
    // An effect the tree was never told of has no row: not reported.
    PickerEffect(second, {"hidden"}, layer->ID());

    // One record for each property, not for each effect, so both appears twice. The order counts:
    // First's effect comes before Second's, and matte before source.
    EXPECT_EQ(Flat(CompositionTools::LayerPickerReferences(model, layer)),
              (Records{{both->ID(), {"matte"}}, {both->ID(), {"source"}}, {later->ID(), {"track"}}}));
    EXPECT_TRUE(CompositionTools::LayerPickerReferences(model, first).empty()) << "nothing names it";
    EXPECT_TRUE(CompositionTools::LayerPickerReferences(model, nullptr).empty());
}

TEST_F(LayerReferenceQueriesTest, ALayersChildAtAnyDepthCannotBeItsParent)
{
    const auto child = AddLayer(NewLayer(L"Child"));
    const auto grandchild = AddLayer(NewLayer(L"Grandchild"));
    const auto stranger = AddLayer(NewLayer(L"Stranger"));
    // Set directly, which gives the chain grandchild, child, layer from bottom to top.
    child->SetParentLayerID(layer->ID());
    grandchild->SetParentLayerID(child->ID());
    struct Case {
        std::shared_ptr<AbstractLayer> of;
        qvtl::QvID parent;
        bool allowed;
    };
    // For layer under grandchild, the way up from grandchild passes child and reaches layer, which
    // would become its own ancestor: refused. Grandchild directly under layer is fine, since
    // nothing above layer leads back to it. A null parent means none and is accepted.
    for (const Case& each : {Case{layer, child->ID(), false}, Case{layer, grandchild->ID(), false},
                             Case{layer, layer->ID(), false}, Case{layer, stranger->ID(), true},
                             Case{grandchild, layer->ID(), true}, Case{layer, qvtl::QvID::Null(), true}}) {
        EXPECT_EQ(CompositionTools::CanSetLayerParent(model, each.of->ID(), each.parent), each.allowed)
            << QString::fromStdWString(each.of->Name()).toStdString();
    }
}
