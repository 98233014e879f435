// The row states of layers and of 3D model animations, material overrides, emitter shapes and
// particle textures: rows built by the group factory are shown, hidden, relabelled, given their
// editors and enabled by the object's settings, silently without a model and announced with one.

#include "composition/RowStates.h"
#include "commands/InsertEffectInstanceCmd.h"
#include "commands/InsertLayerCmd.h"
#include "commands/InsertMaskCmd.h"
#include "commands/MoveLayerCmd.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/ModelObserverAdaptor.h"
#include "common/application/KespDocument.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/CompositionModelPrivate.h"
#include "composition/groups/PropertyGroupFactory.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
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
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectHelper.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/core/PyxaTypes.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/ParticleTexture.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/FrameStrategy.h"
#include "tests/support/QtTestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QTreeView>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ledra;
namespace composition = kesp::ui::composition;
namespace pyxa = kesp::pyxa;
using composition::CompositionModel;
using composition::PropertyGroupFactory;

namespace {

/// Each row change as "<row label or key>:<field>".
class RowRecorder : public ModelObserverAdaptor<CommonModel> {
public:
    // Keeps just the field changes of tree rows, in the order they arrive. Other messages and
    // changes of other objects are left out, so a test can compare the complete list.
    void OnMessage(const Message& message) override
    {
        if (message.Type() != MsgFieldChange)
            return;
        // The cast is unchecked and relies on the message type tested above.
        const auto& change = static_cast<const FieldChangeMsg&>(message);
        if (change.type != TypeTreeItem)
            return;
        // The access throws unless the message carries exactly a shared pointer to a row, so the
        // object type has to be tested first.
        const auto row = boost::any_cast<std::shared_ptr<TreeItem>>(change.object);
        // The label is read when the message arrives, so a row that was just relabelled is noted
        // under its new label, as in "Rotation (Z):5602".
        lines.push_back(row->Label().toStdString() + ":" + std::to_string(change.field));
    }
    // Grows until a test clears it. Tests do so just before the call whose announcements they want
    // to compare.
    std::vector<std::string> lines;
};

// Offers two ways to test row states. `Build` makes detached rows in the fixture's own index, on
// which a test calls an update function directly; `model` makes and updates its rows itself on a
// reset or a message. The recorder listens to the model in both cases, so it also shows whether a
// direct call stayed silent.
class RowStatesTest : public ::testing::Test {
public:
    // Provides the assets a layer can refer to: a nested shot, a clip without a proxy, one whose
    // proxy has a picture and one whose proxy has none.
    void SetUp() override
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(300);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        nested = CompositionAsset::Create(L"Nested", settings);
        media = MediaAsset::Create(L"/media/clip.mov");
        media->SetMediaInfo(true, true, 640, 360, 25.0, 300);
        proxied = MediaAsset::Create(L"/media/proxied.mov");
        proxied->SetMediaInfo(true, true, 640, 360, 25.0, 300);
        auto pictureProxy = AssetProxy::Create();
        auto proxyVideo = MediaAsset::Create(L"/proxies/video.mp4");
        proxyVideo->SetMediaInfo(true, false, 320, 180, 25.0, 300);
        // The proxy gets its own clip and the original it stands in for. Without this call it
        // would be a proxy without a picture, as the next clip's is.
        pictureProxy->SetVideoAsset(proxyVideo, proxied);
        proxied->SetProxy(pictureProxy);
        soundProxy = MediaAsset::Create(L"/media/sound-proxy.mov");
        soundProxy->SetMediaInfo(true, true, 640, 360, 25.0, 300);
        soundProxy->SetProxy(AssetProxy::Create());
        // A layer knows its asset by ID alone, and the update functions get the project's asset
        // list to look it up. The assets therefore have to be in the project before any layer is
        // updated.
        for (const std::shared_ptr<AbstractAsset>& asset :
             std::vector<std::shared_ptr<AbstractAsset>>{shot, nested, media, proxied, soundProxy})
            project->Assets().All().PushBack(asset);
        document->SetProject(project);
        model = CompositionModel::Create(document, shot);
        // Reset before the recorder is attached, so that building the shot's first rows leaves no
        // lines behind and each test starts with an empty record.
        model->Reset();
        recorder.SetModel(model);
    }

    // Passing this model to an update function makes it announce its changes. Passing null makes
    // the same changes silently.
    std::shared_ptr<CommonModel> Common() const { return std::static_pointer_cast<CommonModel>(model); }

    /// Builds the layer's rows into the test's own index.
    void Build(int kind, const boost::any& object)
    {
        // The factory makes the object's row with the rows below it. After the one call to add it,
        // the field, property and group rows can be found by key.
        const auto row = PropertyGroupFactory::CreateItem(kind, object, &project->Assets());
        index.Add(row);
        // The row is not part of any tree, so the fixture keeps it alive itself.
        built.push_back(row);
    }
    // Turns the layer's type into a row kind by adding it to the first layer kind. This holds as
    // long as the kinds of layer rows follow the layer types in the same order without gaps.
    void BuildLayer(const LayerPtr& layer) { Build(TypeAssetLayer + layer->Type(), layer); }

    /// The states of the named rows of `owner`, one "token=value" each:
    ///   1234 field row shown · #1234 field row enabled · [1234] its choice texts
    ///   @group group row shown · @group/ its direct children shown (1, 0 or mixed)
    ///   name property row shown · name.label its label · name.z its 3D flag
    std::string States(const qvtl::QvID& owner, const std::string& tokens) const
    {
        // Tokens are split at white space, so a token itself cannot contain a blank. The answer
        // repeats each token before its value, which lets a failed comparison show which row is
        // wrong.
        std::istringstream in(tokens);
        std::ostringstream out;
        std::string token;
        while (in >> token) {
            // Nothing has been written at the first token, so the position is 0 and no blank goes
            // in front.
            out << (out.tellp() > 0 ? " " : "") << token << '=';
            if (token[0] == '@') {
                // A slash at the end asks for the children. "@material/" has ten characters;
                // leaving out the first and the last gives "material".
                const bool children = token.back() == '/';
                const std::string name = token.substr(1, token.size() - 1 - (children ? 1 : 0));
                const auto group = index.FindByKey(PropertyGroupFactory::GroupKey(owner, name.c_str()));
                if (!group) {
                    out << "missing";
                } else if (!children) {
                    // Truth values are written as 1 and 0 here and in the branches below.
                    out << group->IsVisible();
                } else {
                    int shown = 0;
                    for (const auto& child : group->Children())
                        shown += child->IsVisible() ? 1 : 0;
                    // A group without children gives 0, because the test for none shown comes
                    // first.
                    out << (shown == 0 ? "0" : shown == static_cast<int>(group->Children().size()) ? "1" : "mixed");
                }
            } else if (token[0] == '#' || token[0] == '[' || std::isdigit(static_cast<unsigned char>(token[0]))) {
                // The mark in front is skipped and reading stops at the first character that is no
                // digit: "#3050" gives 3050, and "[3011]" gives 3011 although the closing bracket
                // is still in the text.
                const int field = std::stoi(token.substr(token[0] == '#' || token[0] == '[' ? 1 : 0));
                const auto row = index.FindByKey(TreeItem::MakeFieldKey(owner, field));
                if (!row)
                    out << "missing";
                else if (token[0] == '#')
                    out << row->IsEnabled();
                else if (token[0] == '[')
                    out << ListText(row->Editor());
                else
                    out << row->IsVisible();
            } else {
                // Without a dot the whole token is the property's name and its visibility is
                // written. With one, the part after it picks the label or the 3D flag:
                // "rotationZ.label" looks up "rotationZ".
                const auto dot = token.find('.');
                const auto row = index.FindByKey(TreeItem::MakePropertyKey(owner, token.substr(0, dot)));
                const std::string what = dot == std::string::npos ? std::string() : token.substr(dot + 1);
                // An absent row is written as "missing", not as 0. This lets a case tell a row
                // that was never built from one that is hidden.
                if (!row)
                    out << "missing";
                else if (what == "label")
                    out << row->Label().toStdString();
                else if (what == "z")
                    out << ThreeD(row->Editor());
                else
                    out << row->IsVisible();
            }
        }
        return out.str();
    }

