/*
 * Checks frame by frame how ripple deletes, gap closing, edge ripples, speed changes and trims
 * move clips, and how far the edit and transition limits let an edge go. Tests put clips straight
 * into the tracks, reset the model, run a tool and compare start and end frames, source starts and
 * key times. Several tools take a commit flag: when it is false they only append to the shared
 * `records`, when it is true they change the sequence. CheckOneStep then undoes and redoes a
 * committed edit against the text saved before it.
 */
#include "SequenceFootage.h"
#include "SequenceModelFixture.h"

#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/RippleEditTools.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceTools.h"

#include "support/XmlText.h"

#include <QUndoStack>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using namespace kesp;
using namespace kesp::ui::common;
using ui::sequence::RippleEditResizeItem;
using ui::sequence::RippleEditTools;
using ui::sequence::SequenceEditData;
using ui::sequence::SequenceEditRecords;
using ui::sequence::SequenceTools;
namespace Common = ui::sequence::SequenceCommon;
using Clip = std::shared_ptr<ledra::AbstractSequenceObject>;
using Frames = std::vector<std::pair<int, int>>;
using Point2 = qvtl::matl::QvPoint<2, float>;

/// A 25 fps sequence of 1000 frames with two video tracks and one audio track; clips show a
/// solid plane, or 400 frames of 25 fps footage.
class SequenceRippleTest : public zdtest::SequenceModelFixture {
protected:
    // Table tests call this again for each row and count on tracks without clips, so whatever a
    // row leaves behind has to be dropped here, the planned records included.
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        records.clear();
        Settings().SetFrameCount(1000);
        project->Assets().All().PushBack(plane);
        project->Assets().All().PushBack(footage);
        // Index 1 puts the new track after the existing one, so Video(0) and Video(1) are both
        // there in all tests.
        project->Sequence()->InsertVideoTrack(1, ledra::VideoTrack::Create(L"Video 2"));
    }
    ledra::AudioVideoSettings& Settings() { return project->Sequence()->Settings(); }
    std::shared_ptr<ledra::AbstractSequenceTrack> Video(std::size_t i) const
    {
        return project->Sequence()->VideoTracks().at(i);
    }
    std::shared_ptr<ledra::AbstractSequenceTrack> Audio() const { return project->Sequence()->AudioTracks().front(); }
    // Makes a clip showing the plane unless another asset is given; audio tracks need
    // `AssetAudioObject` as the template argument. `instanceStart` is the source frame at which
    // the clip begins. Besides being inserted in the track, the clip's asset instance is added to
    // the project's assets, a step that clips built by hand must repeat.
    template <class Object = ledra::AssetVisualObject>
    Clip Add(const std::shared_ptr<ledra::AbstractSequenceTrack>& track, int start, int end,
             const std::shared_ptr<ledra::AbstractAsset>& asset = nullptr, int instanceStart = 0)
    {
        auto clip = Object::Create(asset ? asset : plane);
        clip->SetFrames(start, end);
        clip->AssetInstance()->SetInstanceStart(instanceStart);
        track->InsertObject(clip);
        AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        return clip;
    }
    // Each pair is a start and an end frame, the end being one past the last frame: {0, 50} and
    // {50, 100} touch without overlapping.
    void AddAll(const std::shared_ptr<ledra::AbstractSequenceTrack>& track, const Frames& frames)
    {
        for (const auto& [start, end] : frames)
            Add(track, start, end);
    }
    // Lists the clips in the order in which the track holds them, so comparisons check that order
    // too.
    static Frames FramesOf(const ledra::AbstractSequenceTrack& track)
    {
        Frames frames;
        for (const auto& clip : track.Objects())
            frames.emplace_back(clip->StartFrame(), clip->EndFrame());
        return frames;
    }
    static int InstanceStart(const Clip& clip) { return static_cast<int>(clip->AssetInstance()->InstanceStart()); }
    // Key times are milliseconds counted from the clip's start, not from the start of the
    // sequence. At 25 fps one frame is 40 ms.
    static std::vector<int> KeyTimes(const Clip& clip)
    {
        std::vector<int> times;
        for (const auto& key : clip->Properties()->KeyFrames("position"))
            times.push_back(static_cast<int>(key->Time()));
        return times;
    }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    QString Saved() const { return zdtest::SerializedText(*project->Sequence()); }
    /// The last step is `text`; undo gives back `before`, redo what the step made.
    void CheckOneStep(int stepsBefore, const QString& text, const QString& before)
    {
        // `stepsBefore` serves twice: as the old count, and as the index of the step just added.
        // The edit is applied again when this returns, so a test can go on from its result. A
        // failed assertion ends only this helper.
        ASSERT_EQ(Stack().count(), stepsBefore + 1) << text.toStdString();
        EXPECT_EQ(Stack().text(stepsBefore), text);
        const QString after = Saved();
        Stack().undo();
        EXPECT_EQ(Saved(), before) << text.toStdString();
        Stack().redo();
        EXPECT_EQ(Saved(), after) << text.toStdString();
    }

    // Both assets are made once per test object, so they outlive repeated SetUp calls, which add
    // them to the project's assets again.
    std::shared_ptr<ledra::SolidAsset> plane =
        ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
    // The last two numbers are the first and last frame, both included, which makes 400 frames.
    // The media limits in the tests below are counted from that.
    std::shared_ptr<ledra::MediaAsset> footage = zdtest::Footage(L"/media/ripple.mov", 64, 36, 25.0, 0, 399);
    // One list for all tools: a planning call appends to it, so a test that plans and then commits
    // has to mind what is already there.
    SequenceEditRecords records;
};

