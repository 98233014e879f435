/*
 * Checks that a SequenceModel keeps its object caches, its rows and the messages it sends in step
 * with the project under it. Most tests edit the project objects directly, which tells the model
 * nothing, and then either call Reset() to rebuild from the project or hand the model the matching
 * message through Post() or Take(). Results are read from the recorded message texts, from lookups
 * by identifier, and from the row tree. Recording starts at Record(), so where a test calls it
 * decides which messages count. Two tests go through undoable commands instead, where the command
 * does both the edit and the notification.
 */
#include "SequenceModelFixture.h"

#include "commands/ClipCommands.h"
#include "commands/SetFieldCmd.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/MoveMsg.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceModelPrivate.h"

#include <QUndoStack>

#include <boost/any.hpp>

#include <stdexcept>

namespace {

using namespace kesp;
using namespace kesp::ui::common;
using ui::sequence::SequenceModel;
using Strings = std::vector<std::string>;

class SequenceModelCacheTest : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        // Must run first: it creates the project, document and model that the next lines use.
        SequenceModelFixture::SetUp();
        // Set again for every test because AutoExpandOffExpandsNothing finishes with the
        // preference off.
        KespUserPref::SetValue("Options", "AutoExpandControlPanelItems", true);
        plane = ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
        project->Assets().All().PushBack(plane);
        // Needs a new project to come with at least one track of each kind. Tests that insert
        // another track use index 1, so these pointers stay the first tracks.
        video = project->Sequence()->VideoTracks().front();
        audio = project->Sequence()->AudioTracks().front();
    }

    // Changes the project only. The clip reaches the model with the next Reset() or with a message
    // the test posts for it.
    std::shared_ptr<ledra::AssetVisualObject> AddVisual(int start, int end)
    {
        auto clip = ledra::AssetVisualObject::Create(plane);
        clip->SetFrames(start, end);
        video->InsertObject(clip);
        return clip;
    }
    // Takes the track as an argument so that a track can be filled before it is part of the
    // sequence.
    std::shared_ptr<ledra::AssetAudioObject> AddAudio(const std::shared_ptr<ledra::AudioTrack>& track, int start,
                                                      int end)
    {
        auto clip = ledra::AssetAudioObject::Create(plane);
        clip->SetFrames(start, end);
        track->InsertObject(clip);
        return clip;
    }
    // Sends an insert as if the project had just been edited; the project itself is not touched.
    // Callers cast clips and tracks to their abstract base pointer first, the type in which the
    // model hands them out again.
    template <typename T>
    void Post(int kind, const std::shared_ptr<T>& object, const qvtl::QvID& parent = qvtl::QvID::Null(),
              std::size_t index = 0)
    {
        InsertMsg message(kind, object, parent, index);
        model->Notify(message);
    }
    // The counterpart of Post(). The object stays in the project, so a test can still walk a
    // removed track's clips afterwards.
    template <typename T>
    void Take(int kind, const std::shared_ptr<T>& object, const qvtl::QvID& parent = qvtl::QvID::Null(),
              std::size_t index = 0)
    {
        RemoveMsg message(kind, object, parent, index, 0);
        model->Notify(message);
    }

    // Has the same name as the base fixture's plane and hides it: the helpers here use the one
    // SetUp() files in the project, while the inherited Add() keeps using the base's.
    std::shared_ptr<ledra::SolidAsset> plane;
    std::shared_ptr<ledra::VideoTrack> video;
    std::shared_ptr<ledra::AudioTrack> audio;
};

TEST_F(SequenceModelCacheTest, NothingIsDispatchedUntilTheFirstReset)
{
    // Observing starts before the notification, so an empty list means that the silent model held
    // the message back, not that nobody was listening.
    Record();
    SelectionChangedMsg selection(TypeVisualClip, qvtl::QvID::Generate(), qvtl::QvID::Null());
    model->Notify(selection);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(model->DispatchMode(), CommonModel::DispatchSilent);
    model->Reset();
    EXPECT_EQ(model->DispatchMode(), CommonModel::DispatchBroadcast);
}

