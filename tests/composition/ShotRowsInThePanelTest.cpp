// A composite shot with one layer of every type, reset in its composition model and shown in
// the shot's panel: every layer shows its groups in order with its objects in them, and
// the rules that switch rows by the layers' settings find each row they ask for by its key. The
// cases drive the rows' model itself (a layer's dimension set and its rows updated, an insert
// message of a bad range); the deflector's and force's rows, changed by the user, have their
// case in the real main window.
#include "support/ShotModelFixture.h"

#include "common/DataType.h"
#include "common/InsertMsg.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/RowStates.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/effects/MuzzleFlash3DEffect.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace kesp::ledra;
using kesp::ui::common::TimelinePropertyTree;
using kesp::ui::common::TreeItem;
using Lines = std::vector<std::string>;

namespace {

// The shot's layers stand in a fixed order that some cases index into: asset 0, 3D effect 1,
// camera 2, light 3, grade 4, point 5, text 6 and 3D model 7. The objects inside them are kept as
// members, so a case can look up their rows by ID and check which group they hang under.
class ShotRowsInThePanel : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 100, [this] {
            media = MediaAsset::Create(L"/media/clip.mov");
            media->SetMediaInfo(true, true, 640, 360, 25.0, 100);
            project->Assets().All().PushBack(media);
            // The layer refers to its media by ID, so the media is put into the project's assets
            // first. Assigning the inherited layer member makes this asset layer the fixture's
            // own, which is why it is not passed to Add().
            layer = AssetLayer::Create(media->ID(), L"Clip", 0, 100, true, true);
            layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
            mask = Mask::Create(layer->ID(), L"Mask 1");
            layer->Masks().PushBack(mask);
            tracker = Tracker::Create(layer->ID(), L"Tracker 1", 10.0f, 20.0f);
            layer->Trackers().PushBack(tracker);
            // The plug-in's ID is freshly generated, so the effect gets its one property by hand.
            // The row of "amount" is looked up later.
            effect = EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::VisualEffect, 1, L"Glow");
            effect->Properties()->CreateProperty("amount", PropertyValue(0.5f));
            effect->SetParent(layer->ID(), shot->ID(), 0);
            layer->Dazezov().PushBack(effect);