// The deleted clip is 30 frames long, and that is the most anything moves. On the second track the
// clip 90..149 covers the deletion and stays, so the gap behind it is the limit. 149 to 200 leaves
// 51 frames, so the full 30 are closed; 149 to 170 leaves 21, so 150 becomes 129 and 170 becomes
// 149; no gap at all refuses the edit.
TEST_F(SequenceRippleTest, RippleDeleteClosesTheGapOnEveryUnlockedTrackByWhatEveryTrackAllows)
{
    const struct {
        const char* name;
        Frames video2;
        Frames expectedVideo1;
        Frames expectedVideo2;
        bool ran;
    } rows[] = {
        {"the covering clip stays, the later one moves the whole length",
         {{90, 149}, {200, 230}},
         {{120, 140}},
         {{90, 149}, {170, 200}},
         true},
        {"a smaller gap after the covering clip limits the pull",
         {{90, 149}, {170, 180}},
         {{129, 149}},
         {{90, 149}, {149, 159}},
         true},
        {"no gap after the covering clip: refused",
         {{90, 149}, {149, 160}},
         {{100, 130}, {150, 170}},
         {{90, 149}, {149, 160}},
         false},
    };
    for (const auto& row : rows) {
        SetUp();
        const Clip deleted = Add(Video(0), 100, 130);
        Add(Video(0), 150, 170);
        AddAll(Video(1), row.video2);
        model->Reset();
        const QString before = Saved();
        const int steps = Stack().count();
        RippleEditTools::TrackSet participants;
        // The check also fills the set of tracks that take part, and the delete works on that set,
        // so this call has to come first. When it refuses, the delete must refuse as well.
        const bool can = RippleEditTools::CanRippleDeleteClip(*project->Sequence(), {deleted}, &participants);
        EXPECT_EQ(can, row.ran) << row.name;
        EXPECT_EQ(RippleEditTools::RippleDeleteClips(model, participants, {deleted}, records), row.ran) << row.name;
        EXPECT_EQ(FramesOf(*Video(0)), row.expectedVideo1) << row.name;
        EXPECT_EQ(FramesOf(*Video(1)), row.expectedVideo2) << row.name;
        if (row.ran)
            CheckOneStep(steps, QStringLiteral("Ripple Delete Clip(s)"), before);
        else
            EXPECT_EQ(Stack().count(), steps) << row.name;
        // A committed delete leaves no records behind, and neither does a refused one.
        EXPECT_TRUE(records.empty()) << row.name;
    }
}

// The pair takes up the same 30 frames on two tracks. Counted once per clip, the gap would be
// closed twice, which the clip at 200 on the second video track would show by landing at 140
// instead of 170.
TEST_F(SequenceRippleTest, ALinkedPairRippleDeletedTogetherClosesOnce)
{
    const Clip video = Add(Video(0), 100, 130);
    const Clip audio = Add<ledra::AssetAudioObject>(Audio(), 100, 130);
    video->SetLinkedObjectID(audio->ID());
    audio->SetLinkedObjectID(video->ID());
    Add(Video(0), 130, 150);
    Add<ledra::AssetAudioObject>(Audio(), 130, 150);
    Add(Video(1), 200, 210);
    model->Reset();
    // The two linked clips fold into a single entry, so their common length is counted once.
    EXPECT_EQ(Common::NestedObjects({video, audio}).size(), 1);
    RippleEditTools::TrackSet participants;
    ASSERT_TRUE(RippleEditTools::CanRippleDeleteClip(*project->Sequence(), {video, audio}, &participants));
    // All three tracks hold a clip here, so all of them take part.
    EXPECT_EQ(participants, RippleEditTools::AllTracks(*project->Sequence()));
    const int steps = Stack().count();
    ASSERT_TRUE(RippleEditTools::RippleDeleteClips(model, participants, {video, audio}, records));
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{100, 120}}));
    EXPECT_EQ(FramesOf(*Audio()), (Frames{{100, 120}}));
    EXPECT_EQ(FramesOf(*Video(1)), (Frames{{170, 180}})) << "pulled 30 frames once, not 60";
    EXPECT_EQ(Stack().count(), steps + 1);
}