TEST_F(SequenceModelCacheTest, ResetAnnouncesSelectionToolFieldsAndTracksInOrder)
{
    // Makes two video tracks. The two audio tracks in the expected list come with the new project.
    project->Sequence()->InsertVideoTrack(1, ledra::VideoTrack::Create(L"Video 2"));
    Record();
    model->Reset();
    // The order is the contract: the selection first, then the field values, then the tracks by
    // index, video (1201) before audio (1202).
    const Strings expected = {"S",          "F1200:4500", "F1200:1214", "F1200:1215", "F1200:1213", "F1200:1211",
                              "F1200:1216", "F1200:1210", "F1200:1204", "F1200:1205", "F1200:1203", "F1200:1201",
                              "F1200:1202", "F1200:1209", "I1201:0",    "I1201:1",    "I1202:0",    "I1202:1"};
    EXPECT_EQ(messages.texts, expected);
    EXPECT_TRUE(messages.lastSelection.isEmpty());
    EXPECT_EQ(model->TimelineTool(), 1000);
}

// One message for a track must bring or take its clips too. Removal runs backwards, so a clip is
// gone before the track that holds it.
TEST_F(SequenceModelCacheTest, AudioTrackClipsComeInOrderAndLeaveInReverse)
{
    model->Reset();
    auto track = ledra::AudioTrack::Create(L"Audio 2");
    // Gives clips at 0-10, 10-20 and 20-30, put in before the track joins the sequence, so the
    // single track message has to account for them.
    for (int i = 0; i < 3; ++i)
        AddAudio(track, i * 10, i * 10 + 10);
    project->Sequence()->InsertAudioTrack(1, track);
    Record();
    Post(TypeAudioTrack, std::static_pointer_cast<ledra::AbstractSequenceTrack>(track), project->Sequence()->ID(), 1);
    // The track is announced before its clips, and the number after the colon is the clip's place
    // in the track, not its frame.
    EXPECT_EQ(messages.Only("I"), (Strings{"I1202:1", "I1204:0", "I1204:1", "I1204:2"}));
    for (const auto& clip : track->Objects().Items())
        EXPECT_TRUE(model->IsSequenceObjectCached(clip->ID()));
    messages.texts.clear();
    Take(TypeAudioTrack, std::static_pointer_cast<ledra::AbstractSequenceTrack>(track), project->Sequence()->ID(), 1);
    EXPECT_EQ(messages.Only("R"), (Strings{"R1204:2", "R1204:1", "R1204:0", "R1202:1"}));
    for (const auto& clip : track->Objects().Items())
        EXPECT_FALSE(model->IsSequenceObjectCached(clip->ID()));
    EXPECT_FALSE(model->ItemForObject(track->ID()));
}

TEST_F(SequenceModelCacheTest, ASharedTransitionComesOnceAfterTheSecondClipsChildrenAndLeavesOnce)
{
    auto first = AddVisual(0, 10);
    auto second = AddVisual(10, 20);
    // The mask gives the second clip children of its own: the mask (1600) and its path (1604).
    // Without them the test could not tell whether the transition waits for the children or just
    // for the clip.
    second->Masks().PushBack(ledra::Mask::Create(second->ID(), L"Mask"));
    auto transition = ledra::Transition::Create(qvtl::QvID::Generate(), 2, 4, -2);
    video->AddTransition(transition, first, second);
    Record();
    model->Reset();
    const Strings inserts = messages.Only("I");
    // Neither clip announces the transition (1205) before both are cached: it is missing after the
    // first clip and comes once, behind the second clip's mask and path.
    const Strings expected = {"I1201:0", "I1203:0", "I1203:1", "I1600:0", "I1604:0", "I1205:0", "I1202:0", "I1202:1"};
    EXPECT_EQ(inserts, expected);
    // The clips meet at frame 10. The offset of -2 starts the transition at 8, and its length of 4
    // ends it at 12.
    EXPECT_EQ(model->ObjectTimeRange(transition->ID()).startFrame, 8);
    EXPECT_EQ(model->ObjectTimeRange(transition->ID()).endFrame, 12);

    messages.texts.clear();
    // Both clips refer to the transition, yet it may be dropped just once; removing a transition
    // that is no longer cached throws, as DoubleInsertsAndUnknownRemovesSayWhichKind shows.
    Take(TypeVisualClip, std::static_pointer_cast<ledra::AbstractSequenceObject>(first));
    Take(TypeVisualClip, std::static_pointer_cast<ledra::AbstractSequenceObject>(second));
    EXPECT_EQ(messages.Only("R1205").size(), 1u);
    EXPECT_THROW(model->Object(transition->ID(), TypeTransition), std::out_of_range);
}

