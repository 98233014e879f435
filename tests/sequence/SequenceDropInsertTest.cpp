/*
 * Drops media, shots and effects into a project through DropInsertTools and checks what lands on
 * the tracks. The tests read results from several sides: the frames on each track, the returned
 * selection, the undo stack, the serialized sequence and the queued analytics events. Setup work
 * edits the project directly and mostly calls Reset on the model before the drop, while the drops
 * themselves go through the model and can be undone.
 */
#include "SequenceFootage.h"
#include "SequenceModelFixture.h"

#include "common/settings/EditionConstants.h"

#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/application/AnalyticsReportQueue.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/DropInsertTools.h"
#include "sequence/SequenceTools.h"

#include "support/XmlText.h"

#include <QJsonObject>
#include <QUndoStack>

#include <vector>

namespace {

using namespace kesp;
using namespace kesp::ui::common;
using ui::sequence::ClipSource;
using ui::sequence::DropInsertTools;
using ui::sequence::SequenceTools;
using Clip = std::shared_ptr<ledra::AbstractSequenceObject>;
using Frames = std::vector<std::pair<int, int>>;

/// A 25 fps sequence of 1000 frames with two video and two audio tracks.
class SequenceDropInsertTest : public zdtest::SequenceModelFixture {
protected:
    // Also called by hand inside the table loops, so that each row starts from a project without
    // the clips of the row before. The two footage assets are members, so they outlive such a call
    // and are added to the project again.
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        project->Sequence()->Settings().SetFrameCount(1000);
        // Clips refer to their asset by ID, so the assets must be in the project before anything
        // is dropped.
        for (const std::shared_ptr<ledra::AbstractAsset>& asset :
             std::vector<std::shared_ptr<ledra::AbstractAsset>>{first, second, plane})
            project->Assets().All().PushBack(asset);
        // Kind 0 is video and kind 1 is audio. Index 1 adds the second track of each, which is the
        // row most drops below aim at.
        SequenceTools::GetOrInsertTrack(model, 0, 1);
        SequenceTools::GetOrInsertTrack(model, 1, 1);
    }
    // Pairs are start and end frames with the end exclusive, in the track's own order, so
    // comparing two lists checks order as well as position.
    static Frames FramesOf(const ledra::AbstractSequenceTrack& track)
    {
        Frames frames;
        for (const auto& clip : track.Objects())
            frames.emplace_back(clip->StartFrame(), clip->EndFrame());
        return frames;
    }
    static ClipSource Source(const std::shared_ptr<ledra::AbstractAsset>& asset, int length)
    {
        ClipSource source;
        source.asset = asset;
        source.length = length;
        return source;
    }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    // Text of the whole sequence, which lets an undo check cover whatever is serialized and not
    // just the clip frames.
    QString Saved() const { return zdtest::SerializedText(*project->Sequence()); }

    // Dropped on a video row, these give a video clip and a linked audio clip, unlike the plane,
    // which has no sound.
    std::shared_ptr<ledra::MediaAsset> first = zdtest::Footage(L"/media/first.mov", 64, 36, 25.0, 0, 399);
    std::shared_ptr<ledra::MediaAsset> second = zdtest::Footage(L"/media/second.mov", 64, 36, 25.0, 0, 399);
};