// The outcome must not depend on where the two clips happen to lie in memory, so the linked delete
// is repeated with the audio clip below the video clip and the other way round.
TEST_F(SequenceRippleTest, ALinkedPairClosesOnceWhicheverOfItsClipsLiesAtTheLowerAddress)
{
    // Video and audio clips made in turn, many of each, so that some are made after every
    // recycled block of their size is used up and both relations of addresses are to be had.
    std::vector<Clip> videos;
    std::vector<Clip> audios;
    for (int i = 0; i < 1000; ++i) {
        videos.push_back(ledra::AssetVisualObject::Create(plane));
        audios.push_back(ledra::AssetAudioObject::Create(plane));
    }
    const auto lower = [](const Clip& a, const Clip& b) { return a.get() < b.get(); };
    // Only the extremes are needed. If even the highest video clip does not lie above the lowest
    // audio clip, no pair with the audio clip below exists, and the same holds in reverse.
    const auto [lowVideo, highVideo] = std::minmax_element(videos.begin(), videos.end(), lower);
    const auto [lowAudio, highAudio] = std::minmax_element(audios.begin(), audios.end(), lower);
    // An allocator that keeps each size of block in a region of its own (the sanitizers' does)
    // gives only one of the two relations: each relation that can be had is tried, at least one.
    int tried = 0;
    for (const bool audioBelow : {true, false}) {
        SCOPED_TRACE(audioBelow ? "audio at the lower address" : "video at the lower address");
        // The two passes use opposite extremes, so the second one gets clips that the first has
        // not deleted.
        const Clip video = audioBelow ? *highVideo : *lowVideo;
        const Clip audio = audioBelow ? *lowAudio : *highAudio;
        if ((audio.get() < video.get()) != audioBelow)
            continue;
        ++tried;
        SetUp();
        video->SetFrames(100, 130);
        audio->SetFrames(100, 130);
        // These clips were made outside any project, so they are inserted and their asset
        // instances registered by hand, as Add does for its own.
        Video(0)->InsertObject(video);
        Audio()->InsertObject(audio);
        for (const Clip& clip : {video, audio})
            AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        Link(video, audio);
        Add(Video(0), 130, 150);
        Add<ledra::AssetAudioObject>(Audio(), 130, 150);
        Add(Video(1), 200, 210);
        model->Reset();
        RippleEditTools::TrackSet participants;
        ASSERT_TRUE(RippleEditTools::CanRippleDeleteClip(*project->Sequence(), {video, audio}, &participants));
        ASSERT_TRUE(RippleEditTools::RippleDeleteClips(model, participants, {video, audio}, records));
        EXPECT_EQ(FramesOf(*Video(0)), (Frames{{100, 120}}));
        EXPECT_EQ(FramesOf(*Audio()), (Frames{{100, 120}}));
        EXPECT_EQ(FramesOf(*Video(1)), (Frames{{170, 180}}));
    }
    EXPECT_GE(tried, 1);
}

// The gap on the first track runs from 50 to 80. With the second track locked, all 30 frames close
// and 80 becomes 50. Unlocked, its gap from 52 to 64 allows only 12, so 80 becomes 68 and 64
// becomes 52.
TEST_F(SequenceRippleTest, AGapCloseMovesUnlockedTracksByTheSmallestGapAllowed)
{
    const struct {
        const char* name;
        Frames video2;
        bool lockVideo2;
        Frames expectedVideo1;
        Frames expectedVideo2;
    } rows[] = {
        {"the whole gap; a locked track stays", {{60, 70}, {90, 95}}, true, {{0, 50}, {50, 70}}, {{60, 70}, {90, 95}}},
        {"another track's 12-frame gap limits it",
         {{20, 52}, {64, 90}},
         false,
         {{0, 50}, {68, 88}},
         {{20, 52}, {52, 78}}},
    };
    for (const auto& row : rows) {
        SetUp();
        AddAll(Video(0), {{0, 50}, {80, 100}});
        AddAll(Video(1), row.video2);
        Video(1)->SetLocked(row.lockVideo2);
        model->Reset();
        RippleEditTools::TrackSet participants;
        // The values start at -1, which no gap can have, so a check that left them unset would be
        // noticed.
        int gapStart = -1;
        int gapEnd = -1;
        // Any frame inside the gap will do to name it; the call finds the clips on both sides and
        // reports the whole gap, 50 to 80.
        ASSERT_TRUE(
            RippleEditTools::CanRippleDeleteGap(*project->Sequence(), 60, Video(0), &participants, &gapStart, &gapEnd))
            << row.name;
        EXPECT_EQ(std::make_pair(gapStart, gapEnd), std::make_pair(50, 80)) << row.name;
        RippleEditTools::CloseGap(model, participants, gapStart, gapEnd, {}, 1, true, records);
        EXPECT_EQ(FramesOf(*Video(0)), row.expectedVideo1) << row.name;
        EXPECT_EQ(FramesOf(*Video(1)), row.expectedVideo2) << row.name;
    }
    // A frame on a clip, no clip after the gap, a locked track: no gap to delete.
    SetUp();
    // The check reads the sequence itself rather than the model, and its output arguments may be
    // left out.
    AddAll(Video(0), {{0, 50}, {80, 100}});
    EXPECT_FALSE(RippleEditTools::CanRippleDeleteGap(*project->Sequence(), 10, Video(0)));
    EXPECT_FALSE(RippleEditTools::CanRippleDeleteGap(*project->Sequence(), 150, Video(0)));
    Video(0)->SetLocked(true);
    EXPECT_FALSE(RippleEditTools::CanRippleDeleteGap(*project->Sequence(), 60, Video(0)));
}

TEST_F(SequenceRippleTest, RippleDeleteGapIsOneStepAndARefusalChangesNothing)
{
    // Frame 60 lies in the first track's gap but on a clip of the second track. As that track is
    // locked, it neither limits the pull nor moves.
    AddAll(Video(0), {{0, 50}, {80, 100}});
    AddAll(Video(1), {{60, 70}, {90, 95}});
    Video(1)->SetLocked(true);
    model->Reset();
    const QString before = Saved();
    ASSERT_TRUE(RippleEditTools::RippleDeleteGap(model, 60, Video(0)));
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{0, 50}, {50, 70}}));
    EXPECT_EQ(FramesOf(*Video(1)), (Frames{{60, 70}, {90, 95}})) << "the locked track stays";
    // The 0 relies on the direct inserts above leaving the undo stack empty.
    CheckOneStep(0, QStringLiteral("Ripple Delete Gap"), before);

    // On a clip, after the last clip, on a locked track, without a track: refused, no step.
    const int steps = Stack().count();
    const QString now = Saved();
    EXPECT_FALSE(RippleEditTools::RippleDeleteGap(model, 10, Video(0)));
    EXPECT_FALSE(RippleEditTools::RippleDeleteGap(model, 150, Video(0)));
    // Frame 75 does lie in a gap between two clips, 70 to 90, so the refusal comes from the lock
    // alone.
    EXPECT_FALSE(RippleEditTools::RippleDeleteGap(model, 75, Video(1)));
    EXPECT_FALSE(RippleEditTools::RippleDeleteGap(model, 60, nullptr));
    EXPECT_EQ(Stack().count(), steps);
    EXPECT_EQ(Saved(), now);
}