TEST_F(SequenceModelCacheTest, ACurvesEffectBringsItsFivePathsAndTakesThemAwayInReverse)
{
    auto clip = AddVisual(0, 10);
    auto curves = ledra::EffectInstance::Create(ledra::BuiltIn2DPluginQvID::Curves2DPluginID,
                                                ledra::EffectInstance::VisualEffect, 1, L"Curves");
    curves->SetParentID(clip->ID());
    // Runs before the effect joins the clip. A Reset() after that would already cache the effect,
    // and the Post() below would throw as a second insert.
    model->Reset();
    Record();
    clip->Dazezov().PushBack(curves);
    Post(TypeVisualEffect, curves, clip->ID(), 0);
    // Only() compares prefixes, so "I19" catches every inserted kind that begins with 19, not just
    // 1900.
    EXPECT_EQ(messages.Only("I19"), Strings{"I1900:0"});
    EXPECT_EQ(messages.Only("I1604"), (Strings{"I1604:0", "I1604:1", "I1604:2", "I1604:3", "I1604:4"}));
    // The clip has no masks, so the five paths can come from the effect alone.
    EXPECT_EQ(model->Internal().motionPaths.size(), 5u);
    const auto row = model->ItemForObject(curves->ID());
    ASSERT_TRUE(row);
    // Group rows are found by the clip's identifier with the group's name appended.
    EXPECT_EQ(row->Parent(), model->ItemForKey(clip->ID().ToStdString() + "dazezov"));
    messages.texts.clear();
    Take(TypeVisualEffect, curves, clip->ID(), 0);
    EXPECT_EQ(messages.Only("R1604"), (Strings{"R1604:4", "R1604:3", "R1604:2", "R1604:1", "R1604:0"}));
    // The effect itself leaves last, after its paths.
    EXPECT_EQ(messages.texts.back(), "R1900:0");
    EXPECT_TRUE(model->Internal().motionPaths.empty());
    EXPECT_FALSE(model->ItemForObject(curves->ID()));
}

// A repeated insert and a remove of something unknown are errors, not silently ignored. The text
// is compared as well because it names the kind of object, which the exception type does not.
TEST_F(SequenceModelCacheTest, DoubleInsertsAndUnknownRemovesSayWhichKind)
{
    auto clip = AddVisual(0, 10);
    model->Reset();
    const auto held = std::static_pointer_cast<ledra::AbstractSequenceObject>(clip);
    try {
        // Reset() has already cached this clip, so the same insert now has to be refused.
        Post(TypeVisualClip, held);
        FAIL() << "a second insert was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "SequenceObject is already cached");
    }
    auto stranger = ledra::Transition::Create(qvtl::QvID::Generate(), 2, 4, 0);
    try {
        Take(TypeTransition, stranger);
        FAIL() << "an unknown transition was removed";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Transition is not cached");
    }
}

