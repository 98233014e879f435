// Moving layers with their grade-layer picks, finding the layer of an object, layer dimensions
// with their effects, masks and alignment, and replacing a layer's asset.

#include "StructureFixture.h"

#include "commands/MoveLayerCmd.h"
#include "commands/ReplaceLayerAssetCmd.h"
#include "commands/SetLayerDimensionsCmd.h"
#include "common/CommandTransaction.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/layers/TextLayer.h"

#include <boost/any.hpp>
#include <boost/variant/get.hpp>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

using Lines = std::vector<std::string>;

// Adds nothing to the fixture; the type only gives these tests a suite name of their own.
class LayerStructure : public zdtest::StructureFixture { };

TEST_F(LayerStructure, MovingToTheLayerCountAppendsOneMoreIsRefused)
{
    // The shot holds layer (0), light (1), camera (2).
    zdtest::MoveRecorder moves;
    moves.SetModel(model);
    // There are three layers, so 3 is one past the last index and is accepted as "to the end". The
    // light leaves its place at 1 and ends at 2, behind the camera.
    Push(new MoveLayerCmd(model, light, composition, 3));
    EXPECT_EQ(composition->Layers().IndexOf(light), 2u);
    Stack().undo();
    EXPECT_EQ(composition->Layers().IndexOf(light), 1u);

    // An explicit try block is used because the message is checked as well as the type.
    // ADD_FAILURE is reached only if the constructor does not throw.
    try {
        CommandTransaction transaction(model, QStringLiteral("Move"));
        new MoveLayerCmd(model, light, composition, 4);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "Index to insert layer is out of range.");
    }
    const auto stranger = SolidLayer(L"Stranger");
    // A layer that is not in the project's shot cannot be moved. std::out_of_range derives from
    // std::logic_error, so this check would accept either.
    EXPECT_THROW(new MoveLayerCmd(model, stranger, composition, 0), std::logic_error);
    // The one entry is the first move: undoing it left it on the stack, and neither refused move
    // added anything.
    EXPECT_EQ(Stack().count(), 1);

    // A move into another shot must change the layer's parent as well as its position, and undo
    // has to restore both, including the old index 2.
    auto* move = new MoveLayerCmd(model, camera, other, 0);
    EXPECT_EQ(move->text(), QStringLiteral("Move Layer"));
    Push(move);
    EXPECT_EQ(other->Layers().IndexOf(camera), 0u);
    EXPECT_EQ(camera->ParentCompositionID(), other->ID());
    Stack().undo();
    EXPECT_EQ(composition->Layers().IndexOf(camera), 2u);
    EXPECT_EQ(moves.last.oldParentID, other->ID()) << "undo names the target as the old parent";
    EXPECT_EQ(moves.last.newParentID, composition->ID());
    EXPECT_EQ(moves.last.newIndex, 2u);
}

TEST_F(LayerStructure, MovingALayerBelowItsPickedGradeClearsThePick)
{
    // layer (0), light (1), grade (2), camera (3); the layer's effect picks the grade.
    const auto grade = Grade(L"Grade");
    // Puts the grade between the light and the camera, so the layer can be moved to places on
    // either side of it.
    InsertAt(grade, 2);
    const auto effect = MakeEffect(EffectInstance::VisualEffect, {"gradePick"});
    Attach(effect, layer);
    Pick(effect, "gradePick", grade->ID());
    struct Row {
        uint64_t target;
        bool cleared;
    };
    // A pick holds only while the layer lies above the grade, that is, at a smaller index. Target
    // 1 still leaves the grade below the layer; targets 2 and 3 take the layer past it, and the
    // pick is cleared by one child of the move.
    for (const Row& row : {Row{1, false}, Row{2, true}, Row{3, true}}) {
        auto* move = new MoveLayerCmd(model, layer, composition, row.target);
        EXPECT_EQ(move->childCount(), row.cleared ? 1 : 0) << row.target;
        Push(move);
        EXPECT_EQ(Picked(effect, "gradePick").IsNull(), row.cleared) << row.target;
        // Each pass undoes its move, so the next one again starts with the layer at index 0 and
        // the pick in place.
        Stack().undo();
        EXPECT_EQ(Picked(effect, "gradePick"), grade->ID());
        EXPECT_EQ(composition->Layers().IndexOf(layer), 0u);
    }
}