/// Two new video tracks at the top of the sequence, the one at the higher address first: a
/// walk in address order meets them the other way round from the sequence's order.
std::pair<std::shared_ptr<ledra::VideoTrack>, std::shared_ptr<ledra::VideoTrack>> TracksAgainstAddresses(
    ledra::EditorSequence& sequence)
{
    auto a = ledra::VideoTrack::Create(L"A");
    auto b = ledra::VideoTrack::Create(L"B");
    // After the swap `a` has the higher address whatever the allocator did, so the order of the
    // sequence and the order of addresses always disagree.
    if (a.get() < b.get())
        std::swap(a, b);
    // Inserting at 0 and then at 1 pushes the tracks already present to 2 and 3; the test reaches
    // the former first track as Video(2).
    sequence.InsertVideoTrack(0, a);
    sequence.InsertVideoTrack(1, b);
    return {a, b};
}

TEST_F(SequenceRippleTest, AGapCloseReadsTheTracksInTheSequencesOrderWhateverTheirAddresses)
{
    // The first track lets its clips move 12 frames, but the 1-frame gap after them starts before
    // the end of the second track's clip before its 3-frame gap. Read first to last, the second
    // track's gap limits the pull to 3; read the other way round, the first track's gap to 1.
    const auto [first, second] = TracksAgainstAddresses(*project->Sequence());
    // The test proves nothing if the addresses agree with the track order, so that is asserted
    // before going on.
    ASSERT_GT(first.get(), second.get());
    const auto gapTrack = Video(2);
    // The gap itself is 20 frames, 10 to 30, and the first track could move 12 before its clip
    // reaches frame 0. The second track has only 15 to 18 free, so the pull is 3: 12 becomes 9, 17
    // becomes 14, 18 becomes 15 and 30 becomes 27.
    AddAll(first, {{12, 16}, {17, 50}});
    AddAll(second, {{0, 15}, {18, 40}});
    AddAll(gapTrack, {{0, 10}, {30, 60}});
    model->Reset();

    // Planned: one record per moved clip, the tracks in the sequence's order.
    RippleEditTools::TrackSet participants;
    int gapStart = 0;
    int gapEnd = 0;
    ASSERT_TRUE(
        RippleEditTools::CanRippleDeleteGap(*project->Sequence(), 20, gapTrack, &participants, &gapStart, &gapEnd));
    EXPECT_EQ(std::make_pair(gapStart, gapEnd), std::make_pair(10, 30));
    // With the commit flag false only records are written, so the delete further down still starts
    // from the same frames.
    RippleEditTools::CloseGap(model, participants, gapStart, gapEnd, {}, 1, false, records);
    std::vector<std::pair<ledra::AbstractSequenceTrack*, int>> planned;
    for (const auto& record : records) {
        ASSERT_EQ(record->kind, SequenceEditData::Resize);
        // The downcast holds because the kind was asserted to be Resize just before.
        planned.emplace_back(record->track.get(), static_cast<const ui::sequence::ResizeData&>(*record).newStart);
    }
    // Compared as a list, not as a set, so the order of the records counts as much as their
    // values.
    const decltype(planned) expected{{first.get(), 9}, {first.get(), 14}, {second.get(), 15}, {gapTrack.get(), 27}};
    EXPECT_EQ(planned, expected);

    // The real edit must arrive at the planned starts, with the length of each clip unchanged.
    ASSERT_TRUE(RippleEditTools::RippleDeleteGap(model, 20, gapTrack));
    EXPECT_EQ(FramesOf(*first), (Frames{{9, 13}, {14, 47}}));
    EXPECT_EQ(FramesOf(*second), (Frames{{0, 15}, {15, 37}}));
    EXPECT_EQ(FramesOf(*gapTrack), (Frames{{0, 10}, {27, 57}}));
}

TEST_F(SequenceRippleTest, RippleDeleteChecksTheClipsInTheSequencesOrderWhateverTheirAddresses)
{
    // The clip on the lower track cannot ripple (a clip on the other track is followed without a
    // gap); the one on the upper track can. Checked in the sequence's order, the refusal comes
    // first and the later success names the tracks that take part; the other way round the
    // refusal would empty them and nothing would be deleted.
    Clip refused = ledra::AssetVisualObject::Create(plane);
    Clip rippled = ledra::AssetVisualObject::Create(plane);
    // Here the clip that cannot ripple gets the higher address, so a walk by address would check
    // it last, while the sequence's order checks it first.
    if (refused.get() < rippled.get())
        std::swap(refused, rippled);
    // Frames are set only after the swap, because the swap decides which object plays which part.
    refused->SetFrames(100, 130);
    rippled->SetFrames(300, 330);
    for (const auto& [clip, track] : {std::make_pair(refused, Video(0)), std::make_pair(rippled, Video(1))}) {
        track->InsertObject(clip);
        AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
    }
    // On the upper track 90..110 covers the refused clip's start at 100 and is followed at once by
    // 110..120. That leaves no room and causes the refusal.
    AddAll(Video(1), {{90, 110}, {110, 120}});
    Add(Video(0), 400, 420);
    model->Reset();
    RippleEditTools::TrackSet participants;
    ASSERT_TRUE(RippleEditTools::CanRippleDeleteClip(*project->Sequence(), {refused, rippled}, &participants));
    EXPECT_EQ(participants, (RippleEditTools::TrackSet{Video(0), Video(1)})) << "the empty audio track takes no part";
    // Both clips are deleted, but only the 30 frames of 300..330 are closed: 400 becomes 370, not
    // 340.
    ASSERT_TRUE(RippleEditTools::RippleDeleteClips(model, participants, {refused, rippled}, records));
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{370, 390}})) << "the rippled clip's 30 frames closed";
    EXPECT_EQ(FramesOf(*Video(1)), (Frames{{90, 110}, {110, 120}}));
}