// Lookup has two modes. With TypeNone the model searches without a kind and answers an unknown
// identifier with an empty value; with a definite kind it throws std::out_of_range.
TEST_F(SequenceModelCacheTest, ObjectAnswersEachKindFromItsCache)
{
    auto clip = AddVisual(0, 10);
    clip->Masks().PushBack(ledra::Mask::Create(clip->ID(), L"Mask"));
    model->Reset();
    const auto mask = clip->Masks().At(0);
    // any_cast needs the exact type that was stored, so these casts also pin that tracks and clips
    // are handed out as pointers to their abstract base, not to the concrete class.
    EXPECT_EQ(boost::any_cast<std::shared_ptr<ledra::AbstractSequenceTrack>>(model->Object(video->ID(), TypeNone)),
              std::static_pointer_cast<ledra::AbstractSequenceTrack>(video));
    EXPECT_EQ(boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(model->Object(clip->ID(), TypeNone)),
              std::static_pointer_cast<ledra::AbstractSequenceObject>(clip));
    EXPECT_EQ(boost::any_cast<std::shared_ptr<ledra::Mask>>(model->Object(mask->ID(), TypeMask)), mask);
    EXPECT_EQ(boost::any_cast<std::shared_ptr<ledra::MotionPath>>(model->Object(mask->Path()->ID(), TypeMotionPath)),
              mask->Path());
    // The sequence is asked for by kind alone; the identifier may be null.
    EXPECT_EQ(boost::any_cast<std::shared_ptr<ledra::EditorSequence>>(model->Object(qvtl::QvID::Null(), TypeSequence)),
              project->Sequence());
    EXPECT_EQ(model->SequenceObject(clip->ID()), clip);

    const qvtl::QvID unknown = qvtl::QvID::Generate();
    EXPECT_NO_THROW(EXPECT_TRUE(model->Object(unknown, TypeNone).empty()));
    for (const int kind :
         {TypeVideoTrack, TypeAudioTrack, TypeVisualClip, TypeAudioClip, TypeSequenceObject, TypeTransition, TypeMask,
          TypePathPoint, TypeMotionPath, TypeVisualEffect, TypeAudioEffect, TypeBehaviorEffect}) {
        try {
            model->Object(unknown, kind);
            // ADD_FAILURE rather than FAIL, so that one wrong kind does not hide the ones after
            // it.
            ADD_FAILURE() << kind << " answered an uncached identifier";
        } catch (const std::out_of_range& error) {
            // The wording is checked exactly. Standard libraries differ in the text of their own
            // out_of_range errors, so it must not depend on which one is in use.
            EXPECT_STREQ(error.what(), "invalid unordered_map<K, T> key") << kind;
        }
    }
    EXPECT_THROW(model->CachedTrack(unknown), std::out_of_range);
    EXPECT_THROW(model->CachedSequenceObject(unknown), std::out_of_range);
}

TEST_F(SequenceModelCacheTest, OwnerObjectOfAnEffectAndOfATransformRowIsTheClip)
{
    auto clip = AddVisual(0, 10);
    auto blur = ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::VisualEffect, 1, L"Blur");
    blur->SetParentID(clip->ID());
    clip->Dazezov().PushBack(blur);
    model->Reset();
    const auto held = std::static_pointer_cast<ledra::AbstractSequenceObject>(clip);
    EXPECT_EQ(boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(model->OwnerObject(blur->ID(), TypeNone)),
              held);
    // A property row has an identifier of its own that belongs to no project object. The model has
    // to go from the row to the clip, both for the owner and for the time range below.
    const auto opacity = model->ItemForKey(TreeItem::MakePropertyKey(clip->ID(), "opacity"));
    ASSERT_TRUE(opacity);
    EXPECT_EQ(
        boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(model->OwnerObject(opacity->ID(), TypeNone)),
        held);
    const auto range = model->ObjectTimeRange(opacity->ID());
    EXPECT_EQ(range.startFrame, 0);
    EXPECT_EQ(range.endFrame, 10);
}