    // Writes a choice list as "text:value" pairs with bars between them, for example "X:1|Y:2". A
    // row with another kind of editor gives "none", while a list without entries gives an empty
    // text, so the two can be told apart.
    static std::string ListText(const boost::any& editor)
    {
        // Given a pointer, the cast answers with null for another type instead of throwing.
        const auto* list = boost::any_cast<kesp::ui::kivo::IntegerListEditor>(&editor);
        if (!list)
            return "none";
        std::string text;
        for (const auto& entry : list->entries)
            text += (text.empty() ? "" : "|") + entry.text.toStdString() + ":" + std::to_string(entry.value);
        return text;
    }

    // Handles the two editors that can show a third value, the point editor and the linked scale
    // editor. Any other editor gives "none".
    static std::string ThreeD(const boost::any& editor)
    {
        if (const auto* point = boost::any_cast<Point3DEditor>(&editor))
            return std::to_string(point->showZ);
        // A question mark is added when the scale editor is linked through another property than
        // "scaleLinked", so that a wrong link fails the comparison of the 3D flag.
        if (const auto* scale = boost::any_cast<kesp::ui::kivo::Scale3DLinkedEditor>(&editor))
            return std::to_string(int(scale->is3D)) + (scale->LinkKey() == "scaleLinked" ? "" : "?");
        return "none";
    }

    // Made with the fixture, so it exists before the setup gives it a project and builds the model
    // on it.
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<CompositionAsset> nested;
    std::shared_ptr<MediaAsset> media;
    std::shared_ptr<MediaAsset> proxied;
    std::shared_ptr<MediaAsset> soundProxy;
    std::shared_ptr<CompositionModel> model;
    // Declared after the model and so destroyed before it.
    RowRecorder recorder;
    // The fixture's own index, separate from the one the model keeps. Rows made by `Build` are
    // found here and not in the model.
    PluginHost::PropertyIndex index;
    std::vector<std::shared_ptr<TreeItem>> built;
};

// Makes a new effect at each call, so no two layers share one.
Abstract3DEffectPtr Particles()
{
    return kesp::pyxa::EffectTypes::Create(kesp::pyxa::EffectGUID::Particle3DEffect, L"Particles");
}

// One layer to build, the rows to look at and their expected states. The states stand in the order
// of the tokens, since both are compared as plain text.
struct LayerCase {
    const char* name;
    // A function, so that the layer is made inside the loop, with an ID of its own and with the
    // fixture's assets at hand.
    std::function<LayerPtr(RowStatesTest&)> make;
    std::string tokens;
    std::string expected;
};

// The one place where the tests set the dimension, alignment and occlusion of an asset layer.
// Without video the layer gets no picture rows at all.
std::shared_ptr<AssetLayer> Asset(const std::shared_ptr<AbstractAsset>& asset, bool video, LayerDimensions d,
                                  AutoOrient a, bool occlusion = false)
{
    auto layer = AssetLayer::Create(asset->ID(), L"A", 0, 300, video, true);
    layer->SetDimension(d);
    layer->SetAutoOrientation(a);
    // Written in both cases, so that a test does not depend on the property's default.
    layer->Properties()->SetStaticValue("receiveAmbientOcclusion", occlusion);
    return layer;
}

// Cases that use this list compare nearly all switchable rows at once, so a row that changes by
// mistake shows up even where the case is about another one.
constexpr const char* AssetTokens = "3009 3011 3012 3013 3103 opacity rotationX rotationZ.label anchorPoint.z "
                                    "scale.z @material billboardedShadows receiveAmbientOcclusion "
                                    "@materialAmbientOcclusion aoSamples @masks @dazezov [3011] [3012]";

} // namespace

// Each case builds new rows, updates them once and compares. Together they cover the dimension,
// the alignment, whether the asset is a shot or a clip, and the state of the clip's proxy.
TEST_F(RowStatesTest, AssetLayerRowsFollowDimensionAlignmentAndAsset)
{
    // The visible rows and the offered choices are settled separately. A 2D layer that still faces
    // another layer shows row 3013, yet its choice list ends after "Along Motion Path". Likewise
    // 3012 appears just for an alignment along the motion path, while its axis list depends on the
    // dimension: X and Y in 2D, Z as well on a 3D plane.
    const std::vector<LayerCase> cases{
        {"media, 2D, no alignment", [](auto& t) { return Asset(t.media, true, LayerDimensions_2D, AutoOrient_None); },
         AssetTokens,
         "3009=1 3011=1 3012=0 3013=0 3103=0 opacity=1 rotationX=0 rotationZ.label=Rotation anchorPoint.z=0 "
         "scale.z=0 @material=0 billboardedShadows=0 receiveAmbientOcclusion=0 @materialAmbientOcclusion=0 "
         "aoSamples=0 @masks=1 @dazezov=1 [3011]=None:0|Along Motion Path:1 [3012]=X:1|Y:2"},
        {"2D keeps a layer alignment left over from 3D",
         [](auto& t) { return Asset(t.media, true, LayerDimensions_2D, AutoOrient_TowardsLayer); },
         "3011 3012 3013 [3011]", "3011=1 3012=0 3013=1 [3011]=None:0|Along Motion Path:1"},
        {"2D along the motion path shows the axis",
         [](auto& t) { return Asset(t.media, true, LayerDimensions_2D, AutoOrient_AlongMotionPath); }, "3012 3013",
         "3012=1 3013=0"},
        {"3D plane facing the camera is lit",
         [](auto& t) { return Asset(t.media, true, LayerDimensions_3DPlane, AutoOrient_TowardsActiveCamera); },
         AssetTokens,
         "3009=1 3011=1 3012=0 3013=0 3103=1 opacity=1 rotationX=1 rotationZ.label=Rotation (Z) anchorPoint.z=1 "
         "scale.z=1 @material=1 billboardedShadows=1 receiveAmbientOcclusion=1 @materialAmbientOcclusion=0 "
         "aoSamples=0 @masks=1 @dazezov=1 [3011]=None:0|Along Motion Path:1|Towards Active Camera:2|Towards "
         "Layer:5 [3012]=X:1|Y:2|Z:3"},
        {"3D plane receiving ambient occlusion",
         [](auto& t) { return Asset(t.media, true, LayerDimensions_3DPlane, AutoOrient_AlongMotionPath, true); },
         "3012 billboardedShadows @materialAmbientOcclusion aoSamples aoDepthFallOff",
         "3012=1 billboardedShadows=0 @materialAmbientOcclusion=1 aoSamples=1 aoDepthFallOff=1"},
        {"3D unrolled composite shot",
         [](auto& t) { return Asset(t.nested, true, LayerDimensions_3DUnrolled, AutoOrient_None); },
         std::string(AssetTokens) + " 3100 3050",
         "3009=0 3011=0 3012=0 3013=0 3103=0 opacity=0 rotationX=1 rotationZ.label=Rotation (Z) anchorPoint.z=1 "
         "scale.z=1 @material=0 billboardedShadows=0 receiveAmbientOcclusion=0 @materialAmbientOcclusion=0 "
         "aoSamples=0 @masks=0 @dazezov=0 [3011]=None:0 [3012]=X:1 3100=1 3050=missing"},
        {"2D composite shot hides Promote Lights",
         [](auto& t) { return Asset(t.nested, true, LayerDimensions_2D, AutoOrient_None); }, "3100", "3100=0"},
        {"a composite shot without video has only its depth map and Promote Lights, no picture rows",
         [](auto& t) { return Asset(t.nested, false, LayerDimensions_2D, AutoOrient_None); },
         "3100 3103 3009 3011 opacity rotationZ.label anchorPoint.z @material @masks [3011]",
         "3100=0 3103=0 3009=missing 3011=missing opacity=missing rotationZ.label=missing anchorPoint.z=missing "
         "@material=missing @masks=missing [3011]=missing"},
        {"media without a proxy", [](auto& t) { return Asset(t.media, true, LayerDimensions_2D, AutoOrient_None); },
         "#3050 3100", "#3050=0 3100=missing"},
        {"media with a picture proxy",
         [](auto& t) { return Asset(t.proxied, true, LayerDimensions_2D, AutoOrient_None); }, "#3050", "#3050=1"},
        {"media whose proxy has no picture",
         [](auto& t) { return Asset(t.soundProxy, true, LayerDimensions_2D, AutoOrient_None); }, "#3050", "#3050=0"},
        {"media without video still gets its proxy state, and no Blend row",
         [](auto& t) { return Asset(t.proxied, false, LayerDimensions_2D, AutoOrient_None); }, "#3050 3009",
         "#3050=1 3009=missing"},
    };
    for (const LayerCase& c : cases) {
        const LayerPtr layer = c.make(*this);
        // The rows have to exist before the update, which changes the states of rows but builds
        // none.
        BuildLayer(layer);
        composition::UpdateLayerItems(layer, index, project->Assets(), nullptr);
        EXPECT_EQ(States(layer->ID(), c.tokens), c.expected) << c.name;
    }
    // The recorder was listening all along, so an empty list shows that updates without a model
    // announce nothing.
    EXPECT_TRUE(recorder.lines.empty());
}