// The caller names the range 50 to 60 itself, so a pull of 10 is asked for although a clip lies
// there. Mode 0 moves clips starting at 50 or later, so 50 becomes 40; mode 1 moves only those
// starting after 50. The clip at 70 goes to 60 in both.
TEST_F(SequenceRippleTest, CloseGapModeZeroMovesAClipStartingAtTheFrameModeOneKeepsIt)
{
    for (const int mode : {0, 1}) {
        SetUp();
        AddAll(Video(0), {{0, 40}, {50, 60}, {70, 80}});
        model->Reset();
        RippleEditTools::CloseGap(model, RippleEditTools::AllTracks(*project->Sequence()), 50, 60, {}, mode, true,
                                  records);
        EXPECT_EQ(FramesOf(*Video(0)),
                  mode == 0 ? (Frames{{0, 40}, {40, 50}, {60, 70}}) : (Frames{{0, 40}, {50, 60}, {60, 70}}))
            << "mode " << mode;
    }
}

TEST_F(SequenceRippleTest, AStartEdgeRippleKeepsTheStartMovesSourceAndKeysAndTheCallerOffsetMovesLaterClips)
{
    // The clip begins at source frame 30, so its start edge has 30 frames of media to its left;
    // the test takes 10 of them.
    const Clip clip = Add(Video(0), 200, 250, footage, 30);
    clip->Properties()->KeyFrames("position").Add(ledra::KeyFrame::Create(1000, Point2{0, 0}, 1));
    Add(Video(0), 260, 300);
    model->Reset();
    auto edit = std::make_shared<RippleEditResizeItem>();
    edit->clip = clip;
    edit->track = Video(0);
    edit->dataType = TypeVisualClip;
    edit->committedStart = 200;
    edit->previewStart = 190;
    edit->committedEnd = edit->previewEnd = 250;
    // The length follows from the preview edges: 250 - 190 = 60.
    edit->previewLength = 60;
    const QString before = Saved();
    int maxCommitted = 0;
    int maxPreview = 0;

    // Planned: records only, from the clip as it is; nothing changes.
    SequenceTools::OffsetClips(model, 10, 200, {}, false, false, records);
    RippleEditTools::RippleEdit(model, {edit}, Common::DragRippleStart, 200, 10,
                                RippleEditTools::AllTracks(*project->Sequence()), {}, maxCommitted, maxPreview, false,
                                records);
    EXPECT_EQ(Saved(), before);
    // The offset comes first with one record for each of the two clips from frame 200 on, then the
    // ripple adds the resize and the new source start.
    ASSERT_EQ(records.size(), 4u);
    ASSERT_EQ(records[2]->kind, SequenceEditData::Resize);
    const auto& resize = static_cast<const ui::sequence::ResizeData&>(*records[2]);
    // The plan starts from the clip where it still lies, at 200..250, so it records 190..250
    // rather than the 200..260 the committed run ends with.
    EXPECT_EQ(std::make_pair(resize.newStart, resize.newEnd), std::make_pair(190, 250));
    ASSERT_EQ(records[3]->kind, SequenceEditData::AssetInstanceStart);
    // Ten more frames at the front move the source start from 30 back to 20.
    EXPECT_EQ(static_cast<const ui::sequence::SetAssetInstanceStartData&>(*records[3]).newInstanceStart, 20);
    EXPECT_EQ(KeyTimes(clip), std::vector<int>{1000});

    // Committed in one step: the caller's offset makes room, the ripple lengthens the clip.
    records.clear();
    const int steps = Stack().count();
    {
        // The transaction lives until the brace closes, so the offset and the ripple end up as one
        // undo step. It needs a name: a temporary would already be gone before the first call.
        const CommandTransaction step(model, QStringLiteral("Ripple Edit"));
        SequenceTools::OffsetClips(model, 10, 200, {}, false, true, records);
        RippleEditTools::RippleEdit(model, {edit}, Common::DragRippleStart, 200, 10,
                                    RippleEditTools::AllTracks(*project->Sequence()), {}, maxCommitted, maxPreview,
                                    true, records);
    }
    // The offset moves 200..250 to 210..260, then the ripple brings the start back to 200. The
    // later clip goes from 260 to 270 and keeps its 40 frames.
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{200, 260}, {270, 310}}));
    EXPECT_EQ(InstanceStart(clip), 20);
    // The key stays on the same picture: it was 25 frames after source frame 30, and is now 35
    // frames after source frame 20, which is source frame 55 in both cases.
    EXPECT_EQ(KeyTimes(clip), std::vector<int>{1400}) << "ten frames at 25 fps later from the clip's start";
    EXPECT_TRUE(records.empty());
    CheckOneStep(steps, QStringLiteral("Ripple Edit"), before);
}

