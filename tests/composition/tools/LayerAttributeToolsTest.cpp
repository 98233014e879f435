// One attribute on several layers: one undo step per call, with layers that have the value
// already or to which the attribute does not apply passed over, and no step when nothing
// changes; dimensions, targets and alignment in time.

#include "support/BoxAnswerer.h"
#include "support/ShotModelFixture.h"

#include "commands/CompositionContentsRange.h"
#include "common/CommandProcessor.h"
#include "common/ModelManager.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "support/NewModelManager.h"
#include "timeline/CanSetAsParent.h"

#include <QMessageBox>
#include <QUndoStack>

#include <functional>
#include <tuple>

using namespace kesp::ui;
using namespace kesp::ledra;
namespace Tools = composition::CompositionTools;

namespace {

// Calls the layer attribute tools on a small shot and checks the changed values against the
// document's undo stack, where a skipped layer or an unchanged value must leave no step. Layers
// that a test adds, and values it sets on them directly, leave no step either, so the stack counts
// the tools' work alone. Tests that make layers 3D through the tool either add a camera first or
// answer the camera question through a BoxAnswerer. The last tests also call the range and circle
// checks directly, beside the tools that give the same answers.
class LayerAttributeToolsTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        // The fixture's layer runs from frame 10 to 60, so it is 50 frames long; the alignment
        // test relies on this.
        BuildShot(10, 60);
        // Unrolling a nested shot plans through the document's models.
        document->SetModelManager(zdtest::NewModelManager(document));
    }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    // Makes a layer over frames 0 to 100 with a null asset ID. Tests about nested shots give it an
    // asset afterwards, since what the ID names decides whether the layer can be unrolled.
    std::shared_ptr<AssetLayer> Asset(bool video, bool audio)
    {
        auto added = AssetLayer::Create(qvtl::QvID::Null(), L"Asset", 0, 100, video, audio);
        AddLayer(added);
        return added;
    }
};

using Operation = std::function<void(const std::shared_ptr<composition::CompositionModel>&, const LayerPtr&)>;

struct AttributeCase {
    const char* name;
    Operation operation;
    // The layer the case runs on: 0 a video with sound, 1 audio-only media, 2 a silent video,
    // 3 a video with the value already, 4 a 3D Unrolled video.
    int layer;
    const char* undoText; // null: no step
};

} // namespace