            // The cast holds because the ID passed to Create() asks for exactly this kind of
            // effect.
            particles = std::static_pointer_cast<kesp::pyxa::Particle3DEffect>(
                kesp::pyxa::EffectTypes::Create(kesp::pyxa::EffectGUID::Particle3DEffect, L"P"));
            deflector = kesp::pyxa::Deflector::Create(L"Floor");
            // The deflector gets its shape, and the force below its strategy, before either joins
            // the effect's lists.
            deflector->SetShape(kesp::pyxa::DeflectorShape::Create(kesp::pyxa::DeflectorShapeLayer));
            particles->Deflectors().PushBack(deflector);
            force = kesp::pyxa::Force::Create(L"Wind");
            force->SetStrategy(kesp::pyxa::ForceStrategy::Create(kesp::pyxa::ForceTurbulence));
            particles->Forces().PushBack(force);
            Add(Effect3DLayer::Create(L"Particles", particles, 640, 360, 0, 100));
            Add(CameraLayer::Create(L"Camera", 0, 100));
            Add(LightLayer::Create(L"Spot", LightType_Spot, 0, 100));
            Add(GradeLayer::Create(L"Grade", 640, 360, 0, 100));
            Add(PointLayer::Create(L"Point", 0, 100));
            Add(TextLayer::Create(L"Title", 100.0f, 20.0f, 0, 100));
            auto model3D = Model3DLayer::Create(L"Model", 640, 360, 0, 100);
            instance = Model3DAssetInstance::Create(qvtl::QvID::Generate(), L"Robot", qvtl::QvID::Generate(), L"root");
            // Model objects are tied together by IDs: the instance to its layer here, and the
            // animation to its instance below.
            instance->SetParentLayerID(model3D->ID());
            // A child node gives the instance a small tree of nodes under its root instead of a
            // single one.
            instance->TransformNode()->AppendChildNode(Model3DTransformNode::Create(qvtl::QvID::Generate(), L"arm"));
            walk = Model3DAnimationAssetInstance::Create(qvtl::QvID::Generate(), L"Walk");
            walk->SetParentInstanceID(instance->ID());
            instance->AnimationInstances().PushBack(walk);
            // The override names the asset of this instance, so it is made after the instance.
            steel = Model3DMaterialOverride::Create(instance->AssetID(), qvtl::QvID::Generate(), L"Steel");
            instance->OverriddenModel3DMaterialList().PushBack(steel);
            model3D->Model3DAssetInstances().PushBack(instance);
            Add(model3D);
        });
        // The fixture's own layer comes first; ours follow it.
        for (const auto& each : others) {
            // The parent is set before the layer joins the shot's list.
            each->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
            shot->Layers().PushBack(each);
        }
        // The layers above went straight into the shot's list with no message to the model, so the
        // rows have to be built again to include them.
        model->Reset();
        // The shot opens in its panel, whose tree shows the rows.
        panel = std::make_unique<kesp::ui::composition::CompositionPanelWidget>(model, nullptr);
        panel->resize(1100, 900);
        panel->show();
        tree = panel->findChild<TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
        // A failed assertion in SetUp() keeps the case's body from running, so the cases use the
        // tree without checking it again.
        ASSERT_TRUE(tree);
        tree->expandAll();
        // Lets the panel finish the layout and the other work it has queued before a case looks at
        // it.
        QApplication::processEvents();
    }

    // The panel goes first, while the model it shows is still there.
    void TearDown() override { panel.reset(); }

    // Layers are only collected here. SetUp() puts them into the shot once the fixture has built
    // it.
    void Add(const LayerPtr& added) { others.push_back(added); }

    // Objects such as layers, masks or effects have rows found by their own ID. Groups and
    // properties have no ID a case could know, so their rows are found by a key that starts with
    // their owner's ID.
    std::shared_ptr<TreeItem> Row(const qvtl::QvID& id) const { return model->Rows().FindByID(id); }
    std::shared_ptr<TreeItem> Keyed(const std::string& key) const { return model->Rows().FindByKey(key); }

    // Only direct children are listed, in the order the row holds them, so comparing the result
    // checks the order as well as the names.
    static Lines Labels(const std::shared_ptr<TreeItem>& row)
    {
        Lines labels;
        for (const auto& child : row->Children())
            labels.push_back(child->Label().toStdString());
        return labels;
    }

    std::shared_ptr<MediaAsset> media;
    std::shared_ptr<Mask> mask;
    std::shared_ptr<Tracker> tracker;
    EffectInstancePtr effect;
    std::shared_ptr<Model3DAssetInstance> instance;
    std::shared_ptr<Model3DAnimationAssetInstance> walk;
    std::shared_ptr<Model3DMaterialOverride> steel;
    std::shared_ptr<kesp::pyxa::Particle3DEffect> particles;
    std::shared_ptr<kesp::pyxa::Deflector> deflector;
    std::shared_ptr<kesp::pyxa::Force> force;
    std::vector<LayerPtr> others;
    std::unique_ptr<kesp::ui::composition::CompositionPanelWidget> panel;
    // Belongs to the panel and goes with it in TearDown().
    TimelinePropertyTree* tree = nullptr;
};

} // namespace

