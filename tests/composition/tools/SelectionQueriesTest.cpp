// The selection queries of the composite-shot tools: each returns exactly the selected objects
// of its kinds, once each, whatever their state, and nothing for rows and key frames alone.

#include "ToolsShotFixture.h"

#include "common/PanelType.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/project/Project.h"
#include "engines/pyxa/parts/EmitterShape.h"

#include <boost/any.hpp>

#include <functional>
#include <set>

using namespace kesp::ui;
using namespace kesp::ui::common;
namespace Tools = kesp::ui::composition::CompositionTools;
namespace ledra = kesp::ledra;

namespace {

using Addresses = std::set<const void*>;

template <class T>
Addresses AddressesOf(const std::set<std::shared_ptr<T>>& objects)
{
    // Plain addresses let queries for different object types share one table. An expected pointer
    // matches if its object and the base type returned by the query start at the same address.
    Addresses addresses;
    for (const auto& object : objects)
        addresses.insert(object.get());
    return addresses;
}

class SelectionQueriesTest : public zdtest::ToolsShotFixture {
protected:
    /// The first row of the kind under the root, depth first.
    std::shared_ptr<TreeItem> FirstRowOfKind(int kind) const
    {
        std::vector<std::shared_ptr<TreeItem>> pending{model->PropertyTreeModel().RootItem()};
        while (!pending.empty()) {
            // Copied, not referenced, because the pop_back that follows destroys the vector's
            // element.
            std::shared_ptr<TreeItem> row = pending.back();
            pending.pop_back();
            if (row->Kind() == kind)
                return row;
            for (const auto& child : row->Children())
                pending.push_back(child);
        }
        // Null when the tree has no row of the kind, so callers assert the result before using it.
        return nullptr;
    }
};

} // namespace