TEST_F(LayerStructure, MovingAGradeClearsThePicksOfLayersItNoLongerLiesAbove)
{
    // a0 (0), a1 (1), a2 (2), grade (3), text (4), then light and camera; every asset or text
    // layer's effect picks the grade.
    const auto grade = Grade(L"Grade");
    std::vector<LayerPtr> layers;
    for (int i = 0; i < 3; ++i)
        layers.push_back(SolidLayer(L"A" + std::to_wstring(i)));
    layers.push_back(grade);
    layers.push_back(TextLayer::Create(L"Text", 100, 20, 0, 250));
    std::vector<std::shared_ptr<EffectInstance>> effects;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // Inserting at i places the new layers in order at the front, so the fixture's own layers
        // are pushed behind them and the indices match the list.
        InsertAt(layers[i], i);
        // The grade gets no effect, so from here on the two lists are out of step: effects[3]
        // belongs to the text layer, which is layers[4].
        if (layers[i] == LayerPtr(grade))
            continue;
        const auto effect = MakeEffect(EffectInstance::VisualEffect, {"gradePick"});
        Attach(effect, layers[i]);
        Pick(effect, "gradePick", grade->ID());
        effects.push_back(effect);
    }
    // The grade goes from 3 to 1, so only A0 is still above it. A1 and A2 end below it and lose
    // their picks. The text layer was below the grade already, and its pick is cleared too,
    // because the test is where a layer lies after the move and not whether that changed.
    auto* move = new MoveLayerCmd(model, grade, composition, 1);
    EXPECT_EQ(move->childCount(), 3) << "the layers at source indices 1, 2 and 4";
    Push(move);
    EXPECT_EQ(Picked(effects[0], "gradePick"), grade->ID());
    for (std::size_t i = 1; i < effects.size(); ++i)
        EXPECT_TRUE(Picked(effects[i], "gradePick").IsNull()) << i;
    Stack().undo();
    for (const auto& effect : effects)
        EXPECT_EQ(Picked(effect, "gradePick"), grade->ID());
}

TEST_F(LayerStructure, AGradePickOfAnEffectWhoseOwnerIsNotInTheShotIsRefused)
{
    const auto grade = Grade(L"Grade");
    InsertAt(grade, 0);
    const auto effect = MakeEffect(EffectInstance::VisualEffect, {"gradePick"});
    Attach(effect, layer);
    Pick(effect, "gradePick", grade->ID());
    // The effect names an owner the shot does not hold (a damaged file).
    effect->SetParentID(qvtl::QvID());
    const QString before = ProjectXml();
    try {
        CommandTransaction transaction(model, QStringLiteral("Move"));
        // Moving the grade requires the index of the layer that owns each picking effect. With no
        // such layer in the shot there is nothing to compare, and the constructor throws before
        // anything is changed or put on the stack.
        new MoveLayerCmd(model, grade, composition, 2);
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "index invalid");
    }
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_EQ(ProjectXml(), before);
}

TEST_F(LayerStructure, TheLayerOfAnObjectIsTheLayerWhoseRowsHoldIt)
{
    // The lookup takes an ID with its type and climbs to the layer: a mask leads to the layer that
    // holds it, a layer to itself, and a property row to the layer it is shown under.
    EXPECT_EQ(model->GetLayer(mask->ID(), TypeMask), LayerPtr(layer));
    EXPECT_EQ(model->GetLayer(layer->ID(), TypeAssetLayer), LayerPtr(layer));
    EXPECT_EQ(model->GetLayer(Row(layer->ID(), "opacity")->ID(), TypePropertyRow), LayerPtr(layer));
    // An unknown object ends in an exception and not in a null pointer, so callers cannot test the
    // result to find out whether a layer exists.
    EXPECT_THROW(model->GetLayer(qvtl::QvID(), TypeNone), boost::bad_any_cast);
    EXPECT_EQ(model->ActiveCameraLayer(), camera);
}

