/*
 * Stages drags of clips on a sequence and checks what a move or a copy drop leaves behind. A test
 * adds clips, calls Show() to give them timeline items, writes the dragged position into those
 * items with Preview(), then commits through Move() or SequenceTools::DropClips(). The order
 * matters, because the commit takes the new place from the items while the clips still hold the
 * old one. Results are read back as frame pairs, links, transitions and picks, and many tests
 * compare the serialized sequence across undo and redo.
 */
#include "PickingClips.h"
#include "SequenceModelFixture.h"

#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/InsertMsg.h"
#include "common/TimelineItem.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/text/TextBox.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceTools.h"

#include "support/XmlText.h"

#include <QUndoStack>

#include <string>
#include <utility>
#include <vector>

#include <boost/variant/get.hpp>

namespace {

using namespace kesp;
using namespace kesp::ui::common;
using ui::sequence::SequenceTools;
using ui::sequence::SequenceCommon::DragPlacement;
using Clip = std::shared_ptr<ledra::AbstractSequenceObject>;
using Frames = std::vector<std::pair<int, int>>;

/// Clips of plane assets on a 25 fps sequence of 1000 frames with their timeline items cached,
/// as the timeline view posts them; a drag is staged by writing the items' preview values.
class SequenceMoveTest : public zdtest::SequenceModelFixture {
protected:
    // Tests that loop over a table call this again for each row, so that a row starts from a new
    // project and not from the clips of the row before.
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        project->Sequence()->Settings().SetFrameCount(1000);
        project->Assets().All().PushBack(plane);
    }
    /// Resets the model and posts a timeline item for each clip at its committed place.
    void Show(const std::vector<Clip>& clips)
    {
        // A clip left out of the list has no timeline item afterwards, and moving it then throws
        // std::out_of_range.
        model->Reset();
        for (const Clip& clip : clips) {
            const auto& sequence = *project->Sequence();
            std::int64_t index = 0;
            // Finds the position of the clip's parent track among the tracks of its own kind.
            // Video and audio are counted apart, so the first track of either kind gives 0; the
            // index also stays 0 when no track matches.
            auto find = [&](const auto& tracks) {
                for (std::size_t i = 0; i < tracks.size(); ++i)
                    if (tracks[i]->ID() == clip->ParentTrackID())
                        index = static_cast<std::int64_t>(i);
            };
            if (clip->ObjectKind() == ledra::AbstractSequenceObject::Visual)
                find(sequence.VideoTracks());
            else
                find(sequence.AudioTracks());
            const auto item = TimelineItem::CreateForClip(clip, index);
            InsertMsg message(TypeTimelineItem, item, qvtl::QvID::Null(), 0);
            model->Notify(message);
        }
    }
    /// The drag preview puts the clip at `start` on track `track` of its kind.
    void Preview(const Clip& clip, int start, std::int64_t track, int length = -1)
    {
        // Only the timeline item is changed here. The clip keeps its committed frames until the
        // move is carried out, and the default length of -1 leaves the item's length as it is.
        const auto item = model->CachedTimelineItem(clip->ID());
        item->SetStartFrame(start);
        item->SetTrackIndex(track);
        if (length >= 0)
            item->SetLength(length);
    }
    // The tests pass 1 for a horizontal move to a later frame and 2 for one to an earlier frame.
    // Vertically, 1 goes with a higher track index and 2 with a lower one. Zero for both means
    // that nothing moved, and the drop is then ignored whatever the preview says.
    static DragPlacement Placement(const QList<Clip>& clips, int horizontal, int vertical)
    {
        DragPlacement placement;
        placement.objects = clips;
        placement.horizontalDirection = horizontal;
        placement.verticalDirection = vertical;
        return placement;
    }
    void Move(const DragPlacement& placement, int dropFrame, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              bool onAudioView = false)
    {
        // The transaction lives until the function returns, so all edits made by MoveClips() fall
        // into one undo step with this text. ExpectUndoRedo() depends on that, since it undoes
        // just once.
        const CommandTransaction step(model, QStringLiteral("Move Sequence Clip(s)"));
        SequenceTools::MoveClips(model, placement, onAudioView, dropFrame,
                                 ui::sequence::SequenceCommon::LatestEnd(placement.objects)
                                     - ui::sequence::SequenceCommon::EarliestStart(placement.objects),
                                 modifiers);
    }
    static Frames FramesOf(const ledra::AbstractSequenceTrack& track)
    {
        Frames frames;
        // Ends are exclusive, so clips that touch share a number, as in {0, 40}, {40, 60}.
        for (const auto& clip : track.Objects())
            frames.emplace_back(clip->StartFrame(), clip->EndFrame());
        return frames;
    }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    QString Saved() const { return zdtest::SerializedText(*project->Sequence()); }
    /// Undo gives back `before`, redo the edited sequence.
    void ExpectUndoRedo(const QString& before)
    {
        // The edited state is saved before the undo, to have something to hold the redo against.
        // The sequence is left redone, so a test can go on from the edited state.
        const QString after = Saved();
        Stack().undo();
        EXPECT_EQ(Saved(), before);
        Stack().redo();
        EXPECT_EQ(Saved(), after);
    }
};