TEST_F(SequenceModelCacheTest, ALockedTracksClipsComeInDisabledAndUnlockingEnablesThem)
{
    // The lock is set before Reset(), so the rows must be built disabled rather than be disabled
    // later by a message.
    auto clip = AddVisual(0, 10);
    video->SetLocked(true);
    model->Reset();
    const auto row = model->ItemForObject(clip->ID());
    ASSERT_TRUE(row);
    const auto opacity = model->ItemForKey(TreeItem::MakePropertyKey(clip->ID(), "opacity"));
    EXPECT_FALSE(row->IsEnabled());
    EXPECT_FALSE(opacity->IsEnabled());
    // Unlocking the track object alone does not reach the rows; the field message does. The row
    // pointers from before are checked again, so the rows must be updated in place, not replaced.
    video->SetLocked(false);
    FieldChangeMsg unlock;
    unlock.type = TypeVideoTrack;
    unlock.id = video->ID();
    unlock.object = std::static_pointer_cast<ledra::AbstractSequenceTrack>(video);
    unlock.field = 2052;
    model->Notify(unlock);
    EXPECT_TRUE(row->IsEnabled());
    EXPECT_TRUE(opacity->IsEnabled());
}

TEST_F(SequenceModelCacheTest, LockingATrackByItsFieldDisablesItsClipsRowsAndUndoEnablesThem)
{
    auto clip = AddVisual(0, 10);
    model->Reset();
    const auto opacity = model->ItemForKey(TreeItem::MakePropertyKey(clip->ID(), "opacity"));
    ASSERT_TRUE(opacity && opacity->IsEnabled());
    // The value holds the abstract track pointer, the same type as in the messages for tracks.
    const boost::any track = std::static_pointer_cast<ledra::AbstractSequenceTrack>(video);
    // Here the command changes the track and informs the model, and undoing it on the document's
    // stack must do both in reverse.
    CommonModel::Push(model,
                      new SetFieldCmd(model, TypeVideoTrack, track, FieldTrackLocked, true, boost::any(), nullptr));
    EXPECT_TRUE(video->IsLocked());
    EXPECT_FALSE(opacity->IsEnabled());
    EXPECT_FALSE(model->ItemForObject(clip->ID())->IsEnabled());
    document->CommandProcessor().UndoStack()->undo();
    EXPECT_FALSE(video->IsLocked());
    EXPECT_TRUE(opacity->IsEnabled());
}

TEST_F(SequenceModelCacheTest, AutoExpandOffExpandsNothing)
{
    auto clip = AddVisual(0, 10);
    // On first, then off: the second pass also shows that Reset() does not carry the expanded
    // state over from the earlier rows, which have the same keys.
    for (const bool expand : {true, false}) {
        KespUserPref::SetValue("Options", "AutoExpandControlPanelItems", expand);
        model->Reset();
        const auto transform = model->ItemForKey(clip->ID().ToStdString() + "transform");
        const auto properties = model->ItemForKey(clip->ID().ToStdString() + "properties");
        ASSERT_TRUE(transform && properties);
        // Bit 0x4 of the state is the expanded flag. The rows are fetched anew in each pass
        // because Reset() rebuilds them.
        EXPECT_EQ((transform->State() & 0x4) != 0, expand);
        EXPECT_EQ((properties->State() & 0x4) != 0, expand);
    }
}