// A clip at 0 to 80 lies under a drop at frame 20. Normally it is cut back to 0 to 20 and the rest
// is overwritten. With Shift its remainder, 20 to 80, moves by the offset of 100 to 120 to 180
// instead. Sources follow one another by length, so 100 and 50 frames give 20 to 120 and 120 to
// 170.
TEST_F(SequenceDropInsertTest, DroppedMediaFollowEachOtherOnBothKindsLinkedAndOverwriting)
{
    const struct {
        const char* name;
        QList<ClipSource> sources;
        Qt::KeyboardModifiers modifiers;
        Frames video;
        Frames audio;
        int links;
        int selected; // the row's kind; linked clips of the other kind come along with them
    } rows[] = {
        {"two media",
         {Source(first, 100), Source(second, 50)},
         Qt::NoModifier,
         {{0, 20}, {20, 120}, {120, 170}},
         {{20, 120}, {120, 170}},
         2,
         2},
        {"an image between two media leaves its audio gap",
         {Source(first, 100), Source(plane, 30), Source(second, 50)},
         Qt::NoModifier,
         {{0, 20}, {20, 120}, {120, 150}, {150, 200}},
         {{20, 120}, {150, 200}},
         2,
         3},
        {"Alt places only the row's kind",
         {Source(first, 100), Source(second, 50)},
         Qt::AltModifier,
         {{0, 20}, {20, 120}, {120, 170}},
         {},
         0,
         2},
        {"Shift first ripples by the offset",
         {Source(first, 100)},
         Qt::ShiftModifier,
         {{0, 20}, {20, 120}, {120, 180}},
         {{20, 120}},
         1,
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        auto existing = ledra::AssetVisualObject::Create(plane);
        existing->SetFrames(0, 80);
        Video(1)->InsertObject(existing);
        // The clip was put on the track without the insert tools, so its asset instance has to be
        // registered separately.
        AssetUtilities::AddAssetInstance(project->Assets(), existing->AssetInstance());
        model->Reset();
        // Taken after the setup edits and before the drop, so it is the state a single undo has to
        // restore.
        const QString before = Saved();
        DropInsertTools::Selection selection;
        DropInsertTools::InsertDroppedClips(model, row.sources, 1, 0, 20, 100, -1, row.modifiers, selection);
        EXPECT_EQ(FramesOf(*Video(1)), row.video);
        EXPECT_EQ(FramesOf(*Audio(1)), row.audio);
        // The step just done sits one below the stack's index. If nothing had been pushed,
        // QUndoStack would return an empty text and the check would fail.
        EXPECT_EQ(Stack().text(Stack().index() - 1), QStringLiteral("Insert Sequence Clip(s)"));
        int links = 0;
        for (const auto& clip : Video(1)->Objects())
            links += !clip->LinkedObjectID().IsNull();
        EXPECT_EQ(links, row.links);
        EXPECT_EQ(selection.value(TypeVisualClip).size() + selection.value(TypeAudioClip).size(), row.selected);
        // One undo must take back the video clips, the audio clips, their links and the cut in the
        // existing clip together.
        Stack().undo();
        EXPECT_EQ(Saved(), before);
    }
}

// Each clip a drop places of the row's kind is reported once, with its frame, the drop's row and
// the row's kind; the clips of the other kind, and sources without the row's kind, are not.
TEST_F(SequenceDropInsertTest, EachPlacedClipOfTheRowsKindIsReportedOnceWithItsFrameAndRow)
{
    const struct {
        const char* name;
        int kind;
        std::vector<int> frames;
        const char* trackType;
    } rows[] = {
        {"onto a video row", 0, {20, 120, 150}, "video"},
        {"onto a sound row", 1, {20, 150}, "audio"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        const auto queue = std::make_shared<AnalyticsReportQueue>(kZavoraEdition, true);
        queue->SetEnabled(true);
        document->SetAnalyticsReporter(queue);
        DropInsertTools::Selection selection;
        DropInsertTools::InsertDroppedClips(model, {Source(first, 100), Source(plane, 30), Source(second, 50)}, 1,
                                            row.kind, 20, 0, -1, Qt::NoModifier, selection);
        std::vector<int> frames;
        // Take removes the event it returns, which is what ends the loop. Gathering the frames in
        // order means a missing, repeated or extra report fails the comparison below.
        while (queue->Count() > 0) {
            const QJsonObject event = queue->Take();
            EXPECT_EQ(event["event"].toString(), QStringLiteral("asset inserted to timeline"));
            const QJsonObject properties = event["properties"].toObject();
            frames.push_back(properties["frame_added"].toInt());
            EXPECT_EQ(properties["track_index"].toInt(), 1);
            EXPECT_EQ(properties["track_type"].toString(), QLatin1String(row.trackType));
        }
        EXPECT_EQ(frames, row.frames);
        // Detaches this row's queue from the document before the next row makes its own.
        document->SetAnalyticsReporter(nullptr);
    }
}

// The same shot is dropped twice, before and after it publishes a property. The first clip refers
// to the shot itself; the second refers to a new composition that names the shot as its template
// parent.
TEST_F(SequenceDropInsertTest, ADroppedTemplateShotIsPlayedFromItsOwnCopyMarkedAsATemplateOfIt)
{
    const auto shot = ledra::CompositionAsset::Create(L"Lower Third", project->Sequence()->Settings());
    project->Assets().All().PushBack(shot);
    const auto layer = ledra::AssetLayer::Create(plane->ID(), L"Plane", 0, 50, true, true);
    layer->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
    shot->Layers().PushBack(layer);
    // A plain shot is placed as it is.
    DropInsertTools::Selection selection;
    // Alt keeps the drop to the video row, so no audio clip has to be considered.
    DropInsertTools::InsertDroppedClips(model, {Source(shot, 40)}, 1, 0, 0, 100, -1, Qt::AltModifier, selection);
    ASSERT_EQ(Video(1)->Objects().Count(), 1u);
    EXPECT_EQ(Video(1)->Objects().At(0)->AssetInstance()->AssetID(), shot->ID());

    // Once it publishes a property, each drop plays a copy of its own.
    shot->Template().PublishProperty(ledra::CompositionTemplateProperty::ForLayer(*layer, "opacity"),
                                     std::make_shared<ledra::PluginUISliderFloat>(nullptr, L"Plane Opacity", L"%",
                                                                                  L"opacity", 0x40, 0.0f, 100.0f, 0.0f,
                                                                                  100.0f, 1));
    // Frame 200 is clear of the first clip at 0 to 40, so nothing is overwritten and both clips
    // can be counted.
    DropInsertTools::InsertDroppedClips(model, {Source(shot, 40)}, 1, 0, 200, 100, -1, Qt::AltModifier, selection);
    ASSERT_EQ(Video(1)->Objects().Count(), 2u);
    Clip placed;
    // Finds the clip by its start frame, so the test does not depend on the order of the track.
    for (const auto& clip : Video(1)->Objects())
        if (clip->StartFrame() == 200)
            placed = clip;
    ASSERT_TRUE(placed);
    // The instance holds just an ID. Looking it up in the project also proves that the copy was
    // added to the project's assets.
    const auto copy = std::dynamic_pointer_cast<ledra::CompositionAsset>(
        project->Assets().GetByID(placed->AssetInstance()->AssetID()));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->ID(), shot->ID());
    EXPECT_TRUE(copy->IsTemplate());
    EXPECT_EQ(copy->TemplateParentCompositionID(), shot->ID());
    EXPECT_TRUE(placed->AssetInstance()->IsTemplate());
    EXPECT_FALSE(shot->IsTemplate()) << "the shot in the bin stays what it was";
    EXPECT_TRUE(shot->TemplateParentCompositionID().IsNull());
}

// Frame 900000 at 25 frames a second is 36000 seconds, exactly ten hours, and is already refused.
// An empty source list is refused too, and neither may leave an empty step on the undo stack.
TEST_F(SequenceDropInsertTest, ADropAtTenHoursOrWithoutSourcesLeavesNoStep)
{
    model->Reset();
    const int steps = Stack().count();
    DropInsertTools::Selection selection;
    DropInsertTools::InsertDroppedClips(model, {Source(first, 100)}, 0, 0, 900000, 0, -1, Qt::NoModifier, selection);
    DropInsertTools::InsertDroppedClips(model, {}, 0, 0, 10, 0, -1, Qt::NoModifier, selection);
    EXPECT_EQ(Stack().count(), steps);
    EXPECT_TRUE(selection.isEmpty());
}

// The target decides who receives the effect. If it is part of the selection, the other selected
// clips get the effect as well; if it is not, it alone does and the selection is ignored.
TEST_F(SequenceDropInsertTest, DroppedEffectsGoToTheTargetAndTheOtherSelectedClipsOrTheUnselectedTargetAlone)
{
    std::vector<Clip> clips;
    for (int i = 0; i < 3; ++i) {
        auto clip = ledra::AssetVisualObject::Create(plane);
        clip->SetFrames(i * 100, i * 100 + 50);
        Video(0)->InsertObject(clip);
        AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        clips.push_back(clip);
    }
    // An effect already on the first clip makes the insert position visible: position 0 must put
    // the new one ahead of it.
    auto existing = ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::VisualEffect, 1, L"A");
    existing->SetParent(clips[0]->ID(), project->Sequence()->ID(), 1);
    clips[0]->Dazezov().PushBack(existing);
    model->Reset();
    const auto blur =
        ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::VisualEffect, 1, L"Blur");
    // Selects the first two clips and leaves the third out, to serve as the unselected target at
    // the end.
    SelectionChangedMsg select(QHash<int, QList<qvtl::QvID>>{{TypeVisualClip, {clips[0]->ID(), clips[1]->ID()}}},
                               TypeNone, qvtl::QvID::Null(), 0, 0);
    model->Notify(select);

    DropInsertTools::Selection selection;
    DropInsertTools::InsertDazezovAt(model, {blur}, clips[0], 0, selection);
    EXPECT_EQ(Stack().text(Stack().index() - 1), QStringLiteral("Insert Effect(s)"));
    ASSERT_EQ(clips[0]->Dazezov().size(), 2u);
    EXPECT_EQ(clips[0]->Dazezov().At(0)->Name(), L"Blur");
    EXPECT_EQ(clips[1]->Dazezov().size(), 1u);
    EXPECT_EQ(clips[2]->Dazezov().size(), 0u);
    EXPECT_EQ(selection.value(TypeVisualEffect).size(), 2);

    // A position past the end appends: with two effects present, 99 puts the new one at index 2.
    DropInsertTools::InsertDazezovAt(model, {blur}, clips[0], 99, selection);
    ASSERT_EQ(clips[0]->Dazezov().size(), 3u);
    EXPECT_EQ(clips[0]->Dazezov().At(2)->Name(), L"Blur");

    // A new selection object, so the count below covers this drop and not the earlier ones.
    DropInsertTools::Selection alone;
    DropInsertTools::InsertDazezov(model, {blur}, clips[2], alone);
    EXPECT_EQ(clips[2]->Dazezov().size(), 1u);
    // Still two, one from each of the earlier drops, which shows that the last drop did not reach
    // the selected clips.
    EXPECT_EQ(clips[1]->Dazezov().size(), 2u);
    EXPECT_EQ(alone.value(TypeVisualEffect).size(), 1);
}

} // namespace
