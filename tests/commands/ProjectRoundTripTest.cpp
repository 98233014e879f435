// For every kind of structure command: building changes nothing; redo, undo and redo again leave
// the same serialised project, and undo leaves it as it was before the command.

#include "StructureFixture.h"

#include "commands/ClipCommands.h"
#include "commands/InsertEffectInstanceCmd.h"
#include "commands/InsertFolderCmd.h"
#include "commands/InsertLayerCmd.h"
#include "commands/InsertMaskCmd.h"
#include "commands/InsertTrackCmd.h"
#include "commands/InsertTrackerCmd.h"
#include "commands/LockTracksCmd.h"
#include "commands/MoveEffectInstanceCmd.h"
#include "commands/MoveLayerCmd.h"
#include "commands/MoveMaskCmd.h"
#include "commands/MoveTrackCmd.h"
#include "commands/PathPointCommands.h"
#include "commands/PublishPropertyCmd.h"
#include "commands/RemoveEffectInstanceCmd.h"
#include "commands/RemoveLayerCmd.h"
#include "commands/RemoveMaskCmd.h"
#include "commands/RemoveObjectCmd.h"
#include "commands/RemoveTrackCmd.h"
#include "commands/RemoveTrackerCmd.h"
#include "commands/ReplaceLayerAssetCmd.h"
#include "commands/ResetSelection.h"
#include "commands/ResizeObjectCmd.h"
#include "commands/SetClipWindowParentLayerCmd.h"
#include "commands/SetFrameStrategyCmd.h"
#include "commands/SetLayerDimensionsCmd.h"
#include "commands/SetParentLayerCmd.h"
#include "commands/TransitionCommands.h"
#include "commands/UnpublishPropertyCmd.h"
#include "commands/particles/SetDeflectorShapeCmd.h"
#include "commands/particles/SetEmitterShapeCmd.h"
#include "commands/particles/SetEmitterStrategyCmd.h"
#include "commands/particles/SetForceShapeCmd.h"
#include "commands/particles/SetForceStrategyCmd.h"
#include "common/CommandTransaction.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/EditorDescriptors.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "engines/pyxa/parts/ForceStrategy.h"
#include "engines/pyxa/parts/FrameStrategy.h"

#include <functional>

using namespace kesp::ui::common;
using namespace kesp::ledra;
using namespace kesp;

