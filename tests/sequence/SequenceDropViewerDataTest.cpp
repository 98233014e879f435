// The frames the editing view shows while something is dragged over the timeline: the clip
// before the drop point on the upper track and the one at the drop's end on the lower track.

#include "SequenceFootage.h"
#include "SequenceModelFixture.h"

#include "common/EditingViewerData.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceCommon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kesp;
namespace SequenceCommon = ui::sequence::SequenceCommon;

/// V1: P 0-30, Q 30-60, R 70-90; V2: S 40-80 (footage whose source starts at 0, 25 fps).
class DropViewerData : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        project->Assets().All().PushBack(media);
        project->Sequence()->InsertVideoTrack(0, ledra::VideoTrack::Create(L"V1"));
        project->Sequence()->InsertVideoTrack(1, ledra::VideoTrack::Create(L"V2"));
        p = Clip(0, 0, 30);
        q = Clip(0, 30, 60);
        r = Clip(0, 70, 90);
        s = Clip(1, 40, 80);
    }
    ClipPtr Clip(std::size_t track, int start, int end)
    {
        auto clip = ledra::AssetVisualObject::Create(media);
        clip->SetFrames(start, end);
        Video(track)->InsertObject(clip);
        ui::common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        return clip;
    }
    std::shared_ptr<ledra::MediaAsset> media = zdtest::Footage(L"/media/m.mov", 64, 36, 25.0, 0, 399);
    ClipPtr p, q, r, s;
};

TEST_F(DropViewerData, TakesTheClipBeforeTheDropAndTheOneAtItsEnd)
{
    struct Case {
        const char* name;
        qint64 upper, lower;
        int start, end;
        Qt::KeyboardModifiers modifiers;
        std::vector<char> dragged;
        char before, after;
        int beforeFrame, afterFrame;
        bool lockV1;
    };
    // The frame before the drop point and the one at its end, in each clip's source.
    const std::vector<Case> cases = {
        {"over a cut", 0, 0, 30, 50, Qt::NoModifier, {}, 'p', 'q', 29, 20, false},
        {"at the track's start", 0, 0, 0, 10, Qt::NoModifier, {}, 0, 'p', 0, 10, false},
        {"Shift: the frame at the drop point", 0, 0, 30, 50, Qt::ShiftModifier, {}, 'p', 'q', 29, 0, false},
        {"into a gap", 0, 0, 62, 66, Qt::NoModifier, {}, 0, 0, 0, 0, false},
        {"a dragged clip is left out", 0, 0, 30, 50, Qt::NoModifier, {'p', 'q'}, 0, 0, 0, 0, false},
        {"Control keeps dragged clips", 0, 0, 30, 50, Qt::ControlModifier, {'p', 'q'}, 'p', 'q', 29, 20, false},
        {"two tracks", 1, 0, 50, 75, Qt::NoModifier, {}, 's', 'r', 9, 5, false},
        {"past the last track", 5, 0, 30, 50, Qt::NoModifier, {}, 0, 'q', 0, 20, false},
        {"no video track above the first", -1, -1, 30, 50, Qt::NoModifier, {}, 0, 0, 0, 0, false},
        // The rows are the ones named, locked or not: a media drop's frames come from the row
        // under the cursor, wherever its clips would land.
        {"a locked row still shows its clips", 0, 0, 30, 50, Qt::NoModifier, {}, 'p', 'q', 29, 20, true},
    };
    const auto clipOf = [&](char name) -> ClipPtr {
        switch (name) {
        case 'p': return p;
        case 'q': return q;
        case 'r': return r;
        case 's': return s;
        default: return nullptr;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Video(0)->SetLocked(c.lockV1);
        QList<qvtl::QvID> dragged;
        for (char name : c.dragged)
            dragged.append(clipOf(name)->ID());
        const auto data =
            SequenceCommon::DropViewerData(*project, c.upper, c.lower, c.start, c.end, c.modifiers, dragged, false, 0);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->mode, 2);
        // Both slots are always there, an empty one without a clip.
        ASSERT_EQ(data->previewItems.size(), 2);
        const auto& before = data->previewItems[0];
        const auto& after = data->previewItems[1];
        const ClipPtr beforeClip = clipOf(c.before);
        const ClipPtr afterClip = clipOf(c.after);
        EXPECT_EQ(before.objectId, beforeClip ? beforeClip->ID() : qvtl::QvID::Null());
        EXPECT_EQ(after.objectId, afterClip ? afterClip->ID() : qvtl::QvID::Null());
        EXPECT_EQ(before.printTimeCode, bool(beforeClip));
        EXPECT_EQ(after.printTimeCode, bool(afterClip));
        if (beforeClip) {
            EXPECT_EQ(before.frame, c.beforeFrame);
        }
        if (afterClip) {
            EXPECT_EQ(after.frame, c.afterFrame);
        }
        EXPECT_TRUE(data->showFirst && data->showThird);
        EXPECT_FALSE(data->showOffset);
        EXPECT_EQ(data->first.ToWideString(), ledra::TimeCode::FromFrame(c.start, 25.0).ToWideString());
        EXPECT_EQ(data->third.ToWideString(), ledra::TimeCode::FromFrame(c.end, 25.0).ToWideString());
    }
}

TEST_F(DropViewerData, PrintsTheOffsetOnlyWhenAsked)
{
    const auto moved = SequenceCommon::DropViewerData(*project, 0, 0, 30, 50, Qt::NoModifier, {}, true, -7);
    ASSERT_TRUE(moved);
    EXPECT_TRUE(moved->showOffset);
    EXPECT_EQ(moved->offset.ToWideString(), ledra::TimeCode::FromFrame(-7, 25.0).ToWideString());
}

} // namespace