TEST_F(ShotRowsInThePanel, EveryLayerShowsItsGroupsInOrderWithItsObjectsInThem)
{
    // The groups expected for each layer type, in order. The 3D effect's list is that of a
    // particle effect, whose emitters, deflectors and forces have groups of their own.
    const std::map<int, Lines> groups = {
        {LayerType_Asset,
         {"Layer Properties", "Tracks", "Masks", "Dazezov", "Transform", "Material", "Behaviors", "Audio"}},
        {LayerType_Effect3D,
         {"Layer Properties", "Transform", "Behaviors", "Material", "Clip Window", "Effect3D", "General", "Emitters",
          "Deflectors", "Forces", "Masks", "Dazezov"}},
        {LayerType_Camera, {"Layer Properties", "Lens", "Transform", "Behaviors"}},
        {LayerType_Light, {"Layer Properties", "Light", "Transform", "Behaviors"}},
        {LayerType_Grade, {"Layer Properties", "Transform", "Behaviors", "Masks", "Dazezov"}},
        {LayerType_Point, {"Layer Properties", "Transform", "Behaviors"}},
        {LayerType_Text, {"Layer Properties", "Transform", "Behaviors", "Material", "Geometry", "Masks", "Dazezov"}},
        {LayerType_Model3D,
         {"Layer Properties", "World Transform", "Behaviors", "Material", "Models", "Clip Window", "Masks", "Dazezov"}},
    };
    // Eight layers for the eight entries above, so the loop covers the whole table. A type missing
    // from the table would make at() throw.
    ASSERT_EQ(shot->Layers().Count(), 8u);
    for (const LayerPtr& each : shot->Layers()) {
        const auto row = Row(each->ID());
        ASSERT_TRUE(row) << each->Type();
        // Layer rows hang directly below the root.
        EXPECT_EQ(row->Parent(), model->PropertyTreeModel().RootItem());
        EXPECT_EQ(Labels(row), groups.at(each->Type())) << each->Type();
        // Shown in the tree: each layer row has an index with as many children as the row.
        const QModelIndex index = model->PropertyTreeModel().IndexFromItem(row);
        ASSERT_TRUE(index.isValid());
        // The Qt model and the row objects have to agree: the camera's row, with its four groups,
        // must report 4.
        EXPECT_EQ(model->PropertyTreeModel().rowCount(index), static_cast<int>(row->Children().size()));
    }

    const std::string clip = layer->ID().ToStdString();
    // A group's key is its owner's ID followed by the group's name, here the clip's ID and
    // "masks".
    EXPECT_EQ(Row(mask->ID())->Parent(), Keyed(clip + "masks"));
    EXPECT_EQ(Labels(Row(mask->ID())), (Lines{"Color", "Inverted", "Blend", "Shape", "Transform"}));
    EXPECT_EQ(Row(tracker->ID())->Parent(), Keyed(clip + "tracks"));
    const auto point = Row(tracker->PrimaryTrackingPoint()->ID());
    ASSERT_TRUE(point);
    // The tracking point is nested one level deeper, below its tracker and not directly in the
    // group.
    EXPECT_EQ(point->Parent(), Row(tracker->ID()));
    EXPECT_EQ(point->Children().size(), 5u);
    EXPECT_EQ(Row(effect->ID())->Parent(), Keyed(clip + "dazezov"));
    EXPECT_TRUE(Keyed(TreeItem::MakePropertyKey(effect->ID(), "amount")));

    const auto instanceRow = Row(instance->ID());
    ASSERT_TRUE(instanceRow);
    // The 3D model layer was the last one added, so it is the last in the list.
    EXPECT_EQ(instanceRow->Parent(), Keyed(others.back()->ID().ToStdString() + "models"));
    // Animations and material overrides are grouped below the instance, so their keys start with
    // its ID and not with the layer's.
    EXPECT_EQ(Row(walk->ID())->Parent(), Keyed(instance->ID().ToStdString() + "animations"));
    EXPECT_EQ(Row(steel->ID())->Parent(), Keyed(instance->ID().ToStdString() + "overriddenMaterials"));
    EXPECT_EQ(Row(steel->ID())->Children().size(), 21u);
    const auto rootNode = Row(instance->TransformNode()->ID());
    ASSERT_TRUE(rootNode);
    // The node itself was created with the name "root", but its row carries a fixed label.
    EXPECT_EQ(rootNode->Label(), "Transform");
    EXPECT_EQ(rootNode->Parent(), instanceRow);
}

