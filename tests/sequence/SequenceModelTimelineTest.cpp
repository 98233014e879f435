#include "SequenceModelFixture.h"

#include "app/KespUserPref.h"
#include "common/CommandProcessor.h"

#include <QUndoStack>

namespace {

using namespace kesp;
using Strings = std::vector<std::string>;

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
    Record();
    model->SetPlayheadFrame(row.asked, row.duringPlayback);
    EXPECT_EQ(model->PlayheadFrame(), row.expectedFrame) << row.name;
    EXPECT_EQ(messages.Only("F"), row.posted) << row.name;
}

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
    EXPECT_EQ(model->InPoint(), 0);
}

} // namespace
