// Attaching, detaching and moving transitions of the editing sequence.

#include "StructureFixture.h"

#include "commands/TransitionCommands.h"
#include "common/CommandTransaction.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"

#include <algorithm>
#include <functional>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

/// Two video tracks; on the first, clips a (0..50), b (50..100) and c (101..150); on the second,
/// d (100..150).
class TransitionCommands : public zdtest::StructureFixture {
protected:
    // The frames are chosen for the checks on neighbours. Clip a ends at 50 where b starts, so the
    // two can share a transition, while c starts at 101 and leaves a gap of one frame after b.
    // Clip d starts at 100, exactly where b ends, but on the other track, so a pairing of b and d
    // can fail only for the track.
    void SetUp() override
    {
        StructureFixture::SetUp();
        sequence = project->Sequence();
        while (!sequence->VideoTracks().empty())
            sequence->RemoveTrack(sequence->VideoTracks().front()->ID());
        sequence->InsertVideoTrack(0, VideoTrack::Create(L"V1"));
        sequence->InsertVideoTrack(1, VideoTrack::Create(L"V2"));
        a = Clip(*sequence->VideoTracks()[0], 0, 50);
        b = Clip(*sequence->VideoTracks()[0], 50, 100);
        c = Clip(*sequence->VideoTracks()[0], 101, 150);
        d = Clip(*sequence->VideoTracks()[1], 100, 150);
        // Drops the messages of the set-up, so the tests can compare the log with exact lists.
        log.Take();
    }
    // The frames are set before the insert, so the track receives the clip at its final place.
    SequenceObjectPtr Clip(AbstractSequenceTrack& track, int start, int end) const
    {
        const SequenceObjectPtr clip = AssetVisualObject::Create(solid);
        clip->SetFrames(start, end);
        track.InsertObject(clip);
        return clip;
    }
    // With the defaults the transition covers 10 frames starting at -5, so it reaches 5. It
    // belongs to no clip until a test or a command attaches it.
    static TransitionPtr Fresh(int length = 10, int relativeStart = -5)
    {
        return Transition::Create(qvtl::QvID(), Transition::VideoTransition, length, relativeStart);
    }
    /// A transition attached as a loaded project has it.
    TransitionPtr Attached(const SequenceObjectPtr& from, const SequenceObjectPtr& to) const
    {
        const auto transition = Fresh();
        // Either side may be null but not both, since the clip that is present tells which track
        // to use. No command is involved, so the undo stack stays untouched.
        sequence->FindSequenceTrackByID((from ? from : to)->ParentTrackID())->AddTransition(transition, from, to);
        return transition;
    }
    QString SequenceXml() const { return ProjectXml(); }
    /// Undoes and redoes the last step `rounds` times, then undoes it: after each undo the first
    /// video track lists `listed` and the sequence saves as `before`, after each redo it lists `rest`.
    void ExpectUndoRedoRounds(const std::vector<TransitionPtr>& listed, const std::vector<TransitionPtr>& rest,
                              const QString& before, int rounds)
    {
        // A reference to the track, not a copy of its list, so each check below reads the current
        // transitions.
        const auto& track = *sequence->VideoTracks()[0];
        for (int round = 0; round < rounds; ++round) {
            Stack().undo();
            EXPECT_EQ(track.Transitions(), listed);
            EXPECT_EQ(SequenceXml(), before);
            Stack().redo();
            EXPECT_EQ(track.Transitions(), rest);
        }
        // Leaves the step undone with the full list in place, which the loops calling this rely on
        // to start their next turn.
        Stack().undo();
        EXPECT_EQ(track.Transitions(), listed);
    }

    std::shared_ptr<EditorSequence> sequence;
    SequenceObjectPtr a, b, c, d;
};