// a and c both start at 50 and are handed over in that order, but come out as c, a in both
// directions. Direction 0 sorts by rising start and 1 by falling start; other values, here 2 and
// -1, give an empty list.
TEST_F(SequenceMoveTest, SortByStartFrameOrdersByStartWithTiesReversedAndRefusesOtherDirections)
{
    const Clip a = Add(Video(0), 50, 60);
    const Clip b = Add(Video(0), 0, 10);
    const Clip c = Add(Audio(0), 50, 70);
    using ui::sequence::SequenceCommon::SortByStartFrame;
    EXPECT_EQ(SortByStartFrame({a, b, c}, 0), (QList<Clip>{b, c, a}));
    EXPECT_EQ(SortByStartFrame({a, b, c}, 1), (QList<Clip>{c, a, b}));
    EXPECT_TRUE(SortByStartFrame({a, b, c}, 2).isEmpty());
    EXPECT_TRUE(SortByStartFrame({a, b, c}, -1).isEmpty());
}

TEST_F(SequenceMoveTest, MoveOrderTakesTheLaterOrEarlierClipsFirstAndTheHigherOrLowerTrackWithinAStart)
{
    Show({});
    SequenceTools::GetOrInsertTrack(model, 0, 1);
    const Clip low = Add(Video(0), 0, 10);
    const Clip high = Add(Video(1), 0, 10);
    const Clip late = Add(Video(0), 20, 30);
    Show({low, high, late});
    using ui::sequence::SequenceCommon::MoveOrder;
    // A set of pointers is ordered by address, so the result cannot lean on the order in which the
    // clips were named.
    const std::set<Clip> clips{low, high, late};
    // The first flag takes later starts first, the second takes the higher track first among clips
    // with the same start. With both off, low and high share start 0 and the lower track wins.
    EXPECT_EQ(MoveOrder(*model, clips, false, false), (std::vector<Clip>{low, high, late}));
    EXPECT_EQ(MoveOrder(*model, clips, true, false), (std::vector<Clip>{late, low, high}));
    EXPECT_EQ(MoveOrder(*model, clips, false, true), (std::vector<Clip>{high, low, late}));
    // Clips handed over in any order, one of them twice, come out in the same order, once each.
    const std::vector<Clip> named{late, high, late, low, high};
    EXPECT_EQ(MoveOrder(*model, named, false, false), (std::vector<Clip>{low, high, late}));
    EXPECT_EQ(MoveOrder(*model, named, true, false), (std::vector<Clip>{late, low, high}));
    EXPECT_EQ(MoveOrder(*model, named, false, true), (std::vector<Clip>{high, low, late}));
}

