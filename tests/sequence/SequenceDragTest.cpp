/*
 * Checks the decisions taken while something is dragged over the sequence: which operation a tool
 * and zone give, which mode a set of MIME formats gives, whether a clip may be dragged that way,
 * and what the tooltip, placement and edge handles report. The first three tests pass plain values
 * and need no project. The others put clips on the fixture's tracks, call Reset on the model and
 * then query it. Where selection matters, it reaches the model as a message sent after that Reset.
 */
#include "SequenceModelFixture.h"

#include "common/AssetUtilities.h"
#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceTools.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <stdexcept>

namespace {

using namespace kesp;
using namespace kesp::ui::common;
using namespace kesp::ui::sequence::SequenceCommon;
using kesp::ui::sequence::SequenceTools;
using Clip = std::shared_ptr<ledra::AbstractSequenceObject>;

// The application version is part of the format name, so data from a build with another version
// does not match; the drop mode test relies on this with a name ending in 0.0.
QString Format(const char* kind)
{
    return QStringLiteral("application/kesp-") + QLatin1String(kind) + QLatin1Char('-')
        + QCoreApplication::applicationVersion();
}

class SequenceDragTest : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        project->Assets().All().PushBack(plane);
    }
    // Files the IDs under TypeVisualClip, so pass visual clips here. A later call replaces the
    // earlier selection: the roll test narrows {a, b} to {b} this way.
    void Select(const QList<Clip>& clips)
    {
        QHash<int, QList<qvtl::QvID>> selection;
        for (const Clip& clip : clips)
            selection[TypeVisualClip].append(clip->ID());
        SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }
};

// Codes 14 to 25 name a specific edit; 10 is the answer when the tool has no edit for the zone, as
// with the slip tool on an edge or the selection tool on the body.
TEST(SequenceDragOperation, EachToolAndZoneGivesItsCode)
{
    const struct {
        int tool;
        int zone;
        int code;
    } rows[] = {
        {SelectionTool, StartEdgeZone, 14}, {RippleEditTool, StartEdgeZone, 20},
        {RollEditTool, StartEdgeZone, 18},  {RateStretchTool, StartEdgeZone, 24},
        {SlipTool, BodyZone, 22},           {SlideTool, BodyZone, 23},
        {SelectionTool, EndEdgeZone, 15},   {RippleEditTool, EndEdgeZone, 21},
        {RollEditTool, EndEdgeZone, 19},    {RateStretchTool, EndEdgeZone, 25},
        {SlipTool, StartEdgeZone, 10},      {SlipTool, EndEdgeZone, 10},
        {RateStretchTool, BodyZone, 10},    {SelectionTool, BodyZone, 10},
        {SliceTool, StartEdgeZone, 10},     {SelectionTool, 1001, 10},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DragOperation(row.tool, row.zone), row.code) << row.tool << " on " << row.zone;
}