TEST_F(LayerAttributeToolsTest, EachOperationChangesOnlyWhereItAppliesAsOneStep)
{
    // Each operation wraps one tool with a fixed value, and these values are the ones layer 3 gets
    // before the call, so that the tool then finds nothing to change.
    const Operation visible = [](const auto& m, const LayerPtr& l) { Tools::SetLayersVisible(m, {l}, false); };
    const Operation blur = [](const auto& m, const LayerPtr& l) { Tools::SetLayersMotionBlur(m, {l}, true); };
    const Operation blend = [](const auto& m, const LayerPtr& l) { Tools::SetLayersBlendMode(m, {l}, Blend_Add); };
    const Operation mute = [](const auto& m, const LayerPtr& l) { Tools::SetLayersMuted(m, {l}, true); };
    const Operation dimension = [](const auto& m, const LayerPtr& l) {
        Tools::SetLayerDimensions(m, {l}, LayerDimensions_3DPlane);
    };
    const char* V = "Set Layer(s) Visible";
    const char* B = "Set Layer Motion Blur";
    const char* M = "Set Layer Blend Mode(s)";
    const char* U = "Set Layer(s) Muted";
    const char* D = "Set Layer Dimension(s)";
    // The rows follow from what a layer has. Audio alone (1) has no picture, so it takes just
    // mute; a silent video (2) takes the rest but not mute. Blend mode is also tried on an
    // unrolled layer (4), which does not take it. A null text expects an empty stack.
    const AttributeCase cases[] = {
        {"visible", visible, 0, V},
        {"visible", visible, 1, nullptr},
        {"visible", visible, 2, V},
        {"visible", visible, 3, nullptr},
        {"blur", blur, 0, B},
        {"blur", blur, 1, nullptr},
        {"blur", blur, 2, B},
        {"blur", blur, 3, nullptr},
        {"blend", blend, 0, M},
        {"blend", blend, 1, nullptr},
        {"blend", blend, 2, M},
        {"blend", blend, 3, nullptr},
        {"blend", blend, 4, nullptr},
        {"mute", mute, 0, U},
        {"mute", mute, 1, U},
        {"mute", mute, 2, nullptr},
        {"mute", mute, 3, nullptr},
        {"dimension", dimension, 0, D},
        {"dimension", dimension, 1, nullptr},
        {"dimension", dimension, 2, D},
        {"dimension", dimension, 3, nullptr},
    };
    // A camera, so that 3D layers need no question.
    AddLayer(CameraLayer::Create(L"Camera", 0, 100));
    for (const AttributeCase& c : cases) {
        const bool video = c.layer != 1;
        const bool audio = c.layer != 2;
        const auto subject = Asset(video, audio);
        if (c.layer == 3) {
            // Set on the layer itself, not through the tools. The five values equal those of the
            // operations above, so one subject serves as the unchanged case for each.
            subject->SetVisible(false);
            subject->SetMotionBlur(true);
            subject->SetBlendMode(Blend_Add);
            subject->SetMuted(true);
            subject->SetDimension(LayerDimensions_3DPlane);
        }
        if (c.layer == 4)
            subject->SetDimension(LayerDimensions_3DUnrolled);
        Stack().clear();
        c.operation(model, subject);
        if (!c.undoText) {
            EXPECT_EQ(Stack().count(), 0) << c.name << " on " << c.layer;
            continue;
        }
        ASSERT_EQ(Stack().count(), 1) << c.name << " on " << c.layer;
        EXPECT_EQ(Stack().text(0), QString::fromLatin1(c.undoText)) << c.name << " on " << c.layer;
    }
}

TEST_F(LayerAttributeToolsTest, CameraQuestionComesFirstAndAYesAddsOnlyTheCamera)
{
    auto text = std::static_pointer_cast<AbstractLayer>(TextLayer::Create(L"Title", 100.0f, 20.0f, 0, 100));
    AddLayer(text);
    {
        // The BoxAnswerer answers message boxes while it is in scope and notes their texts. The
        // block ends it before the next one, with another answer, begins.
        zdtest::BoxAnswerer boxes(QMessageBox::Cancel);
        Tools::SetLayerDimensions(model, {text}, LayerDimensions_3DPlane);
        EXPECT_EQ(boxes.texts.size(), 1);
    }
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_EQ(text->Dimension(), LayerDimensions_2D);

    // The layer already has the value asked for below, so it needs no change itself. The shot
    // still has no camera, the question comes up, and Yes leaves a single step that holds the new
    // camera.
    text->SetDimension(LayerDimensions_3DPlane);
    {
        zdtest::BoxAnswerer boxes(QMessageBox::Yes);
        Tools::SetLayerDimensions(model, {text}, LayerDimensions_3DPlane);
    }
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Layer Dimension(s)"));
    ASSERT_EQ(shot->Layers().size(), 3u);
    EXPECT_EQ(shot->Layers().At(0)->Type(), LayerType_Camera);
    EXPECT_EQ(shot->Layers().At(0)->Name(), L"New Camera");

    // Text takes no unrolling; a nested shot's layer does, a media layer does not.
    Stack().clear();
    Tools::SetLayerDimensions(model, {text, layer}, LayerDimensions_3DUnrolled);
    EXPECT_EQ(Stack().count(), 0);
    auto nested = CompositionAsset::Create(L"Nested", shot->Settings());
    project->Assets().All().PushBack(nested);
    auto holder = Asset(true, false);
    holder->SetAssetID(nested->ID());
    Tools::SetLayerDimensions(model, {holder}, LayerDimensions_3DUnrolled);
    EXPECT_EQ(holder->Dimension(), LayerDimensions_3DUnrolled);
}