// The clips touch, so the order in which they are moved matters. Ten frames later, the first clip
// covers 110 to 130 and would cut into the second, still at 120 to 140, if it went first. Moving
// later therefore has to begin with the last clip, and moving earlier with the first.
TEST_F(SequenceMoveTest, AGroupMovedLaterOrEarlierNeverOverwritesItself)
{
    const struct {
        const char* name;
        int offset;
        int horizontal;
    } rows[] = {{"later", 10, 1}, {"earlier", -10, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        const Clip a = Add(Video(0), 100, 120);
        const Clip b = Add(Video(0), 120, 140);
        const Clip c = Add(Video(0), 140, 160);
        Show({a, b, c});
        const QString before = Saved();
        for (const Clip& clip : {a, b, c})
            Preview(clip, clip->StartFrame() + row.offset, 0);
        Move(Placement({a, b, c}, row.horizontal, 0), 100 + row.offset);
        EXPECT_EQ(FramesOf(*Video(0)),
                  (Frames{{100 + row.offset, 120 + row.offset},
                          {120 + row.offset, 140 + row.offset},
                          {140 + row.offset, 160 + row.offset}}));
        // The stack's index points past the step done last, hence the minus one.
        EXPECT_EQ(Stack().text(Stack().index() - 1), QStringLiteral("Move Sequence Clip(s)"));
        ExpectUndoRedo(before);
    }
}

TEST_F(SequenceMoveTest, AClipMovedOntoTheMiddleOfAnotherCutsItAndThePiecesOfALinkedPairAreLinkedAgain)
{
    const Clip video = Add(Video(0), 0, 100);
    const Clip audio = Add<ledra::AssetAudioObject>(Audio(0), 0, 100);
    Link(video, audio);
    // The first number chooses the kind of track, 0 for video and 1 for audio, and the second is
    // the track's index.
    SequenceTools::GetOrInsertTrack(model, 0, 1);
    SequenceTools::GetOrInsertTrack(model, 1, 1);
    const Clip movedVideo = Add(Video(1), 300, 320);
    const Clip movedAudio = Add<ledra::AssetAudioObject>(Audio(1), 300, 320);
    Show({video, audio, movedVideo, movedAudio});
    const QString before = Saved();
    Preview(movedVideo, 40, 0);
    Preview(movedAudio, 40, 0);
    Move(Placement({movedVideo, movedAudio}, 2, 2), 40);
    // The moved clip takes 40 to 60 out of the clip at 0 to 100, which leaves a piece on either
    // side. The audio track is cut in the same way.
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{0, 40}, {40, 60}, {60, 100}}));
    EXPECT_EQ(FramesOf(*Audio(0)), (Frames{{0, 40}, {40, 60}, {60, 100}}));
    // A range of one frame at 60 finds the piece to the right of the moved clip. The cut makes
    // such a piece on both tracks, and these two must point at each other, not at the clips they
    // were cut from.
    const Clip videoPiece = Video(0)->Objects().FindInRange(60, 61).front();
    const Clip audioPiece = Audio(0)->Objects().FindInRange(60, 61).front();
    EXPECT_EQ(videoPiece->LinkedObjectID(), audioPiece->ID());
    EXPECT_EQ(audioPiece->LinkedObjectID(), videoPiece->ID());
    EXPECT_EQ(video->LinkedObjectID(), audio->ID());
    ExpectUndoRedo(before);
}

TEST_F(SequenceMoveTest, ClipsMovedOverPickedClipsClearThePicksOfThemInTheSequenceOnly)
{
    using Picks = std::vector<qvtl::QvID>;
    const qvtl::QvID none = qvtl::QvID::Null();
    SequenceTools::GetOrInsertTrack(model, 0, 1);
    // Each clip moved down picks the clip the other one overwrites; whichever moves first, the
    // other is then picked where it stands, on its old track or its new one.
    const Clip b = zdtest::AddPicking(Video(0), 100, 120, {});
    const Clip movedFirst = zdtest::AddPicking(Video(1), 0, 20, {b});
    const Clip a = zdtest::AddPicking(Video(0), 0, 20, {movedFirst});
    const Clip movedSecond = zdtest::AddPicking(Video(1), 100, 120, {a});
    const Clip kept = zdtest::AddPicking(Video(0), 200, 220, {});
    const Clip watcher = zdtest::AddPicking(Video(1), 300, 320, {a, kept, b});
    Show({a, b, kept, movedFirst, movedSecond, watcher});
    const QString before = Saved();
    Preview(movedFirst, 0, 0);
    Preview(movedSecond, 100, 0);
    Move(Placement({movedFirst, movedSecond}, 0, -1), 0);

    ASSERT_EQ(FramesOf(*Video(0)), (Frames{{0, 20}, {100, 120}, {200, 220}}));
    // The track must hold the very objects that were dragged, not copies of them, or the picks
    // read below would belong to other clips.
    ASSERT_EQ(Video(0)->Objects().At(0), movedFirst);
    ASSERT_EQ(Video(0)->Objects().At(1), movedSecond);
    const auto expectMoved = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(zdtest::PicksOf(*movedFirst), (Picks{none}));
        EXPECT_EQ(zdtest::PicksOf(*movedSecond), (Picks{none}));
        // The watcher keeps its three slots. The picks of a and b are emptied in place, and the
        // pick of the untouched clip stays in the middle.
        EXPECT_EQ(zdtest::PicksOf(*watcher), (Picks{none, kept->ID(), none}));
        // Out of the sequence, an overwritten clip keeps its own pick.
        EXPECT_EQ(zdtest::PicksOf(*a), (Picks{movedFirst->ID()}));
    };
    expectMoved("moved");
    Stack().undo();
    EXPECT_EQ(Saved(), before);
    // Undo has to give the picks back to the clip objects held here, including the first and third
    // slot of the watcher.
    EXPECT_EQ(zdtest::PicksOf(*movedFirst), (Picks{b->ID()}));
    EXPECT_EQ(zdtest::PicksOf(*movedSecond), (Picks{a->ID()}));
    EXPECT_EQ(zdtest::PicksOf(*watcher), (Picks{a->ID(), kept->ID(), b->ID()}));
    Stack().redo();
    expectMoved("redone");
}

