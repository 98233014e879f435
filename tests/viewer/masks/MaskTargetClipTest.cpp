// Which clips of the editing sequence may take a new mask: unlocked video tracks only, the
// playhead on one of the clip's frames, a media clip only when its asset has video, and the
// first accepted clip in track order.

#include "support/SequenceClipsFixture.h"
#include "support/ShotModelFixture.h"

#include "engines/ledra/sequence/GradeVisualObject.h"
#include "viewer/tools/MaskToolModeHelper.h"

#include <gtest/gtest.h>

namespace ledra = kesp::ledra;
namespace helper = kesp::ui::viewer::MaskToolModeHelper;

namespace {

class MaskTargetClipTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override { BuildShot(0, 100); }
};

} // namespace

TEST_F(MaskTargetClipTest, ClipsOnUnlockedVideoTracksUnderThePlayhead)
{
    zdtest::SequenceClips clips(project);
    const auto clip = clips.AddVisual(10, 20);
    const auto audio = clips.AddAudio(10, 20);
    const auto& sequence = project->Sequence();
    struct Case {
        const char* what;
        int playhead;
        bool locked;
        bool accepted;
    };
    // The end frame is one past the clip's last frame.
    const Case cases[] = {
        {"playhead on the first frame", 10, false, true},
        {"playhead on the last frame", 19, false, true},
        {"playhead one past the last frame", 20, false, false},
        {"playhead before the clip", 9, false, false},
        {"locked track", 15, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sequence->SetCurrentFrame(c.playhead);
        sequence->VideoTracks()[0]->SetLocked(c.locked);
        EXPECT_EQ(helper::IsMaskTargetClip(project, clip), c.accepted);
        EXPECT_FALSE(helper::IsMaskTargetClip(project, audio)) << "audio clips never take masks";
    }
    sequence->VideoTracks()[0]->SetLocked(false);
    sequence->SetCurrentFrame(15);
    EXPECT_FALSE(helper::IsMaskTargetClip(project, nullptr));
    EXPECT_EQ(helper::FirstMaskTargetClip(project, {}), nullptr);
    EXPECT_EQ(helper::FirstMaskTargetClip(project, {audio, clip}), clip);
}

TEST_F(MaskTargetClipTest, TheFirstAcceptedClipInTrackOrder)
{
    zdtest::SequenceClips lower(project);
    const auto under = lower.AddVisual(0, 50);
    // A second video track above the first, holding a grade clip.
    auto top = ledra::VideoTrack::Create(L"V2");
    project->Sequence()->InsertVideoTrack(0, top);
    const auto grade = ledra::GradeVisualObject::Create(1920, 1080);
    grade->SetFrames(0, 50);
    top->InsertObject(grade);
    project->Sequence()->SetCurrentFrame(5);

    EXPECT_TRUE(helper::IsMaskTargetClip(project, grade)) << "grade clips have a picture";
    EXPECT_EQ(helper::FirstMaskTargetClip(project, {under, grade}), grade) << "track 0 comes first";
    top->SetLocked(true);
    EXPECT_EQ(helper::FirstMaskTargetClip(project, {under, grade}), under) << "a locked track's clip is skipped";
}