namespace {

// Runs one command at a time against a project rich in cross references and compares serialised
// snapshots around it. The fixture builds the project by direct edits, so the undo stack is empty
// when the test body starts. The body takes a snapshot, lets the current row build and push its
// command, then walks the whole stack back, forward and back again. Rows come from the table at
// the end and reach the project only through the fixture reference they are given. Googletest
// creates a new fixture for each row, so no row sees the changes of another.
class ProjectRoundTrip;

// Declared ahead of the fixture, which names it as its parameter type, while the callable in turn
// takes the fixture. The forward declaration above breaks that circle.
struct CommandRow {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, or googletest rejects the suite.
    const char* name;
    /// Builds the command (or runs an operation that pushes its own step).
    std::function<void(ProjectRoundTrip&)> run;
};

/// A shot with a parent and a child layer, a second shot, effects with picks, a tracker, a
/// published property, a particle layer with every kind of part and a sequence with tracks.
class ProjectRoundTrip : public zdtest::StructureFixture, public ::testing::WithParamInterface<CommandRow> {
public:
    // Order matters: objects are created, linked to each other and put in the project first, and
    // the model is reset last. Rows use fixed indices into the lists filled here, so adding or
    // reordering content can change what a row tests.
    void SetUp() override
    {
        StructureFixture::SetUp();
        parent = SolidLayer(L"Parent");
        child = SolidLayer(L"Child");
        AddLinked(parent);
        AddLinked(child);
        // The offset of 100, 50 and the rotation of 30 keep the parent's transform from being the
        // identity. Rows that attach a layer to it, detach one from it or remove it thus run where
        // the parent's transform makes a difference.
        parent->Properties()->SetStaticValue("position", PropertyValue(Point3{100, 50, 0}));
        parent->Properties()->SetStaticValue("rotationZ", PropertyValue(30.0f));
        child->SetParentLayerID(parent->ID());
        layer->SetDimensions(LayerDimensions_3DPlane);
        layer->Properties()->SetStaticValue("scale", PropertyValue(Scale3D(50, 50, 200)));
        // Sits on the child layer but picks another one, so removing the picked layer must deal
        // with a reference held outside it. The mask pick is left unset.
        picker = MakeEffect(EffectInstance::VisualEffect, {"layerPick"}, {"maskPick"});
        Attach(picker, child);
        Pick(picker, "layerPick", layer->ID());
        // Picks a mask of the very layer it is attached to. The row that removes the mask has to
        // clear this pick and bring it back on undo.
        behaviour = MakeEffect(EffectInstance::BehaviorEffect, {}, {"maskPick"});
        Attach(behaviour, layer);
        Pick(behaviour, "maskPick", mask->ID());
        tracker = Tracker::Create(layer->ID(), L"Tracker", 10, 20);
        layer->Trackers().PushBack(tracker);
        // Two published properties from different layers: this one belongs to an effect on the
        // main layer, the next to the effect on the child. Removing the main layer or its effect
        // touches the first, and the unpublish row uses the second.
        composition->Template().PublishProperty(Property::ForEffect(*behaviour, "amount"),
                                                std::make_shared<PluginUICheckBox>(nullptr, L"Amount", L"amount", 0));
        composition->Template().PublishProperty(Property::ForEffect(*picker, "amount"),
                                                std::make_shared<PluginUICheckBox>(nullptr, L"Amount", L"amount", 0));

        // The cast is unchecked and relies on the GUID naming the particle effect.
        auto effect = std::static_pointer_cast<pyxa::Particle3DEffect>(
            pyxa::EffectTypes::Create(pyxa::EffectGUID::Particle3DEffect, L"Particles"));
        emitter = pyxa::RootEmitterSystem::Create(L"Emitter");
        auto system = pyxa::ParticleSystem::Create(L"System");
        texture = pyxa::ParticleTexture::Create();
        // Created with 1 because the SetFrameStrategy row sets 0. With equal values the command
        // might change nothing, and the test fails on an unchanged project.
        texture->SetFrameStrategy(pyxa::FrameStrategy::Create(1));
        system->SetTexture(texture);
        emitter->ParticleSystems().PushBack(system);
        effect->RootEmitterSystems().PushBack(emitter);
        force = pyxa::Force::Create(L"Force");
        effect->Forces().PushBack(force);
        deflector = pyxa::Deflector::Create(L"Deflector");
        effect->Deflectors().PushBack(deflector);
        particles = Effect3DLayer::Create(L"Particles", effect, 640, 360, 0, 250);
        // Inserting at the current count appends, so the indices of the layers already in the shot
        // stay as they are. The model layer below does the same.
        InsertAt(particles, composition->Layers().Count());

        modelLayer = Model3DLayer::Create(L"Model", 320, 240, 0, 250);
        modelLayer->Properties()->SetStaticValue("clipPosition", PropertyValue(Point3{5, 6, 7}));
        const auto instance =
            Model3DAssetInstance::Create(qvtl::QvID::Generate(), L"Model", qvtl::QvID::Generate(), L"Root");
        modelLayer->Model3DAssetInstances().PushBack(instance);
        // The root node of the instance, kept for the row that attaches a transform node to a
        // layer. It gets a position of its own, as does the layer's clip window, so that attaching
        // either one starts from values that are set.
        node = instance->TransformNode();
        node->Properties()->SetStaticValue("position", PropertyValue(Point3{10, 20, 30}));
        InsertAt(modelLayer, composition->Layers().Count());

        sequence = project->Sequence();
        // Empties the video tracks the sequence came with, so that V1 is index 0 and V2 index 1 in
        // every row. The front is read afresh on each pass, since removing a track shifts the
        // rest.
        while (!sequence->VideoTracks().empty())
            sequence->RemoveTrack(sequence->VideoTracks().front()->ID());
        // The size is evaluated on each pass, so V1 goes in at 0 and V2 at 1.
        for (const wchar_t* name : {L"V1", L"V2"})
            sequence->InsertVideoTrack(sequence->VideoTracks().size(), VideoTrack::Create(name));
        layer->Properties()->SetStaticValue("opacity", PropertyValue(20.0f));
        // Two clips that touch: the first spans 0 to 50, the second 50 to 100. Both lie on the
        // first track and leave the second one empty as a target for the insert and move rows.
        for (int i = 0; i < 2; ++i) {
            clips[i] = AssetVisualObject::Create(solid);
            clips[i]->SetFrames(i * 50, i * 50 + 50);
            sequence->VideoTracks()[0]->InsertObject(clips[i]);
            // Putting the clip on the track by hand is paired with listing it among the asset's
            // instances, as a connected clip would be.
            solid->Instances().Append(clips[i]->AssetInstance());
        }
        // Joins both clips, so removing or resizing either of them also concerns this transition.
        // It is added after the clips because it refers to them.
        cut = Transition::Create(qvtl::QvID(), Transition::VideoTransition, 10, -5);
        sequence->VideoTracks()[0]->AddTransition(cut, clips[0], clips[1]);
        // The two folders must stay the last ones in the bin, in this order. The
        // MoveFolderIntoAnother row finds the first at the folder count minus 2; with three
        // folders, for instance, that is index 1.
        folder = BinFolder::Create(L"Folder");
        project->Bin()->AppendFolder(folder);
        otherFolder = BinFolder::Create(L"Other");
        project->Bin()->AppendFolder(otherFolder);
        // The replacement for the ReplaceLayerAsset row, with a picture size of 0 by 0. It is put
        // in the project's asset list beforehand, so that adding it is not part of what the
        // command is checked for.
        soundOnly = MediaAsset::Create(L"/media/sound.wav");
        soundOnly->SetMediaInfo(false, true, 0, 0, 25.0, 250);
        project->Assets().All().PushBack(soundOnly);
        // Rebuilds the model from everything edited directly above. Rows that look up a property
        // by object and key depend on it, so it has to stay the last step.
        model->Reset();
    }