TEST_F(SequenceMoveTest, AMoveToATrackBeyondTheLastCreatesTheTracksUpToIt)
{
    SequenceTools::GetOrInsertTrack(model, 0, 1);
    const Clip clip = Add(Video(0), 0, 10);
    Show({clip});
    // Two video tracks exist and index 4 is asked for, so indexes 2, 3 and 4 have to be created.
    // Each is named by its position counted from one, which makes the last one "Video 5".
    Preview(clip, 0, 4);
    Move(Placement({clip}, 0, 1), 0);
    const auto& tracks = project->Sequence()->VideoTracks();
    ASSERT_EQ(tracks.size(), 5u);
    EXPECT_EQ(tracks[2]->Name(), L"Video 3");
    EXPECT_EQ(tracks[3]->Name(), L"Video 4");
    EXPECT_EQ(tracks[4]->Name(), L"Video 5");
    EXPECT_EQ(FramesOf(*tracks[4]), (Frames{{0, 10}}));
    EXPECT_TRUE(tracks[0]->Objects().IsEmpty());
}

TEST_F(SequenceMoveTest, ShiftOpensAGapAtTheDropFrameUnlessATrackSelectToolIsCurrent)
{
    using namespace ui::sequence::SequenceCommon;
    // The dragged clip is 50 frames long and lands at 200, inside the clip at 150 to 250. With the
    // selection tool that clip is split at 200, its second half shifts to 250 to 300, and the next
    // clip goes from 260 to 310. With either track select tool nothing shifts: the dragged clip
    // replaces 200 to 250 and the next clip stays at 260.
    const struct {
        const char* name;
        int tool;
        Frames after;
    } rows[] = {
        {"selection tool", SelectionTool, {{150, 200}, {200, 250}, {250, 300}, {310, 350}}},
        {"track select", TrackSelectTool, {{150, 200}, {200, 250}, {260, 300}}},
        {"track select back", TrackSelectBackTool, {{150, 200}, {200, 250}, {260, 300}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        SequenceTools::GetOrInsertTrack(model, 0, 1);
        const Clip other = Add(Video(0), 150, 250);
        const Clip next = Add(Video(0), 260, 300);
        const Clip dragged = Add(Video(1), 0, 50);
        Show({other, next, dragged});
        model->SetTimelineTool(row.tool);
        const QString before = Saved();
        Preview(dragged, 200, 0);
        Move(Placement({dragged}, 1, 2), 200, Qt::ShiftModifier);
        EXPECT_EQ(FramesOf(*Video(0)), row.after);
        EXPECT_TRUE(Video(1)->Objects().IsEmpty());
        ExpectUndoRedo(before);
    }
}

TEST_F(SequenceMoveTest, PastTheEndTheSequenceGrowsAndPastTenHoursTheClipIsRemovedOrCut)
{
    const Clip a = Add(Video(0), 0, 100);
    const Clip b = Add(Video(0), 200, 300);
    Show({a, b});
    Preview(a, 950, 0);
    Move(Placement({a}, 1, 0), 950);
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{200, 300}, {950, 1050}}));
    // The clip now ends at 1050 in a sequence of 1000 frames. Only the lower bound is checked,
    // since the sequence may grow by more than the clip needs.
    EXPECT_GE(project->Sequence()->Settings().FrameCount(), 1050);

    const int maxFrame = ui::sequence::SequenceCommon::MaxFrameCount(*model);
    // Ten hours at 25 frames per second: 10 * 3600 * 25 = 900000.
    ASSERT_EQ(maxFrame, 900000);
    // With 100 frames from 40 before the limit, the clip would end 60 frames past it, so it is cut
    // to its first 40 frames.
    Preview(b, maxFrame - 40, 0);
    model->CachedTimelineItem(b->ID())->SetLength(100);
    Move(Placement({b}, 1, 0), maxFrame - 40);
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{950, 1050}, {maxFrame - 40, maxFrame}}));

    Show({a, b});
    const QString before = Saved();
    // A clip that starts on the limit has no frame left inside it, so it is removed from the track
    // and from the model's cache instead of being cut to nothing.
    Preview(a, maxFrame, 0);
    Move(Placement({a}, 1, 0), maxFrame);
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{maxFrame - 40, maxFrame}}));
    EXPECT_FALSE(model->IsSequenceObjectCached(a->ID()));
    ExpectUndoRedo(before);
}