TEST_F(LayerAttributeToolsTest, UnrollingAShotThatHoldsThisOneIsRefusedOnce)
{
    AddLayer(CameraLayer::Create(L"Camera", 0, 100));
    auto nested = CompositionAsset::Create(L"Nested", shot->Settings());
    project->Assets().All().PushBack(nested);
    // The nested shot shows this shot in turn.
    auto back = AssetLayer::Create(shot->ID(), L"Back", 0, 100, true, false);
    back->SetParentComposition(nested->ID(), std::static_pointer_cast<LayerContainer>(nested));
    nested->Layers().PushBack(back);
    auto plain = AssetLayer::Create(qvtl::QvID::Null(), L"Plain", 0, 100, true, false);
    auto other = CompositionAsset::Create(L"Other", shot->Settings());
    project->Assets().All().PushBack(other);
    plain->SetAssetID(other->ID());
    AddLayer(plain);
    // Unrolling this layer would lead from shot to nested, through back to shot again, without
    // end. The layer plain shows a shot with no layers and leads nowhere.
    auto cyclic = Asset(true, false);
    cyclic->SetAssetID(nested->ID());
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    // The refusal of one layer does not stop the other: plain is unrolled, cyclic stays 2D, and
    // there is one message and one step. The camera added above keeps its question out of the
    // noted texts.
    Tools::SetLayerDimensions(model, {plain, cyclic}, LayerDimensions_3DUnrolled);
    EXPECT_EQ(boxes.texts,
              QStringList{
                  QStringLiteral("Could not change layer dimension as this would have led to a cyclical dependency.")});
    EXPECT_EQ(plain->Dimension(), LayerDimensions_3DUnrolled);
    EXPECT_EQ(cyclic->Dimension(), LayerDimensions_2D);
    EXPECT_EQ(Stack().count(), 1);
}

TEST_F(LayerAttributeToolsTest, TargetOfA3DLayerResetsItsAnimatedOrientationInOneStep)
{
    AddLayer(CameraLayer::Create(L"Camera", 0, 100));
    auto target = Asset(true, false);
    layer->SetDimension(LayerDimensions_3DPlane);
    auto& properties = *layer->Properties();
    const PropertyValue initial = properties.StaticValue("orientation");
    // Both key frames hold the default value. What counts is that the property is animated: the
    // tool has to remove the key frames, not just set a value.
    properties.KeyFrames("orientation").Add(KeyFrame::Create(0, properties.DefaultValue("orientation"), 1));
    properties.KeyFrames("orientation").Add(KeyFrame::Create(400, properties.DefaultValue("orientation"), 1));
    ASSERT_FALSE(properties.IsStatic("orientation"));

    Tools::SetTargetLayer(model, {layer}, target->ID());
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(layer->AutoOrientationLayerID(), target->ID());
    EXPECT_TRUE(properties.IsStatic("orientation"));
    EXPECT_TRUE(properties.StaticValue("orientation") == properties.DefaultValue("orientation"));
    // The single undo brings back three things: the null target, both key frames and the static
    // value from before, which is why initial was saved.
    Stack().undo();
    EXPECT_TRUE(layer->AutoOrientationLayerID().IsNull());
    EXPECT_EQ(properties.KeyFrames("orientation").Count(), 2);
    EXPECT_TRUE(properties.StaticValue("orientation") == initial);
}