    using Property = CompositionTemplateProperty;
    using CommandFixture::composition;
    using CommandFixture::layer;
    using CommandFixture::light;
    using CommandFixture::mask;
    using CommandFixture::model;
    using CommandFixture::project;
    using LayerCommandsFixture::other;
    using LayerCommandsFixture::solid;
    using StructureFixture::MakeEffect;
    using StructureFixture::Pick;

    // The command rows are lambdas outside the class. This and the next few members give them a
    // public way to the inherited helpers, as the using declarations do for the inherited fields.
    QString ProjectXmlOf() const { return ProjectXml(); }
    void PushCommand(AbstractCommand* command) { Push(command); }
    std::shared_ptr<AssetLayer> SolidLayerOf(const std::wstring& name) const { return SolidLayer(name); }
    std::shared_ptr<TreeItem> RowOf(const qvtl::QvID& objectId, const std::string& key) const
    {
        return Row(objectId, key);
    }
    // Tells the model of a selection by message, as an observer would hear of it. It pushes no
    // step, so the undo stack holds only what the row does afterwards.
    void Select(const QHash<int, QList<qvtl::QvID>>& selection)
    {
        SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 2);
        model->Notify(message);
    }

    // These handles share ownership with the project, so an object stays alive and usable in a row
    // even after a command has taken it out.
    std::shared_ptr<AssetLayer> parent;
    std::shared_ptr<AssetLayer> child;
    std::shared_ptr<EffectInstance> picker;
    std::shared_ptr<EffectInstance> behaviour;
    TrackerPtr tracker;
    std::shared_ptr<pyxa::RootEmitterSystem> emitter;
    std::shared_ptr<pyxa::ParticleTexture> texture;
    std::shared_ptr<pyxa::Force> force;
    std::shared_ptr<pyxa::Deflector> deflector;
    std::shared_ptr<Effect3DLayer> particles;
    std::shared_ptr<EditorSequence> sequence;
    // In track order: the first clip ends at frame 50, where the second begins.
    SequenceObjectPtr clips[2];
    TransitionPtr cut;
    std::shared_ptr<BinFolder> folder;
    std::shared_ptr<BinFolder> otherFolder;
    std::shared_ptr<MediaAsset> soundOnly;
    std::shared_ptr<Model3DLayer> modelLayer;
    std::shared_ptr<Model3DTransformNode> node;
};