TEST_F(SequenceMoveTest, AMovedLinkedPairIsSelectedThroughItsVideoClipAndALoneAudioClipAsAudio)
{
    const Clip video = Add(Video(0), 0, 50);
    const Clip audio = Add<ledra::AssetAudioObject>(Audio(0), 0, 50);
    Link(video, audio);
    const Clip lone = Add<ledra::AssetAudioObject>(Audio(0), 100, 120);
    Show({video, audio, lone});
    Record();
    for (const Clip& clip : {video, audio, lone})
        Preview(clip, clip->StartFrame() + 200, 0);
    // The audio clip is handed over before its video partner and the drop is made on the audio
    // view, yet the visual selection must still hold the video clip.
    Move(Placement({audio, video, lone}, 1, 0), 200, Qt::NoModifier, true);
    EXPECT_EQ(messages.lastSelection.value(TypeVisualClip), (QList<qvtl::QvID>{video->ID()}));
    // The model brings the linked audio clip along itself.
    EXPECT_TRUE(messages.lastSelection.value(TypeAudioClip).contains(lone->ID()));
    EXPECT_EQ(FramesOf(*Audio(0)), (Frames{{200, 250}, {300, 320}}));
}

TEST_F(SequenceMoveTest, ADropWithoutAnyChangeOfFrameOrTrackDoesNothing)
{
    const Clip clip = Add(Video(0), 0, 50);
    Show({clip});
    Record();
    // The item shows frame 300 while both directions are 0. The directions decide, so the clip
    // stays at 0, no message goes out, and the transaction opened by Move() leaves no undo step.
    Preview(clip, 300, 0);
    const int steps = Stack().count();
    Move(Placement({clip}, 0, 0), 300);
    EXPECT_EQ(Stack().count(), steps);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{0, 50}}));
}

TEST_F(SequenceMoveTest, ACopyDropOfALinkedPairInsertsLinkedCopiesAndKeepsTheSources)
{
    const Clip video = Add(Video(0), 0, 50);
    const Clip audio = Add<ledra::AssetAudioObject>(Audio(0), 0, 50);
    Link(video, audio);
    const Clip under = Add(Video(0), 100, 200);
    Show({video, audio, under});
    const QString before = Saved();
    // The preview is written to the items of the source clips, as for a move; DropClips() puts
    // copies there and leaves the sources at 0 to 50.
    Preview(video, 120, 0);
    Preview(audio, 120, 0);
    {
        const CommandTransaction step(model, QStringLiteral("Copy Sequence Clip(s)"));
        SequenceTools::DropClips(model, {video, audio}, 120, 50, Qt::NoModifier);
    }
    // The copy takes 120 to 170 out of the clip at 100 to 200, leaving 100 to 120 and 170 to 200.
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{0, 50}, {100, 120}, {120, 170}, {170, 200}}));
    EXPECT_EQ(FramesOf(*Audio(0)), (Frames{{0, 50}, {120, 170}}));
    const Clip videoCopy = Video(0)->Objects().FindInRange(120, 121).front();
    const Clip audioCopy = Audio(0)->Objects().FindInRange(120, 121).front();
    // A plain move would also put a clip at 120, so the copy has to be a different object.
    EXPECT_NE(videoCopy, video);
    EXPECT_EQ(videoCopy->LinkedObjectID(), audioCopy->ID());
    EXPECT_EQ(audioCopy->LinkedObjectID(), videoCopy->ID());
    EXPECT_EQ(video->LinkedObjectID(), audio->ID());
    EXPECT_EQ(audio->LinkedObjectID(), video->ID());
    ExpectUndoRedo(before);
}