TEST_F(LayerStructure, AnUnrolledLayerLosesItsEffectsAndMasksLastFirst)
{
    const auto first = MakeEffect(EffectInstance::VisualEffect);
    const auto second = MakeEffect(EffectInstance::VisualEffect);
    Attach(first, layer);
    Attach(second, layer);
    layer->SetDimensions(LayerDimensions_3DPlane);
    // Discards what the setup logged, so that the lists below contain only the messages of the
    // command.
    log.Take();
    const QString before = ProjectXml();
    auto* command = new SetLayerDimensionsCmd(model, layer, LayerDimensions_3DUnrolled, nullptr);
    // Building the command must leave the project untouched; the changes happen when it is pushed.
    EXPECT_EQ(ProjectXml(), before);
    Push(command);
    // The model announces the mask's path and points before the mask.
    EXPECT_EQ(log.Take(),
              (Lines{"Remove 1900 1", "Remove 1900 0", "Remove 1602 3", "Remove 1602 2", "Remove 1602 1",
                     "Remove 1602 0", "Remove 1604 0", "Remove 1600 0", "Field 1500 3007"}));
    EXPECT_TRUE(layer->Dazezov().IsEmpty());
    EXPECT_TRUE(layer->Masks().IsEmpty());
    Stack().undo();
    EXPECT_EQ(log.Take(),
              (Lines{"Field 1500 3007", "Insert 1600 0", "Insert 1604 0", "Insert 1602 0", "Insert 1602 1",
                     "Insert 1602 2", "Insert 1602 3", "Insert 1900 0", "Insert 1900 1"}));
    EXPECT_EQ(ProjectXml(), before);
}

TEST_F(LayerStructure, A2DLayerHasNoAlignmentThatNeedsDepth)
{
    struct Row {
        AutoOrient alignment;
        AutoOrientPathAxis axis;
        LayerDimensions to;
        AutoOrient alignmentAfter;
        AutoOrientPathAxis axisAfter;
    };
    // Pointing at a layer or at the active camera needs depth and falls back to none, while
    // following a motion path survives. Separately, the Z axis becomes X in 2D, and X becomes Z on
    // the way to a 3D plane; Y stays as it is.
    const std::vector<Row> rows{
        {AutoOrient_TowardsLayer, AutoOrientPathAxis_Z, LayerDimensions_2D, AutoOrient_None, AutoOrientPathAxis_X},
        {AutoOrient_TowardsActiveCamera, AutoOrientPathAxis_Y, LayerDimensions_2D, AutoOrient_None,
         AutoOrientPathAxis_Y},
        {AutoOrient_AlongMotionPath, AutoOrientPathAxis_Y, LayerDimensions_2D, AutoOrient_AlongMotionPath,
         AutoOrientPathAxis_Y},
        {AutoOrient_None, AutoOrientPathAxis_X, LayerDimensions_3DPlane, AutoOrient_None, AutoOrientPathAxis_Z},
    };
    for (const Row& row : rows) {
        // Starts from the opposite kind, so that the command always has a dimension change to
        // make.
        layer->SetDimensions(row.to == LayerDimensions_2D ? LayerDimensions_3DPlane : LayerDimensions_2D);
        layer->SetAutoOrientation(row.alignment);
        layer->SetAutoOrientationAxis(row.axis);
        Push(new SetLayerDimensionsCmd(model, layer, row.to, nullptr));
        EXPECT_EQ(layer->AutoOrientation(), row.alignmentAfter) << int(row.alignment);
        EXPECT_EQ(layer->AutoOrientationAxis(), row.axisAfter) << int(row.alignment);
        Stack().undo();
        EXPECT_EQ(layer->AutoOrientation(), row.alignment);
        EXPECT_EQ(layer->AutoOrientationAxis(), row.axis);
    }
}