// DragOperation takes no modifier argument, so Alt has to come from the application's keyboard
// state. That is why a real, exposed window receives the key events here.
TEST(SequenceDragOperation, AltTurnsTrimsIntoTheirAltForms)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::keyPress(&window, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(DragOperation(SelectionTool, StartEdgeZone), 16);
    EXPECT_EQ(DragOperation(SelectionTool, EndEdgeZone), 17);
    // Alt changes the selection tool's edge trims, 14 to 16 and 15 to 17, but leaves the ripple
    // trim at 20.
    EXPECT_EQ(DragOperation(RippleEditTool, StartEdgeZone), 20);
    // The release carries NoModifier, which clears Alt in Qt's state; otherwise it would leak into
    // the check below and into later tests.
    QTest::keyRelease(&window, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(DragOperation(SelectionTool, StartEdgeZone), 14);
}

// Priority belongs to the format groups and not to the order of the list. A preset3d listed with a
// sequence-object gives 15, though the sequence-object alone gives 12. An empty list, or names
// that match no group, give 10.
TEST(SequenceDropMode, TheFirstGroupWithAPresentFormatDecides)
{
    const struct {
        QStringList formats;
        int mode;
    } rows[] = {
        {{Format("media-tree"), Format("effects-resource-visualeffect")}, 14},
        {{Format("effects-resource-audiopreset")}, 14},
        {{Format("effects-resource-geometrypreset"), Format("effects-resource-behavior")}, 17},
        {{Format("effects-resource-behavior-textonly")}, 18},
        {{Format("media-trimmer"), Format("effects-resource-effect3d")}, 11},
        {{Format("effects-resource-preset3d"), Format("sequence-object")}, 15},
        {{Format("audio-transition-object"), Format("sequence-object")}, 16},
        {{Format("effects-resource-visualtransition")}, 16},
        {{Format("sequence-object")}, 12},
        {{QStringLiteral("application/kesp-media-tree-0.0"), QStringLiteral("text/plain")}, 10},
        {{}, 10},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DropModeFromMime(row.formats), row.mode) << row.formats.join(QLatin1Char(' ')).toStdString();
}

// A one-frame clip has nothing to give up, so trimming an edge can only extend it, and that needs
// room beside the edge. With 100 frames, the clip at 99 to 100 cannot move its end but can move
// its start. The clip at 10 to 20 may always trim its start, since it can also shrink.
TEST_F(SequenceDragTest, OneFrameClipsCannotBeShortenedAtTheSequenceEndsOrAgainstANeighbour)
{
    project->Sequence()->Settings().SetFrameCount(100);
    const Clip atStart = Add(Video(0), 0, 1);
    const Clip atEnd = Add(Video(0), 99, 100);
    // Free on its left side only: its end at 51 is the start of the next clip, so its end trim and
    // the neighbour's start trim are both refused.
    const Clip free = Add(Video(0), 50, 51);
    const Clip touching = Add(Video(0), 51, 52);
    const Clip longer = Add(Video(0), 10, 20);
    model->Reset();
    const struct {
        const char* name;
        Clip clip;
        int code;
        bool can;
    } rows[] = {
        {"one frame at 0, start trim", atStart, 14, false},
        {"one frame at 0, start stretch", atStart, 24, false},
        {"one frame at 0, end trim", atStart, 15, true},
        {"one frame at the end, end trim", atEnd, 15, false},
        {"one frame at the end, alt end trim", atEnd, 17, false},
        {"one frame at the end, start trim", atEnd, 16, true},
        {"free one frame, start trim", free, 14, true},
        {"free one frame, end trim against the next", free, 15, false},
        {"touched one frame, start trim", touching, 14, false},
        {"touched one frame, code 12", touching, 12, true},
        {"longer clip, start trim", longer, 14, true},
        {"slip", atStart, 22, true},
        {"slide", atEnd, 23, true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CanDrag(*model, row.clip, row.code), row.can) << row.name;
}

// In a multiple selection the start edge belongs to the earliest clip and the end edge to the
// latest, so a may roll its start and b may ripple its end, but not the reverse. A clip outside
// the selection is not restricted.
TEST_F(SequenceDragTest, WithSeveralSelectedOnlyTheOutermostClipRollsOrRipples)
{
    project->Sequence()->Settings().SetFrameCount(100);
    const Clip a = Add(Video(0), 0, 10);
    const Clip b = Add(Video(0), 20, 30);
    const Clip other = Add(Video(0), 40, 50);
    model->Reset();
    Select({a, b});
    EXPECT_FALSE(CanDrag(*model, b, DragRollStart));
    EXPECT_TRUE(CanDrag(*model, a, DragRollStart));
    EXPECT_FALSE(CanDrag(*model, a, DragRippleEnd));
    EXPECT_TRUE(CanDrag(*model, b, DragRippleEnd));
    EXPECT_FALSE(CanDrag(*model, a, DragNone));
    EXPECT_TRUE(CanDrag(*model, other, DragRollStart));
    Select({b});
    EXPECT_TRUE(CanDrag(*model, b, DragRollStart));
}

TEST_F(SequenceDragTest, TheToolTipNamesTrackAndFramesInFrameOrTimeCodeForm)
{
    project->Sequence()->Settings().SetFrameCount(1000);
    const Clip clip = Add(Video(0), 0, 10);
    clip->SetName(L"Opening");
    model->Reset();
    ClipDropState state;
    state.formats = QStringList{Format("media-tree")};
    // Frames 100 to 150 come from start plus length. At 25 frames a second they read as 4 and 6
    // seconds in time code form. The zero-based track index 1 is shown as track 2.
    state.startFrame = 100;
    state.length = 50;
    state.trackIndex = 1;
    model->SetTimeDisplayFormat(1001);
    EXPECT_EQ(ClipToolTip(*model, state), QStringLiteral("Track: 2 Start Frame: 100 End Frame: 150"));
    model->SetTimeDisplayFormat(1000);
    EXPECT_EQ(ClipToolTip(*model, state), QStringLiteral("Track: 2 Start Time: 00:00:04:00 End Time: 00:00:06:00"));

    // Two dragged clips may lie on different tracks, so the track part is dropped; with one it
    // returns.
    model->SetTimeDisplayFormat(1001);
    state.formats = QStringList{Format("sequence-object")};
    state.draggedItemCount = 2;
    EXPECT_EQ(ClipToolTip(*model, state), QStringLiteral("Start Frame: 100 End Frame: 150"));
    state.draggedItemCount = 1;
    EXPECT_EQ(ClipToolTip(*model, state), QStringLiteral("Track: 2 Start Frame: 100 End Frame: 150"));

    // For an effect the text is the name of the clip under the cursor, and empty while there is
    // none. A transition stays empty even over a clip.
    state.formats = QStringList{Format("effects-resource-visualeffect")};
    EXPECT_EQ(ClipToolTip(*model, state), QString());
    state.objectUnderCursor = clip->ID();
    EXPECT_EQ(ClipToolTip(*model, state), QStringLiteral("Opening"));
    state.formats = QStringList{Format("effects-resource-visualtransition")};
    EXPECT_EQ(ClipToolTip(*model, state), QString());
}

// The first ID is the anchor. The clip on track 0 cannot go lower, so the anchor on track 2 cannot
// either. The audio clip leaves the track bounds alone but still counts for time: it gives the
// earliest start, 10, and with the latest end of 260 the span is 250.
TEST_F(SequenceDragTest, ThePlacementBoundsTheAnchorTrackByTheOtherDraggedClips)
{
    project->Sequence()->Settings().SetFrameCount(1000);
    for (std::size_t i = 1; i < 5; ++i)
        SequenceTools::GetOrInsertTrack(model, 0, i);
    const Clip anchor = Add(Video(2), 100, 150);
    const Clip below = Add(Video(0), 40, 60);
    const Clip above = Add(Video(3), 200, 260);
    const Clip audio = Add<ledra::AssetAudioObject>(project->Sequence()->AudioTracks().front(), 10, 20);
    model->Reset();

    DragPlacement placement;
    DragPlacementOf(*model, {anchor->ID(), below->ID(), above->ID(), audio->ID()}, placement);
    EXPECT_EQ(placement.objects, (QList<Clip>{anchor, below, above, audio}));
    EXPECT_EQ(placement.kind, 0);
    EXPECT_EQ(placement.anchorTrack, 2u);
    EXPECT_EQ(placement.lowestAnchorTrack, 2u);
    EXPECT_EQ(placement.highestAnchorTrack, 3u); // five tracks, one above: 5 - 1 - 1
    EXPECT_EQ(placement.earliestStart, 10);
    EXPECT_EQ(placement.latestEnd, 260);
    EXPECT_EQ(placement.span, 250);
    EXPECT_EQ(placement.horizontalDirection, 0);
    EXPECT_EQ(placement.verticalDirection, 0);

    // The same placement is reused on purpose, so values left over from the previous call, such as
    // the upper bound of 3, would show up here.
    DragPlacementOf(*model, {anchor->ID(), below->ID()}, placement);
    EXPECT_EQ(placement.lowestAnchorTrack, 2u);
    EXPECT_EQ(placement.highestAnchorTrack, 4u); // no clip above: the last track

    DragPlacementOf(*model, {}, placement);
    EXPECT_TRUE(placement.objects.isEmpty());
    EXPECT_EQ(placement.earliestStart, 0);
    EXPECT_EQ(placement.latestEnd, 0);
}

TEST_F(SequenceDragTest, AClipOffItsKindsTracksIsAnInvalidIndex)
{
    const Clip clip = Add(Video(0), 0, 10);
    model->Reset();
    // A fresh ID matches no track, so the clip's track index cannot be found.
    clip->SetParentTrackID(qvtl::QvID::Generate());
    DragPlacement placement;
    try {
        DragPlacementOf(*model, {clip->ID()}, placement);
        FAIL() << "no error";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Index invalid");
    }
}

// The clips meet at frame 10, which gives 1000 on the end of a and 1002 on the start of b. The
// untouched edges give 1001, including the start of a at frame 0, so the sequence's own start does
// not count as a touch.
TEST_F(SequenceDragTest, EdgeHandlesShowTheirLimitsWhereAClipTouches)
{
    const Clip a = Add(Video(0), 0, 10);
    const Clip b = Add(Video(0), 10, 20);
    model->Reset();
    const ClipHandleState first = ClipHandleStateOf(*model, a);
    EXPECT_TRUE(first.startVisible && first.endVisible);
    EXPECT_EQ(first.startLimit, 1001);
    EXPECT_EQ(first.endLimit, 1000);
    const ClipHandleState second = ClipHandleStateOf(*model, b);
    EXPECT_EQ(second.startLimit, 1002);
    EXPECT_EQ(second.endLimit, 1001);
}

} // namespace
