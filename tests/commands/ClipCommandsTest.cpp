// Inserting, removing, moving and linking clips of the editing sequence.

#include "StructureFixture.h"

#include "commands/ClipCommands.h"
#include "commands/RemoveObjectCmd.h"
#include "commands/UnlinkObjectCmd.h"
#include "common/CommandTransaction.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"

#include <QTest>

#include <functional>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

/// Video tracks V1, V2 and audio track A1; on V1 a visual clip (0..50) linked to an audio clip
/// on A1 (0..50), and a second visual clip (50..100) sharing a transition with the first.
class ClipCommands : public zdtest::StructureFixture {
protected:
    void SetUp() override
    {
        // The base set-up provides the project whose sequence is rebuilt below.
        StructureFixture::SetUp();
        sequence = project->Sequence();
        // Takes the front track until none is left. A loop over the list itself would be walking a
        // container that RemoveTrack is changing.
        while (!sequence->VideoTracks().empty())
            sequence->RemoveTrack(sequence->VideoTracks().front()->ID());
        while (!sequence->AudioTracks().empty())
            sequence->RemoveTrack(sequence->AudioTracks().front()->ID());
        sequence->InsertVideoTrack(0, VideoTrack::Create(L"V1"));
        sequence->InsertVideoTrack(1, VideoTrack::Create(L"V2"));
        sequence->InsertAudioTrack(0, AudioTrack::Create(L"A1"));
        v1 = sequence->VideoTracks()[0];
        v2 = sequence->VideoTracks()[1];
        a1 = sequence->AudioTracks()[0];
        picture = Place(AssetVisualObject::Create(solid), v1, 0, 50);
        sound = Place(AssetAudioObject::Create(solid), a1, 0, 50);
        // The link is stored on both clips, by ID, so it has to be set in both directions.
        picture->SetLinkedObjectID(sound->ID());
        sound->SetLinkedObjectID(picture->ID());
        next = Place(AssetVisualObject::Create(solid), v1, 50, 100);
        shared = Transition::Create(qvtl::QvID(), Transition::VideoTransition, 10, -5);
        v1->AddTransition(shared, picture, next);
        // Throws away the messages posted while building, so the tests compare just their own.
        log.Take();
    }
    SequenceObjectPtr Place(const SequenceObjectPtr& clip, const std::shared_ptr<AbstractSequenceTrack>& track,
                            int start, int end) const
    {
        clip->SetFrames(start, end);
        track->InsertObject(clip);
        // Lists the clip with its asset by hand, since no command does it here. After the set-up
        // the solid therefore has 3 instances: picture, sound and next. A clip without an asset
        // instance is skipped.
        if (clip->AssetInstance())
            solid->Instances().Append(clip->AssetInstance());
        return clip;
    }

    std::shared_ptr<EditorSequence> sequence;
    std::shared_ptr<AbstractSequenceTrack> v1, v2, a1;
    SequenceObjectPtr picture, sound, next;
    TransitionPtr shared;
};

TEST_F(ClipCommands, InsertAndRemoveWithoutChildren)
{
    const auto clip = AssetVisualObject::Create(solid);
    const QString before = ProjectXml();
    // The command goes on the undo stack, which runs it at once; the checks that follow see the
    // clip already inserted.
    Push(new InsertObjectCmd(model, clip, v2, 10, 40));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Clip"));
    EXPECT_EQ(clip->ParentTrackID(), v2->ID());
    EXPECT_EQ(clip->ParentSequenceID(), sequence->ID());
    // The three instances of the set-up plus this clip: the command lists the clip with its asset
    // itself.
    EXPECT_EQ(SolidInstances(), 4u);
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Insert 1203 0"});
    const QString inserted = ProjectXml();

    // Built after the insertion, because the constructor looks at the clip's present links and
    // transitions to decide on its children. This clip has neither, so there are none.
    auto* removal = new RemoveObjectCmd(model, clip, v2);
    EXPECT_EQ(removal->childCount(), 0);
    Push(removal);
    // Comparing the whole project as XML catches leftovers that the single checks would miss.
    EXPECT_EQ(ProjectXml(), before);
    EXPECT_TRUE(clip->ParentTrackID().IsNull());
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Remove 1203 0"});
    Stack().undo();
    EXPECT_EQ(clip->StartFrame(), 10);
    EXPECT_EQ(clip->EndFrame(), 40);
    EXPECT_EQ(ProjectXml(), inserted);
    Stack().redo();
    EXPECT_EQ(ProjectXml(), before);
}

