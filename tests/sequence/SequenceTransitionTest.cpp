/*
 * Drives dropping, moving, cleaning up and repairing transitions on a track of three touching
 * clips, and checks both the resulting ranges and the undo steps. Starting transitions are put
 * straight onto the track, after which the model is reset, and only then does a tool from
 * TransitionTools or SequenceTools run. A transition shared by two clips counts its start from
 * their cut, so -5 with length 10 at the cut 100 covers 95..105, while a fade belongs to one clip
 * and has a relative start of 0. Undo and redo are judged by comparing the whole sequence as
 * serialised text.
 */
#include "SequenceModelFixture.h"

#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceTools.h"
#include "sequence/TransitionTools.h"

#include "support/XmlText.h"

#include <QUndoStack>

#include <algorithm>

namespace {

using namespace kesp;
using namespace kesp::ui::common;
using ui::sequence::SequenceTools;
using ui::sequence::TransitionTools;
using Clip = std::shared_ptr<ledra::AbstractSequenceObject>;
using TransitionPtr = std::shared_ptr<ledra::Transition>;

/// Three touching clips A 0..100, B 100..200, C 200..300 on the first video track.
class SequenceTransitionTest : public zdtest::SequenceModelFixture {
protected:
    // Tests with a table of rows call this again for each row, so a, b and c are assigned anew and
    // must not be kept from one row to the next.
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        project->Sequence()->Settings().SetFrameCount(1000);
        project->Assets().All().PushBack(plane);
        a = Add(0, 100);
        b = Add(100, 200);
        c = Add(200, 300);
    }
    Clip Add(int start, int end)
    {
        auto clip = ledra::AssetVisualObject::Create(plane);
        clip->SetFrames(start, end);
        Track()->InsertObject(clip);
        AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        return clip;
    }
    const std::shared_ptr<ledra::VideoTrack>& Track() const { return project->Sequence()->VideoTracks().front(); }
    // A null `from` makes a fade-in of `to`, a null `to` a fade-out of `from`. The track is
    // changed directly, so callers reset the model before they use a tool.
    TransitionPtr Existing(const Clip& from, const Clip& to, int length, int relative)
    {
        auto transition = New(length);
        transition->SetRelativeStartFrame(relative);
        Track()->AddTransition(transition, from, to);
        return transition;
    }
    // Relative start 0 is just a beginning: the tools are expected to set the final start and
    // length themselves.
    static TransitionPtr New(int length)
    {
        return ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, length, 0);
    }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    QString Saved() const { return zdtest::SerializedText(*project->Sequence()); }
    /// The last step is `text`; undo gives back `before`, redo `after`.
    void CheckStep(const QString& text, const QString& before)
    {
        EXPECT_EQ(Stack().text(Stack().count() - 1), text);
        // Taken before the undo, because it is the state that the redo has to bring back. The step
        // stays redone at the end, so a test can go on from the edited track.
        const QString after = Saved();
        Stack().undo();
        EXPECT_EQ(Saved(), before) << text.toStdString();
        Stack().redo();
        EXPECT_EQ(Saved(), after) << text.toStdString();
    }
    Clip a, b, c;
};

TEST_F(SequenceTransitionTest, ASharedDropMakesWayForItselfOnTheCut)
{
    // Expected ranges round the cut at 100: 20 frames cover 90..110 and 21 cover 90..111, the odd
    // frame going after the cut. Over a shared transition its start is kept (95..125). Over a
    // 12-frame fade-in the end is kept at 112, so the start is 12 - 30 = -18. Over a fade-out its
    // start is kept (92..122), and this also decides when both fades are there (94..124).
    const struct {
        const char* name;
        int length;
        int fadeOut; // of A (0: none)
        int fadeIn; // of B
        int sharedRelative; // an existing shared transition on the cut (0: none)
        int relative;
    } rows[] = {
        {"empty cut, 20 frames", 20, 0, 0, 0, -10},     {"empty cut, 21 frames", 21, 0, 0, 0, -10},
        {"over a shared transition", 30, 0, 0, -5, -5}, {"over a 12-frame fade-in", 30, 0, 12, 0, -18},
        {"over an 8-frame fade-out", 30, 8, 0, 0, -8},  {"over a fade-out and a fade-in", 30, 6, 4, 0, -6},
    };
    for (const auto& row : rows) {
        SetUp();
        if (row.fadeOut)
            Existing(a, nullptr, row.fadeOut, 0);
        if (row.fadeIn)
            Existing(nullptr, b, row.fadeIn, 0);
        if (row.sharedRelative)
            Existing(a, b, 10, row.sharedRelative);
        model->Reset();
        const QString before = Saved();
        // Made with a length that no row uses, so the length checked below can only come from the
        // argument.
        const auto dropped = New(5);
        QHash<int, QList<qvtl::QvID>> selection;
        TransitionTools::InsertTransitions(model, *project->Sequence(), dropped, a, b, row.length, selection);
        EXPECT_EQ(dropped->Length(), row.length) << row.name;
        EXPECT_EQ(dropped->RelativeStartFrame(), row.relative) << row.name;
        EXPECT_EQ(a->OutgoingTransition(), dropped) << row.name;
        EXPECT_EQ(b->IncomingTransition(), dropped) << row.name;
        // Whatever lay on the cut before, one fade, two fades or a shared transition, has left the
        // track.
        EXPECT_EQ(Track()->Transitions().size(), 1u) << row.name;
        EXPECT_EQ(selection.value(TypeTransition), QList<qvtl::QvID>{dropped->ID()});
        CheckStep(QStringLiteral("Insert Transition(s)"), before);
    }
}