TEST_F(TransitionCommands, ChecksRunInOrderAndBuildNothing)
{
    // Occupies the outgoing side of a, so a later insert between a and b is refused as a
    // duplicate.
    const auto onA = Attached(a, nullptr);
    const auto freeOne = Fresh();
    const auto fromSet = Fresh();
    fromSet->SetObjects(c, nullptr);
    // Only the to side is set here, so the check of the from side passes and the message for the
    // to side is reached.
    const auto bothSet = Fresh();
    bothSet->SetObjects(nullptr, c);
    // Occupies the incoming side of c, which is why c cannot serve for the adjacency row.
    const auto other = Attached(nullptr, c);
    // Starts at 160 while b ends at 100, and carries no transition, so only the adjacency check
    // can refuse the pair b and e.
    const auto e = Clip(*sequence->VideoTracks()[0], 160, 200);
    const QString before = SequenceXml();
    struct Row {
        std::function<void()> build;
        const char* text;
    };
    // Each row is arranged so that the checks before the expected one pass. Clips b and d meet at
    // frame 100, so that row fails for the track and not for a gap. In the move rows the old clips
    // come before the transition and the new ones after it: the first names b, which does not hold
    // the transition, and the second names the right clip a but a target pair on two tracks.
    const std::vector<Row> rows = {
        // The from-side message wins even though the adjacency check would fail as well.
        {[&] { new InsertTransitionCmd(model, fromSet, a, c); },
         "The transition is already associated to a FromObject"},
        {[&] { new InsertTransitionCmd(model, bothSet, b, nullptr); },
         "The transition is already associated to a ToObject"},
        {[&] { new InsertTransitionCmd(model, freeOne, a, b); }, "A Transition already exist for this object"},
        {[&] { new InsertTransitionCmd(model, freeOne, nullptr, c); }, "A Transition already exist for this object"},
        {[&] { new InsertTransitionCmd(model, freeOne, b, e); }, "Objects not adjacents for shared transition"},
        {[&] { new InsertTransitionCmd(model, freeOne, b, d); }, "Objects in different tracks for shared transition"},
        {[&] { new InsertTransitionCmd(model, freeOne, nullptr, nullptr); }, "The transition needs a clip."},
        {[&] { new RemoveTransitionCmd(model, freeOne, b, nullptr); },
         "The transition is not associated to any object"},
        {[&] { new RemoveTransitionCmd(model, onA, b, nullptr); }, "Transition doesn't exist for this object"},
        {[&] { new RemoveTransitionCmd(model, other, nullptr, b); }, "Transition doesn't exist for this object"},
        {[&] { new RemoveTransitionCmd(model, onA, nullptr, nullptr); }, "The transition needs a clip."},
        {[&] { new MoveTransitionCmd(model, b, nullptr, onA, c, nullptr); },
         "Transition doesn't exist for this object"},
        {[&] { new MoveTransitionCmd(model, a, nullptr, onA, b, d); },
         "Objects in different tracks for shared transition"},
    };
    for (const auto& row : rows) {
        {
            // The inner block closes the transaction before the stack is counted. A transaction in
            // which the only command failed to build must not leave an empty step.
            CommandTransaction transaction(model, QStringLiteral("Edit"));
            try {
                row.build();
                ADD_FAILURE() << "no exception for " << row.text;
            } catch (const std::logic_error& error) {
                EXPECT_STREQ(error.what(), row.text);
            }
        }
        EXPECT_EQ(Stack().count(), 0) << row.text;
    }
    // Compared once after all rows, so a change made by any one of the refused commands would show
    // here.
    EXPECT_EQ(SequenceXml(), before);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(TransitionCommands, ATransitionOfOneClipSkipsTheAdjacencyChecks)
{
    const auto fadeOut = Fresh();
    // With no clip on the other side there is nothing to compare for track or adjacency, so clips
    // standing alone are accepted.
    Push(new InsertTransitionCmd(model, fadeOut, c, nullptr));
    EXPECT_EQ(c->OutgoingTransition(), fadeOut);
    const auto fadeIn = Fresh();
    Push(new InsertTransitionCmd(model, fadeIn, nullptr, d));
    EXPECT_EQ(d->IncomingTransition(), fadeIn);
    EXPECT_EQ(fadeIn->ToObjectID(), d->ID());
    // The side without a clip reads as a null identifier.
    EXPECT_TRUE(fadeIn->FromObjectID().IsNull());
}

TEST_F(TransitionCommands, InsertAndRemoveKeepBothSidesAndTheTrackInStep)
{
    const QString before = SequenceXml();
    const auto shared = Fresh();
    Push(new InsertTransitionCmd(model, shared, a, b));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Transition"));
    EXPECT_EQ(a->OutgoingTransition(), shared);
    EXPECT_EQ(b->IncomingTransition(), shared);
    EXPECT_EQ(shared->FromObjectID(), a->ID());
    EXPECT_EQ(shared->ToObjectID(), b->ID());
    EXPECT_EQ(sequence->VideoTracks()[0]->Transitions().size(), 1u);
    // One message stands for the whole change, although two clips and the track's list are all
    // updated.
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Insert 1205 0"});
    // Kept as the reference for the redo here and for undoing the removal further down.
    const QString inserted = SequenceXml();

    Stack().undo();
    EXPECT_EQ(SequenceXml(), before);
    EXPECT_FALSE(a->OutgoingTransition());
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Remove 1205 0"});
    Stack().redo();
    EXPECT_EQ(SequenceXml(), inserted);
    // Drops the message of the redo, so the later comparison holds the removal alone.
    log.Take();

    // Observers of the remove message still read the association; afterwards it is gone.
    struct Watcher : ModelObserverAdaptor<CommonModel> {
        // Reads the association while the message is being delivered, which is the only moment to
        // see it, since the removal clears both sides by the time Push returns. The flag starts
        // out false, so a message that never arrives fails the test too.
        void OnMessage(const Message& message) override
        {
            if (message.Type() == 2)
                seen = transition->FromObjectID() == from && transition->ToObjectID() == to;
        }
        TransitionPtr transition;
        qvtl::QvID from, to;
        bool seen = false;
    } watcher;
    watcher.transition = shared;
    watcher.from = a->ID();
    watcher.to = b->ID();
    // The fields are filled before the observer is attached, because messages may arrive from here
    // on.
    watcher.SetModel(model);
    Push(new RemoveTransitionCmd(model, shared, a, b));
    EXPECT_TRUE(watcher.seen);
    EXPECT_TRUE(shared->FromObjectID().IsNull());
    EXPECT_TRUE(shared->ToObjectID().IsNull());
    EXPECT_EQ(SequenceXml(), before);
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Remove 1205 0"});
    Stack().undo();
    EXPECT_EQ(SequenceXml(), inserted);
    Stack().redo();
    EXPECT_EQ(SequenceXml(), before);
    // Ends the observation before the local observer goes out of scope.
    watcher.SetModel(nullptr);
}

TEST_F(TransitionCommands, RemovalKeysAreOfKindFiveAndRemoveOnce)
{
    const auto shared = Attached(a, b);
    const auto fadeIn = Attached(nullptr, c);
    // Plain pointers, because the stack owns the commands once they are pushed. Both are still
    // read after the transaction has closed, so they have to outlive it as parts of the step.
    RemoveTransitionCmd* first = nullptr;
    RemoveTransitionCmd* second = nullptr;
    {
        CommandTransaction transaction(model, QStringLiteral("Remove Clips"));
        // Both built before either runs, as two clip removals build theirs.
        first = new RemoveTransitionCmd(model, shared, a, b);
        // Has the same clips and transition as the first, and so the same key. When its turn comes
        // the transition is already gone, and it must end up disabled instead of removing again.
        second = new RemoveTransitionCmd(model, shared, a, b);
        Push(first);
        Push(second);
        const auto id = [](const auto& object) { return QString::fromStdString(object->ID().ToStdString()); };
        EXPECT_EQ(first->Key(), id(a) + id(shared) + id(b));
        EXPECT_EQ(first->KeyKind(), 5);
    }
    // Never pushed, so the test has to own it. With no from clip the key starts directly with the
    // transition's identifier.
    const std::unique_ptr<RemoveTransitionCmd> fade(new RemoveTransitionCmd(model, fadeIn, nullptr, c));
    EXPECT_TRUE(fade->Key().startsWith(QString::fromStdString(fadeIn->ID().ToStdString())));
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_TRUE(first->IsEnabled());
    EXPECT_FALSE(second->IsEnabled());
    EXPECT_FALSE(a->OutgoingTransition());
    // Two commands ran but only one removal was posted.
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Remove 1205 0"});
    // One undo covers the whole transaction, and the disabled command must not disturb the
    // transition that the first one puts back.
    Stack().undo();
    EXPECT_EQ(a->OutgoingTransition(), shared);
    EXPECT_EQ(b->IncomingTransition(), shared);
}

TEST_F(TransitionCommands, UndoingARemovalPutsTheTransitionBackInItsPlaceInTheList)
{
    // Track V1 holds, in this order: a's fade-in, a to b, c's fade-out and c's fade-in.
    const std::vector<TransitionPtr> listed = {Attached(nullptr, a), Attached(a, b), Attached(c, nullptr),
                                               Attached(nullptr, c)};
    const auto& track = *sequence->VideoTracks()[0];
    // Braced initialisers are evaluated left to right, so the calls to Attached fix the order in
    // the track. All positions below depend on it, hence an assertion that stops the test.
    ASSERT_EQ(track.Transitions(), listed);
    const QString before = SequenceXml();
    // Takes out each position in turn, always from the full list. For position 1 the rest is a's
    // fade-in, c's fade-out and c's fade-in, and undo has to put the transition back between the
    // first two rather than at the end.
    for (std::size_t removed = 0; removed < listed.size(); ++removed) {
        SCOPED_TRACE(removed);
        const auto& transition = listed[removed];
        // The clips are read from the transition before the removal clears them, and a missing
        // side is passed on as null.
        Push(new RemoveTransitionCmd(model, transition, transition->FromObject(), transition->ToObject()));
        std::vector<TransitionPtr> rest = listed;
        rest.erase(rest.begin() + std::ptrdiff_t(removed));
        EXPECT_EQ(track.Transitions(), rest);
        ExpectUndoRedoRounds(listed, rest, before, 1);
    }
}

TEST_F(TransitionCommands, SeveralRemovalsOfOneTrackInOneStepComeBackInTheirPlacesOnUndo)
{
    // Track V1 holds, in this order: a's fade-in, a to b, c's fade-out and c's fade-in; V2 d's fade-in.
    const std::vector<TransitionPtr> listed = {Attached(nullptr, a), Attached(a, b), Attached(c, nullptr),
                                               Attached(nullptr, c)};
    // Stands on the other track to show that removals from V1 leave the list of V2 alone.
    const TransitionPtr other = Attached(nullptr, d);
    const auto& track = *sequence->VideoTracks()[0];
    ASSERT_EQ(track.Transitions(), listed);
    const QString before = SequenceXml();
    // The order in which one step removes them (positions in the list).
    const std::vector<std::vector<std::size_t>> orders = {
        {0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3}, {2, 0, 3}, {0, 3, 1, 2}, {2},
    };
    // Positions shift while a step runs. For 2, 0, 3 the removals happen at 2, then 0, then 1,
    // because the last entry has moved up twice. Putting them back in reverse, at 1, 0 and 2,
    // gives the full list again; any other order could misplace one.
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        {
            // The block ends the transaction before the checks, so all removals of one order form
            // a single undo step.
            CommandTransaction transaction(model, QStringLiteral("Remove Transitions"));
            for (const std::size_t index : order) {
                const auto& transition = listed[index];
                Push(new RemoveTransitionCmd(model, transition, transition->FromObject(), transition->ToObject()));
            }
        }
        std::vector<TransitionPtr> rest;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            // Keeps the positions the order does not name, in list order whatever the order of
            // removal: 1, 3 leaves 0 and 2, and 0, 3, 1, 2 leaves nothing.
            if (std::find(order.begin(), order.end(), i) == order.end())
                rest.push_back(listed[i]);
        }
        EXPECT_EQ(track.Transitions(), rest);
        EXPECT_EQ(sequence->VideoTracks()[1]->Transitions(), std::vector<TransitionPtr>{other});
        // Two rounds, so the second undo has to work from what the redo recorded and not from the
        // first run.
        ExpectUndoRedoRounds(listed, rest, before, 2);
        ASSERT_EQ(track.Transitions(), listed);
        // The track's list could be right while a clip still pointed elsewhere, so each clip's
        // side is checked as well.
        EXPECT_EQ(a->IncomingTransition(), listed[0]);
        EXPECT_EQ(a->OutgoingTransition(), listed[1]);
        EXPECT_EQ(b->IncomingTransition(), listed[1]);
        EXPECT_EQ(c->OutgoingTransition(), listed[2]);
        EXPECT_EQ(c->IncomingTransition(), listed[3]);
    }
}