TEST_F(ShotRowsInThePanel, EachBuiltIn3DEffectShowsItsGroupsWithTheirRows)
{
    using G = kesp::pyxa::EffectGUID;
    // For each kind of effect, its own groups and the number of rows in each; both lists run in
    // the same order and have the same length.
    const struct {
        const qvtl::QvID* kind;
        Lines groups;
        std::vector<std::size_t> rows;
    } kinds[] = {
        {&G::MuzzleFlash3DEffect, {"Appearance", "Core Flare", "Side Flares"}, {14, 11, 14}},
        {&G::Smoke3DEffect, {"General", "Smoke"}, {3, 10}},
        {&G::Bonfire3DEffect, {"General", "Fire", "Smoke", "Embers"}, {3, 6, 7, 7}},
        {&G::FlameExplosion3DEffect, {"General", "Fire Explosion"}, {2, 5}},
        {&G::SciFiShockwave3DEffect, {"General", "Band", "Trail"}, {7, 2, 3}},
        {&G::FallingDebris3DEffect, {"General", "Debris", "Dust"}, {8, 6, 3}},
        {&G::Sparks3DEffect, {"General", "Sparks"}, {2, 4}},
        {&G::FluffyCloud3DEffect, {"Cloud"}, {3}},
        {&G::StormCloud3DEffect, {"Cloud"}, {3}},
        {&G::Rain3DEffect, {"Rain"}, {6}},
        {&G::MissileSmoke3DEffect, {"General", "Smoke"}, {4, 8}},
    };
    // Kept from the loop, because the checks of the texture after it need this one effect.
    std::shared_ptr<kesp::pyxa::MuzzleFlash3DEffect> flash;
    for (const auto& k : kinds) {
        const auto effect = kesp::pyxa::EffectTypes::Create(*k.kind, L"FX");
        if (*k.kind == G::MuzzleFlash3DEffect)
            flash = std::static_pointer_cast<kesp::pyxa::MuzzleFlash3DEffect>(effect);
        // Each pass adds one more layer to the shot, and its row is there right away without a
        // reset.
        const auto added = AddLayer(Effect3DLayer::Create(L"FX", effect, 640, 360, 0, 100));
        const auto row = Row(added->ID());
        ASSERT_TRUE(row);
        // The six groups before an effect's own are the same for every kind, and so are the two
        // after them. A bonfire with four groups therefore has 6 + 4 + 2 = 12.
        Lines expected = {"Layer Properties", "Transform", "Behaviors", "Material", "Clip Window", "Effect3D"};
        expected.insert(expected.end(), k.groups.begin(), k.groups.end());
        expected.push_back("Masks");
        expected.push_back("Dazezov");
        EXPECT_EQ(Labels(row), expected) << k.kind->ToStdString();
        for (std::size_t n = 0; n < k.groups.size(); ++n) {
            // The effect's own groups start after the six common ones, so the bonfire's are
            // children 6 to 9.
            const auto group = row->Children()[6 + n];
            EXPECT_EQ(group->OwnerID(), effect->ID());
            // The muzzle flash's texture brings its frame choice into its group.
            const std::size_t frames = *k.kind == G::MuzzleFlash3DEffect && n == 0 ? 1 : 0;
            // The first group of the muzzle flash comes to 14 + 1 = 15 rows; everywhere else
            // nothing is added to the table's number.
            EXPECT_EQ(group->Children().size(), k.rows[n] + frames) << group->Label().toStdString();
        }
    }
    // The muzzle flash's texture rows lead its "Appearance" group, in the shot's tree.
    ASSERT_TRUE(flash);
    const auto texture = Row(flash->Texture()->ID());
    ASSERT_TRUE(texture);
    const auto appearance = Keyed(flash->ID().ToStdString() + "appearance");
    EXPECT_EQ(texture->Parent(), appearance);
    EXPECT_EQ(appearance->Children().front(), texture);
    // The texture's row is owned by the layer, although the group it stands in is owned by the
    // effect.
    EXPECT_EQ(texture->OwnerID(), flash->ParentLayerID());
    EXPECT_TRUE(Row(flash->Texture()->FrameStrategy()->ID()));
}

