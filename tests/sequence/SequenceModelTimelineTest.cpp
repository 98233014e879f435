/*
 * Drives a sequence model through its playhead, its in point and messages from a second model on
 * the same document. The playhead cases compare the frame reached and the change messages
 * recorded; the in-point test counts undo steps. The broadcast test changes the track directly and
 * then notifies the other model, so the tested model has to learn of the clip from the broadcast.
 */
#include "SequenceModelFixture.h"

#include "common/CommandProcessor.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "support/QtTestEnvironment.h"

#include <QUndoStack>

namespace {

using namespace kesp;
using Strings = std::vector<std::string>;

// start is written to the sequence before the model is reset, and asked is what the model is then
// told to show. posted holds the expected change messages, empty when the playhead does not move.
struct PlayheadCase {
    const char* name;
    int frameCount;
    int start;
    int asked;
    bool duringPlayback;
    bool refreshDuringPlayback;
    int expectedFrame;
    Strings posted;
};

class SequencePlayheadTest : public zdtest::SequenceModelFixture,
                             public ::testing::WithParamInterface<PlayheadCase> { };

TEST_P(SequencePlayheadTest, ThePlayheadIsClampedAndAnnouncedOnce)
{
    const PlayheadCase& row = GetParam();
    project->Sequence()->Settings().SetFrameCount(row.frameCount);
    project->Sequence()->SetCurrentFrame(row.start);
    ui::common::KespUserPref::SetValue("Options", "RefreshPropertiesDuringPlayback", row.refreshDuringPlayback);
    model->Reset();
    // Recording begins after the reset so that the comparison concerns SetPlayheadFrame() alone.
    Record();
    model->SetPlayheadFrame(row.asked, row.duringPlayback);
    EXPECT_EQ(model->PlayheadFrame(), row.expectedFrame) << row.name;
    EXPECT_EQ(messages.Only("F"), row.posted) << row.name;
}

// With 100 frames the valid range is 0 to 99, so -5 becomes 0 and 110 becomes 99. In an empty
// sequence 7 is clamped to 0, where the playhead already stands, so nothing is posted. Only
// playback with refreshing turned off gets the 5550 message.
INSTANTIATE_TEST_SUITE_P(
    Cases, SequencePlayheadTest,
    ::testing::Values(PlayheadCase{"before the start", 100, 10, -5, false, true, 0, {"F1200:1203"}},
                      PlayheadCase{"past the end", 100, 10, 110, false, true, 99, {"F1200:1203"}},
                      PlayheadCase{"an empty sequence", 0, 0, 7, false, true, 0, {}},
                      PlayheadCase{"the same frame again", 100, 10, 10, false, true, 10, {}},
                      PlayheadCase{"during playback without refreshing", 100, 10, 20, true, false, 20, {"F1200:5550"}},
                      PlayheadCase{"during playback refreshing", 100, 10, 20, true, true, 20, {"F1200:1203"}}));

class SequenceInPointTest : public zdtest::SequenceModelFixture { };

TEST_F(SequenceInPointTest, AnEqualInPointPushesNothingAndANewOneIsOneUndoStep)
{
    model->Reset();
    QUndoStack* stack = document->CommandProcessor().UndoStack();
    stack->clear();
    model->SetInPoint(model->InPoint());
    EXPECT_EQ(stack->count(), 0);
    model->SetInPoint(12);
    EXPECT_EQ(model->InPoint(), 12);
    EXPECT_EQ(stack->count(), 1);
    stack->undo();
    // Undo brings back the in point from before the step, which is 0 here.
    EXPECT_EQ(model->InPoint(), 0);
}

} // namespace

namespace {

class SequenceBroadcastTest : public zdtest::SequenceModelFixture { };

TEST_F(SequenceBroadcastTest, AnotherModelsClipIsTakenInAndAMisfitObjectIsSkippedWithOneWarning)
{
    using namespace kesp::ui::common;
    const auto plane = ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
    project->Assets().All().PushBack(plane);
    model->Reset();
    // A second model of the document posts the insert; it reaches this one as a broadcast.
    const auto other = ui::sequence::SequenceModel::Create(document);
    other->Reset();
    const auto& video = project->Sequence()->VideoTracks().front();
    auto clip = ledra::AssetVisualObject::Create(plane);
    clip->SetFrames(0, 10);
    video->InsertObject(clip);
    InsertMsg insert(TypeVisualClip, std::static_pointer_cast<ledra::AbstractSequenceObject>(clip), video->ID(), 0);
    other->Notify(insert);
    EXPECT_TRUE(model->IsSequenceObjectCached(clip->ID()));

    // A link change whose object is a transition, not a clip.
    FieldChangeMsg misfit;
    // Type and id fit the cached clip; only the object is of the wrong class.
    misfit.type = TypeVisualClip;
    misfit.id = clip->ID();
    misfit.object = ledra::Transition::Create(qvtl::QvID::Generate(), 2, 4, 0);
    misfit.field = 2254;
    const zdtest::ExpectQtMessage warning(QStringLiteral("does not match its kind"));
    EXPECT_NO_THROW(other->Notify(misfit));
    FieldChangeMsg again = misfit;
    EXPECT_NO_THROW(other->Notify(again));
    // Counted over both notifications: the repeated misfit does not warn again.
    EXPECT_EQ(warning.Count(), 1);
}

} // namespace