// The same sequence for lights, cameras, points, grades, texts, 3D models and 3D effects. Several
// cases pair settings that pull in different directions, such as a 2D point layer that is told to
// face a layer.
TEST_F(RowStatesTest, OtherLayerTypesFollowTheirSettings)
{
    // The falloff decides about the reach row of a light that has one: a point light hides it for
    // 1 and shows it for 2.
    const auto light = [](LightType type, AutoOrient a, int falloff) {
        auto layer = LightLayer::Create(L"L", type, 0, 300);
        layer->SetAutoOrientation(a);
        layer->Properties()->SetStaticValue("falloff", falloff);
        return layer;
    };
    // Works on the general layer pointer, so one helper serves all the layer types below. The
    // alignment is set after the dimension and is none unless a case names another.
    const auto dimensioned = [](LayerPtr layer, LayerDimensions d, AutoOrient a = AutoOrient_None) {
        layer->SetDimension(d);
        layer->SetAutoOrientation(a);
        return layer;
    };
    const char* lightTokens = "3004 3011 3012 3013 castShadows falloff reach spotlightAngle shadowOpacity "
                              "@transform position target orientation rotationZ [3011]";
    // An empty text after "[3011]=" means a choice list without entries, which the 2D and the
    // unrolled point layers have. The directional light is the one light here whose list lacks
    // "None"; the other three offer the same four entries, shown or not.
    const std::vector<LayerCase> cases{
        {"ambient light", [&](auto&) { return light(LightType_Ambient, AutoOrient_None, 2); }, lightTokens,
         "3004=0 3011=0 3012=0 3013=0 castShadows=0 falloff=0 reach=0 spotlightAngle=0 shadowOpacity=0 "
         "@transform=0 position=0 target=0 orientation=0 rotationZ=0 [3011]=None:0|Along Motion Path:1|Towards "
         "Target Position:4|Towards Layer:5"},
        {"point light without falloff", [&](auto&) { return light(LightType_Point, AutoOrient_None, 1); }, lightTokens,
         "3004=1 3011=0 3012=0 3013=0 castShadows=1 falloff=1 reach=0 spotlightAngle=0 shadowOpacity=1 "
         "@transform=1 position=1 target=0 orientation=0 rotationZ=0 [3011]=None:0|Along Motion Path:1|Towards "
         "Target Position:4|Towards Layer:5"},
        {"point light with linear falloff", [&](auto&) { return light(LightType_Point, AutoOrient_None, 2); }, "reach",
         "reach=1"},
        {"spot light at a target", [&](auto&) { return light(LightType_Spot, AutoOrient_TowardsTargetPosition, 3); },
         lightTokens,
         "3004=1 3011=1 3012=0 3013=0 castShadows=1 falloff=1 reach=1 spotlightAngle=1 shadowOpacity=1 "
         "@transform=1 position=1 target=1 orientation=1 rotationZ=1 [3011]=None:0|Along Motion Path:1|Towards "
         "Target Position:4|Towards Layer:5"},
        {"directional light along its path",
         [&](auto&) { return light(LightType_Directional, AutoOrient_AlongMotionPath, 1); }, lightTokens,
         "3004=1 3011=1 3012=1 3013=0 castShadows=1 falloff=1 reach=0 spotlightAngle=0 shadowOpacity=1 "
         "@transform=1 position=1 target=0 orientation=0 rotationZ=0 [3011]=Along Motion Path:1|Towards Target "
         "Position:4|Towards Layer:5"},
        {"camera towards a layer",
         [&](auto&) {
             // Facing a layer shows row 3013 and hides the target. The next camera faces a
             // position and gets the opposite.
             auto camera = CameraLayer::Create(L"C", 0, 300);
             camera->SetAutoOrientation(AutoOrient_TowardsLayer);
             return camera;
         },
         "3011 3012 3013 focusDistance target [3012]",
         "3011=1 3012=0 3013=1 focusDistance=1 target=0 [3012]=X:1|Y:2|Z:3"},
        {"camera at a target whose focus another layer sets",
         [&](auto&) {
             auto camera = CameraLayer::Create(L"C", 0, 300);
             camera->SetAutoOrientation(AutoOrient_TowardsTargetPosition);
             // The ID belongs to no layer of the shot. That a layer is set at all is enough to
             // hide the focus distance, which would otherwise be shown as in the camera case
             // before.
             camera->SetFocusDistanceLayer(qvtl::QvID::Generate());
             return camera;
         },
         "3012 3013 focusDistance target", "3012=0 3013=0 focusDistance=0 target=1"},
        {"2D point layer",
         [&](auto&) {
             // The alignment asks for a layer, but in 2D the alignment rows stay hidden whatever
             // it says: 3011 and 3013 are both 0.
             return dimensioned(PointLayer::Create(L"P", 0, 300), LayerDimensions_2D, AutoOrient_TowardsLayer);
         },
         "3011 3012 3013 target orientation rotationZ.label position.z scale.z [3011]",
         "3011=0 3012=0 3013=0 target=0 orientation=0 rotationZ.label=Rotation position.z=0 scale.z=0 [3011]="},
        {"3D point layer towards a layer",
         [&](auto&) {
             // With the same alignment, a 3D plane shows 3011 and 3013 and fills the list. "Along
             // Motion Path" is not among a point layer's choices.
             return dimensioned(PointLayer::Create(L"P", 0, 300), LayerDimensions_3DPlane, AutoOrient_TowardsLayer);
         },
         "3011 3012 3013 target orientation rotationZ.label position.z scale.z [3011]",
         "3011=1 3012=0 3013=1 target=0 orientation=1 rotationZ.label=Rotation (Z) position.z=1 scale.z=1 "
         "[3011]=None:0|Towards Target Position:4|Towards Layer:5"},
        {"3D unrolled point layer keeps its rows as they are",
         [&](auto&) { return dimensioned(PointLayer::Create(L"P", 0, 300), LayerDimensions_3DUnrolled); },
         "3011 3012 target orientation rotationZ.label position.z [3011]",
         "3011=1 3012=1 target=1 orientation=1 rotationZ.label=Rotation (Z) position.z=1 [3011]="},
        {"2D grade layer",
         [&](auto&) { return dimensioned(GradeLayer::Create(L"G", 640, 360, 0, 300), LayerDimensions_2D); },
         "orientation rotationY rotationZ.label anchorPoint.z opacity",
         "orientation=0 rotationY=0 "
         "rotationZ.label=Rotation anchorPoint.z=0 "
         "opacity=1"},
        {"3D unrolled grade layer keeps its rows as they are",
         [&](auto&) { return dimensioned(GradeLayer::Create(L"G", 640, 360, 0, 300), LayerDimensions_3DUnrolled); },
         "orientation rotationZ.label anchorPoint.z", "orientation=1 rotationZ.label=Rotation (Z) anchorPoint.z=1"},
        {"2D text layer without geometry effects",
         [&](auto&) { return dimensioned(TextLayer::Create(L"T", 100, 50, 0, 300), LayerDimensions_2D); },
         "3405 @material @material/ @materialAmbientOcclusion @materialAmbientOcclusion/ environmentMapLayerID "
         "rotationZ.label",
         "3405=0 @material=0 @material/=0 @materialAmbientOcclusion=0 @materialAmbientOcclusion/=0 "
         "environmentMapLayerID=0 rotationZ.label=Rotation"},
        {"2D text layer with a geometry effect, occlusion and a layer environment",
         [&](auto&) {
             auto text = dimensioned(TextLayer::Create(L"T", 100, 50, 0, 300), LayerDimensions_2D);
             // A 2D text layer shows its material rows once it has a geometry effect. The
             // identifier names no known effect, as the presence of the instance is what counts.
             text->GeometryDazezov().PushBack(EffectInstance::Create(qvtl::QvID::Generate(), 4, 1, L"Bend"));
             text->Properties()->SetStaticValue("receiveAmbientOcclusion", true);
             // With this value the row for the environment's layer is expected to be shown. The
             // text layer of the case before keeps its default and hides it.
             text->Properties()->SetStaticValue("environmentMapType", 1002);
             return text;
         },
         "3405 @material @material/ @materialAmbientOcclusion @materialAmbientOcclusion/ environmentMapLayerID",
         "3405=0 @material=1 @material/=1 @materialAmbientOcclusion=1 @materialAmbientOcclusion/=1 "
         "environmentMapLayerID=1"},
        {"3D unrolled text layer: occlusion rows follow the property alone",
         [&](auto&) {
             // Here the group row and its children part ways: the occlusion group is hidden
             // because the layer has no material, while the rows inside it are shown because the
             // property is on. The expected text has 0 for the group and 1 for its children.
             auto text = dimensioned(TextLayer::Create(L"T", 100, 50, 0, 300), LayerDimensions_3DUnrolled);
             text->Properties()->SetStaticValue("receiveAmbientOcclusion", true);
             return text;
         },
         "3405 @material @materialAmbientOcclusion @materialAmbientOcclusion/ rotationZ.label",
         "3405=0 @material=0 @materialAmbientOcclusion=0 @materialAmbientOcclusion/=1 rotationZ.label=Rotation (Z)"},
        {"3D plane 3D model layer",
         [&](auto&) { return dimensioned(Model3DLayer::Create(L"M", 640, 360, 0, 300), LayerDimensions_3DPlane); },
         "3009 opacity 9900 9901 @materialAmbientOcclusion @materialAmbientOcclusion/ @clipWindow @clipWindow/ @masks "
         "@dazezov environmentMapLayerID",
         "3009=1 opacity=1 9900=1 9901=1 @materialAmbientOcclusion=0 @materialAmbientOcclusion/=0 @clipWindow=1 "
         "@clipWindow/=1 @masks=1 @dazezov=1 environmentMapLayerID=0"},
        {"3D unrolled 3D model layer with occlusion",
         [&](auto&) {
             // Unlike the text layer above, an unrolled 3D model keeps its occlusion group in
             // sight along with the rows in it.
             auto layer = dimensioned(Model3DLayer::Create(L"M", 640, 360, 0, 300), LayerDimensions_3DUnrolled);
             layer->Properties()->SetStaticValue("receiveAmbientOcclusion", true);
             return layer;
         },
         "3009 opacity 9900 9901 @materialAmbientOcclusion @materialAmbientOcclusion/ @clipWindow @clipWindow/ @masks "
         "@dazezov",
         "3009=0 opacity=0 9900=1 9901=0 @materialAmbientOcclusion=1 @materialAmbientOcclusion/=1 @clipWindow=0 "
         "@clipWindow/=0 @masks=0 @dazezov=0"},
        {"2D 3D effect layer",
         [&](auto&) {
             return dimensioned(Effect3DLayer::Create(L"E", Particles(), 640, 360, 0, 300), LayerDimensions_2D);
         },
         "@masks @dazezov @clipWindow @clipWindow/ 3009 9800 9801",
         "@masks=1 @dazezov=1 @clipWindow=0 @clipWindow/=0 3009=1 9800=1 9801=1"},
        {"3D unrolled 3D effect layer",
         [&](auto&) {
             // Unrolling hides the masks, the blend row and 9801, which the 2D case shows, and
             // leaves 9800 in place.
             return dimensioned(Effect3DLayer::Create(L"E", Particles(), 640, 360, 0, 300), LayerDimensions_3DUnrolled);
         },
         "@masks @dazezov @clipWindow @clipWindow/ 3009 9800 9801",
         "@masks=0 @dazezov=0 @clipWindow=0 @clipWindow/=0 3009=0 9800=1 9801=0"},
    };
    for (const LayerCase& c : cases) {
        const LayerPtr layer = c.make(*this);
        BuildLayer(layer);
        composition::UpdateLayerItems(layer, index, project->Assets(), nullptr);
        EXPECT_EQ(States(layer->ID(), c.tokens), c.expected) << c.name;
    }
    // Holds for all cases together, since none of them passed a model.
    EXPECT_TRUE(recorder.lines.empty());
}

