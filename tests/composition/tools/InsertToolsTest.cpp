// New layers and 3D model instances entering a composite shot: where they land, how long they
// last, what becomes selected and the camera question before 3D layers.

#include "ToolsShotFixture.h"

#include "composition/dragdrop/CompositionDropDelegate.h"

#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "support/TempFolder.h"

#include <QImage>

using namespace kesp::ui;
using namespace kesp::ui::common;
using namespace kesp::ledra;
namespace Tools = kesp::ui::composition::CompositionTools;

namespace {

// Runs the insert tools against a small composite shot and checks position, start and end frames,
// selection and undo steps of what enters it. The tests call the functions in Tools directly or,
// in the last one, drop through a delegate that answers with a fixed layer and instance. Shot,
// model, project and undo stack come from the base fixture, and the expected ends rest on the shot
// having 100 frames. The camera question goes through the replaceable Tools::QuestionBox, which a
// test may swap and TearDown puts back.
class InsertToolsTest : public zdtest::ToolsShotFixture {
public:
    void TearDown() override
    {
        // The function installed by Answer() captures this test object, and QuestionBox outlives
        // it. Without the reset, a question in a later test would call into a destroyed object.
        Tools::QuestionBox = Tools::DefaultQuestionBox;
        zdtest::ToolsShotFixture::TearDown();
    }
    /// A plane asset of the project and a layer of it over the frames.
    std::shared_ptr<AbstractLayer> PlaneLayer(int start, int end)
    {
        const auto plane = SolidAsset::Create(L"Plane", KespColor(1, 0, 0, 1, false), 64, 32, 1.0);
        project->Assets().All().PushBack(plane);
        return AssetLayer::Create(plane->ID(), L"Plane", start, end, true, false);
    }
    // Compares pointers, not IDs. A layer that is not in the shot yields size(), which no real
    // index equals, so a check for an expected position fails.
    std::size_t IndexOf(const std::shared_ptr<AbstractLayer>& wanted) const
    {
        for (std::size_t i = 0; i < shot->Layers().size(); ++i)
            if (shot->Layers().At(i) == wanted)
                return i;
        return shot->Layers().size();
    }
    // Replaces the message box by a function that shows nothing, notes text and key as one string
    // and returns the given button. It stays in force until the next call or TearDown.
    void Answer(QMessageBox::StandardButton button)
    {
        Tools::QuestionBox = [this, button](QWidget*, const QString& text, QMessageBox::StandardButtons,
                                            QMessageBox::StandardButton, const QString& key) {
            questions.append(text + QStringLiteral(" | ") + key);
            return int(button);
        };
    }
    QStringList questions;
};

TEST_F(InsertToolsTest, InsertedLayersKeepOrGetTheirStartAndPicturesPlanesAndModelsEndAtTheShotsEnd)
{
    struct Case {
        const char* name;
        int startFrame;
        std::function<std::shared_ptr<AbstractLayer>(InsertToolsTest&)> make;
        int start, end; // expected
    };
    // A startFrame of 0 leaves the layer's own start alone; another value moves the layer with its
    // length. A plane of 0 to 150 moved to 30 would reach 180 and is cut to 100. A plane of 0 to
    // 50 moved to 120 becomes 120 to 170: it starts past the shot's 100 frames, and an end cut to
    // 100 would lie before its start.
    const std::vector<Case> cases = {
        {"start 0 keeps the start", 0, [](InsertToolsTest& t) { return t.PlaneLayer(10, 40); }, 10, 40},
        {"start 0, a longer plane ends at the frame count", 0, [](InsertToolsTest& t) { return t.PlaneLayer(0, 150); },
         0, 100},
        {"moved plane cut at the end", 30, [](InsertToolsTest& t) { return t.PlaneLayer(0, 150); }, 30, 100},
        {"a start at the frame count cuts nothing", 100, [](InsertToolsTest& t) { return t.PlaneLayer(0, 150); }, 100,
         250},
        {"a start past it cuts nothing", 120, [](InsertToolsTest& t) { return t.PlaneLayer(0, 50); }, 120, 170},
        {"a 3D model layer is cut", 30,
         [](InsertToolsTest&) { return std::shared_ptr<AbstractLayer>(Model3DLayer::Create(L"M", 64, 32, 0, 150)); },
         30, 100},
        {"a text layer is not cut", 30,
         [](InsertToolsTest&) { return std::shared_ptr<AbstractLayer>(TextLayer::Create(L"T", 64, 32, 0, 150)); }, 30,
         180},
        {"an asset layer of a medium is not cut", 30,
         [](InsertToolsTest&) {
             // The null ID leads to no plane or picture, so the layer counts as a medium and keeps
             // its 150 frames, from 30 to 180.
             return std::shared_ptr<AbstractLayer>(AssetLayer::Create(qvtl::QvID::Null(), L"A", 0, 150, true, true));
         },
         30, 180},
    };
    for (const Case& c : cases) {
        const auto added = c.make(*this);
        // InsertLayers hands back the IDs to select through this map, so each case starts with an
        // empty one. The shot is not reset: layers of earlier cases move down as the next goes in
        // at index 0.
        QHash<int, QList<qvtl::QvID>> selection;
        Tools::InsertLayers(model, {added}, 0, selection, c.startFrame);
        EXPECT_EQ(added->StartFrame(), c.start) << c.name;
        EXPECT_EQ(added->EndFrame(), c.end) << c.name;
        EXPECT_EQ(IndexOf(added), 0u) << c.name;
        EXPECT_EQ(selection.value(DataUtilities::LayerDataType(added->Type())), QList<qvtl::QvID>{added->ID()})
            << c.name;
    }
}

TEST_F(InsertToolsTest, ThreeLayersAtIndexTwoStandInOrderAndLeaveOneUndoStep)
{
    const std::size_t before = shot->Layers().size();
    const QList<std::shared_ptr<AbstractLayer>> three = {PlaneLayer(0, 10), PlaneLayer(0, 20), PlaneLayer(0, 30)};
    Stack().clear();
    QHash<int, QList<qvtl::QvID>> selection;
    Tools::InsertLayers(model, three, 2, selection, 0);
    ASSERT_EQ(shot->Layers().size(), before + 3);
    // The list's order is the order in the shot: 2, 3, 4. Putting each layer in at index 2 without
    // counting up would leave them reversed.
    EXPECT_EQ(IndexOf(three[0]), 2u);
    EXPECT_EQ(IndexOf(three[1]), 3u);
    EXPECT_EQ(IndexOf(three[2]), 4u);
    EXPECT_EQ(selection.value(TypeAssetLayer).size(), 3);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Layer(s)"));
    Stack().undo();
    EXPECT_EQ(shot->Layers().size(), before);
    // Past the end: refused before anything is inserted.
    EXPECT_THROW(Tools::InsertLayers(model, {PlaneLayer(0, 5)}, qint64(before) + 1, selection, 0), std::out_of_range);
    EXPECT_EQ(shot->Layers().size(), before);
}

TEST_F(InsertToolsTest, InsertLayerGoesAboveTheTopmostSelectedLayerAndAloneBecomesSelected)
{
    // Six layers: the fixture's four and two planes.
    AddLayer(PlaneLayer(0, 10));
    AddLayer(PlaneLayer(0, 10));
    ASSERT_EQ(shot->Layers().size(), 6u);
    const auto third = shot->Layers().At(3);
    const auto fifth = shot->Layers().At(5);
    const auto plane = SolidAsset::Create(L"Backdrop", KespColor(0, 1, 0, 1, false), 64, 32, 1.0);
    project->Assets().All().PushBack(plane);

    struct Case {
        const char* name;
        QList<std::shared_ptr<AbstractLayer>> selected;
        int frame;
        std::size_t index;
    };
    // The first case selects the lower layer before the upper one: the new layer goes to index 3,
    // the smaller of 3 and 5, not to the position of the layer named first. With nothing selected
    // it goes to the top, index 0.
    const std::vector<Case> cases = {
        {"layers 3 and 5 selected", {fifth, third}, 20, 3},
        {"nothing selected", {}, 0, 0},
        {"the last frame", {}, 99, 0},
    };
    for (const Case& c : cases) {
        SelectLayers(c.selected);
        const std::size_t count = shot->Layers().size();
        Tools::InsertLayer(model, plane, c.frame);
        ASSERT_EQ(shot->Layers().size(), count + 1) << c.name;
        const auto added = shot->Layers().At(c.index);
        EXPECT_EQ(std::static_pointer_cast<AssetLayer>(added)->AssetID(), plane->ID()) << c.name;
        EXPECT_EQ(added->StartFrame(), c.frame) << c.name;
        EXPECT_EQ(added->EndFrame(), 100) << c.name << ": a plane lasts to the shot's end";
        EXPECT_EQ(Tools::SelectedLayers(*model), (std::set<std::shared_ptr<AbstractLayer>>{added})) << c.name;
        // The end is the frame after the layer's last one. Here it is 100, while the shot's frames
        // run from 0 to 99, so the playhead stops at 99 whatever frame the plane starts at.
        EXPECT_EQ(model->PlayheadFrame(), 99) << c.name << ": its end, at most the last frame";
    }
}

TEST_F(InsertToolsTest, AnImageInsertedAtTheLastFrameEndsAtTheShotsEnd)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path(QStringLiteral("still.png"));
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path));
    const auto still = ImageAsset::Create(path.toStdWString());
    project->Assets().All().PushBack(still);
    Tools::InsertLayer(model, still, 99);
    const auto added = shot->Layers().At(0);
    // static_pointer_cast checks nothing at run time, so the type has to be certain before the
    // next line.
    ASSERT_EQ(added->Type(), LayerType_Asset);
    ASSERT_EQ(std::static_pointer_cast<AssetLayer>(added)->AssetID(), still->ID());
    EXPECT_EQ(added->StartFrame(), 99);
    // Start 99 is still below the frame count of 100, so the cut applies and leaves a layer of one
    // frame.
    EXPECT_EQ(added->EndFrame(), 100);
    EXPECT_EQ(model->PlayheadFrame(), 99);
}