// Unlike at the start edge, the ripple itself moves the later clips here, on all tracks taking
// part. The end goes from 150 to 140, so 150 becomes 140 on the first track and 160 becomes 150 on
// the second.
TEST_F(SequenceRippleTest, AnEndEdgeRippleThatShortensAClipPullsTheLaterClips)
{
    const Clip clip = Add(Video(0), 100, 150, footage, 0);
    Add(Video(0), 150, 170);
    Add(Video(1), 160, 180);
    model->Reset();
    auto edit = std::make_shared<RippleEditResizeItem>();
    edit->clip = clip;
    edit->track = Video(0);
    edit->dataType = TypeVisualClip;
    edit->committedStart = edit->previewStart = 100;
    edit->committedEnd = 150;
    edit->previewEnd = 140;
    edit->previewLength = 40;
    int maxCommitted = 0;
    int maxPreview = 0;
    const QString before = Saved();
    const int steps = Stack().count();
    // Called without a transaction around it, a committed ripple makes its own undo step.
    RippleEditTools::RippleEdit(model, {edit}, Common::DragRippleEnd, 150, -10,
                                RippleEditTools::AllTracks(*project->Sequence()), {}, maxCommitted, maxPreview, true,
                                records);
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{100, 140}, {140, 160}}));
    EXPECT_EQ(FramesOf(*Video(1)), (Frames{{150, 170}}));
    // The two output values are the edited clip's end before and after the ripple.
    EXPECT_EQ(std::make_pair(maxCommitted, maxPreview), std::make_pair(150, 140));
    CheckOneStep(steps, QStringLiteral("Ripple Edit"), before);
}

// The clip under test always runs from 100 to 150 over 400 frames of media. A limit is the number
// of frames the edge may go left or right, the smaller of the room on the track and the room in
// the media. With the previous clip ending at 90 and a source start of 4, the start edge can go
// min(10, 4) = 4 to the left.
TEST_F(SequenceRippleTest, EditLimitsPerOperation)
{
    enum { None = -1 };
    const struct {
        const char* name;
        int op;
        int previousEnd; // a clip 0 .. previousEnd before, or None
        int instanceStart;
        int nextStart; // a clip from nextStart on, or None
        bool offline;
        // The 49 that keeps coming back is the clip's 50 frames less one, since a clip cannot be
        // shortened to nothing. For the end edge the media leaves 400 - 345 - 50 = 5 frames. A
        // slip can go 400 - 30 - 50 = 320 frames left and 30 right.
        Common::EditRange expected;
    } rows[] = {
        {"trim start: the instance start", 14, 90, 4, None, false, {4, 49}},
        {"trim start: the previous clip", 14, 90, 30, None, false, {10, 49}},
        {"trim end: the media after the clip", 15, None, 345, 200, false, {49, 5}},
        {"trim end, offline: the next clip", 15, None, 345, 200, true, {49, 50}},
        {"instance start at the source's end", 14, 90, 400, 200, false, {0, 0}},
        {"... but a rate stretch does not look at the media", 25, 90, 400, 200, false, {49, 50}},
        {"... not for the room between neighbours", 11, 90, 400, 200, false, {10, 50}},
        {"... nor for a media-only end edge", 13, 90, 400, 200, false, {49, 0}},
        {"rate stretch ignores the media", 25, None, 345, 200, false, {49, 50}},
        {"ripple start: the instance start", 20, 90, 30, 200, false, {30, 49}},
        {"slip offline", 22, None, 30, None, true, {0, 0}},
        {"slip: the media on either side", 22, None, 30, None, false, {320, 30}},
        {"roll start without a touching clip trims", 18, 90, 30, None, false, {10, 49}},
    };
    for (const auto& row : rows) {
        SetUp();
        // The file does not exist, so this asset has no media length and only the neighbours limit
        // the end edge. The footage is already among the project's assets, so only the offline
        // asset has to be added.
        const auto media = row.offline ? ledra::MediaAsset::Create(L"/nonexistent/zd-ripple-offline.mov") : footage;
        if (row.offline)
            project->Assets().All().PushBack(media);
        if (row.previousEnd != None)
            Add(Video(0), 0, row.previousEnd);
        // This clip goes in whatever the row says, so a row without neighbours leaves it alone on
        // its track.
        const Clip clip = Add(Video(0), 100, 150, media, row.instanceStart);
        if (row.nextStart != None)
            Add(Video(0), row.nextStart, row.nextStart + 40);
        model->Reset();
        const Common::EditRange range = Common::EditLimits(*model, row.op, {clip}, clip);
        EXPECT_EQ(std::make_pair(range.left, range.right), std::make_pair(row.expected.left, row.expected.right))
            << row.name;
    }
}