TEST_F(SelectionQueriesTest, EveryQueryReturnsTheSelectedObjectsOfItsKindsOnceEach)
{
    // Locked and hidden layers count like any other.
    layer->SetLocked(true);
    layer->SetVisible(false);
    // Created as a visual effect but selected below as TypeAnyEffect, so the effects query has to
    // read that kind as well.
    const auto anyKind = Effect(ledra::EffectInstance::VisualEffect, visualPlugin, L"Any");
    // Gives the new effect a row and an entry in the lookups. It has to come before the search for
    // the group row, which a later rebuild could replace.
    model->Reset();
    const std::shared_ptr<TreeItem> group = FirstRowOfKind(TypePropertyGroup);
    ASSERT_TRUE(group);
    const auto shape = emitter->Shape();
    ASSERT_TRUE(shape);
    const auto point = masks[0]->Path()->Points().At(1);
    // The asset layer, the animation and the second mask are listed twice on purpose: the queries
    // return sets, so each must appear once in the result.
    Select({{TypeAssetLayer, {layer->ID(), layer->ID()}},
            {TypeEffect3DLayer, {particleLayer->ID()}},
            {TypeTextLayer, {text->ID()}},
            {TypeModel3DLayer, {modelLayer->ID()}},
            {TypeModel3DInstance, {instance->ID()}},
            {TypeModel3DAnimationInstance, {animation->ID(), animation->ID()}},
            {TypeMask, {masks[1]->ID(), masks[0]->ID(), masks[1]->ID()}},
            {TypePathPoint, {point->ID()}},
            {TypeEmitter, {emitter->ID()}},
            {TypeEmitterShape, {shape->ID()}},
            {TypeParticleSystem, {system->ID(), mobileSystem->ID()}},
            {TypeDeflector, {deflector->ID()}},
            {TypeForce, {force->ID()}},
            {TypeMobileEmitter, {mobile->ID()}},
            {TypeVisualEffect, {visual->ID()}},
            {TypeAudioEffect, {audio->ID()}},
            {TypeAnyEffect, {anyKind->ID()}},
            // A scope effect is never read: an identifier nothing resolves stays unnoticed.
            {TypeScopeEffect, {qvtl::QvID::Generate()}},
            {TypeBehaviorEffect, {behaviour->ID()}},
            {TypePropertyGroup, {group->ID()}},
            {TypeTracker, {tracker->ID()}}});

    struct Row {
        const char* name;
        // Kept as a function, so the same table can be run again after the selection has changed
        // further down.
        std::function<Addresses()> query;
        Addresses expected;
    };
    const TimelineModel& shot = *model;
    // An empty expectation belongs to a kind that the selection above does not contain, such as
    // cameras and lights. It shows that these queries do not pick up layers of another type.
    const std::vector<Row> rows{
        {"layers",
         [&] { return AddressesOf(Tools::SelectedLayers(shot)); },
         {layer.get(), particleLayer.get(), text.get(), modelLayer.get()}},
        {"asset layers", [&] { return AddressesOf(Tools::SelectedAssetLayers(shot)); }, {layer.get()}},
        {"camera layers", [&] { return AddressesOf(Tools::SelectedCameraLayers(shot)); }, {}},
        {"light layers", [&] { return AddressesOf(Tools::SelectedLightLayers(shot)); }, {}},
        {"text layers", [&] { return AddressesOf(Tools::SelectedTextLayers(shot)); }, {text.get()}},
        {"3D model layers", [&] { return AddressesOf(Tools::SelectedModel3DLayers(shot)); }, {modelLayer.get()}},
        {"masks", [&] { return AddressesOf(Tools::SelectedMasks(shot)); }, {masks[0].get(), masks[1].get()}},
        {"path points", [&] { return AddressesOf(Tools::SelectedPathPoints(shot)); }, {point.get()}},
        {"emitters", [&] { return AddressesOf(Tools::SelectedEmitterSystems(shot)); }, {emitter.get()}},
        {"emitter shapes", [&] { return AddressesOf(Tools::SelectedEmitterShapes(shot)); }, {shape.get()}},
        {"particle systems",
         [&] { return AddressesOf(Tools::SelectedParticleSystems(shot)); },
         {system.get(), mobileSystem.get()}},
        {"deflectors", [&] { return AddressesOf(Tools::SelectedDeflectors(shot)); }, {deflector.get()}},
        {"forces", [&] { return AddressesOf(Tools::SelectedForces(shot)); }, {force.get()}},
        {"mobile emitters", [&] { return AddressesOf(Tools::SelectedMobileEmitterSystems(shot)); }, {mobile.get()}},
        {"effects",
         [&] { return AddressesOf(Tools::SelectedEffectInstances(shot)); },
         {visual.get(), audio.get(), anyKind.get(), behaviour.get()}},
        {"property groups", [&] { return AddressesOf(Tools::SelectedPropertyGroups(shot)); }, {group.get()}},
        {"trackers", [&] { return AddressesOf(Tools::SelectedTrackers(shot)); }, {tracker.get()}},
        {"3D model instances", [&] { return AddressesOf(Tools::SelectedModel3DInstances(shot)); }, {instance.get()}},
        {"3D model animations",
         [&] { return AddressesOf(Tools::SelectedModel3DAnimationInstances(shot)); },
         {animation.get()}},
        {"material overrides", [&] { return AddressesOf(Tools::SelectedModel3DMaterialOverrides(shot)); }, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.query(), row.expected) << row.name;
    // An unchanged selection answers the same.
    EXPECT_EQ(Tools::SelectedLayers(shot), Tools::SelectedLayers(shot));

    // Key frames and property rows alone are none of the queries' kinds.
    const std::shared_ptr<TreeItem> property = FirstRowOfKind(TypePropertyRow);
    // The row's identifier is read next, so the test cannot go on without it.
    ASSERT_TRUE(property);
    // No query asks for key frames, so an invented identifier will do. Every query must now come
    // back empty, which also shows that nothing of the earlier selection is remembered.
    Select({{TypePropertyRow, {property->ID()}}, {TypeKeyFrame, {qvtl::QvID::Generate()}}});
    for (const Row& row : rows)
        EXPECT_TRUE(row.query().empty()) << row.name;
}

TEST_F(SelectionQueriesTest, LayersByIdentifierKeepOrderAndRepeatsAndRefuseOtherObjects)
{
    // Unlike the selection queries, this returns a list with one element for each identifier:
    // three in, three out, with the text layer at both ends.
    const auto layers = Tools::LayersByID(*model, {text->ID(), layer->ID(), text->ID()});
    ASSERT_EQ(layers.size(), 3);
    EXPECT_EQ(layers[0], text);
    EXPECT_EQ(layers[1], layer);
    EXPECT_EQ(layers[2], text);
    // The first identifier is a proper layer, so the error comes from the second. One object of
    // another type ends the whole call, and no partial list is returned.
    EXPECT_THROW(Tools::LayersByID(*model, {layer->ID(), masks[0]->ID()}), boost::bad_any_cast);
    // value(0) gives a null pointer for an empty list, so a failed lookup ends in a mismatch and
    // not in a read past the end.
    EXPECT_EQ(Tools::TrackersByID(*model, {tracker->ID()}).value(0), tracker);
    EXPECT_THROW(Tools::TrackersByID(*model, {masks[0]->ID()}), boost::bad_any_cast);
}

TEST_F(SelectionQueriesTest, TheActivePanelIsTheOneTheProjectRecords)
{
    // Asked before any panel is set, when the viewer must not count as active by default.
    EXPECT_FALSE(Tools::IsActivePanelType(project, PanelTypeViewer));
    SetActivePanel(PanelTypeLayer);
    // Repeated after a panel was recorded: the answer depends on which type is active, not on
    // whether there is one.
    EXPECT_FALSE(Tools::IsActivePanelType(project, PanelTypeViewer));
    EXPECT_TRUE(Tools::IsActivePanelType(project, PanelTypeLayer));
    // The type asked for is the one just made active, so only the null project can make this
    // false. It must be answered without an error.
    EXPECT_FALSE(Tools::IsActivePanelType(nullptr, PanelTypeLayer));
}