TEST_F(SequenceTransitionTest, AFadeDroppedOnASharedTransitionHandsItToTheNeighbour)
{
    // Covers 88..112. Dropping a 10-frame fade-out on A cuts the tie to A and leaves B a fade-in
    // of 24 - 10 = 14 frames.
    const auto shared = Existing(a, b, 24, -12);
    model->Reset();
    const QString before = Saved();
    const auto fade = New(10);
    QHash<int, QList<qvtl::QvID>> selection;
    TransitionTools::InsertTransitions(model, *project->Sequence(), fade, a, nullptr, 10, selection);
    EXPECT_EQ(a->OutgoingTransition(), fade);
    EXPECT_EQ(fade->RelativeStartFrame(), 0);
    EXPECT_EQ(b->IncomingTransition(), shared);
    // With no clip on its outgoing side the former shared transition is now a plain fade-in of B,
    // hence the relative start 0 as well.
    EXPECT_TRUE(shared->FromObjectID().IsNull());
    EXPECT_EQ(shared->Length(), 14);
    EXPECT_EQ(shared->RelativeStartFrame(), 0);
    CheckStep(QStringLiteral("Insert Transition(s)"), before);

    // A fade-out of its own is simply replaced.
    const auto own = Existing(c, nullptr, 5, 0);
    model->Reset();
    const auto again = New(7);
    TransitionTools::InsertTransitions(model, *project->Sequence(), again, c, nullptr, 7, selection);
    EXPECT_EQ(c->OutgoingTransition(), again);
    const auto& kept = Track()->Transitions();
    EXPECT_EQ(std::find(kept.begin(), kept.end(), own), kept.end());
}

TEST_F(SequenceTransitionTest, MovingATransitionOntoItsOwnCutChangesOnlyItsLength)
{
    const auto shared = Existing(a, b, 20, -10);
    model->Reset();
    Record();
    const QString before = Saved();
    // The start stays at -10 and only the end moves: 90..110 becomes 90..120, not a range centred
    // on the cut again.
    TransitionTools::MoveTransitions(model, *project->Sequence(), shared, a, b, 30);
    EXPECT_EQ(a->OutgoingTransition(), shared);
    EXPECT_EQ(b->IncomingTransition(), shared);
    EXPECT_EQ(shared->Length(), 30);
    EXPECT_EQ(shared->RelativeStartFrame(), -10);
    EXPECT_EQ(messages.lastSelection.value(TypeTransition), QList<qvtl::QvID>{shared->ID()});
    CheckStep(QStringLiteral("Move Transition(s)"), before);

    // To the next cut.
    TransitionTools::MoveTransitions(model, *project->Sequence(), shared, b, c, 16);
    // Moving to another cut has to untie the transition from A as well as tie it to C, while B
    // changes from its incoming to its outgoing side.
    EXPECT_FALSE(a->OutgoingTransition());
    EXPECT_EQ(b->OutgoingTransition(), shared);
    EXPECT_EQ(c->IncomingTransition(), shared);
    EXPECT_EQ(shared->Length(), 16);
}

TEST_F(SequenceTransitionTest, AClipThatMovedAwayLosesItsSharedTransitionsButKeepsItsFades)
{
    Existing(a, b, 10, -5);
    const auto fadeIn = Existing(nullptr, a, 6, 0);
    const auto fadeOut = Existing(c, nullptr, 6, 0);
    // Opens a gap of 100..110 after A, so the shared transition no longer has a cut to sit on. The
    // fades depend on one clip each and are not affected by the gap.
    Track()->Objects().Move(b, 110, false); // b no longer touches a
    model->Reset();
    SequenceTools::RemoveDirtyTransitions(model, QList<Clip>{a, b, c});
    EXPECT_FALSE(a->OutgoingTransition());
    EXPECT_FALSE(b->IncomingTransition());
    EXPECT_EQ(a->IncomingTransition(), fadeIn);
    EXPECT_EQ(c->OutgoingTransition(), fadeOut);
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Remove Dirty Transitions"));
}