// The second undo is not a repeat of the first: it runs on what redo rebuilt. A command whose redo
// restores the look of the project but loses what its undo needs passes the earlier checks and
// fails at the last one.
TEST_P(ProjectRoundTrip, RedoUndoRedoLeavesAnIdenticalProject)
{
    const QString before = ProjectXml();
    GetParam().run(*this);
    // Stops here if the row pushed nothing, because with an empty stack the undo and redo loops
    // would have nothing to test.
    ASSERT_GE(Stack().count(), 1);
    const QString after = ProjectXml();
    // Guards against an empty success: a command that does nothing would pass every comparison
    // below.
    EXPECT_NE(after, before) << "the command changed nothing";
    // Loops because a row may leave more than one step. Going back to the very start is right only
    // because setup leaves the stack empty.
    while (Stack().canUndo())
        Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
    // Undoing has dropped no step, so redoing to the end must arrive at the state the first run
    // produced.
    while (Stack().canRedo())
        Stack().redo();
    EXPECT_EQ(ProjectXml(), after);
    while (Stack().canUndo())
        Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
}

/// Builds the command, checks that building changed nothing, then pushes it.
template <class Build>
void PushBuilt(ProjectRoundTrip& t, Build build)
{
    // Taken before the callable runs, which is why the command comes in as a callable and not as a
    // finished pointer. Whatever the row prepares before calling this is left out of the check.
    const QString before = t.ProjectXmlOf();
    AbstractCommand* command = build();
    EXPECT_EQ(t.ProjectXmlOf(), before) << "building changed the project";
    // Applies the command for the first time and gives it to the stack, so the pointer is not to
    // be used or deleted afterwards.
    t.PushCommand(command);
}

// Does the same as PushBuilt for commands that fit in one expression. The expression is pasted in
// after the snapshot, so objects created within it count as part of building, and it must call the
// fixture t, the name of the lambda's parameter. Commas are fine inside the constructor's
// parentheses; one outside them would split the macro's argument.
#define PUSH(expr)                                                                                                     \
    [](ProjectRoundTrip& t) {                                                                                          \
        const QString before = t.ProjectXmlOf();                                                                       \
        AbstractCommand* command = (expr);                                                                             \
        EXPECT_EQ(t.ProjectXmlOf(), before) << "building changed the project";                                         \
        t.PushCommand(command);                                                                                        \
    }