TEST_F(TransitionCommands, ARemovalKeyIsTheTextOfItsClipsAndTransitionInOrder)
{
    const auto id = [](const auto& object) { return QString::fromStdString(object->ID().ToStdString()); };
    struct Row {
        SequenceObjectPtr from, to;
    };
    // Covers a shared transition and one on either side alone. The two rows for c use different
    // sides, so the transitions left attached by earlier rows do not collide.
    for (const Row& row : {Row{a, b}, Row{nullptr, c}, Row{c, nullptr}}) {
        const auto transition = Attached(row.from, row.to);
        const std::unique_ptr<RemoveTransitionCmd> command(
            new RemoveTransitionCmd(model, transition, row.from, row.to));
        // A missing clip adds no text at all, so a fade-in gives transition then clip, and a
        // fade-out gives clip then transition.
        EXPECT_EQ(command->Key(),
                  (row.from ? id(row.from) : QString()) + id(transition) + (row.to ? id(row.to) : QString()));
    }
}

TEST_F(TransitionCommands, AMovePostsOnlyTheFieldChange)
{
    const auto fade = Attached(a, nullptr);
    const QString before = SequenceXml();
    // The old from and to clips come before the transition, the new ones after it.
    Push(new MoveTransitionCmd(model, a, nullptr, fade, b, nullptr));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Move Transition"));
    // The transition stays in the same track's list, so there is no pair of remove and insert
    // messages. Undo posts the same single line.
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Field 1205 2302"});
    EXPECT_FALSE(a->OutgoingTransition());
    EXPECT_EQ(b->OutgoingTransition(), fade);
    EXPECT_EQ(fade->FromObjectID(), b->ID());
    EXPECT_EQ(sequence->VideoTracks()[0]->Transitions().size(), 1u);
    const QString moved = SequenceXml();
    Stack().undo();
    EXPECT_EQ(SequenceXml(), before);
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Field 1205 2302"});
    Stack().redo();
    EXPECT_EQ(SequenceXml(), moved);

    // To another track: the transition goes with its clip.
    Push(new MoveTransitionCmd(model, b, nullptr, fade, d, nullptr));
    // Between tracks both lists change, unlike the move above, and undo must return to the state
    // after that first move.
    EXPECT_TRUE(sequence->VideoTracks()[0]->Transitions().empty());
    EXPECT_EQ(sequence->VideoTracks()[1]->Transitions().size(), 1u);
    Stack().undo();
    EXPECT_EQ(SequenceXml(), moved);
}

} // namespace