TEST_F(SequenceModelCacheTest, EachStepExpandsTheRowsItBuildsAsThePreferenceStandsWhenItRuns)
{
    model->Reset();
    // True when both group rows are expanded. A missing row is reported by the EXPECT, and the
    // null checks in the result then keep it from being dereferenced.
    const auto expanded = [this](const qvtl::QvID& id) {
        const auto transform = model->ItemForKey(id.ToStdString() + "transform");
        const auto properties = model->ItemForKey(id.ToStdString() + "properties");
        EXPECT_TRUE(transform && properties);
        return transform && properties && (transform->State() & 0x4) != 0 && (properties->State() & 0x4) != 0;
    };
    int frame = 0;
    for (const bool expand : {false, true, false}) {
        KespUserPref::SetValue("Options", "AutoExpandControlPanelItems", expand);
        const auto first = ledra::AssetVisualObject::Create(plane);
        const auto second = ledra::AssetVisualObject::Create(plane);
        {
            // Lives until the closing brace, so both inserts belong to one step and the step has
            // ended before the rows are checked.
            const CommandTransaction step(model, QStringLiteral("Insert Clips"));
            CommonModel::Push(model, new InsertObjectCmd(model, first, video, frame, frame + 10));
            CommonModel::Push(model, new InsertObjectCmd(model, second, video, frame + 10, frame + 20));
        }
        // The passes fill 0-20, 20-40 and 40-60, so no two steps overlap and frame ends at 60.
        frame += 20;
        EXPECT_EQ(expanded(first->ID()), expand);
        EXPECT_EQ(expanded(second->ID()), expand);
    }
    // An undo rebuilds nothing here; a redo builds the rows again by the preference of now.
    KespUserPref::SetValue("Options", "AutoExpandControlPanelItems", true);
    QUndoStack& stack = *document->CommandProcessor().UndoStack();
    // The last step was built with the preference off. Redoing it with the preference on tells a
    // fresh reading apart from a remembered one.
    stack.undo();
    stack.redo();
    // Frame 55 lies in the last step's second clip, 50-60. The loop's own pointers are out of
    // scope by now.
    const auto last = video->Objects().FindOnFrame(frame - 5);
    ASSERT_TRUE(last);
    EXPECT_TRUE(expanded(last->ID()));
}

TEST_F(SequenceModelCacheTest, MovingAMaskMovesItsRowToTheOtherClip)
{
    auto from = AddVisual(0, 10);
    auto to = AddVisual(20, 30);
    from->Masks().PushBack(ledra::Mask::Create(from->ID(), L"Mask"));
    model->Reset();
    const auto mask = from->Masks().At(0);
    // The mask stays in the first clip's list in the project, so the row can end up under the
    // other clip only by following newParentID.
    MoveMsg move;
    move.type = TypeMask;
    move.id = mask->ID();
    move.object = mask;
    move.field = 3502;
    move.oldParentID = from->ID();
    move.newParentID = to->ID();
    move.newIndex = 0;
    model->Notify(move);
    EXPECT_EQ(model->ItemForObject(mask->ID())->Parent(), model->ItemForKey(to->ID().ToStdString() + "masks"));
}

// Guards against drift between the two ways of filling the model: edit by edit through messages,
// and all at once through Reset(). The comparison is by number of cached objects and rows, not by
// content.
TEST_F(SequenceModelCacheTest, ResetAfterEditsGivesTheSameCachesAndRowsAsTheLiveModel)
{
    model->Reset();
    auto clip = AddVisual(0, 10);
    Post(TypeVisualClip, std::static_pointer_cast<ledra::AbstractSequenceObject>(clip), video->ID(), 0);
    auto mask = ledra::Mask::Create(clip->ID(), L"Mask");
    clip->Masks().PushBack(mask);
    Post(TypeMask, mask, clip->ID(), 0);
    auto track = ledra::AudioTrack::Create(L"Audio 2");
    // Gets no message of its own; the track's message brings it, and a second one would be refused
    // as a double insert.
    AddAudio(track, 0, 5);
    project->Sequence()->InsertAudioTrack(1, track);
    Post(TypeAudioTrack, std::static_pointer_cast<ledra::AbstractSequenceTrack>(track), project->Sequence()->ID(), 1);
    const std::size_t cached = model->Internal().CachedCount();
    const std::size_t rows = model->Rows().Size();

    // A second model on the same document, which saw none of the messages and knows just the
    // project's present state.
    const auto fresh = SequenceModel::Create(document);
    fresh->Reset();
    EXPECT_EQ(fresh->Internal().CachedCount(), cached);
    EXPECT_EQ(fresh->Rows().Size(), rows);
    // Resetting the used model must replace its caches and rows; anything left from before would
    // raise the counts.
    model->Reset();
    EXPECT_EQ(model->Internal().CachedCount(), cached);
    EXPECT_EQ(model->Rows().Size(), rows);
}

} // namespace