// Nothing is built when the table is set up: each entry holds a lambda without captures that runs
// only in its own test, after SetUp. A new structure command gets a row here, through PUSH if one
// expression builds it, or through PushBuilt if it needs preparation first. Whatever a row passes
// must really alter the project, as the test rejects a command without effect.
INSTANTIATE_TEST_SUITE_P(
    Commands, ProjectRoundTrip,
    ::testing::Values(
        CommandRow{"InsertLayer", PUSH(new InsertLayerCmd(t.model, t.SolidLayerOf(L"New"), t.composition, 1))},
        CommandRow{"RemoveLayerWithReferencesAndPublications",
                   PUSH(new RemoveLayerCmd(t.model, t.layer, t.composition, {}, nullptr))},
        CommandRow{"RemoveParentLayer", PUSH(new RemoveLayerCmd(t.model, t.parent, t.composition, {}, nullptr))},
        CommandRow{"MoveLayerWithinTheShot", PUSH(new MoveLayerCmd(t.model, t.child, t.composition, 0))},
        CommandRow{"MoveLayerToAnotherShot", PUSH(new MoveLayerCmd(t.model, t.light, t.other, 0))},
        CommandRow{"SetParentLayer", PUSH(new SetParentLayerCmd(t.model, t.light, t.parent, nullptr))},
        CommandRow{"SetClipWindowParentLayer",
                   PUSH(new SetModel3DClipWindowParentLayerCmd(t.model, t.modelLayer, t.parent))},
        CommandRow{"SetEffectClipWindowParentLayer",
                   PUSH(new SetEffect3DClipWindowParentLayerCmd(t.model, t.particles, t.parent))},
        CommandRow{"AttachTransformNode", PUSH(new SetParentLayerCmd(t.model, t.node, t.parent))},
        CommandRow{"ClearParentLayer", PUSH(new SetParentLayerCmd(t.model, t.child, nullptr, nullptr))},
        CommandRow{"SetLayerDimensions2D",
                   PUSH(new SetLayerDimensionsCmd(t.model, t.layer, LayerDimensions_2D, nullptr))},
        CommandRow{"SetLayerDimensionsUnrolled",
                   PUSH(new SetLayerDimensionsCmd(t.model, t.layer, LayerDimensions_3DUnrolled, nullptr))},
        CommandRow{"ReplaceLayerAsset",
                   [](ProjectRoundTrip& t) {
                       const auto audio = t.soundOnly;
                       // The inner lambda captures by reference, which holds because PushBuilt
                       // calls it before this row returns.
                       PushBuilt(t, [&] { return new ReplaceLayerAssetCmd(t.model, t.composition, t.layer, audio, nullptr); });
                   }},
        CommandRow{"AppendTracker", PUSH(new AppendTrackerCmd(t.model, Tracker::Create(t.layer->ID(), L"T", 1, 2),
                                                              t.layer))},
        CommandRow{"RemoveTracker", PUSH(new RemoveTrackerCmd(t.model, t.tracker, t.layer, nullptr))},
        CommandRow{"AppendMask",
                   PUSH(new AppendMaskCmd(t.model, Mask::Create(t.layer->ID(), L"M"), LayerPtr(t.layer)))},
        CommandRow{"RemoveMaskWithPicks", PUSH(new RemoveMaskCmd(t.model, t.mask, t.layer, nullptr))},
        CommandRow{"MoveMask", PUSH(new MoveMaskCmd(t.model, t.mask, t.layer, 0, t.child, 0))},
        CommandRow{"AppendEffectWithPickResets",
                   [](ProjectRoundTrip& t) {
                       // Made and given its picks before the snapshot, while it belongs to no
                       // layer, so none of this shows in the project.
                       const auto effect = ProjectRoundTrip::MakeEffect(EffectInstance::VisualEffect,
                                                                                {"layerPick"}, {"maskPick"});
                       // The effect picks the very layer it is about to be appended to, and below
                       // a mask that belongs to a different layer. These are the picks the command
                       // has to deal with on appending and restore on undo.
                       ProjectRoundTrip::Pick(effect, "layerPick", t.child->ID());
                       ProjectRoundTrip::Pick(effect, "maskPick", t.mask->ID());
                       PushBuilt(t, [&] { return new AppendEffectInstanceCmd(t.model, effect, LayerPtr(t.child)); });
                   }},
        CommandRow{"RemoveEffectWithPublication",
                   PUSH(new RemoveEffectInstanceCmd(t.model, t.behaviour, t.layer, nullptr))},
        CommandRow{"MoveEffectToAnotherLayer",
                   PUSH(new MoveEffectInstanceCmd(t.model, t.picker, t.child, 0, t.layer, 0))},
        CommandRow{"PublishProperty",
                   [](ProjectRoundTrip& t) {
                       const auto row = t.RowOf(t.layer->ID(), "opacity");
                       // Gives the row a 0 to 100 editor before the building check starts. It is
                       // not undone, so it must not show in the serialised project, or the
                       // comparison after undo would fail.
                       row->SetEditor(FloatEditor{0, 100, 0, 100, 1, QString(), QStringLiteral("%"), false},
                                      nullptr);
                       PushBuilt(t, [&] { return new PublishPropertyCmd(t.model, t.composition, row, nullptr); });
                   }},
        CommandRow{"UnpublishProperty",
                   PUSH(new UnpublishPropertyCmd(t.model, t.composition, t.RowOf(t.picker->ID(), "amount"),
                                                 nullptr))},
        CommandRow{"InsertTrack",
                   PUSH(new InsertTrackCmd(t.model, VideoTrack::Create(L"V3"), t.sequence, 1))},
        CommandRow{"RemoveTrack", PUSH(new RemoveTrackCmd(t.model, t.sequence->VideoTracks()[0], t.sequence))},
        CommandRow{"MoveTrack",
                   PUSH(new MoveTrackCmd(t.model, t.sequence->VideoTracks()[0], t.sequence, 0, t.sequence, 1))},
        CommandRow{"LockTracks",
                   PUSH(new LockTracksCmd(t.model, {t.sequence->VideoTracks()[0], t.sequence->VideoTracks()[1]},
                                          true))},
        CommandRow{"SetForceShape", PUSH(new SetForceShapeCmd(t.model, t.force, pyxa::ForceShape::Create(1)))},
        CommandRow{"SetForceStrategy",
                   PUSH(new SetForceStrategyCmd(t.model, t.force, pyxa::ForceStrategy::Create(1)))},
        CommandRow{"SetDeflectorShape",
                   PUSH(new SetDeflectorShapeCmd(t.model, t.deflector, pyxa::DeflectorShape::Create(1)))},
        CommandRow{"SetEmitterShape",
                   PUSH(new SetEmitterShapeCmd(t.model, EmitterVariant(t.emitter), pyxa::EmitterShape::Create(1)))},
        CommandRow{"SetEmitterStrategy",
                   PUSH(new SetEmitterStrategyCmd(t.model, EmitterVariant(t.emitter),
                                                  pyxa::DirectionStrategy::Create(1), nullptr))},
        CommandRow{"SetFrameStrategy",
                   PUSH(new SetFrameStrategyCmd(t.model, t.texture, pyxa::FrameStrategy::Create(0)))},
        CommandRow{"InsertClip", PUSH(new InsertObjectCmd(t.model, AssetVisualObject::Create(t.solid),
                                                          t.sequence->VideoTracks()[1], 10, 60))},
        CommandRow{"RemoveClipWithItsTransition",
                   PUSH(new RemoveObjectCmd(t.model, t.clips[0], t.sequence->VideoTracks()[0]))},
        CommandRow{"MoveClipToAnotherTrack", PUSH(new MoveObjectCmd(t.model, t.clips[1], t.sequence->VideoTracks()[0],
                                                                    t.sequence->VideoTracks()[1], 120))},
        CommandRow{"ResizeClipWithSharedTransition",
                   PUSH(new ResizeObjectCmd(t.model, t.clips[1], t.sequence->VideoTracks()[0], 97, 100, false))},
        CommandRow{"RemoveTransition", PUSH(new RemoveTransitionCmd(t.model, t.cut, t.clips[0], t.clips[1]))},
        CommandRow{"InsertTransition",
                   PUSH(new InsertTransitionCmd(t.model, Transition::Create(qvtl::QvID(), Transition::VideoTransition,
                                                                            5, 0),
                                                nullptr, t.clips[0]))},
        CommandRow{"MoveTransition", PUSH(new MoveTransitionCmd(t.model, t.clips[0], t.clips[1], t.cut, nullptr,
                                                                t.clips[0]))},
        CommandRow{"InsertFolder", PUSH(new InsertFolderCmd(t.model, BinFolder::Create(L"New"), t.folder, 0))},
        CommandRow{"MoveFolderIntoAnother",
                   PUSH(new MoveFolderCmd(t.model, t.folder, nullptr, t.project->Bin()->Folders().size() - 2,
                                          t.otherFolder))},
        CommandRow{"RemovePathPoint",
                   PUSH(new RemovePathPointCmd(t.model, t.mask->Path()->Points().At(1), t.mask->Path()))},
        CommandRow{"ResetSelection",
                   [](ProjectRoundTrip& t) {
                       // Has to come first: the reset is handed only the model and so takes the
                       // selection from there.
                       t.Select({{TypeAssetLayer, {t.layer->ID()}}});
                       // Builds and pushes its own step, so there is no command to check between
                       // building and pushing. The test still requires that at least one step
                       // reached the stack.
                       ResetSelection::Reset(t.model);
                   }}),
    [](const ::testing::TestParamInfo<CommandRow>& info) { return std::string(info.param.name); });

} // namespace