// Compares complete records, so the order in which an update works through the rows is part of
// what is fixed here. A change of that order needs a change of both lists.
TEST_F(RowStatesTest, WithAModelUnchangedSettingsAnnounceOnlyEditorsAndChangesAnnounceEachSwitch)
{
    auto layer = Asset(media, true, LayerDimensions_2D, AutoOrient_None);
    BuildLayer(layer);
    // The first update goes without a model and brings the rows to their 2D states, so that the
    // next one finds nothing left to switch.
    composition::UpdateLayerItems(layer, index, project->Assets(), nullptr);
    EXPECT_TRUE(recorder.lines.empty());

    // Same settings, now with a model. Visibility and labels are compared with their old values
    // and stay silent, but editors are set again each time, so the five rows whose editors depend
    // on the settings are announced.
    composition::UpdateLayerItems(layer, index, project->Assets(), Common());
    EXPECT_EQ(recorder.lines,
              (std::vector<std::string>{"Alignment:5605", "Alignment Axis:5605", "Anchor Point:5605", "Position:5605",
                                        "Scale:5605"}));

    recorder.lines.clear();
    layer->SetDimension(LayerDimensions_3DUnrolled);
    composition::UpdateLayerItems(layer, index, project->Assets(), Common());
    // A row can appear twice: "Alignment" first gets its new choices and is then hidden. "Rotation
    // (Z)" is in the list because the layer left 2D, where the label was "Rotation".
    const std::vector<std::string> expected{
        "Blend:5601",       "Alignment:5605",    "Alignment Axis:5605", "Alignment:5601",    "Opacity:5601",
        "Orientation:5601", "Rotation (X):5601", "Rotation (Y):5601",   "Rotation (Z):5602", "Anchor Point:5605",
        "Position:5605",    "Scale:5605",        "Masks:5601",          "Dazezov:5601"};
    EXPECT_EQ(recorder.lines, expected);

    // A switch back to a spot light after a directional one restores the four-entry list.
    auto spot = LightLayer::Create(L"L", LightType_Directional, 0, 300);
    // The same rows serve both light types. The directional light's list has no "None", so the
    // entry must come back when the type changes, without the rows being built again.
    BuildLayer(spot);
    composition::UpdateLayerItems(spot, index, project->Assets(), nullptr);
    spot->SetLightSourceType(LightType_Spot);
    composition::UpdateLayerItems(spot, index, project->Assets(), nullptr);
    EXPECT_EQ(States(spot->ID(), "[3011]"),
              "[3011]=None:0|Along Motion Path:1|Towards Target Position:4|Towards Layer:5");
}