// Moving a shared cut changes two clips, so both have a say. Sliding b to the left shortens a, by
// at most 49, and uses up the media before c, 20 frames; to the right it uses the 50 media frames
// after a and shortens c, by at most 49.
TEST_F(SequenceRippleTest, EditLimitsOfSlidesRollsAndSelections)
{
    const Clip a = Add(Video(0), 50, 100, footage, 300); // 50 media frames after it
    const Clip b = Add(Video(0), 100, 150, footage, 0);
    const Clip c = Add(Video(0), 150, 200, footage, 20);
    const Clip d = Add(Video(0), 300, 320, footage, 0);
    model->Reset();
    const auto limits = [&](int op, const QList<Clip>& clips, const Clip& dragged) {
        const Common::EditRange range = Common::EditLimits(*model, op, clips, dragged);
        return std::make_pair(range.left, range.right);
    };
    EXPECT_EQ(limits(Common::DragSlide, {b}, b), std::make_pair(20, 49)) << "min(49, 20), min(50, 49)";
    EXPECT_EQ(limits(Common::DragRollStart, {b}, b), std::make_pair(0, 49)) << "b's instance start 0";
    EXPECT_EQ(limits(Common::DragRollEnd, {b}, b), std::make_pair(20, 49)) << "the next clip's instance start";
    // Clip d alone would allow 0 to the left and 19 to the right, so the result shows that it is
    // not consulted.
    EXPECT_EQ(limits(Common::DragRippleStart, {c, d}, c), std::make_pair(20, 49)) << "only the earlier one limits";
    // An empty selection has no room in either direction, even though a dragged clip is given.
    EXPECT_EQ(limits(Common::DragTrimStart, {}, b), std::make_pair(0, 0));
}

// The wanted length is one second, 25 frames, made even. Short clips lower it: two clips of 5
// frames give 10. Passing the id of an existing transition starts from that transition's own
// length instead.
TEST_F(SequenceRippleTest, TransitionLengthsAtACut)
{
    const auto newTransition = [](int length) {
        return ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, length, 0);
    };
    const Clip a = Add(Video(0), 0, 100);
    const Clip b = Add(Video(0), 100, 200);
    const Clip small1 = Add(Video(1), 0, 5);
    const Clip small2 = Add(Video(1), 5, 10);
    const Clip faded = Add(Video(1), 20, 30);
    const auto fadeIn = newTransition(4);
    // Without a clip before it, this transition is a fade-in on the clip's first 4 frames, which a
    // fade at its end may not use.
    Video(1)->AddTransition(fadeIn, nullptr, faded);
    const auto one = newTransition(1);
    Video(0)->AddTransition(one, a, b);
    model->Reset();
    EXPECT_EQ(Common::TransitionLength(*model, a, b, qvtl::QvID::Null()), 24) << "one second, made even";
    EXPECT_EQ(Common::TransitionLength(*model, small1, small2, qvtl::QvID::Null()), 10);
    EXPECT_EQ(Common::TransitionLength(*model, a, b, one->ID()), 2) << "a one-frame transition becomes two";
    EXPECT_EQ(Common::TransitionLength(*model, faded, nullptr, qvtl::QvID::Null()), 6) << "10 frames less the fade-in";
}

TEST_F(SequenceRippleTest, TransitionEdgesStayInsideTheirClips)
{
    // a 0..50, b 50..100, c 100..150; ab 45..55 and bc 55..105 touch at 55.
    const Clip a = Add(Video(0), 0, 50);
    const Clip b = Add(Video(0), 50, 100);
    const Clip c = Add(Video(0), 100, 150);
    const auto transition = [](int length, int relative) {
        return ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, length, relative);
    };
    const auto ab = transition(10, -5);
    const auto bc = transition(50, -45);
    // The first transition ends exactly where the second begins, which leaves clip b with no free
    // frame between them. That is what produces the zeros in the table.
    Video(0)->AddTransition(ab, a, b);
    Video(0)->AddTransition(bc, b, c);
    model->Reset();
    EXPECT_EQ(Common::TransitionHandleStateOf(*model, *bc).startLimit, 1002);
    EXPECT_EQ(Common::TransitionHandleStateOf(*model, *ab).startLimit, 1001);

    const struct {
        const char* name;
        std::shared_ptr<ledra::Transition> transition;
        int code;
        int itemStart;
        int itemEnd;
        // When linked, the other edge moves the opposite way by the same amount, so its room
        // counts too. The end edge of bc could go 45 frames right by itself, but its start edge
        // would have to go left, where ab leaves 0.
        bool linked;
        // An edge has to stay at least one frame away from the cut: from 55 to the cut at 100 are
        // 45 frames, so 44 are allowed, and from 105 back to 100 only 4.
        Common::EditRange expected;
    } rows[] = {
        {"start edge: up to the incoming transition, down to the cut", bc, 14, 55, 105, false, {0, 44}},
        {"end edge: up to the cut, down to c's end", bc, 15, 55, 105, false, {4, 45}},
        {"linked end edge: the start edge's room too", bc, 15, 55, 105, true, {4, 0}},
        {"ab start edge", ab, 14, 45, 55, false, {45, 4}},
        {"ab linked start edge: bounded by b's outgoing transition", ab, 14, 45, 55, true, {0, 4}},
    };
    for (const auto& row : rows) {
        const Common::EditRange range =
            Common::TransitionEdgeLimits(*model, row.code, row.itemStart, row.itemEnd, *row.transition, row.linked);
        EXPECT_EQ(std::make_pair(range.left, range.right), std::make_pair(row.expected.left, row.expected.right))
            << row.name;
    }
}