TEST_F(SequenceTransitionTest, OverlappingTransitionsOfAClipAreRepaired)
{
    // B is 10 frames: 100..110. Its incoming transition ends 6 frames into it, its outgoing one
    // begins 2 frames into it.
    SetUp();
    c->SetFrames(110, 300);
    Track()->Objects().Move(c, 110, false);
    b->SetFrames(100, 110);
    // Incoming starts count from the cut at 100, outgoing ones from the cut at 110. In the first
    // two rows 96..106 meets 102..114: either the incoming one is cut to 96..102 or the outgoing
    // one to 106..114. In the third, 98..114 becomes 100..114 and the incoming one keeps its 4
    // frames on A. In the fourth, 96..112 becomes 96..110 and the outgoing 107..117 becomes
    // 110..117.
    const struct {
        const char* name;
        bool incomingYields;
        int inRelative, inLength, outRelative, outLength;
        int inRelativeAfter, inLengthAfter, outRelativeAfter, outLengthAfter;
        bool inHandedOn, outHandedOn;
    } rows[] = {
        {"the incoming one yields", true, -4, 10, -8, 12, -4, 6, -8, 12, false, false},
        {"the outgoing one yields", false, -4, 10, -8, 12, -4, 10, -4, 8, false, false},
        // The outgoing one covers the whole clip: it starts at the clip's start keeping its end,
        // the incoming one becomes the previous clip's fade-out.
        {"covered, incoming yields", true, -4, 10, -12, 16, 0, 4, -10, 14, true, false},
        // The incoming one reaches past the clip: it ends at the clip's end, the outgoing one
        // becomes the next clip's fade-in.
        {"covered, outgoing yields", false, -4, 16, -3, 10, -4, 14, 0, 7, false, true},
    };
    for (const auto& row : rows) {
        SetUp();
        b->SetFrames(100, 110);
        Track()->Objects().Move(c, 110, false);
        const auto in = Existing(a, b, row.inLength, row.inRelative);
        const auto out = Existing(b, c, row.outLength, row.outRelative);
        model->Reset();
        {
            // The block closes the transaction before the results are read.
            const ui::common::CommandTransaction step(model, QStringLiteral("Repair"));
            SequenceTools::RepairTransitions(model, {b}, row.incomingYields);
        }
        EXPECT_EQ(in->RelativeStartFrame(), row.inRelativeAfter) << row.name;
        EXPECT_EQ(in->Length(), row.inLengthAfter) << row.name;
        EXPECT_EQ(out->RelativeStartFrame(), row.outRelativeAfter) << row.name;
        EXPECT_EQ(out->Length(), row.outLengthAfter) << row.name;
        // Handing on unties a transition from B only, so A keeps the incoming one and C the
        // outgoing one in each row.
        EXPECT_EQ(a->OutgoingTransition(), in) << row.name;
        EXPECT_EQ(b->IncomingTransition() == in, !row.inHandedOn) << row.name;
        EXPECT_EQ(c->IncomingTransition(), out) << row.name;
        EXPECT_EQ(b->OutgoingTransition() == out, !row.outHandedOn) << row.name;
    }
}

TEST_F(SequenceTransitionTest, ATransitionHandedOnWithoutANeighbourIsRemoved)
{
    // B 100..110 with a fade-in of 4 and an outgoing transition shared with C that covers the
    // whole clip: the fade-in has no clip pair to go to and goes.
    b->SetFrames(100, 110);
    Track()->Objects().Move(c, 110, false);
    const auto in = Existing(nullptr, b, 4, 0);
    // Covers 98..114 round the cut at 110. Cut back to B's start it covers 100..114, which gives
    // the start -10 and length 14 checked below.
    const auto out = Existing(b, c, 16, -12);
    model->Reset();
    {
        const ui::common::CommandTransaction step(model, QStringLiteral("Repair"));
        SequenceTools::RepairTransitions(model, {b}, true);
    }
    EXPECT_FALSE(b->IncomingTransition());
    const auto& kept = Track()->Transitions();
    EXPECT_EQ(std::find(kept.begin(), kept.end(), in), kept.end());
    EXPECT_EQ(b->OutgoingTransition(), out);
    EXPECT_EQ(out->RelativeStartFrame(), -10);
    EXPECT_EQ(out->Length(), 14);
}

} // namespace
