/*
 * Covers shifting clips along their tracks, growing the timeline and selecting the clips on one
 * side of a frame. The offset tools either apply the shift as an undo step or, in record mode,
 * only fill a list of the edits they would make. Tests set the frame rate and count on the
 * sequence before resetting the model, then compare frames, records, undo steps or the last
 * selection posted. Limits are a recurring theme: the clip before, frame 0 and ten hours.
 */
#include "SequenceModelFixture.h"

#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceTools.h"

#include "support/XmlText.h"

#include <QUndoStack>

#include <utility>
#include <vector>

namespace {

using namespace kesp;
using namespace kesp::ui::common;
using ui::sequence::ResizeData;
using ui::sequence::SequenceEditData;
using ui::sequence::SequenceEditRecords;
using ui::sequence::SequenceTools;
using Clip = std::shared_ptr<ledra::AbstractSequenceObject>;
using Frames = std::vector<std::pair<int, int>>;

class SequenceOffsetTest : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        Settings().SetFrameCount(1000);
        project->Assets().All().PushBack(plane);
    }
    ledra::AudioVideoSettings& Settings() { return project->Sequence()->Settings(); }
    const std::shared_ptr<ledra::VideoTrack>& Video() const { return project->Sequence()->VideoTracks().front(); }
    const std::shared_ptr<ledra::AudioTrack>& Audio() const { return project->Sequence()->AudioTracks().front(); }
    static Frames FramesOf(const ledra::AbstractSequenceTrack& track)
    {
        Frames frames;
        for (const auto& clip : track.Objects())
            frames.emplace_back(clip->StartFrame(), clip->EndFrame());
        return frames;
    }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    int FrameCount() const { return static_cast<int>(project->Sequence()->Settings().FrameCount()); }
    // SetUp() does not empty this list, so a test that reads it after a second call has to clear
    // it first.
    SequenceEditRecords records;
};

TEST_F(SequenceOffsetTest, ClipsFromAFrameOnMoveAndAMoveLeftStopsAtTheClipBefore)
{
    // A clip that starts before the frame stays, even when it reaches past it; one that starts on
    // the frame moves in mode 0 and stays in mode 1. A shift to the left is shortened for all
    // moving clips alike. With starts at 20 and 80, an offset of -30 becomes -20, so they land on
    // 0 and 60 and keep their gap.
    const struct {
        const char* name;
        Frames before;
        int offset;
        int from;
        int mode;
        Frames after;
    } rows[] = {
        {"the clip started before the frame stays", {{0, 100}, {100, 150}}, 10, 50, 0, {{0, 100}, {110, 160}}},
        {"mode 0 moves a clip starting on the frame", {{0, 50}, {50, 80}}, 10, 50, 0, {{0, 50}, {60, 90}}},
        {"mode 1 keeps it", {{0, 50}, {50, 80}, {90, 95}}, 10, 50, 1, {{0, 50}, {50, 80}, {100, 105}}},
        {"left into the clip before", {{0, 90}, {100, 150}}, -30, 95, 0, {{0, 90}, {90, 140}}},
        {"left past frame 0", {{20, 70}, {80, 90}}, -30, 10, 0, {{0, 50}, {60, 70}}},
        {"left by less than the gap", {{0, 90}, {100, 150}}, -5, 95, 0, {{0, 90}, {95, 145}}},
    };
    for (const auto& row : rows) {
        SetUp();
        for (const auto& [start, end] : row.before)
            Add(Video(), start, end);
        model->Reset();
        // The count before the edit is also the zero-based index of the step that the edit pushes,
        // so it is used below to read that step's text.
        const int steps = Stack().count();
        SequenceTools::OffsetTrackClips(model, Video(), row.offset, row.from, row.mode, {}, true, true, records);
        EXPECT_EQ(FramesOf(*Video()), row.after) << row.name;
        EXPECT_EQ(Stack().count(), steps + 1) << row.name;
        EXPECT_EQ(Stack().text(steps), QStringLiteral("Offset Clips")) << row.name;
        Stack().undo();
        EXPECT_EQ(FramesOf(*Video()), row.before) << row.name;
    }
}

