// Nesting layers into a new composite shot: one undo step, the new shot's settings from the
// current shot or the single moved layer (capped at the card's texture limit and 8192), the
// copies re-timed at the layer's rate, and children and pickers following the moved layer.

#include "ToolsShotFixture.h"
#include "support/ShotModelFixture.h"

#include "commands/AssetInstanceUtilities.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/ModelManager.h"
#include "common/SelectionChangedMsg.h"
#include "composition/tools/CompositionTools.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "support/NewModelManager.h"

#include <boost/variant/get.hpp>

#include <QUndoStack>

#include <functional>
#include <vector>

using namespace kesp::ui;
using namespace kesp::ledra;
namespace Tools = composition::CompositionTools;

namespace {

/// The fixture's 25 fps shot, 300 frames long, with its asset layer at the bottom.
class NestToolsTest : public zdtest::ShotModelFixture {
protected:
    // Table tests also call this by hand for each row, so everything a row may change on the shot
    // has to be rebuilt or set here. The size, length and shutter angle are chosen so that the
    // tests can recognise them in the nested shot.
    void SetUp() override
    {
        BuildShot(10, 90);
        shot->Settings().SetWidth(1280);
        shot->Settings().SetHeight(720);
        shot->Settings().SetFrameCount(300);
        shot->RenderSettings().SetShutterAngle(90.0f);
        document->SetModelManager(zdtest::NewModelManager(document));
        document->ModelManager()->Remove(shot->ID());
        document->ModelManager()->Add(model);
    }
    // The limit is static and would carry over into later tests; the tables below use 0 for the
    // card's own limit.
    void TearDown() override { kesp::glarn::GlarnOpenGLInfo::SetMaxTextureSizeLimit(0); }

    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    // MakeCompositeShot takes no list of layers; it works from the model's selection. This sends
    // the model the selection message, with the ids grouped by data type, so layers of one type
    // share a key in the order given.
    void Select(const QList<LayerPtr>& layers)
    {
        QHash<int, QList<qvtl::QvID>> selection;
        for (const LayerPtr& selected : layers)
            selection[common::DataUtilities::LayerDataType(selected->Type())].push_back(selected->ID());
        common::SelectionChangedMsg message(selection, common::TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }
    LayerPtr Text(const wchar_t* name, int start, int end)
    {
        return AddLayer(TextLayer::Create(name, 200, 50, start, end));
    }
    // A snapshot of ids in list order, so comparing two of them detects a moved layer as well as a
    // missing one.
    std::vector<qvtl::QvID> Ids() const
    {
        std::vector<qvtl::QvID> ids;
        for (const LayerPtr& each : shot->Layers())
            ids.push_back(each->ID());
        return ids;
    }
    // Gives a null pointer when the project does not hold the asset, which is how the tests see
    // that undo took the nested shot out again.
    std::shared_ptr<AbstractAsset> InProject(const qvtl::QvID& id) const { return project->Assets().All().GetByID(id); }
};

} // namespace

TEST_F(NestToolsTest, SeveralLayersNestAtTheTopMostPlaceAsOneStep)
{
    for (int i = 0; i < 6; ++i)
        Text(L"Text", 20 + i, 200 + i);
    // The list holds the fixture's layer at 0 and the texts at 1..6.
    const LayerPtr third = shot->Layers().At(3);
    const LayerPtr fifth = shot->Layers().At(5);
    const auto before = Ids();
    // Selected bottom entry first, against the order of the list, so that the order checked inside
    // the new shot can come from the shot and not from the selection.
    Select({fifth, third});
    const int entries = Stack().count();

    const auto nested = Tools::MakeCompositeShot(model, QStringLiteral("Nest"), 1001, 1002);
    ASSERT_TRUE(nested);
    EXPECT_EQ(Stack().count(), entries + 1);
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Make Composite Shot"));
    EXPECT_EQ(InProject(nested->ID()), nested);
    // Seven layers lose two and gain one, which leaves six. The new layer takes index 3, the
    // smaller of the two freed places 3 and 5.
    ASSERT_EQ(shot->Layers().size(), before.size() - 1);
    const auto* shown = dynamic_cast<const AssetLayer*>(shot->Layers().At(3).get());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->AssetID(), nested->ID());
    // With several layers moved, the new layer spans the whole shot, 0 to 300, and not the range
    // the moved layers cover, which is 22 to 204 here.
    EXPECT_EQ(shown->StartFrame(), 0);
    EXPECT_EQ(shown->EndFrame(), 300);
    // Only 2D layers: no camera; the copies keep their frames, in the shot's order.
    ASSERT_EQ(nested->Layers().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const LayerPtr& source = i == 0 ? third : fifth;
        const LayerPtr& copy = nested->Layers().At(i);
        // The copies need ids of their own, because the originals come back with theirs on undo.
        EXPECT_NE(copy->ID(), source->ID());
        EXPECT_EQ(copy->StartFrame(), source->StartFrame());
        EXPECT_EQ(copy->EndFrame(), source->EndFrame());
    }
    EXPECT_EQ(nested->Settings().Width(), 1280);
    EXPECT_EQ(nested->Settings().Height(), 720);
    EXPECT_DOUBLE_EQ(nested->Settings().FrameRate(), 25.0);
    EXPECT_EQ(nested->Settings().FrameCount(), 300);
    EXPECT_FLOAT_EQ(nested->RenderSettings().ShutterAngle(), 90.0f);