// Any row may be absent from the index an update is given. The update has to pass over it and go
// on with the rest, and must accept a null layer and an index with no rows at all.
TEST_F(RowStatesTest, MissingRowsAreSkippedAndOtherTypesChangeNothing)
{
    auto layer = Asset(media, true, LayerDimensions_2D, AutoOrient_None);
    BuildLayer(layer);
    // The alignment rows are gone from the index: the others are still updated.
    index.byKey.erase(TreeItem::MakeFieldKey(layer->ID(), 3011));
    // Just the lookup by key is removed. The row objects themselves live on in the fixture.
    index.byKey.erase(TreeItem::MakeFieldKey(layer->ID(), 3012));
    composition::UpdateLayerItems(layer, index, project->Assets(), Common());
    // The rotation row has its 2D state although two rows before it could not be found.
    EXPECT_EQ(States(layer->ID(), "3011 rotationX"), "3011=missing rotationX=0");

    composition::UpdateLayerItems(nullptr, index, project->Assets(), Common());
    PluginHost::PropertyIndex empty;
    // The earlier calls had a model and left lines in the record, so it is emptied before the last
    // call is checked.
    recorder.lines.clear();
    composition::UpdateLayerItems(layer, empty, project->Assets(), Common());
    EXPECT_TRUE(recorder.lines.empty());
}

// Uses the model's own rows, not the fixture's: the reset has to apply the states, and a message
// about a new effect has to apply them again.
TEST_F(RowStatesTest, CachedLayersGetTheirStatesAndTextLayerEffectsAnnounceTheirs)
{
    auto flat = Asset(media, true, LayerDimensions_2D, AutoOrient_None);
    // The layer is put into the shot directly and not through a command, so its parent is set by
    // hand.
    flat->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(flat);
    auto text = TextLayer::Create(L"Text", 100, 50, 0, 300);
    text->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(text);
    model->Reset();
    const PluginHost::PropertyIndex& rows = model->Rows();
    EXPECT_FALSE(rows.FindByKey(TreeItem::MakePropertyKey(flat->ID(), "rotationX"))->IsVisible());
    EXPECT_EQ(rows.FindByKey(TreeItem::MakePropertyKey(flat->ID(), "rotationZ"))->Label(), "Rotation");
    // The row is held across the message. The test thus also shows that the existing row is
    // switched and not replaced.
    const auto material = rows.FindByKey(PropertyGroupFactory::GroupKey(text->ID(), "material"));
    ASSERT_TRUE(material);
    EXPECT_FALSE(material->IsVisible());

    // A geometry effect makes a 2D text layer's material rows appear, announced to observers.
    auto bend = EffectInstance::Create(qvtl::QvID::Generate(), 4, 1, L"Bend");
    bend->SetParentID(text->ID());
    // The effect goes into the layer's list before the message is sent, because the states are
    // worked out from the layer as it is when the message arrives.
    text->GeometryDazezov().PushBack(bend);
    recorder.lines.clear();
    InsertMsg insert(TypeGeometryEffect, bend, text->ID(), 0);
    model->Notify(insert);
    EXPECT_TRUE(material->IsVisible());
    // Searches for the one line and does not compare the whole record, since other rows may be
    // announced along with it.
    EXPECT_NE(std::find(recorder.lines.begin(), recorder.lines.end(), "Material:5601"), recorder.lines.end());
}

// The loop row and the playback row exclude each other. "customPlayback" picks which of the two is
// shown, and the strength row stays.
TEST_F(RowStatesTest, AnimationInstanceShowsLoopOrPlayback)
{
    auto animation = Model3DAnimationAssetInstance::Create(qvtl::QvID::Generate(), L"Walk");
    Build(TypeModel3DAnimationInstance, animation);
    composition::UpdateAnimationInstanceItems(animation, index, nullptr);
    EXPECT_EQ(States(animation->ID(), "loop playback strength"), "loop=1 playback=0 strength=1");
    animation->Properties()->SetStaticValue("customPlayback", true);
    composition::UpdateAnimationInstanceItems(animation, index, Common());
    EXPECT_EQ(States(animation->ID(), "loop playback strength"), "loop=0 playback=1 strength=1");
    // Two lines, one for each row that switched. The strength row did not change and is not
    // announced.
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"Loop:5601", "Playback:5601"}));
}