TEST_F(ClipCommands, RemovingALinkedPairAndASharedTransitionActsOnce)
{
    const QString before = ProjectXml();
    {
        // The transaction ends with this block, so the stack is looked at after the closing brace,
        // where the three removals count as one entry.
        CommandTransaction transaction(model, QStringLiteral("Delete"));
        // All three commands are built before the first is pushed. Each one still finds the link
        // and the transition in place and plans to remove them, so 4 child steps stand for 2 real
        // changes.
        auto* first = new RemoveObjectCmd(model, picture, v1);
        auto* second = new RemoveObjectCmd(model, sound, a1);
        auto* third = new RemoveObjectCmd(model, next, v1);
        EXPECT_EQ(first->childCount(), 2); // unlink, transition
        EXPECT_EQ(second->childCount(), 1); // unlink
        EXPECT_EQ(third->childCount(), 1); // transition
        Push(first);
        Push(second);
        Push(third);
    }
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_TRUE(v1->Objects().IsEmpty());
    EXPECT_TRUE(a1->Objects().IsEmpty());
    EXPECT_TRUE(picture->LinkedObjectID().IsNull());
    EXPECT_EQ(SolidInstances(), 0u);
    // The link fields and the transition appear once, all from the first command. When the second
    // unlink and the second transition removal come to run, they find their work done and post
    // nothing; the other two commands add just their own clip's removal.
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"Field 1203 2254", "Field 1204 2254", "Remove 1205 0", "Remove 1203 0",
                                        "Remove 1204 0", "Remove 1203 0"}));
    const QString removed = ProjectXml();
    Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
    // The steps that did nothing must do nothing on undo either, and the single transition has to
    // be back on both of its clips.
    EXPECT_EQ(picture->OutgoingTransition(), shared);
    EXPECT_EQ(next->IncomingTransition(), shared);
    EXPECT_EQ(sound->LinkedObjectID(), picture->ID());
    Stack().redo();
    EXPECT_EQ(ProjectXml(), removed);
}

TEST_F(ClipCommands, AGoneLinkedClipBuildsNoUnlink)
{
    // Taken straight off the track, so the picture still carries the ID of a clip that can no
    // longer be found.
    a1->RemoveObject(sound);
    auto* removal = new RemoveObjectCmd(model, picture, v1);
    EXPECT_EQ(removal->childCount(), 1); // the transition only
    // The command was not pushed, so the test still owns it.
    delete removal;
}

TEST_F(ClipCommands, MovesPostTheirFieldsAndKeepTheLength)
{
    const QString before = ProjectXml();
    Push(new MoveObjectCmd(model, next, v1, v1, 120));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Move Clip"));
    // A move within the track posts two fields. The move to V2 below posts a third, 2255, ahead of
    // them.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Field 1203 2251", "Field 1203 2252"}));
    EXPECT_EQ(next->StartFrame(), 120);
    // The end follows the start by the old length: 50..100 moved to 120 gives 120..170.
    EXPECT_EQ(next->EndFrame(), 170);
    Push(new MoveObjectCmd(model, next, v1, v2, 30));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Field 1203 2255", "Field 1203 2251", "Field 1203 2252"}));
    EXPECT_EQ(next->ParentTrackID(), v2->ID());
    EXPECT_EQ(next->Length(), 50);
    EXPECT_EQ(v2->Objects().Count(), 1u);
    Stack().undo();
    Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
}