TEST_F(InsertToolsTest, AnInstanceOnOneOfTwoSelectedModelLayersIsCopiedIntoTheOther)
{
    const auto other = std::static_pointer_cast<Model3DLayer>(AddLayer(Model3DLayer::Create(L"Other", 64, 32, 0, 100)));
    const auto third = std::static_pointer_cast<Model3DLayer>(AddLayer(Model3DLayer::Create(L"Third", 64, 32, 0, 100)));
    // Both model layers are selected, and this is what spreads the insertion: the target passed
    // below is one of them, so the other receives a copy.
    Select({{TypeAssetLayer + 7, {modelLayer->ID(), other->ID()}}});
    const auto dropped = Model3DAssetInstance::Create(qvtl::QvID::Generate(), L"Dropped", qvtl::QvID::Generate(), L"R");
    QHash<int, QList<qvtl::QvID>> selection;
    Tools::InsertModel3DInstance(model, {dropped}, modelLayer, 0, selection);
    ASSERT_EQ(modelLayer->Model3DAssetInstances().Count(), 2u);
    EXPECT_EQ(modelLayer->Model3DAssetInstances().At(0), dropped);
    ASSERT_EQ(other->Model3DAssetInstances().Count(), 1u);
    const auto copy = other->Model3DAssetInstances().At(0);
    // The copy needs an ID of its own, since selections name instances by ID and two with the same
    // one could not be told apart.
    EXPECT_NE(copy->ID(), dropped->ID());
    EXPECT_EQ(copy->Name(), dropped->Name());
    EXPECT_EQ(selection.value(TypeModel3DInstance), (QList<qvtl::QvID>{dropped->ID(), copy->ID()}));

    // On a layer that is not selected: only that layer.
    const auto alone = Model3DAssetInstance::Create(qvtl::QvID::Generate(), L"Alone", qvtl::QvID::Generate(), L"R");
    // Emptied so that the list checked below holds just what the next call reports. The model's
    // own selection still has the two other layers, which must get nothing this time.
    selection.clear();
    Tools::InsertModel3DInstance(model, {alone}, third, 0, selection);
    EXPECT_EQ(third->Model3DAssetInstances().Count(), 1u);
    EXPECT_EQ(other->Model3DAssetInstances().Count(), 1u);
    EXPECT_EQ(modelLayer->Model3DAssetInstances().Count(), 2u);
    EXPECT_EQ(selection.value(TypeModel3DInstance), QList<qvtl::QvID>{alone->ID()});

    // An animation on one of two selected instances: a copy after the other's animations.
    const auto walk = Model3DAnimationAssetInstance::Create(qvtl::QvID::Generate(), L"Run");
    Select({{TypeModel3DInstance, {instance->ID(), copy->ID()}}});
    selection.clear();
    Tools::InsertModel3DAnimationInstance(model, {walk}, instance, 0, selection);
    ASSERT_EQ(instance->AnimationInstances().Count(), 2u);
    // The given index holds for the target: walk stands before the animation that instance already
    // had. The copy had none, so its list now has one entry.
    EXPECT_EQ(instance->AnimationInstances().At(0), walk);
    ASSERT_EQ(copy->AnimationInstances().Count(), 1u);
    EXPECT_NE(copy->AnimationInstances().At(0)->ID(), walk->ID());
    EXPECT_EQ(selection.value(TypeModel3DAnimationInstance).size(), 2);
}