// Every key the row-state rules switch a row by is a row of the shot.
TEST_F(ShotRowsInThePanel, TheRowStateRulesFindEveryRowByItsKey)
{
    // The entries are the ends of keys and are put after the layer's ID. Those with a leading
    // underscore are properties and numbered fields, and those without one, such as "masks", are
    // groups.
    const std::map<int, Lines> keys = {
        {LayerType_Asset,
         {"_3009",
          "_3011",
          "_3012",
          "_3013",
          "_3103",
          "_3050",
          "_opacity",
          "_orientation",
          "_rotationX",
          "_rotationY",
          "_rotationZ",
          "_anchorPoint",
          "_position",
          "_scale",
          "_illuminated",
          "_receiveShadows",
          "_castShadows",
          "_castShadowsIfLayerDisabled",
          "_billboardedShadows",
          "_billboardedLights",
          "_matAmbient",
          "_matDiffuse",
          "_matSpecular",
          "_matShininess",
          "_matEmissiveColor",
          "_specularReflectivity",
          "_receiveReflections",
          "_castReflections",
          "_castReflectionsIfLayerDisabled",
          "_castAmbientOcclusion",
          "_receiveAmbientOcclusion",
          "_aoSamples",
          "_aoSampleRadius",
          "_aoIntensity",
          "_aoDepthScale",
          "_aoBias",
          "_aoBlurRadius",
          "_aoDepthFallOff",
          "material",
          "materialAmbientOcclusion",
          "masks",
          "dazezov"}},
        {LayerType_Effect3D, {"masks", "dazezov", "clipWindow", "_3009", "_9800", "_9801"}},
        {LayerType_Camera, {"_3011", "_3012", "_3013", "_focusDistance", "_target"}},
        {LayerType_Light,
         {"_3004", "_3011", "_3012", "_3013", "_castShadows", "_falloff", "_reach", "_spotlightAngle",
          "_spotlightFeather", "_shadowOpacity", "_shadowDiffusion", "_shadowColor", "transform", "_position",
          "_target", "_orientation", "_rotationX", "_rotationY", "_rotationZ"}},
        {LayerType_Grade,
         {"_orientation", "_rotationX", "_rotationY", "_rotationZ", "_anchorPoint", "_position", "_scale"}},
        {LayerType_Point,
         {"_orientation", "_rotationX", "_rotationY", "_rotationZ", "_3011", "_3012", "_3013", "_target",
          "_anchorPoint", "_position", "_scale"}},
        {LayerType_Text,
         {"_orientation", "_rotationX", "_rotationY", "_rotationZ", "_anchorPoint", "_position", "_scale", "_3405",
          "material", "materialAmbientOcclusion", "_environmentMapLayerID"}},
        {LayerType_Model3D,
         {"_3009", "_environmentMapLayerID", "_opacity", "_9900", "_9901", "materialAmbientOcclusion", "clipWindow",
          "masks", "dazezov"}},
    };
    // The keys depend on the type, so each layer is checked against its own list only. A failure
    // prints the type and the key, and the loop goes on to the next.
    for (const LayerPtr& each : shot->Layers())
        for (const std::string& key : keys.at(each->Type()))
            EXPECT_TRUE(Keyed(each->ID().ToStdString() + key)) << each->Type() << " " << key;

    // These two rows belong to the animation, so their keys start with its ID.
    for (const char* key : {"_loop", "_playback"})
        EXPECT_TRUE(Keyed(walk->ID().ToStdString() + key)) << key;
    for (const char* map : {"diffuse", "specular", "normal", "bump", "emissive", "occlusion", "metallic", "roughness",
                            "sgSpecular", "sgGlossiness"}) {
        // Two keys are built for each map, such as "_diffuseMapSource" and "_diffuseMapLayerID",
        // which makes twenty for the ten maps.
        EXPECT_TRUE(Keyed(steel->ID().ToStdString() + "_" + map + "MapSource")) << map;
        EXPECT_TRUE(Keyed(steel->ID().ToStdString() + "_" + map + "MapLayerID")) << map;
    }

    // The rules act on the rows they find: a 3D text layer shows its material, a 2D one hides it.
    const LayerPtr& text = shot->Layers().At(6);
    // Guards the index above: if the order of the layers in SetUp() changes, the case stops here
    // and does not test another layer.
    ASSERT_EQ(text->Type(), LayerType_Text);
    text->SetDimension(LayerDimensions_3DPlane);
    // The rules are run by hand after the dimension is set, as the case changes the layer directly
    // and not through a command.
    kesp::ui::composition::UpdateLayerItems(text, model->Rows(), project->Assets(), nullptr);
    EXPECT_TRUE(Keyed(text->ID().ToStdString() + "material")->IsVisible());
    text->SetDimension(LayerDimensions_2D);
    kesp::ui::composition::UpdateLayerItems(text, model->Rows(), project->Assets(), nullptr);
    // The same row was visible a moment ago, so this shows that the rules switch it back and do
    // not just leave a first state alone.
    EXPECT_FALSE(Keyed(text->ID().ToStdString() + "material")->IsVisible());
}