TEST_F(SequenceOffsetTest, ClipsPushedPastTenHoursAreRemovedOrCutAtTheLimit)
{
    Settings().SetFrameRate(1.0); // ten hours: 36000 frames
    Settings().SetFrameCount(36000);
    Add(Video(), 35000, 35950);
    Add(Video(), 35950, 36000);
    model->Reset();
    // Both clips start after 30000 and shift by 80. The first would cover 35080 to 36030 and is
    // cut at 36000; the second would start at 36030, past the limit, and is removed.
    SequenceTools::OffsetClips(model, 80, 30000, {}, true, true, records);
    EXPECT_EQ(FramesOf(*Video()), (Frames{{35080, 36000}}));
    EXPECT_EQ(FrameCount(), 36000) << "the timeline grows to the limit, no further";
}

TEST_F(SequenceOffsetTest, RecordModeChangesNothingAndLeavesNoStep)
{
    Settings().SetFrameRate(1.0);
    Settings().SetFrameCount(36000);
    const Clip a = Add(Video(), 10, 20);
    const Clip gone = Add(Video(), 35990, 35995);
    const Clip b = Add<ledra::AssetAudioObject>(Audio(), 30, 40);
    model->Reset();
    const QString before = zdtest::SerializedText(*project->Sequence());
    const int steps = Stack().count();
    // The last flag is false here, which turns on record mode. The sequence text and the undo
    // count must both stay as they were, while the list is filled.
    SequenceTools::OffsetClips(model, 15, 5, {}, true, false, records);
    EXPECT_EQ(zdtest::SerializedText(*project->Sequence()), before);
    EXPECT_EQ(Stack().count(), steps);
    ASSERT_EQ(records.size(), 3u);
    // The video track first, the last clip first when moving right.
    EXPECT_EQ(records[0]->kind, SequenceEditData::Remove);
    EXPECT_EQ(records[0]->object, gone);
    ASSERT_EQ(records[1]->kind, SequenceEditData::Resize);
    // The cast relies on the assertion just before it: the kind tells which record type the
    // pointer holds.
    const auto& resize = static_cast<const ResizeData&>(*records[1]);
    EXPECT_EQ(resize.object, a);
    EXPECT_EQ(resize.track, Video());
    EXPECT_EQ(std::make_pair(resize.newStart, resize.newEnd), std::make_pair(25, 35));
    EXPECT_TRUE(resize.startChanged && resize.endChanged && resize.adjustTransitions);
    EXPECT_EQ(records[2]->object, b);

    // Nothing from the frame on, an excluded clip, a locked track: no record, no step.
    records.clear();
    // Excluding both video clips empties that track, and the lock takes out the audio clip at 30.
    // Even with the apply flag set, no step is pushed when there is nothing to shift.
    Audio()->SetLocked(true);
    SequenceTools::OffsetClips(model, 15, 5, {a, gone}, true, true, records);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(Stack().count(), steps);
}