TEST_F(InsertToolsTest, TheCameraQuestionBeforeThreeDimensionalLayers)
{
    const QString question =
        QStringLiteral("To create this layer you must first add a camera.\n\nDo you want to add a camera?"
                       " | ShowAddCameraDialog");
    // Neither layer is put into the shot: the call settles whether a camera is needed, and
    // inserting the layers is left to its caller.
    const auto flat = PlaneLayer(0, 10);
    const auto deep = PlaneLayer(0, 10);
    deep->SetDimension(LayerDimensions_3DPlane);
    struct Case {
        const char* name;
        QList<std::shared_ptr<AbstractLayer>> layers;
        QMessageBox::StandardButton answer;
        int result;
        bool asked;
    };
    // The result is 0 when nothing was asked, 1 when the user declined and 2 when a camera was
    // added. One 3D layer among flat ones is enough for the question. The order of the cases
    // matters: the third adds the camera that lets the fourth pass without a question.
    const std::vector<Case> cases = {
        {"2D only", {flat}, QMessageBox::Yes, 0, false},
        {"3D, declined", {flat, deep}, QMessageBox::Cancel, 1, true},
        {"3D, agreed", {deep}, QMessageBox::Yes, 2, true},
        {"the shot is 3D now", {deep}, QMessageBox::Yes, 0, false},
    };
    for (const Case& c : cases) {
        Answer(c.answer);
        questions.clear();
        const std::size_t count = shot->Layers().size();
        EXPECT_EQ(Tools::InsertLayerNeedingCamera(model, c.layers), c.result) << c.name;
        EXPECT_EQ(questions, c.asked ? QStringList{question} : QStringList()) << c.name;
        EXPECT_EQ(shot->Layers().size(), count + (c.result == 2 ? 1 : 0)) << c.name;
        if (c.result == 2) {
            EXPECT_EQ(shot->Layers().At(0)->Type(), LayerType_Camera) << c.name;
            EXPECT_EQ(shot->Layers().At(0)->EndFrame(), 100) << c.name;
        }
    }
}

} // namespace