// A layer whose property holds another kind of value than its row reads is refused whole: the
// shot's rows stay as they were.
TEST_F(ShotRowsInThePanel, ALayerWithABadRangeLeavesTheTreeUnchanged)
{
    // Both counts are taken before the layer exists: all rows the model can look up, and the rows
    // at the top level.
    const std::size_t rows = model->Rows().Size();
    const int shown = model->PropertyTreeModel().rowCount(QModelIndex());
    auto grade = GradeLayer::Create(L"Broken", 640, 360, 0, 100);
    grade->Properties()->RemoveProperty("rotationZ");
    // The property keeps its name but now holds three numbers where the row reads a single one, so
    // reading it throws boost::bad_get.
    grade->Properties()->CreateProperty("rotationZ", PropertyValue(qvtl::matl::QvPoint<3, float>{}));
    grade->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    // The layer does join the shot's data; it is only its rows that the model has to refuse.
    shot->Layers().PushBack(grade);
    // The position is that of the layer just added: nine layers now, so 8.
    kesp::ui::common::InsertMsg insert(kesp::ui::common::TypeGradeLayer, LayerPtr(grade), shot->ID(),
                                       shot->Layers().size() - 1);
    // The exception passes through Notify() to the caller, after which the model must still be
    // usable for the checks below.
    EXPECT_THROW(model->Notify(insert), boost::bad_get);
    // Counts all rows, so groups or properties left over from the half-built layer would show even
    // if its top row was gone.
    EXPECT_EQ(model->Rows().Size(), rows);
    EXPECT_EQ(model->PropertyTreeModel().rowCount(QModelIndex()), shown);
    EXPECT_FALSE(Row(grade->ID()));
}