// Two things decide about a map's rows: the material's illumination model picks the maps that have
// a source row, and a map's source decides whether its layer row is shown as well.
TEST_F(RowStatesTest, MaterialOverrideRowsFollowTheMaterialAndTheirSources)
{
    auto asset = Model3DAsset::Create(L"/models/robot.obj");
    auto material = Model3DMaterial::Create(L"Metal");
    // The override names its material by ID, and the update looks that ID up in the asset. A
    // material that was not added would lead to the exception checked further down.
    asset->AppendMaterial(material);
    auto materialOverride = Model3DMaterialOverride::Create(asset->ID(), material->ID(), L"Metal");
    // Five maps take their picture from a layer; roughness and normal keep their default source.
    // With the metallic model this gives both metallic rows, but for roughness the source row
    // alone.
    for (const char* map : {"diffuse", "specular", "bump", "metallic", "sgGlossiness"})
        materialOverride->Properties()->SetStaticValue(std::string(map) + "MapSource",
                                                       int(Model3DMaterialOverride::MapSourceLayer));
    Build(TypeModel3DMaterialOverride, materialOverride);
    const qvtl::QvID id = materialOverride->ID();
    const std::string tokens = "diffuseMapLayerID specularMapSource specularMapLayerID bumpMapSource bumpMapScale "
                               "normalMapLayerID metallicMapSource metallicMapLayerID roughnessMapSource "
                               "roughnessMapLayerID sgGlossinessMapSource sgGlossinessMapLayerID";
    // The override's own row, which follows the material's switch and not its illumination model.
    const auto own = [&] { return index.FindByID(id)->IsVisible(); };

    // The switch and the illumination model are set on the material, not on the override whose
    // rows are checked.
    struct Case {
        bool on;
        IlluminationType model;
        bool ownShown;
        const char* expected;
    };
    // The cases build on each other, because all of them work on the same rows. The third switches
    // the material off and names another illumination model, yet expects the map rows of the
    // second; the fourth then switches it on and gets the rows of the new model.
    const std::vector<Case> cases{
        {true, IlluminationType_Phong, true,
         "diffuseMapLayerID=1 specularMapSource=1 specularMapLayerID=1 bumpMapSource=1 bumpMapScale=1 "
         "normalMapLayerID=0 metallicMapSource=0 metallicMapLayerID=0 roughnessMapSource=0 roughnessMapLayerID=0 "
         "sgGlossinessMapSource=0 sgGlossinessMapLayerID=0"},
        {true, IlluminationType_MetallicRoughness, true,
         "diffuseMapLayerID=1 specularMapSource=0 specularMapLayerID=0 bumpMapSource=0 bumpMapScale=0 "
         "normalMapLayerID=0 metallicMapSource=1 metallicMapLayerID=1 roughnessMapSource=1 roughnessMapLayerID=0 "
         "sgGlossinessMapSource=0 sgGlossinessMapLayerID=0"},
        // Switched off: the override's row hides and its map rows keep their states.
        {false, IlluminationType_SpecularGlossiness, false,
         "diffuseMapLayerID=1 specularMapSource=0 specularMapLayerID=0 bumpMapSource=0 bumpMapScale=0 "
         "normalMapLayerID=0 metallicMapSource=1 metallicMapLayerID=1 roughnessMapSource=1 roughnessMapLayerID=0 "
         "sgGlossinessMapSource=0 sgGlossinessMapLayerID=0"},
        {true, IlluminationType_SpecularGlossiness, true,
         "diffuseMapLayerID=1 specularMapSource=0 specularMapLayerID=0 bumpMapSource=0 bumpMapScale=0 "
         "normalMapLayerID=0 metallicMapSource=0 metallicMapLayerID=0 roughnessMapSource=0 roughnessMapLayerID=0 "
         "sgGlossinessMapSource=1 sgGlossinessMapLayerID=1"},
    };
    for (const Case& c : cases) {
        material->SetOverrideMaterial(c.on);
        material->SetIlluminationModel(c.model);
        composition::UpdateMaterialOverrideItems(asset, materialOverride, index, nullptr);
        EXPECT_EQ(own(), c.ownShown) << c.model;
        EXPECT_EQ(States(id, tokens), c.expected) << c.on << ' ' << c.model;
    }

    // No asset or no material identifier: nothing changes. A material the asset lacks throws
    // before any row changes.
    const std::string before = States(id, tokens);
    composition::UpdateMaterialOverrideItems(nullptr, materialOverride, index, Common());
    auto unknown = Model3DMaterialOverride::Create(asset->ID(), qvtl::QvID::Generate(), L"Gone");
    Build(TypeModel3DMaterialOverride, unknown);
    // Hidden beforehand, so that an update which shows the row before it looks for the material
    // would be noticed.
    index.FindByID(unknown->ID())->SetVisible(false, nullptr);
    // Written out as a try block because the text of the exception is checked too, not just its
    // type.
    try {
        composition::UpdateMaterialOverrideItems(asset, unknown, index, Common());
        ADD_FAILURE() << "no throw";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "ID not found");
    }
    EXPECT_FALSE(index.FindByID(unknown->ID())->IsVisible());
    EXPECT_EQ(States(id, tokens), before);
    // The update with no asset and the one that threw both had a model, so any change they made
    // would have left a line.
    EXPECT_TRUE(recorder.lines.empty());
}

// "grid" switches the grid rows on as a whole. "boundary" then decides for circles and spheres
// which ones: a circle with both set shows the segments in place of gridX and gridY. A quad keeps
// its grid rows with "boundary" set.
TEST_F(RowStatesTest, EmitterShapeGridRowsByShapeType)
{
    // The two settings, the rows to look at and their states. Tokens differ by shape, since each
    // shape has its own set of rows.
    struct Case {
        pyxa::EmitterShapeType type;
        bool grid;
        bool boundary;
        const char* tokens;
        const char* expected;
    };
    const std::vector<Case> cases{
        {pyxa::EmitterShapeCircle, true, false, "gridX gridY avoidPrevious segments",
         "gridX=1 gridY=1 avoidPrevious=1 segments=0"},
        {pyxa::EmitterShapeCircle, true, true, "gridX gridY avoidPrevious segments",
         "gridX=0 gridY=0 avoidPrevious=1 segments=1"},
        {pyxa::EmitterShapeCircle, false, true, "gridX avoidPrevious segments", "gridX=0 avoidPrevious=0 segments=0"},
        {pyxa::EmitterShapeQuad, true, true, "gridX gridY avoidPrevious", "gridX=1 gridY=1 avoidPrevious=1"},
        {pyxa::EmitterShapeQuad, false, false, "gridX gridY avoidPrevious", "gridX=0 gridY=0 avoidPrevious=0"},
        {pyxa::EmitterShapeSphere, true, false, "gridX gridZ segments slices avoidPrevious",
         "gridX=1 gridZ=1 segments=0 slices=0 avoidPrevious=1"},
        {pyxa::EmitterShapeSphere, true, true, "gridX gridZ segments slices", "gridX=0 gridZ=0 segments=1 slices=1"},
        {pyxa::EmitterShapeCube, false, false, "gridX gridY gridZ avoidPrevious",
         "gridX=0 gridY=0 gridZ=0 avoidPrevious=0"},
        {pyxa::EmitterShapeLayer, false, false, "gridX gridY", "gridX=0 gridY=0"},
        {pyxa::EmitterShapeLayer, true, false, "gridX gridY", "gridX=1 gridY=1"},
    };
    for (const Case& c : cases) {
        // A new shape with new rows for each case, so no state carries over from the one before.
        auto shape = pyxa::EmitterShape::Create(c.type);
        shape->Properties()->SetStaticValue("grid", c.grid);
        shape->Properties()->SetStaticValue("boundary", c.boundary);
        Build(TypeEmitterShape, shape);
        composition::UpdateEmitterShapeItems(shape, index, nullptr);
        EXPECT_EQ(States(shape->ID(), c.tokens), c.expected) << c.type << c.grid << c.boundary;
    }

    // A point shape has no grid rows and is left alone whatever "grid" says.
    auto point = pyxa::EmitterShape::Create(pyxa::EmitterShapePoint);
    Build(TypeEmitterShape, point);
    // Updated with a model, so that a switched row would show up in the record.
    composition::UpdateEmitterShapeItems(point, index, Common());
    EXPECT_TRUE(recorder.lines.empty());
}