    // The step covers two places, the layer list and the project's assets, and both must be
    // reverted. Redo has to bring back the same shot object, as the pointer comparison at the end
    // checks.
    Stack().undo();
    EXPECT_EQ(Ids(), before);
    EXPECT_FALSE(InProject(nested->ID()));
    Stack().redo();
    EXPECT_EQ(shot->Layers().size(), before.size() - 1);
    EXPECT_EQ(InProject(nested->ID()), nested);
}

TEST_F(NestToolsTest, SettingsOfOneLayer)
{
    // `from` says whose settings are used, 1000 the layer's and 1001 the shot's. A `rate` of 0
    // belongs to the pictures, which have none, so the shot's 30 fps is expected for them. A
    // `cardLimit` of 0 leaves the card's own limit in force.
    struct Case {
        const char* name;
        bool image;
        int width, height;
        double rate;
        int cardLimit;
        int from;
        int shotWidth, shotHeight;
        int expectedWidth, expectedHeight;
        double expectedRate;
        int expectedFrames;
    };
    // The layer runs 100 frames (10..110) of the 30 fps shot.
    const Case cases[] = {
        {"60 fps clip, from the layer", false, 320, 240, 60.0, 0, 1000, 1280, 720, 320, 240, 60.0, 200},
        {"clip, from the shot", false, 320, 240, 60.0, 0, 1001, 1280, 720, 1280, 720, 30.0, 100},
        {"huge picture, card 16384", true, 9000, 5000, 0.0, 16384, 1000, 1280, 720, 8192, 5000, 30.0, 100},
        {"huge picture, card 4096", true, 9000, 5000, 0.0, 4096, 1000, 1280, 720, 4096, 4096, 30.0, 100},
        {"huge shot, card's own limit", true, 100, 100, 0.0, 0, 1001, 9000, 5000, 8192, 5000, 30.0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This runs in addition to the call the test framework makes, to give the row a new shot.
        // The row's rate and size must follow it, as it sets the size itself.
        SetUp();
        shot->Settings().SetFrameRate(30.0);
        shot->Settings().SetWidth(c.shotWidth);
        shot->Settings().SetHeight(c.shotHeight);
        // Set in every row, 0 included, so that the limit of the row before does not stay in
        // force.
        kesp::glarn::GlarnOpenGLInfo::SetMaxTextureSizeLimit(c.cardLimit);
        std::shared_ptr<AbstractAsset> source;
        if (c.image) {
            auto picture = ImageAsset::Create(L"/nowhere/still.png");
            // The paths lead to no file, so the size, and for the clip the rate, have to be
            // supplied by hand.
            picture->SetSize(c.width, c.height);
            source = picture;
        } else {
            auto clip = MediaAsset::Create(L"/nowhere/clip.mp4");
            clip->SetMediaInfo(true, true, c.width, c.height, c.rate, 400);
            source = clip;
        }
        // The asset goes into the project before the layer refers to it and before the instance is
        // connected against the project's asset list.
        project->Assets().All().PushBack(source);
        layer->SetAssetID(source->ID());
        // Linked as an inserted layer is, so that its removal finds it.
        common::AssetInstanceUtilities::ConnectInstance(project->Assets(), layer->AssetInstance());
        layer->SetStartFrame(10);
        layer->SetEndFrame(110);
        // A start other than 0 makes visible whether the offset into the asset is re-timed
        // together with the frames.
        layer->SetAssetStartFrame(7);
        Select({layer});

        const auto nested = Tools::MakeCompositeShot(model, QStringLiteral("Nest"), c.from, 1002);
        ASSERT_TRUE(nested);
        EXPECT_EQ(nested->Settings().Width(), c.expectedWidth);
        EXPECT_EQ(nested->Settings().Height(), c.expectedHeight);
        EXPECT_DOUBLE_EQ(nested->Settings().FrameRate(), c.expectedRate);
        EXPECT_EQ(nested->Settings().FrameCount(), c.expectedFrames);
        EXPECT_EQ(nested->OutPoint(), c.expectedFrames);
        // The new layer keeps the moved layer's frames; the copy runs at the layer's rate.
        const auto& shown = static_cast<const AssetLayer&>(*shot->Layers().At(0));
        EXPECT_EQ(shown.AssetID(), nested->ID());
        EXPECT_EQ(shown.StartFrame(), 10);
        EXPECT_EQ(shown.EndFrame(), 110);
        ASSERT_EQ(nested->Layers().size(), 1u);
        const auto& copy = static_cast<const AssetLayer&>(*nested->Layers().At(0));
        // For the clip the factor is 60 / 30 = 2, so the copy runs from 0 to 200 and starts at
        // asset frame 14 instead of 7. This also holds in the second row, where the new shot
        // itself has 30 fps and 100 frames. A picture keeps factor 1.
        const double scale = c.image ? 1.0 : c.rate / 30.0;
        EXPECT_EQ(copy.StartFrame(), 0);
        EXPECT_EQ(copy.EndFrame(), static_cast<int>(100 * scale));
        EXPECT_EQ(copy.AssetStartFrame(), c.image ? 7 : 14);
    }
}

TEST_F(NestToolsTest, AModelLayerGivesItsOwnSize)
{
    struct Case {
        const char* name;
        int width, height;
        int from;
        int expectedWidth, expectedHeight;
    };
    // The shot is 1280 x 720 at 25 fps; the model layer runs 40 frames (20..60).
    const Case cases[] = {
        {"from the layer", 2000, 1000, 1000, 2000, 1000},
        {"from the layer, capped", 10000, 600, 1000, 8192, 600},
        {"from the shot", 2000, 1000, 1001, 1280, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // A custom ratio needs both the mode and the value, and the new shot must take over both,
        // whether its size comes from the layer or from the shot.
        shot->Settings().SetPixelAspectRatio(PAR_Custom);
        shot->Settings().SetCustomPixelAspectRatio(1.5);
        const LayerPtr shown = AddLayer(Model3DLayer::Create(L"Model", c.width, c.height, 20, 60));
        Select({shown});

        const auto nested = Tools::MakeCompositeShot(model, QStringLiteral("Nest"), c.from, 1002);
        ASSERT_TRUE(nested);
        EXPECT_EQ(nested->Settings().Width(), c.expectedWidth);
        EXPECT_EQ(nested->Settings().Height(), c.expectedHeight);
        // A model layer brings a size but no rate, so the shot's 25 fps applies and the frame
        // count is simply 60 - 20 = 40.
        EXPECT_DOUBLE_EQ(nested->Settings().FrameRate(), 25.0);
        EXPECT_EQ(nested->Settings().PixelAspectRatio(), PAR_Custom);
        EXPECT_DOUBLE_EQ(nested->Settings().CustomPixelAspectRatioValue(), 1.5);
        EXPECT_EQ(nested->Settings().FrameCount(), 40);
        // A model layer is 3D: the new shot gets a camera above the copy.
        ASSERT_EQ(nested->Layers().size(), 2u);
        EXPECT_EQ(nested->Layers().At(0)->Type(), LayerType_Camera);
        EXPECT_EQ(nested->Layers().At(1)->Type(), LayerType_Model3D);
    }
}

TEST_F(NestToolsTest, ChildFollowsTheMovedLayerAnd3DNeedsACamera)
{
    // A child of the moved layer whose effect picks it.
    auto picker = EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::BehaviorEffect, 1, L"Follow");
    picker->Properties()->CreateProperty("sourceLayer", PropertyValue(layer->ID()), 0);
    picker->SetPickerPropertyNames({"sourceLayer"}, {});
    const auto childText = TextLayer::Create(L"Child", 200, 50, 0, 100);
    picker->SetParentID(childText->ID());
    childText->BehaviorDazezov().PushBack(picker);
    childText->SetParentLayerID(layer->ID());
    const LayerPtr child = AddLayer(childText);
    // Turning the moved layer 3D is what makes the new shot need a camera; the shot it leaves has
    // none.
    layer->SetDimensions(LayerDimensions_3DPlane);
    Select({layer});

    const auto nested = Tools::MakeCompositeShot(model, QStringLiteral("Nest"), 1001, 1002);
    ASSERT_TRUE(nested);
    // The new layer stands at index 0, where the moved layer was, with the child after it. Parent
    // link and picker must both have changed to the new layer's id, as the old one is no longer in
    // this shot.
    ASSERT_EQ(shot->Layers().size(), 2u);
    const LayerPtr shown = shot->Layers().At(0);
    EXPECT_EQ(std::static_pointer_cast<AssetLayer>(shown)->AssetID(), nested->ID());
    EXPECT_EQ(child->ParentLayerID(), shown->ID());
    EXPECT_EQ(boost::get<qvtl::QvID>(picker->Properties()->StaticValue("sourceLayer")), shown->ID());
    // The 3D copy inside has a new camera above it, as long as the new shot.
    ASSERT_EQ(nested->Layers().size(), 2u);
    EXPECT_EQ(nested->Layers().At(0)->Type(), LayerType_Camera);
    EXPECT_EQ(nested->Layers().At(0)->EndFrame(), nested->Settings().FrameCount());
    EXPECT_EQ(nested->Layers().At(1)->Dimensions(), LayerDimensions_3DPlane);

    // The same step has to take back both references along with the layer, or the child would
    // point at a layer that undo has removed. The last check is by pointer, so the original object
    // returns.
    Stack().undo();
    EXPECT_EQ(child->ParentLayerID(), layer->ID());
    EXPECT_EQ(boost::get<qvtl::QvID>(picker->Properties()->StaticValue("sourceLayer")), layer->ID());
    ASSERT_EQ(shot->Layers().size(), 2u);
    EXPECT_EQ(shot->Layers().At(0), layer);
}

TEST_F(NestToolsTest, MovedAttributesLeaveTheCopyPlain)
{
    layer->SetDimensions(LayerDimensions_3DPlane);
    // Any value other than the default 100 would do; it shows on which of the two layers the
    // attribute ends up.
    layer->Properties()->SetStaticValue("opacity", PropertyValue(40.0f));
    Select({layer});

    // The last argument is 1003 here, where the other tests pass 1002: the dimension and opacity
    // go to the new layer. Were 40 kept on the copy as well, the picture would be dimmed twice, to
    // 16 of 100.
    const auto nested = Tools::MakeCompositeShot(model, QStringLiteral("Nest"), 1001, 1003);
    ASSERT_TRUE(nested);
    const LayerPtr shown = shot->Layers().At(0);
    EXPECT_EQ(shown->Dimensions(), LayerDimensions_3DPlane);
    EXPECT_FLOAT_EQ(boost::get<float>(shown->Properties()->StaticValue("opacity")), 40.0f);
    // The copy becomes 2D, so the new shot needs no camera.
    ASSERT_EQ(nested->Layers().size(), 1u);
    const LayerPtr& copy = nested->Layers().At(0);
    EXPECT_EQ(copy->Dimensions(), LayerDimensions_2D);
    EXPECT_FLOAT_EQ(boost::get<float>(copy->Properties()->StaticValue("opacity")), 100.0f);
}

namespace {

/// The tools' shot of every kind, for the pickers that other objects hold of the moved layer.
class NestPickersTest : public zdtest::ToolsShotFixture {
protected:
    void TearDown() override { kesp::glarn::GlarnOpenGLInfo::SetMaxTextureSizeLimit(0); }
};

} // namespace

TEST_F(NestPickersTest, PickersOfModelNodesAndParticleObjectsFollowTheMovedLayer)
{
    namespace pyxa = kesp::pyxa;
    // A deflector shape made for a layer has the "layerID" property that this test needs. It is
    // set on the deflector directly, without a command, and the model is reset before the tool
    // runs.
    auto layerShape = pyxa::DeflectorShape::Create(pyxa::DeflectorShapeLayer);
    deflector->SetShape(layerShape);
    model->Reset();
    struct Case {
        const char* holder;
        std::shared_ptr<PropertyManager> properties;
        const char* key;
    };
    // The property managers are fetched once and held in the table, so the checks after the move,
    // the undo and the redo read the same objects.
    const Case cases[] = {
        {"a 3D model node's parent layer", instance->TransformNode()->Properties(), "parentLayerID"},
        {"an emitter attached to the layer", emitter->Shape()->Properties(), "layerID"},
        {"a mobile emitter attached to the layer", mobile->Shape()->Properties(), "layerID"},
        {"a particle texture taken from the layer", system->Texture()->Properties(), "layerID"},
        {"a layer deflector", layerShape->Properties(), "layerID"},
    };
    const auto pick = [](const Case& c) { return boost::get<qvtl::QvID>(c.properties->StaticValue(c.key)); };
    for (const Case& c : cases) {
        // Checked before the value is set, so a missing property is reported with its holder's
        // name instead of surfacing later in a failed get.
        ASSERT_TRUE(c.properties && c.properties->HasProperty(c.key)) << c.holder;
        c.properties->SetStaticValue(c.key, PropertyValue(layer->ID()));
    }
    // A pick of another layer is left alone.
    mobileSystem->Texture()->Properties()->SetStaticValue("layerID", PropertyValue(text->ID()));
    SelectLayers({layer});
    const int entries = Stack().count();

    const auto nested = Tools::MakeCompositeShot(model, QStringLiteral("Nest"), 1001, 1002);
    ASSERT_TRUE(nested);
    EXPECT_EQ(Stack().count(), entries + 1);
    // Looked up by the asset it shows, so the test does not depend on where the new layer lands
    // among the shot's other kinds of layer.
    const auto found = std::find_if(shot->Layers().begin(), shot->Layers().end(), [&](const LayerPtr& each) {
        return each->Type() == LayerType_Asset && static_cast<const AssetLayer&>(*each).AssetID() == nested->ID();
    });
    ASSERT_NE(found, shot->Layers().end());
    // The id is kept by value because the layer leaves the shot on undo. Redo must restore a layer
    // with this very id, or the redirected pickers would name nothing.
    const qvtl::QvID shown = (*found)->ID();
    for (const Case& c : cases)
        EXPECT_EQ(pick(c), shown) << c.holder;
    EXPECT_EQ(boost::get<qvtl::QvID>(mobileSystem->Texture()->Properties()->StaticValue("layerID")), text->ID());

    Stack().undo();
    for (const Case& c : cases)
        EXPECT_EQ(pick(c), layer->ID()) << c.holder << " after undo";
    Stack().redo();
    for (const Case& c : cases)
        EXPECT_EQ(pick(c), shown) << c.holder << " after redo";
}

// Inside the new shot, the pickers of a copied particle layer (emitters, textures, a layer
// deflector) and of a built-in kind's floor name the copy of a layer moved with it, and hold
// nothing for a layer that stays behind; the originals keep their picks for the undo.
TEST_F(NestPickersTest, ACopiedParticleLayersPickersNameTheOtherCopiesAndForgetLayersLeftOutside)
{
    namespace pyxa = kesp::pyxa;
    deflector->SetShape(pyxa::DeflectorShape::Create(pyxa::DeflectorShapeLayer));
    const auto debrisEffect = pyxa::EffectTypes::Create(pyxa::EffectGUID::FallingDebris3DEffect, L"Debris");
    const LayerPtr debris = AddLayer(Effect3DLayer::Create(L"Debris", debrisEffect, 640, 360, 0, 100));
    model->Reset();
    // The properties are found by a function and not stored as a pointer, because the same picker
    // is read from the original layer and from its copy. `debrisLayer` says which of the two
    // layers holds it.
    struct Case {
        const char* holder;
        std::function<PropertyManagerPtr(const Effect3DLayer&)> properties;
        const char* key;
        bool debrisLayer;
    };
    std::vector<Case> cases;
    for (const zdtest::ParticleLayerPicker& picker : zdtest::ParticleLayerPickers())
        cases.push_back({picker.holder, picker.properties, "layerID", false});
    cases.push_back({"a debris floor", [](auto& l) { return l.Effect()->Properties(); }, "floorPlaneID", true});
    const auto& originalParticles = static_cast<const Effect3DLayer&>(*particleLayer);
    const auto& originalDebris = static_cast<const Effect3DLayer&>(*debris);
    // Takes both candidate holders and lets the case choose, so one loop can check the originals
    // and another the copies without telling the two kinds of layer apart.
    const auto holderOf = [&](const Case& c, const Effect3DLayer& particleHolder, const Effect3DLayer& debrisHolder) {
        return c.properties(c.debrisLayer ? debrisHolder : particleHolder);
    };
    const auto pick = [](const PropertyManagerPtr& properties, const char* key) {
        return boost::get<qvtl::QvID>(properties->StaticValue(key));
    };

    // First every pick names a layer that moves too, then one that stays in this shot.
    for (const LayerPtr& target : {LayerPtr(layer), LayerPtr(text)}) {
        const bool moves = target == layer;
        SCOPED_TRACE(moves ? "picks of a moved layer" : "picks of a layer left outside");
        for (const Case& c : cases) {
            const PropertyManagerPtr properties = holderOf(c, originalParticles, originalDebris);
            ASSERT_TRUE(properties && properties->HasProperty(c.key)) << c.holder;
            properties->SetStaticValue(c.key, PropertyValue(target->ID()));
        }
        SelectLayers({layer, particleLayer, debris});
        // The index is compared and not the count, because the second round begins after an undo
        // with that entry still on the stack. Starting from an empty stack, the count is then 1
        // before and after, since a push drops undone entries, while the index goes from 0 to 1.
        const int entries = Stack().index();
        const auto nested = Tools::MakeCompositeShot(model, QStringLiteral("Nest"), 1001, 1002);
        ASSERT_TRUE(nested);
        EXPECT_EQ(Stack().index(), entries + 1);
        EXPECT_EQ(Stack().count(), Stack().index());

        // The new shot's copies, found by kind.
        LayerPtr assetCopy;
        // Two of the copies are Effect3D layers, so the name has to tell the debris from the
        // particles; their ids are new and cannot be used for it.
        std::shared_ptr<Effect3DLayer> particlesCopy, debrisCopy;
        for (const LayerPtr& each : nested->Layers()) {
            if (each->Type() == LayerType_Asset)
                assetCopy = each;
            else if (each->Type() == LayerType_Effect3D)
                (each->Name() == L"Debris" ? debrisCopy : particlesCopy) =
                    std::static_pointer_cast<Effect3DLayer>(each);
        }
        ASSERT_TRUE(assetCopy && particlesCopy && debrisCopy);
        // A layer left outside has no copy in the new shot, so the copied picker is expected to be
        // null and not to keep an id from the other shot.
        const qvtl::QvID expected = moves ? assetCopy->ID() : qvtl::QvID::Null();
        const auto expectCopies = [&](const char* when) {
            for (const Case& c : cases)
                EXPECT_EQ(pick(holderOf(c, *particlesCopy, *debrisCopy), c.key), expected) << c.holder << when;
        };
        expectCopies("");
        // The originals have left the shot but are what undo puts back, so redirecting the picks
        // must touch the copies alone.
        for (const Case& c : cases)
            EXPECT_EQ(pick(holderOf(c, originalParticles, originalDebris), c.key), target->ID())
                << c.holder << " of the original";

        Stack().undo();
        // Five layers had become three, with three moved out and one put in. Undo has to restore
        // the five and take the nested shot out of the project.
        EXPECT_EQ(shot->Layers().Count(), 5u);
        EXPECT_FALSE(project->Assets().All().GetByID(nested->ID()));
        for (const Case& c : cases)
            EXPECT_EQ(pick(holderOf(c, originalParticles, originalDebris), c.key), target->ID())
                << c.holder << " of the original after undo";
        Stack().redo();
        EXPECT_TRUE(project->Assets().All().GetByID(nested->ID()));
        expectCopies(" after redo");
        // Leaves the original layers in the shot again, which the next round needs in order to
        // select them.
        Stack().undo();
    }
}