// The source start is counted in frames at the clip's speed: frame 50 at double speed shows the
// same picture as frame 100 at normal speed. The division rounds to the nearest frame, so at
// triple speed 100 becomes 33 and 101 becomes 34. Key times are divided as well, 1000 becoming
// 333.
TEST_F(SequenceRippleTest, ASpeedChangeKeepsTheStartingSourceFrameAndRetimesKeys)
{
    const struct {
        double speed;
        int instanceStart;
        int expectedStart;
        int expectedKey;
    } rows[] = {{2.0, 100, 50, 500}, {3.0, 100, 33, 333}, {3.0, 101, 34, 333}, {1.0, 100, 100, 1000}};
    for (const auto& row : rows) {
        SetUp();
        const Clip clip = Add(Video(0), 100, 150, footage, row.instanceStart);
        // A key at time 0 stays at 0 at any speed; the one at 1000 shows the scaling.
        clip->Properties()->KeyFrames("position").Add(ledra::KeyFrame::Create(0, Point2{0, 0}, 1));
        clip->Properties()->KeyFrames("position").Add(ledra::KeyFrame::Create(1000, Point2{5, 0}, 1));
        model->Reset();
        const QString before = Saved();
        const int steps = Stack().count();
        // The first flag applies the speed, the second the length, the third commits. With the
        // length flag off, the 0 given as length has no effect.
        SequenceTools::EditSpeedDuration(model, {clip}, row.speed, 0, true, false, true, records);
        EXPECT_EQ(InstanceStart(clip), row.expectedStart) << row.speed;
        EXPECT_EQ(KeyTimes(clip), (std::vector<int>{0, row.expectedKey})) << row.speed;
        EXPECT_DOUBLE_EQ(clip->Speed(), row.speed);
        if (row.speed == 1.0)
            EXPECT_EQ(Stack().count(), steps) << "the same speed changes nothing";
        else
            CheckOneStep(steps, QStringLiteral("Edit Speed/Duration"), before);
    }
}

// A length of 200 from frame 100 would end at 300, but the next clip starts at 250, so the new end
// is cut back to 250. The plan lists speed, source start and resize in that order and touches
// neither the sequence nor the undo stack.
TEST_F(SequenceRippleTest, ALengthNeverReachesOverTheNextClipAndAPlanRecordsOnly)
{
    const Clip clip = Add(Video(0), 100, 150, footage, 100);
    Add(Video(0), 250, 260);
    model->Reset();
    const QString before = Saved();
    const int steps = Stack().count();
    SequenceTools::EditSpeedDuration(model, {clip}, 2.0, 200, true, true, false, records);
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(Stack().count(), steps);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]->kind, SequenceEditData::Speed);
    EXPECT_EQ(records[1]->kind, SequenceEditData::AssetInstanceStart);
    EXPECT_EQ(records[2]->kind, SequenceEditData::Resize);
    EXPECT_EQ(static_cast<const ui::sequence::ResizeData&>(*records[2]).newEnd, 250);

    // With the speed flag off, the 0 given as speed is not applied and only the length changes.
    // The neighbour stays where it is, now touching the clip.
    SequenceTools::EditSpeedDuration(model, {clip}, 0, 200, false, true, true, records);
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{100, 250}, {250, 260}}));
}

// The trims are asked for on the video clip alone; the linked audio clip has to follow although
// nothing on its own track limits it.
TEST_F(SequenceRippleTest, TrimsToAnAssetFrameStayInsideTheLimitsAndTakeTheLinkedClip)
{
    const Clip video = Add(Video(0), 100, 150, footage, 10);
    const Clip audio = Add<ledra::AssetAudioObject>(Audio(), 100, 150, footage, 10);
    video->SetLinkedObjectID(audio->ID());
    audio->SetLinkedObjectID(video->ID());
    Add(Video(0), 0, 95);
    video->Properties()->KeyFrames("position").Add(ledra::KeyFrame::Create(400, Point2{0, 0}, 1));
    model->Reset();

    const int steps = Stack().count();
    // The requested frame is already the clip's first one, so no step may be pushed.
    SequenceTools::TrimSequenceObjectStart(model, video, 10);
    EXPECT_EQ(Stack().count(), steps) << "already there";

    // Asset frame 0 asks for 10 frames earlier; the clip before leaves room for 5.
    SequenceTools::TrimSequenceObjectStart(model, video, 0);
    EXPECT_EQ(std::make_pair(static_cast<int>(video->StartFrame()), InstanceStart(video)), std::make_pair(95, 5));
    EXPECT_EQ(std::make_pair(static_cast<int>(audio->StartFrame()), InstanceStart(audio)), std::make_pair(95, 5));
    // The clip starts 5 frames earlier, 200 ms at 25 fps, so the key goes from 400 to 600. It sat
    // on timeline frame 100 + 10 and now sits on 95 + 15, both 110.
    EXPECT_EQ(KeyTimes(video), std::vector<int>{600}) << "the key stays where it was on the timeline";

    // The end trim makes the requested asset frame the last one shown.
    SequenceTools::TrimSequenceObjectEnd(model, video, 79);
    EXPECT_EQ(video->AssetInstance()->InstanceEnd(), 79);
    EXPECT_EQ(static_cast<int>(audio->EndFrame()), static_cast<int>(video->EndFrame()));

    // A clip without an asset of the project is left alone.
    const Clip stray = ledra::AssetVisualObject::Create(ledra::MediaAsset::Create(L"/nonexistent/zd-stray.mov"));
    stray->SetFrames(400, 450);
    Video(1)->InsertObject(stray);
    model->Reset();
    const int before = Stack().count();
    SequenceTools::TrimSequenceObjectStart(model, stray, 0);
    SequenceTools::TrimSequenceObjectEnd(model, stray, 300);
    EXPECT_EQ(Stack().count(), before);
}

} // namespace