// A texture's source decides about its own rows, about the frame row and, if the source is a
// layer, about the blend row of the particle system that owns it.
TEST_F(RowStatesTest, ParticleTextureRowsAndTheBlendOfItsSystem)
{
    auto modelLayer = Model3DLayer::Create(L"Model", 640, 360, 0, 300);
    auto picture = Asset(media, true, LayerDimensions_2D, AutoOrient_None);
    // Both layers have to be in the shot, because the texture names its layer by ID and the update
    // has to find out what kind of layer that is. An ID that is not found counts as a layer that
    // can blend.
    for (const LayerPtr& layer : {LayerPtr(modelLayer), LayerPtr(picture)}) {
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(layer);
    }
    auto system = pyxa::ParticleSystem::Create(L"Sparks");
    const auto texture = pyxa::ParticleTexture::Create();
    texture->SetFrameStrategy(pyxa::FrameStrategy::Create(1));
    // The texture and its frame choice are in place before the rows are built, so the system's
    // rows already include those of this texture.
    system->SetTexture(texture);
    Build(TypeParticleSystem, system);
    // The frame row is built on its own, so that it can be found by the ID of the frame choice.
    Build(TypeTextureFrame, texture->FrameStrategy());
    const auto frame = index.FindByID(texture->FrameStrategy()->ID());
    const auto blend = index.FindByKey(TreeItem::MakePropertyKey(system->ID(), "blend"));
    ASSERT_TRUE(frame && blend);

    struct Case {
        const char* name;
        int source;
        qvtl::QvID layer;
        bool frameShown;
        const char* expected;
        bool blendShown;
    };
    // The order matters, as the blend row carries its state from case to case: hidden by the model
    // layer, still hidden with a built-in texture, shown by the picture layer, still shown with no
    // texture. The last case names the model layer but an unknown source, and so must leave the
    // row shown.
    const std::vector<Case> cases{
        {"a 3D model layer cannot blend", pyxa::TextureSourceLayer, modelLayer->ID(), true,
         "layerID=1 installerIndex=0", false},
        {"built-in leaves the blend row as it was", pyxa::TextureSourceBuiltIn, picture->ID(), false,
         "layerID=0 installerIndex=1", false},
        {"a picture layer can", pyxa::TextureSourceLayer, picture->ID(), true, "layerID=1 installerIndex=0", true},
        {"none leaves the blend row as it was", pyxa::TextureSourceNone, modelLayer->ID(), false,
         "layerID=0 installerIndex=0", true},
        {"back to the 3D model layer", pyxa::TextureSourceLayer, modelLayer->ID(), true, "layerID=1 installerIndex=0",
         false},
        {"a deleted source layer can", pyxa::TextureSourceLayer, qvtl::QvID::Generate(), true,
         "layerID=1 installerIndex=0", true},
        {"an unknown source changes nothing", 7, modelLayer->ID(), true, "layerID=1 installerIndex=0", true},
    };
    for (const Case& c : cases) {
        texture->Properties()->SetStaticValue("source", c.source);
        // The layer is set even where the source is something else, to show that it is ignored
        // then: the built-in case names the picture layer and the blend row stays hidden all the
        // same.
        texture->Properties()->SetStaticValue("layerID", c.layer);
        composition::UpdateParticleTextureItems(texture, model->Internal(), index, nullptr);
        EXPECT_EQ(frame->IsVisible(), c.frameShown) << c.name;
        EXPECT_EQ(States(texture->ID(), "layerID installerIndex"), c.expected) << c.name;
        EXPECT_EQ(blend->IsVisible(), c.blendShown) << c.name;
    }
}