TEST_F(ClipCommands, LinkingOrdersItsMessages)
{
    // Undoes the link from the set-up directly, without a command, so the stack holds nothing but
    // the linking under test.
    ClipSteps::UnlinkSequenceObjects(picture, sound, nullptr);
    log.Take();
    Push(new LinkObjectCmd(model, sound, picture));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Link Clips"));
    // The clip passed first, the sound, posts first. Undo posts the two in the opposite order.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Field 1204 2254", "Field 1203 2254"}));
    EXPECT_EQ(picture->LinkedObjectID(), sound->ID());
    Stack().undo();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Field 1203 2254", "Field 1204 2254"}));
    EXPECT_TRUE(sound->LinkedObjectID().IsNull());
}

TEST_F(ClipCommands, ReplacingAnAssetRebuildsTheClipAndMovesItsListing)
{
    const QString before = ProjectXml();
    Push(new ReplaceObjectAssetCmd(model, std::static_pointer_cast<VisualObject>(picture), other));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Replace Clip Asset"));
    // Views hear of the new asset as a removal followed by an insertion, although the clip object
    // stays the same and does not leave its track.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Remove 1203 0", "Insert 1203 0"}));
    EXPECT_EQ(picture->AssetInstance()->AssetID(), other->ID());
    EXPECT_EQ(picture->ParentTrackID(), v1->ID()); // still in its track
    EXPECT_EQ(v1->Objects().Count(), 2u);
    // One of the solid's three instances has moved over to the other asset, leaving sound and
    // next.
    EXPECT_EQ(SolidInstances(), 2u);
    EXPECT_EQ(other->Instances().Count(), 1u);
    const QString replaced = ProjectXml();
    EXPECT_NE(replaced, before);

    // The audio clip of the pair, through the other constructor.
    Push(new ReplaceObjectAssetCmd(model, std::static_pointer_cast<AssetAudioObject>(sound), other));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Remove 1204 0", "Insert 1204 0"}));
    EXPECT_EQ(other->Instances().Count(), 2u);
    Stack().undo();
    Stack().undo();
    // The last command is undone first, so the audio clip's messages come before those of the
    // visual clip.
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"Remove 1204 0", "Insert 1204 0", "Remove 1203 0", "Insert 1203 0"}));
    EXPECT_EQ(ProjectXml(), before);
    EXPECT_EQ(other->Instances().Count(), 0u);
    // Redoes the first of the two commands, and the project must match the XML taken between them.
    Stack().redo();
    EXPECT_EQ(ProjectXml(), replaced);
    Stack().undo();
    EXPECT_EQ(ProjectXml(), before);
}

TEST_F(ClipCommands, AClipInNoSequenceOnlyChangesItsAsset)
{
    // This clip was not placed, so it is not among the solid's listed instances. Replacing its
    // asset must leave both listings alone: the solid stays at 3 and the other asset at 0.
    const auto loose = AssetVisualObject::Create(solid);
    Push(new ReplaceObjectAssetCmd(model, std::static_pointer_cast<VisualObject>(loose), other));
    EXPECT_EQ(loose->AssetID(), other->ID());
    EXPECT_EQ(SolidInstances(), 3u);
    EXPECT_EQ(other->Instances().Count(), 0u);
    Stack().undo();
    EXPECT_EQ(loose->AssetID(), solid->ID());
}