TEST_F(SequenceMoveTest, ACopyDropCarriesATransitionOnlyBetweenDroppedClipsThatStillMeet)
{
    // secondTrack is where the second clip is previewed, even when dropSecond is false and it is
    // not dropped. In the split case the copies still meet in time, at frame 350, but lie on
    // different tracks, so no transition may join them.
    struct Case {
        const char* name;
        bool dropSecond;
        std::int64_t secondTrack;
        bool joined;
    };
    for (const Case& c : {Case{"both on one track", true, 0, true}, Case{"split over two tracks", true, 1, false},
                          Case{"the first alone", false, 0, false}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        project->Sequence()->InsertVideoTrack(1, ledra::VideoTrack::Create(L"Video 2"));
        const Clip first = Add(Video(0), 0, 50);
        const Clip second = Add(Video(0), 50, 100);
        const Clip third = Add(Video(0), 100, 150);
        const auto dissolve =
            ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 10, -5);
        Video(0)->AddTransition(dissolve, first, second);
        const auto wipe = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 6, -3);
        Video(0)->AddTransition(wipe, second, third);
        Show({first, second, third});
        const QString before = Saved();
        Preview(first, 300, 0);
        Preview(second, 350, c.secondTrack);
        QList<Clip> dropped{first};
        if (c.dropSecond)
            dropped.append(second);
        {
            const CommandTransaction step(model, QStringLiteral("Copy Sequence Clip(s)"));
            SequenceTools::DropClips(model, dropped, 300, c.dropSecond ? 100 : 50, Qt::NoModifier);
        }
        const Clip firstCopy = Video(0)->Objects().FindInRange(300, 301).front();
        const auto& secondTrack = c.secondTrack == 0 ? Video(0) : Video(1);
        const auto found = secondTrack->Objects().FindInRange(350, 351);
        // When the first clip is dropped alone, its copy ends at 350 and nothing may follow it
        // there, although the second clip was previewed at that frame.
        ASSERT_EQ(found.size(), c.dropSecond ? 1u : 0u);
        if (c.joined) {
            const Clip secondCopy = found.front();
            ASSERT_TRUE(firstCopy->OutgoingTransition());
            // The copies need a transition of their own. Sharing the source's object would tie the
            // copied pair to the clips it came from, so its two object IDs are checked as well.
            EXPECT_NE(firstCopy->OutgoingTransition(), dissolve);
            EXPECT_EQ(firstCopy->OutgoingTransition(), secondCopy->IncomingTransition());
            EXPECT_EQ(firstCopy->OutgoingTransition()->Length(), 10);
            EXPECT_EQ(firstCopy->OutgoingTransition()->FromObjectID(), firstCopy->ID());
            EXPECT_EQ(firstCopy->OutgoingTransition()->ToObjectID(), secondCopy->ID());
            // The transition to a clip that was not dropped stays behind.
            EXPECT_FALSE(secondCopy->OutgoingTransition());
        } else {
            EXPECT_FALSE(firstCopy->OutgoingTransition());
            if (c.dropSecond) {
                EXPECT_FALSE(found.front()->IncomingTransition());
            }
        }
        EXPECT_FALSE(firstCopy->IncomingTransition());
        // The sources keep their own transitions.
        EXPECT_EQ(first->OutgoingTransition(), dissolve);
        EXPECT_EQ(second->IncomingTransition(), dissolve);
        EXPECT_EQ(second->OutgoingTransition(), wipe);
        ExpectUndoRedo(before);
    }
}

TEST_F(SequenceMoveTest, AClipWithoutATimelineItemStopsTheMove)
{
    const Clip clip = Add(Video(0), 0, 50);
    Show({});
    // The exception leaves Move() while its transaction is open; the clip must still be at its old
    // frames afterwards.
    EXPECT_THROW(Move(Placement({clip}, 1, 0), 10), std::out_of_range);
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{0, 50}}));
}

} // namespace