// Looks for material overrides in a list of layers and for assets in use by a shot, including use
// through shots shown inside it.
TEST_F(RowStatesTest, MaterialOverridesAndModelsAreFoundOnTheTimeline)
{
    auto robot = Model3DAsset::Create(L"/models/robot.obj");
    auto metal = Model3DMaterial::Create(L"Metal");
    robot->AppendMaterial(metal);
    auto chair = Model3DAsset::Create(L"/models/chair.obj");
    auto wood = Model3DMaterial::Create(L"Wood");
    chair->AppendMaterial(wood);
    // Belongs to no model, so it can never be found on a timeline.
    auto loose = Model3DMaterial::Create(L"Loose");
    for (const std::shared_ptr<AbstractAsset>& asset : std::vector<std::shared_ptr<AbstractAsset>>{robot, chair})
        project->Assets().All().PushBack(asset);

    // Puts one instance of the model into a new layer at the end of the given shot.
    const auto addModelLayer = [](const std::shared_ptr<CompositionAsset>& into, const Model3DAsset& asset) {
        auto layer = Model3DLayer::Create(L"M", 640, 360, 0, 300);
        layer->Model3DAssetInstances().PushBack(Model3DAssetInstance::Create(asset));
        layer->SetParentComposition(into->ID(), std::static_pointer_cast<LayerContainer>(into));
        into->Layers().PushBack(layer);
        return layer;
    };
    // The shot shows the nested shot, which holds the chair; the robot is on the shot itself.
    auto shown = AssetLayer::Create(nested->ID(), L"Nested", 0, 300, true, false);
    shown->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(shown);
    auto first = addModelLayer(shot, *robot);
    auto second = addModelLayer(shot, *robot);
    addModelLayer(nested, *chair);
    // The nested shot also shows the shot: the search looks into each shot once.
    auto back = AssetLayer::Create(shot->ID(), L"Back", 0, 300, true, false);
    // Closes a circle: the shot shows the nested shot, which shows the shot again. A search that
    // did not remember the shots it has been in would not come to an end. The circle is also the
    // way from the nested shot to the robot.
    nested->Layers().PushBack(back);

    auto firstOverride = Model3DMaterialOverride::Create(robot->ID(), metal->ID(), L"Metal");
    // Overrides the same material in the second layer. The search has to return the one in the
    // first layer of the list.
    auto secondOverride = Model3DMaterialOverride::Create(robot->ID(), metal->ID(), L"Metal again");
    first->Model3DAssetInstances().At(0)->OverriddenModel3DMaterialList().PushBack(firstOverride);
    second->Model3DAssetInstances().At(0)->OverriddenModel3DMaterialList().PushBack(secondOverride);
    EXPECT_EQ(composition::FindMaterialOverride(metal->ID(), shot->Layers()), firstOverride);
    // The chair's material is in use but nobody overrides it, so the search gives null.
    EXPECT_FALSE(composition::FindMaterialOverride(wood->ID(), shot->Layers()));

    EXPECT_TRUE(composition::IsMaterialModelOnTimeline(metal, shot, project->Assets()));
    EXPECT_TRUE(composition::IsMaterialModelOnTimeline(wood, shot, project->Assets()));
    // Asked from the nested shot, the robot is found through the layer that shows the outer shot.
    EXPECT_TRUE(composition::IsMaterialModelOnTimeline(metal, nested, project->Assets()));
    EXPECT_FALSE(composition::IsMaterialModelOnTimeline(loose, shot, project->Assets()));

    struct Case {
        const char* name;
        std::shared_ptr<AbstractAsset> asset;
        std::shared_ptr<CompositionAsset> in;
        bool expected;
    };
    // This model is neither in the project nor on any layer.
    auto unused = Model3DAsset::Create(L"/models/unused.obj");
    auto other = CompositionAsset::Create(L"Other", shot->Settings());
    // The asset asked for may itself be a shot, as the nested one is here, and a null asset is
    // simply not in use.
    const std::vector<Case> cases{
        {"on the shot's own layer", robot, shot, true},
        {"inside a shown shot", chair, shot, true},
        {"a shown shot itself", nested, shot, true},
        {"through a shot showing its parent", robot, nested, true},
        {"not used", unused, shot, false},
        {"an empty shot", robot, other, false},
        {"no asset", nullptr, shot, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectHelper::HasInstanceOnTimeline(c.asset, c.in, project->Assets()), c.expected) << c.name;
}

// An override can outlive its material. Resetting the model has to cope with that: the row stays
// as the factory built it, the override is cached like any other, and the user is told once per
// model, not once per override.
TEST_F(RowStatesTest, AnOverrideOfAMaterialTheModelLostIsCachedWithItsRowsAsBuiltAndWarnedOnce)
{
    // The model was imported again and lost "Old"; two overrides still name it, a third names a
    // material the model has (switched off, so its own row is hidden).
    auto robot = Model3DAsset::Create(L"/models/robot.obj");
    auto metal = Model3DMaterial::Create(L"Metal");
    robot->AppendMaterial(metal);
    project->Assets().All().PushBack(robot);
    // A fresh ID that no material of the model has.
    const qvtl::QvID lost = qvtl::QvID::Generate();
    auto instance = Model3DAssetInstance::Create(*robot);
    auto first = Model3DMaterialOverride::Create(robot->ID(), lost, L"Old");
    auto second = Model3DMaterialOverride::Create(robot->ID(), lost, L"Old again");
    auto kept = Model3DMaterialOverride::Create(robot->ID(), metal->ID(), L"Metal");
    for (const auto& each : {first, second, kept})
        instance->OverriddenModel3DMaterialList().PushBack(each);
    auto layer = Model3DLayer::Create(L"Robot", 640, 360, 0, 300);
    layer->Model3DAssetInstances().PushBack(instance);
    layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(layer);

    // In place before the reset, so that it can count the messages the reset causes.
    zdtest::ExpectQtMessage warning("no longer has");
    model->Reset();
    EXPECT_EQ(warning.Count(), 1);
    const auto& caches = model->Internal();
    for (const auto& each : {first, second, kept}) {
        // A missing material must not stop the caching half-way: all three overrides are expected
        // in the cache, the sound one coming last.
        EXPECT_EQ(caches.materialOverrideCache.count(each->ID()), 1u);
        const auto row = model->Rows().FindByID(each->ID());
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->Parent()) << "the row is in the tree";
    }
    // The row of a lost material keeps the visible state it was built with. The row of the
    // existing material is hidden because that material is switched off, so the two cases cannot
    // be confused.
    EXPECT_TRUE(model->Rows().FindByID(first->ID())->IsVisible());
    EXPECT_FALSE(model->Rows().FindByID(kept->ID())->IsVisible());

    // A direct call still raises.
    EXPECT_THROW(composition::UpdateMaterialOverrideItems(robot, first, model->Rows(), nullptr), std::invalid_argument);

    // A second reset tells the user nothing new about the same model.
    model->Reset();
    // Still one: which models have been reported is remembered beyond a reset.
    EXPECT_EQ(warning.Count(), 1);
}

// Runs six structure changes forward, back and forward again, so that each insertion, removal and
// move passes the model tester with a live view attached.
TEST_F(RowStatesTest, TheItemModelStaysConsistentThroughStructureCommandsAndTheirUndo)
{
    // The tree shown in a view and watched by the model tester while layers, masks and effects
    // come and go and move through the undoable commands; the row states follow along.
    QTreeView view;
    view.setModel(&model->PropertyTreeModel());
    // The tester checks the item model's rules at every change. In this mode a broken rule ends
    // the program at once, at the change that caused it.
    QAbstractItemModelTester tester(&model->PropertyTreeModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QUndoStack& stack = *document->CommandProcessor().UndoStack();

    auto text = TextLayer::Create(L"Text", 100, 50, 0, 300);
    auto light = LightLayer::Create(L"Light", LightType_Ambient, 0, 300);
    auto picture = Asset(media, true, LayerDimensions_2D, AutoOrient_None);
    // The three layers go in at the places 0, 1 and 2. The order counts for the move at the end,
    // which takes the picture from the last place to the first.
    CommonModel::Push(Common(), new InsertLayerCmd(Common(), text, shot, 0));
    CommonModel::Push(Common(), new InsertLayerCmd(Common(), light, shot, 1));
    CommonModel::Push(Common(), new InsertLayerCmd(Common(), picture, shot, 2));
    CommonModel::Push(Common(), new AppendMaskCmd(Common(), Mask::Create(picture->ID(), L"Mask"), picture));
    auto bend = EffectInstance::Create(qvtl::QvID::Generate(), EffectInstance::GeometryEffect, 1, L"Bend");
    CommonModel::Push(Common(), new InsertEffectInstanceCmd(Common(), bend, text, 0));
    CommonModel::Push(Common(), new MoveLayerCmd(Common(), picture, shot, 0));

    // Looks the row up at each call, because undoing the text layer's insertion removes it and a
    // redo brings rows back.
    const auto material = [&] {
        const auto row = model->Rows().FindByKey(PropertyGroupFactory::GroupKey(text->ID(), "material"));
        return row && row->IsVisible();
    };
    const auto layerRows = [&] { return model->PropertyTreeModel().RootItem()->Children().size(); };
    EXPECT_TRUE(material()) << "a 2D text layer with a geometry effect shows its material";
    EXPECT_EQ(layerRows(), 3u);
    EXPECT_FALSE(model->Rows().FindByKey(TreeItem::MakePropertyKey(picture->ID(), "rotationX"))->IsVisible());

    // The stack's count includes steps that were undone, so it stays the same through both loops
    // and serves as the limit of each.
    const int steps = stack.count();
    for (int i = 0; i < steps; ++i)
        stack.undo();
    EXPECT_EQ(layerRows(), 0u);
    // With the layers gone, nothing may remain in the model's caches, or later lookups would reach
    // objects that are no longer in the shot.
    EXPECT_EQ(model->Internal().CachedCount(), 0u);
    for (int i = 0; i < steps; ++i)
        stack.redo();
    EXPECT_EQ(layerRows(), 3u);
    // The redone effect has to apply the row states again, just as the first insertion did.
    EXPECT_TRUE(material());
    // Undoing the move and the effect's insertion hides the material rows again.
    stack.undo();
    stack.undo();
    // Undo works backwards, so the two steps took back the move and then the effect. The three
    // layers are not touched by either.
    EXPECT_EQ(layerRows(), 3u);
    EXPECT_FALSE(material());
}