TEST_F(LayerStructure, AnAssetLayerWithoutPicturesOnlyChangesItsFieldsWhenMade2D)
{
    layer->SetDimensions(LayerDimensions_3DPlane);
    // This flag decides the outcome: without pictures the properties are not flattened, so the z
    // scale of 200 survives. The axis is still corrected from Z to X.
    layer->SetAssetHadVideo(false);
    layer->Properties()->SetStaticValue("scale", PropertyValue(Scale3D(50, 50, 200)));
    layer->SetAutoOrientationAxis(AutoOrientPathAxis_Z);
    auto* command = new SetLayerDimensionsCmd(model, layer, LayerDimensions_2D, nullptr);
    EXPECT_EQ(command->childCount(), 2) << "the alignment axis and the dimensions";
    Push(command);
    EXPECT_EQ(boost::get<Scale3D>(layer->Properties()->StaticValue("scale")).z, 200.0);
    EXPECT_EQ(layer->AutoOrientationAxis(), AutoOrientPathAxis_X);
    EXPECT_EQ(layer->Dimensions(), LayerDimensions_2D);
}

TEST_F(LayerStructure, ASoundOnlyAssetStripsTheLayerOfWhatShowsPictures)
{
    const auto parent = SolidLayer(L"Parent");
    AddLinked(parent);
    const auto shown = SolidLayer(L"Shown");
    AddLinked(shown);
    // Gives the layer one of everything that only makes sense with pictures, plus a sound effect
    // that must survive. Each one corresponds to a child counted below.
    shown->SetParentLayerID(parent->ID());
    shown->SetVisible(false);
    shown->SetDimensions(LayerDimensions_3DPlane);
    shown->Masks().PushBack(Mask::Create(shown->ID(), L"M"));
    shown->Trackers().PushBack(Tracker::Create(shown->ID(), L"T", 10, 20));
    const auto picture = MakeEffect(EffectInstance::VisualEffect);
    const auto sound = MakeEffect(EffectInstance::AudioEffect);
    Attach(picture, shown);
    Attach(sound, shown);
    // The layers were edited directly and not through commands, so the model is reset before the
    // snapshot that undo is compared with.
    model->Reset();
    const auto audio = MediaAsset::Create(L"/media/sound.wav");
    // The first two arguments say whether there are pictures and whether there is sound.
    audio->SetMediaInfo(false, true, 0, 0, 25.0, 250);
    project->Assets().All().PushBack(audio);
    const QString before = Snapshot();

    auto* replace = new ReplaceLayerAssetCmd(model, composition, shown, audio, nullptr);
    // The change of asset is not among the six, so the command makes it itself, next to its
    // children.
    EXPECT_EQ(replace->childCount(), 6) << "visible, 2D, unparented, tracker, mask, picture effect";
    Push(replace);
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_EQ(shown->Dimensions(), LayerDimensions_2D);
    EXPECT_TRUE(shown->ParentLayerID().IsNull());
    EXPECT_TRUE(shown->Trackers().IsEmpty());
    EXPECT_TRUE(shown->Masks().IsEmpty());
    EXPECT_EQ(shown->Dazezov().Count(), 1u);
    EXPECT_EQ(shown->Dazezov().At(0), sound);
    EXPECT_EQ(shown->AssetID(), audio->ID());
    Stack().undo();
    EXPECT_EQ(Snapshot(), before);

    // Pictures without sound (not a composite shot): only the sound effects go.
    const auto silent = MediaAsset::Create(L"/media/silent.mov");
    silent->SetMediaInfo(true, false, 64, 64, 25.0, 250);
    project->Assets().All().PushBack(silent);
    auto* second = new ReplaceLayerAssetCmd(model, composition, shown, silent, nullptr);
    // The layer is hidden, 3D, parented, masked and tracked again after the undo, but none of that
    // conflicts with an asset that has pictures. The one child removes the sound effect, the
    // mirror image of the case above.
    EXPECT_EQ(second->childCount(), 1);
    Push(second);
    EXPECT_EQ(shown->Dazezov().Count(), 1u);
    EXPECT_EQ(shown->Dazezov().At(0), picture);
    Stack().undo();
    EXPECT_EQ(Snapshot(), before);
}

} // namespace