TEST_F(SequenceOffsetTest, TheTimelineGrowsByAMinutePastAnEndInItsLastTenth)
{
    // A minute is 1500 frames at 25 per second and is added to the larger of count and end: 1000
    // with an end at 950 gives 2500. An end at 900 is not yet in the last tenth, while 901 is. An
    // end of 1 never grows the timeline. With force the minute is added to the end alone, so 5000
    // frames shrink to 1600. The row ending at 899000 would reach 900500 and stops at the ten-hour
    // limit.
    const struct {
        int count;
        int end;
        bool force;
        int grown; // -1: unchanged, no step
    } rows[] = {
        {1000, 2000, false, 3500},     {1000, 950, false, 2500}, {1000, 900, false, -1},
        {1000, 901, false, 2500},      {0, 1, false, -1},        {1, 1, false, -1},
        {0, 2, false, 1502},           {1, 2, false, 1502},      {5000, 100, true, 1600},
        {1000, 899000, false, 900000},
    };
    for (const auto& row : rows) {
        SetUp();
        Settings().SetFrameCount(row.count);
        model->Reset();
        const int steps = Stack().count();
        SequenceTools::ExtendTimeline(model, row.end, row.force);
        if (row.grown < 0) {
            EXPECT_EQ(FrameCount(), row.count) << row.count << " " << row.end;
            EXPECT_EQ(Stack().count(), steps) << row.count << " " << row.end;
            continue;
        }
        EXPECT_EQ(FrameCount(), row.grown) << row.count << " " << row.end;
        ASSERT_EQ(Stack().count(), steps + 1);
        EXPECT_EQ(Stack().text(steps), QStringLiteral("Extend Timeline"));
        Stack().undo();
        EXPECT_EQ(FrameCount(), row.count);
    }
}

TEST_F(SequenceOffsetTest, TrackSelectionTakesLinkedClipsAlong)
{
    const auto other = ledra::VideoTrack::Create(L"Video 2");
    project->Sequence()->InsertVideoTrack(1, other);
    const Clip early = Add(Video(), 0, 10);
    const Clip late = Add(Video(), 50, 60);
    const Clip sound = Add<ledra::AssetAudioObject>(Audio(), 0, 10); // before the frame
    // The link is set on both clips, because the selection is followed from the video clip to the
    // audio clip and also the other way round.
    late->SetLinkedObjectID(sound->ID());
    sound->SetLinkedObjectID(late->ID());
    const Clip above = Add(other, 40, 45);
    // The clip on this track starts at 40, after the frame asked for below, so only the lock keeps
    // it out of the selection.
    other->SetLocked(true);
    model->Reset();
    Record();

    SequenceTools::SelectClipsAfter(model, 30, true);
    ASSERT_EQ(messages.Only("S").size(), 1u);
    EXPECT_EQ(messages.lastSelection.value(TypeVisualClip), QList<qvtl::QvID>{late->ID()});
    // The audio clip ends at 10, before the frame, and is selected only through its link to the
    // late video clip.
    EXPECT_EQ(messages.lastSelection.value(TypeAudioClip), QList<qvtl::QvID>{sound->ID()});

    SequenceTools::SelectClipsBefore(model, 30, true);
    // The late clip starts at 50 but comes in through the audio clip, which does lie before the
    // frame.
    EXPECT_EQ(messages.lastSelection.value(TypeVisualClip), (QList<qvtl::QvID>{early->ID(), late->ID()}));
    EXPECT_EQ(messages.lastSelection.value(TypeAudioClip), QList<qvtl::QvID>{sound->ID()});

    // Shift on one track: after an empty region an empty selection is posted; a locked track
    // posts nothing.
    SequenceTools::SelectTrackClipsAfter(model, Audio(), 30, true);
    // Messages add up over the test: this is the third selection posted. The count is 4 after the
    // next call, and the call on the locked track must leave it there.
    EXPECT_EQ(messages.Only("S").size(), 3u);
    EXPECT_TRUE(messages.lastSelection.value(TypeAudioClip).isEmpty());
    EXPECT_TRUE(messages.lastSelection.value(TypeVisualClip).isEmpty());
    SequenceTools::SelectTrackClipsBefore(model, Audio(), 30, true);
    EXPECT_EQ(messages.lastSelection.value(TypeAudioClip), QList<qvtl::QvID>{sound->ID()});
    // Although a single audio track was asked for, the linked clip on the video track is selected
    // too.
    EXPECT_EQ(messages.lastSelection.value(TypeVisualClip), QList<qvtl::QvID>{late->ID()});
    SequenceTools::SelectTrackClipsAfter(model, other, 30, true);
    EXPECT_EQ(messages.Only("S").size(), 4u);
    (void)above;
}

} // namespace