namespace {

/// A view's drop delegate whose point always lies on one layer's rows of the property tree.
class OnALayersRows : public kesp::ui::composition::CompositionDropDelegate {
public:
    OnALayersRows(std::shared_ptr<kesp::ui::composition::CompositionModel> model, std::shared_ptr<AbstractLayer> layer,
                  std::shared_ptr<Model3DAssetInstance> instance)
        : m_model(std::move(model))
        , m_layer(std::move(layer))
        , m_instance(std::move(instance))
    {
    }
    int DropTargetType() const override { return 1; }
    std::shared_ptr<kesp::ui::composition::CompositionModel> Model() const override { return m_model; }
    // The point is ignored, so DropExternal gets the same layer whatever position it asks about,
    // and the test needs no view with real rows.
    std::shared_ptr<AbstractLayer> ItemAt(const QPoint&) const override { return m_layer; }
    std::shared_ptr<Model3DAssetInstance> ModelInstanceAt(const QPoint&) const override { return m_instance; }

private:
    std::shared_ptr<kesp::ui::composition::CompositionModel> m_model;
    std::shared_ptr<AbstractLayer> m_layer;
    std::shared_ptr<Model3DAssetInstance> m_instance;
};

TEST_F(InsertToolsTest, InstancesDroppedOnAModelLayersRowsGoIntoItAsOneStepAndBecomeTheSelection)
{
    const auto other = std::static_pointer_cast<Model3DLayer>(AddLayer(Model3DLayer::Create(L"Other", 64, 32, 0, 100)));
    Select({{TypeAssetLayer + 7, {modelLayer->ID(), other->ID()}}});
    Stack().clear();
    const std::size_t layers = shot->Layers().size();
    OnALayersRows delegate(model, modelLayer, instance);
    const auto dropped = Model3DAssetInstance::Create(qvtl::QvID::Generate(), L"Dropped", qvtl::QvID::Generate(), L"R");
    DropManager::DropData data;
    data.dropIndex = 1;
    // boost::any gives its value back only as the exact type put in, here a shared_ptr to
    // Model3DAssetInstance, so the type under each key matters.
    delegate.DropExternal({{TypeModel3DInstance, {boost::any(dropped)}}}, data);
    EXPECT_EQ(shot->Layers().size(), layers) << "no new layer";
    ASSERT_EQ(modelLayer->Model3DAssetInstances().Count(), 2u);
    EXPECT_EQ(modelLayer->Model3DAssetInstances().At(1), dropped);
    ASSERT_EQ(other->Model3DAssetInstances().Count(), 1u);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert 3D Model Instance(s)"));
    // Read from the model, not from a map passed in: a drop through the delegate sets the
    // selection itself.
    EXPECT_EQ(model->Selection().value(TypeModel3DInstance),
              (QList<qvtl::QvID>{dropped->ID(), other->Model3DAssetInstances().At(0)->ID()}));

    // An animation dropped on the instance's rows: after its own, one step.
    const auto run = Model3DAnimationAssetInstance::Create(qvtl::QvID::Generate(), L"Run");
    // Without a drop index the animation goes to the end. The instance has one already, so run
    // lands at position 1.
    data.hasDropIndex = false;
    delegate.DropExternal({{TypeModel3DAnimationInstance, {boost::any(run)}}}, data);
    ASSERT_EQ(instance->AnimationInstances().Count(), 2u);
    EXPECT_EQ(instance->AnimationInstances().At(1), run);
    ASSERT_EQ(Stack().count(), 2);
    EXPECT_EQ(Stack().text(1), QStringLiteral("Insert 3D Model Animation Instance(s)"));
    // Undo runs backwards: first the animation leaves the instance, then the two dropped instances
    // leave their layers in one go.
    Stack().undo();
    Stack().undo();
    EXPECT_EQ(modelLayer->Model3DAssetInstances().Count(), 1u);
    EXPECT_EQ(other->Model3DAssetInstances().Count(), 0u);
    EXPECT_EQ(instance->AnimationInstances().Count(), 1u);
}

} // namespace