// The mask row edits its blend mode itself: a search for "Blend" finds the mask row through its
// search terms and lists no row of that name.
TEST_F(ShotRowsInThePanel, ASearchForBlendShowsTheMaskRowAndNoBlendRow)
{
    using Proxy = kesp::ui::common::PropertyTreeFilterProxyModel;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* search = new QLineEdit(&window);
    // A plain property tree and not the panel's timeline tree, with a filter of its own, so the
    // search does not touch the panel. The window owns the three objects.
    auto* view = new kesp::ui::common::PropertyTree(&window);
    layout->addWidget(search);
    layout->addWidget(view);
    view->SetSourceModel(&model->PropertyTreeModel());
    view->FilterProxyModel()->SetSearchText(search);
    window.resize(400, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The spy listens before the first key is typed, so no signal can be missed.
    QSignalSpy applied(view->FilterProxyModel(), &Proxy::FilterWasApplied);
    QTest::keyClicks(search, QStringLiteral("Blend"));
    // The filter is applied some time after the typing, so the case waits for its signal, for at
    // most 20 seconds.
    ASSERT_TRUE(applied.wait(20000));
    QCoreApplication::processEvents();
    const auto shown = [&](const std::shared_ptr<TreeItem>& row) {
        // A row that the filter leaves out has no index in the filter model, so mapping its source
        // index gives an invalid one.
        return view->FilterProxyModel()->mapFromSource(model->PropertyTreeModel().IndexFromItem(row)).isValid();
    };
    const auto maskRow = Row(mask->ID());
    EXPECT_TRUE(shown(maskRow));
    const auto blend = Keyed(TreeItem::MakePropertyKey(mask->ID(), "blendMode"));
    // The row must exist in the model. Otherwise the check that it is not shown would pass for a
    // row that was never built.
    ASSERT_TRUE(blend);
    EXPECT_FALSE(shown(blend));
    EXPECT_FALSE(shown(Keyed(TreeItem::MakeFieldKey(layer->ID(), 3009)))) << "the layer's Blend is a timeline row";
}

// The groups of the camera, the light and the clip windows in the shot's panel: every row of
// their tables is in the shot's rows, the rows flagged hidden are found by key and shown by no
// view, and the light's "Type" row stores the code of the entry chosen in it.
TEST_F(ShotRowsInThePanel, LayerGroupsShowTheirRowsAndKeepHiddenRowsOutOfEveryView)
{
    // For each layer type, the end of the group's key and the labels of all its rows in order,
    // hidden ones included. Types without an entry are skipped by the loop below.
    const std::map<int, std::pair<std::string, Lines>> groups = {
        {LayerType_Camera, {"lens", {"Aperture", "Zoom", "Focus Distance", "Blur"}}},
        {LayerType_Light,
         {"light",
          {"Type", "Color", "Intensity", "Cast Shadows", "Falloff", "Reach", "Cone Angle", "Feather", "Shadow Opacity",
           "Shadow Diffusion", "Shadow Color"}}},
        {LayerType_Effect3D,
         {"clipWindow",
          {"Anchor Point", "Position", "Scale", "Scale Linked", "Orientation", "Rotation (X)", "Rotation (Y)",
           "Rotation (Z)", "Clip Window Parent Layer"}}},
        {LayerType_Model3D,
         {"clipWindow",
          {"Anchor Point", "Position", "Scale", "Scale Linked", "Orientation", "Rotation (X)", "Rotation (Y)",
           "Rotation (Z)", "Clip Window Parent Layer"}}},
    };
    // The clip windows are shown for 3D layers.
    for (const LayerPtr& each : shot->Layers())
        if (each->Type() == LayerType_Effect3D || each->Type() == LayerType_Model3D) {
            // The dimension alone changes no row; the rules have to be run for the rows to follow
            // it.
            each->SetDimension(LayerDimensions_3DPlane);
            kesp::ui::composition::UpdateLayerItems(each, model->Rows(), project->Assets(), nullptr);
        }
    // A second view next to the panel's timeline tree, so that both kinds of tree can be asked
    // about the same row. The panel is its parent and deletes it.
    auto* view = new kesp::ui::common::PropertyTree(panel.get());
    view->SetSourceModel(&model->PropertyTreeModel());
    view->expandAll();
    QApplication::processEvents();
    const auto inView = [&](const std::shared_ptr<TreeItem>& row) {
        return view->FilterProxyModel()->mapFromSource(model->PropertyTreeModel().IndexFromItem(row)).isValid();
    };
    // Both views must filter the same source model, because indexes of that model are mapped into
    // each of them below.
    ASSERT_EQ(tree->FilterProxyModel()->sourceModel(), &model->PropertyTreeModel());
    const auto inTimeline = [&](const std::shared_ptr<TreeItem>& row) {
        return tree->FilterProxyModel()->mapFromSource(model->PropertyTreeModel().IndexFromItem(row)).isValid();
    };
    for (const LayerPtr& each : shot->Layers()) {
        const auto found = groups.find(each->Type());
        if (found == groups.end())
            continue;
        const std::string id = each->ID().ToStdString();
        const auto group = Keyed(id + found->second.first);
        ASSERT_TRUE(group) << each->Type();
        // The labels come from the row objects and not from a view, so hidden rows are compared as
        // well.
        EXPECT_EQ(Labels(group), found->second.second) << each->Type();
        EXPECT_TRUE(inView(group)) << each->Type();
        int shown = 0;
        for (const auto& row : group->Children()) {
            shown += inView(row) ? 1 : 0;
            // Looking a row up by its own key must give that very row, so two rows with the same
            // key would be noticed.
            EXPECT_EQ(Keyed(row->Key()), row) << row->Key();
            // Rows the layer's settings switch off, and rows meant for the timeline only (the
            // field rows), are out of this view too.
            const bool hidden = (row->ItemFlags() & TreeItem::ItemHidden) != 0;
            const bool inTree = (row->ItemFlags() & TreeItem::ItemInTree) != 0;
            // Three conditions have to hold together: no hidden flag, the flag for ordinary trees,
            // and not switched off by the rules. A row with the right flags that the layer's
            // settings switch off must therefore be missing from the view.
            EXPECT_EQ(inView(row), !hidden && inTree && row->IsVisible())
                << each->Type() << " " << row->Label().toStdString();
            if (hidden) {
                // Rows flagged as hidden are also checked against the panel's own tree. Other rows
                // may be there or not.
                EXPECT_FALSE(inTimeline(row)) << each->Type() << " " << row->Label().toStdString();
            }
        }
        // The comparison above would also hold if every row were hidden, so at least three must
        // really be shown.
        EXPECT_GE(shown, 3) << each->Type();
    }

    const LayerPtr& light = shot->Layers().At(3);
    // Guards the index above in the same way as for the text layer.
    ASSERT_EQ(light->Type(), LayerType_Light);
    const auto type = Keyed(TreeItem::MakeFieldKey(light->ID(), 3301));
    ASSERT_TRUE(type);
    // This form of any_cast throws if the row's editor is of another kind, which fails the case.
    const auto choices = boost::any_cast<kesp::ui::kivo::IntegerListEditor>(type->Editor());
    // The code is taken from the editor's own list by its label, as a user would pick it. It stays
    // -1 when there is no such entry.
    int directional = -1;
    for (const auto& entry : choices.entries)
        if (entry.text == QStringLiteral("Directional"))
            directional = entry.value;
    // Goes through the same committer the tree uses, so the int from the list has to arrive in the
    // layer as its light type.
    TimelinePropertyTree::CommitRowValue(model, type, directional);
    EXPECT_EQ(std::static_pointer_cast<LightLayer>(light)->LightSourceType(), LightType_Directional);
    // The number itself is pinned, so giving the enumeration new values would fail here even
    // though the comparison above still held.
    EXPECT_EQ(int(LightType_Directional), 4);
}