TEST_F(ClipCommands, AssetReplacementConstructionChecksBuildNothing)
{
    const auto text = TextVisualObject::Create();
    const auto offline = AssetVisualObject::Create(solid);
    // The instance stays but its ID names no asset of the project, which is a different case from
    // the text clip, which has no asset to show.
    offline->AssetInstance()->SetAsset(qvtl::QvID(), AssetType_Media);
    // The null clip is given as a typed pointer because a bare nullptr could not choose between
    // the visual and the audio constructor. A constructor that throws leaves no object behind, so
    // the results of new need no clean-up.
    const std::vector<std::pair<std::function<void()>, const char*>> rows = {
        {[&] { new ReplaceObjectAssetCmd(model, std::shared_ptr<VisualObject>(), other); },
         "The clip and the asset are needed."},
        {[&] { new ReplaceObjectAssetCmd(model, std::static_pointer_cast<VisualObject>(picture), nullptr); },
         "The clip and the asset are needed."},
        {[&] { new ReplaceObjectAssetCmd(model, std::static_pointer_cast<VisualObject>(text), other); },
         "The clip does not show an asset."},
        {[&] { new ReplaceObjectAssetCmd(model, std::static_pointer_cast<VisualObject>(offline), other); },
         "The clip's asset is not in the project."},
    };
    const QString before = ProjectXml();
    for (const auto& [build, message] : rows) {
        // Inside an open transaction, which must not keep a half-built command.
        CommandTransaction transaction(model, QStringLiteral("Replace"));
        try {
            build();
            ADD_FAILURE() << "no exception for " << message;
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
    // Four transactions were opened and closed around failed constructions, and none may leave an
    // empty entry on the stack.
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_EQ(ProjectXml(), before);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(ClipCommands, ReferencesArePickedClearedAndRefreshed)
{
    const auto effect = MakeEffect(EffectInstance::BehaviorEffect, {"first", "second"});
    Pick(effect, "first", next->ID());
    Pick(effect, "second", next->ID());
    // The effect sits on the picture but points at next, so moving or removing next has to find
    // references held by another clip.
    picture->BehaviorDazezov().PushBack(effect);
    std::vector<std::pair<std::string, int>> refreshed;
    effect->SetLayerPickerRefreshHandler(
        [&](const EffectInstance&, const std::string& key, int reason) { refreshed.emplace_back(key, reason); });

    Push(new MoveObjectCmd(model, next, v1, v1, 200));
    Stack().undo();
    // The move reports both keys with reason 2 and its undo reports them with 1, in the order of
    // the keys.
    EXPECT_EQ(refreshed,
              (std::vector<std::pair<std::string, int>>{{"first", 2}, {"second", 2}, {"first", 1}, {"second", 1}}));

    auto* removal = new RemoveObjectCmd(model, next, v1);
    // The keys get a child step each, so undo can put back every cleared reference by itself.
    // There is no unlink step, as next is linked to nothing.
    EXPECT_EQ(removal->childCount(), 3); // transition, two keys in order
    EXPECT_EQ(removal->child(1)->text(), QStringLiteral("Set Behavior Effect "));
    Push(removal);
    EXPECT_TRUE(Picked(effect, "first").IsNull());
    EXPECT_TRUE(Picked(effect, "second").IsNull());
    Stack().undo();
    EXPECT_EQ(Picked(effect, "first"), next->ID());
    EXPECT_EQ(Picked(effect, "second"), next->ID());

    // Ordinary effects are re-parented on the next turn of the event loop.
    const auto ordinary = MakeEffect(EffectInstance::VisualEffect);
    ordinary->SetParent(next->ID(), qvtl::QvID::Null(), 0);
    next->Dazezov().PushBack(ordinary);
    Push(new MoveObjectCmd(model, next, v1, v1, 300));
    // Still the old value right after the push, which shows that the change is put off.
    // QTRY_COMPARE then runs the event loop until the new value arrives.
    EXPECT_EQ(ordinary->PluginLocation(), 0);
    QTRY_COMPARE(ordinary->PluginLocation(), 1);
    EXPECT_EQ(ordinary->ParentTimelineID(), sequence->ID());

    // An effect gone before the event loop comes round is skipped.
    std::weak_ptr<EffectInstance> watched;
    {
        // The inner scope matters: this local pointer is one of the owners and has to be gone
        // before the expiry check.
        auto gone = MakeEffect(EffectInstance::VisualEffect);
        gone->SetParent(next->ID(), qvtl::QvID::Null(), 0);
        next->Dazezov().PushBack(gone);
        watched = gone;
        Push(new MoveObjectCmd(model, next, v1, v1, 400));
        // The effect was added last, so the last index is the one to erase; this gives up the
        // clip's hold on it.
        next->Dazezov().Erase(next->Dazezov().Count() - 1);
    }
    // Expiry shows that the postponed step does not keep the effect alive.
    EXPECT_TRUE(watched.expired());
    // Lets the postponed step run now that its effect no longer exists; it has to pass over it,
    // and the move itself must stand.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(next->StartFrame(), 400);
}

} // namespace