TEST_F(LayerAttributeToolsTest, AudioOnlyLayersTakeNoParentNorTarget)
{
    auto sound = Asset(false, true);
    Tools::SetLayerParents(model, {sound}, layer->ID());
    Tools::SetTargetLayer(model, {sound}, layer->ID());
    EXPECT_TRUE(sound->ParentLayerID().IsNull());
    EXPECT_TRUE(sound->AutoOrientationLayerID().IsNull());
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(LayerAttributeToolsTest, AlignKeepsTheLengthAndSkipsLayersAlreadyThere)
{
    Tools::AlignLayersToFrame(model, {layer}, 0);
    EXPECT_EQ(layer->StartFrame(), 0);
    EXPECT_EQ(layer->EndFrame(), 50);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Align Layer(s) to Frame"));
    // The first call turned 10 to 60 into 0 to 50. The layer now starts at 0, so this one finds
    // nothing to do and adds no step.
    Tools::AlignLayersToFrame(model, {layer}, 0);
    EXPECT_EQ(Stack().count(), 1);
}

TEST_F(LayerAttributeToolsTest, InAndOutToContentsCoverTheLayersOrTheWholeShot)
{
    shot->Settings().SetFrameCount(300);
    layer->SetStartFrame(20);
    layer->SetEndFrame(80);
    // The range runs from the earliest start to the latest end: 20 of the first layer and 120 of
    // this one, not 30 or 80.
    AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Later", 30, 120, true, true));
    Tools::SetInOutToContents(model);
    EXPECT_EQ(shot->InPoint(), 20);
    EXPECT_EQ(shot->OutPoint(), 120);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set In/Out Points To Contents"));
    Tools::SetInOutToContents(model);
    EXPECT_EQ(Stack().count(), 1);

    // Neither -1 can be a result, so the checks show that both values are written even when the
    // function returns false for a shot without layers; it then gives the full range, 0 to 300.
    int first = -1;
    int last = -1;
    auto empty = CompositionAsset::Create(L"Empty", shot->Settings());
    EXPECT_FALSE(common::CompositionContentsRange(*empty, first, last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 300);
    // Layers that meet at one frame still cover one frame, also at the shot's end.
    for (auto [at, expectedFirst, expectedLast] : {std::tuple{50, 50, 51}, std::tuple{300, 299, 300}}) {
        auto point = CompositionAsset::Create(L"Point", shot->Settings());
        // Start and end are the same frame. At 50 the end moves on to 51; at 300 it cannot pass
        // the frame count of 300, so the start moves back to 299.
        auto only = AssetLayer::Create(qvtl::QvID::Null(), L"Only", at, at, true, true);
        point->Layers().PushBack(only);
        EXPECT_TRUE(common::CompositionContentsRange(*point, first, last));
        EXPECT_EQ(first, expectedFirst) << at;
        EXPECT_EQ(last, expectedLast) << at;
    }
}

TEST_F(LayerAttributeToolsTest, OneCircleTestServesParentsAndTargets)
{
    auto second = Asset(true, false);
    auto third = Asset(true, false);
    EXPECT_TRUE(composition::CanSetAsParent(model, layer->ID(), second->ID()));
    EXPECT_TRUE(composition::CanSetAsParent(model, layer->ID(), qvtl::QvID::Null()));
    EXPECT_FALSE(composition::CanSetAsParent(model, layer->ID(), layer->ID()));
    second->SetParentLayerID(layer->ID());
    // second now has layer as its parent, so layer under second would close a circle. Before that
    // the same question gave true.
    EXPECT_FALSE(composition::CanSetAsParent(model, layer->ID(), second->ID()));
    // A target chain leading back closes the circle as well.
    third->SetAutoOrientationLayerID(layer->ID());
    EXPECT_FALSE(composition::CanSetAsParent(model, layer->ID(), third->ID()));
    // Allowed, because the way up from second leads to layer and ends there, without reaching
    // third.
    EXPECT_TRUE(composition::CanSetAsParent(model, third->ID(), second->ID()));

    // The parent edit asks the same test: B refused for A while A is B's parent, C still gets B.
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    Tools::SetLayerParents(model, {layer, third}, second->ID());
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(layer->ParentLayerID().IsNull());
    EXPECT_EQ(third->ParentLayerID(), second->ID());
    EXPECT_EQ(Stack().count(), 1);
}
