// Drops on the editing sequence's viewer: where media go (track kind, last track, length under
// Alt, the ten-hour limit), what the viewer's sequence delegate inserts as one undo step, and the
// drop preview that follows an accepted drag.

#include "support/FixedMediaBackend.h"
#include "support/SequenceClipsFixture.h"

#include "common/CommandProcessor.h"
#include "common/FieldChangeMsg.h"
#include "common/MimeFormat.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "composition/dragdrop/DropManager.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "render/TimelineProxies.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceDropPreview.h"
#include "sequence/SequenceModel.h"
#include "viewer/drop/ViewDropHandler.h"

#include <QUndoStack>

#include <boost/any.hpp>
#include <gtest/gtest.h>

using namespace kesp;
using ui::common::DropManager;
using ui::viewer::ViewDropHandler;

namespace {

// Makes an opened asset whose streams and length come from the arguments, so a test can choose
// pictures, sound or both.
std::shared_ptr<ledra::MediaAsset> Media(bool video, bool audio, int frames)
{
    ledra::MediaInfo info;
    info.hasVideo = video;
    info.hasAudio = audio;
    info.frameRate = 25.0;
    info.frameCount = frames;
    // At 25 frames a second one frame lasts 40000 microseconds, so 40 frames give 1600000. The LL
    // suffix makes the product 64 bits wide; a 32-bit int would overflow from 53688 frames on.
    info.durationMicroseconds = frames * 40000LL;
    auto media = ledra::MediaAsset::Create(L"/media/clip.mov");
    media->Open(std::make_shared<zdtest::FixedMedia>(info));
    return media;
}

// Logs what the sequence model announces while a drop runs: the type of each field change, a
// digest of the viewer's messages and the primary type of each selection change.
class Observed : public ui::common::CommonModel::Observer {
public:
    explicit Observed(const std::shared_ptr<ui::common::CommonModel>& model) { SetObservedModel(model); }
    ~Observed() override { Detach(); }
    void OnMessage(const ui::common::Message& message) override
    {
        if (const auto* field = dynamic_cast<const ui::common::FieldChangeMsg*>(&message)) {
            fieldTypes.push_back(field->type);
            // A 9100 message is logged by the int it carries, so the log tells which mode was
            // switched to. The cast throws if that object holds another type.
            if (field->type == 2600)
                viewerFields.push_back(field->field == 9100 ? boost::any_cast<int>(field->object) : field->field);
        }
        if (const auto* selection = dynamic_cast<const ui::common::SelectionChangedMsg*>(&message))
            currentKinds.push_back(selection->primaryType);
    }
    std::vector<int> fieldTypes;
    /// The viewer messages: the mode for a switch (9100), else the field.
    std::vector<int> viewerFields;
    std::vector<int> currentKinds;
};

// Drives the drop handler of a sequence viewer without a window: the proxy is made with a null
// view, and tests call the validator and delegate themselves.
class ViewerSequenceDrops : public ::testing::Test {
protected:
    void SetUp() override
    {
        ledra::AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(1000);
        project = ledra::Project::Create(settings);
        document->SetProject(project);
        model = ui::sequence::SequenceModel::Create(document);
        model->SetDispatchMode(ui::common::CommonModel::DispatchBroadcast);
        clips = std::make_unique<zdtest::SequenceClips>(project);
        // Not empty: no settings question.
        clips->AddVisual(0, 10);
        model->Reset();
        proxy = ui::viewer::MakeSequenceProxy(model, project->Sequence(), nullptr);
        handler = std::make_unique<ViewDropHandler>(proxy);
    }

    // Builds the drag as if its payload had already been read: one item per asset, with the asset
    // also added to the project. Formats alone would not do, since track kind and length are
    // worked out from the items.
    DropManager::DropData MediaData(const std::vector<std::shared_ptr<ledra::MediaAsset>>& assets)
    {
        DropManager::DropData data;
        data.formats = QStringList(DropManager::Format(QStringLiteral("media-tree")));
        for (const auto& asset : assets) {
            auto item = std::make_shared<DropManager::MediaDropItem>();
            item->asset = asset;
            // The length depends on the streams and not on the asset's frame count: 40 with
            // pictures, 30 for sound alone. The different values let a sum show which items were
            // counted.
            item->length = asset->HasVideo() ? 40 : 30;
            item->useVideo = asset->HasVideo();
            item->useAudio = asset->HasAudio();
            data.mediaItems.push_back(item);
            project->Assets().All().PushBack(asset);
        }
        return data;
    }
    /// The validator's answers as the drop manager asks them.
    bool Ask(DropManager::DropData& data)
    {
        auto& validator = handler->Validator();
        // A refusal returns before the drop fields are written, so they keep their earlier values
        // and should be read only after true.
        if (!validator.CanDrop(data))
            return false;
        data.dropIndex = validator.DropIndex(data);
        data.dropFrame = validator.DropFrame(data);
        data.dropLength = validator.DropLength(data);
        return true;
    }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }

    // Declared first and so destroyed last: the handler, proxy, clips, model and project that were
    // built on the document go before it.
    std::shared_ptr<ui::common::KespDocument> document = std::make_shared<ui::common::KespDocument>();
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<ui::sequence::SequenceModel> model;
    std::unique_ptr<zdtest::SequenceClips> clips;
    std::shared_ptr<ui::viewer::SequenceProxy> proxy;
    std::unique_ptr<ViewDropHandler> handler;
};

} // namespace

TEST_F(ViewerSequenceDrops, MediaGoToTheLastTrackOfTheKindTheirPicturesOrSoundAsk)
{
    const auto both = Media(true, true, 40);
    const auto sound = Media(false, true, 30);
    const auto picture = Media(true, false, 40);
    const auto& sequence = *project->Sequence();
    // The cast comes before the subtraction because the unsigned size of an empty list minus one
    // would wrap to a huge number. As a signed value it becomes -1, which the assertion below
    // catches.
    const qint64 lastVideo = static_cast<qint64>(sequence.VideoTracks().size()) - 1;
    const qint64 lastAudio = static_cast<qint64>(sequence.AudioTracks().size()) - 1;
    ASSERT_GE(lastVideo, 0);
    ASSERT_GE(lastAudio, 0);
    struct Row {
        const char* name;
        std::vector<std::shared_ptr<ledra::MediaAsset>> assets;
        int mode;
        qint64 index;
    };
    // Mode 101 stands with the video tracks and 102 with the audio tracks. In the mixed row the
    // sound comes first, yet the picture still sends the whole drop to video.
    for (const Row& row : {Row{"video", {both}, 101, lastVideo}, Row{"audio only", {sound}, 102, lastAudio},
                           Row{"mixed", {sound, picture}, 101, lastVideo}}) {
        auto data = MediaData(row.assets);
        ASSERT_TRUE(Ask(data)) << row.name;
        EXPECT_EQ(data.dropMode, row.mode) << row.name;
        EXPECT_EQ(data.dropIndex, row.index) << row.name;
    }
    // One more video track: the new last one.
    project->Sequence()->InsertVideoTrack(sequence.VideoTracks().size(), ledra::VideoTrack::Create(L"V9"));
    auto data = MediaData({both});
    // The index is worked out anew from the live track list, so the inserted track counts at once.
    ASSERT_TRUE(Ask(data));
    EXPECT_EQ(data.dropIndex, lastVideo + 1);
    // No audio track at all: -1.
    while (!sequence.AudioTracks().empty())
        project->Sequence()->RemoveTrack(sequence.AudioTracks().front()->ID());
    auto audio = MediaData({sound});
    // Having no audio track is no reason to refuse; the drop is accepted and the -1 tells that no
    // track exists yet.
    ASSERT_TRUE(Ask(audio));
    EXPECT_EQ(audio.dropIndex, -1);
}

TEST_F(ViewerSequenceDrops, AltCountsOnlyTheItemsOfTheTracksKind)
{
    auto data = MediaData({Media(true, false, 40), Media(false, true, 30)});
    ASSERT_TRUE(Ask(data));
    // The lengths add up across kinds, 40 for the picture and 30 for the sound. With Alt the drop
    // still aims at a video track, so the sound's 30 falls away.
    EXPECT_EQ(data.dropLength, 70);
    data.modifiers = Qt::AltModifier;
    ASSERT_TRUE(Ask(data));
    EXPECT_EQ(data.dropLength, 40);
}

TEST_F(ViewerSequenceDrops, DropsAtOrPastTenHoursAndEffectsOfOtherKindsAreRefused)
{
    auto data = MediaData({Media(true, true, 40)});
    const int limit = ui::sequence::SequenceCommon::FrameRateKey(*model);
    // Ten hours of 3600 seconds at 25 frames make 900000 frames. The rate comes from the project
    // settings, so another rate would move the limit.
    EXPECT_EQ(limit, 900000);
    // Frame 899999 is the last one accepted; the limit itself is already refused.
    project->Sequence()->SetCurrentFrame(limit - 1);
    EXPECT_TRUE(Ask(data));
    project->Sequence()->SetCurrentFrame(limit);
    EXPECT_FALSE(Ask(data));
    // Back to an accepted frame, so that the position cannot be what refuses the effects below.
    project->Sequence()->SetCurrentFrame(0);
    for (const char* kind : {"visualeffect-componly", "geometry", "behavior", "behavior-textonly", "effect3d",
                             "preset3d", "visualeffect", "audioeffect"}) {
        DropManager::DropData effect;
        effect.formats = QStringList(ui::common::MimeFormat::EffectsResource(kind));
        // No view to pick on: every effect is refused.
        EXPECT_FALSE(Ask(effect)) << kind;
    }
}

TEST_F(ViewerSequenceDrops, OneDroppedClipBecomesCurrentInOneUndoStep)
{
    Observed log(model);
    project->Sequence()->SetCurrentFrame(20);
    auto data = MediaData({Media(true, false, 40)});
    ASSERT_TRUE(Ask(data));
    // The last video track takes the clips.
    const auto track = project->Sequence()->VideoTracks().back();
    // The track may hold the fixture's clip already, so the checks count from this number instead
    // of from zero.
    const std::size_t held = track->Objects().Count();
    // The object table is empty: the delegate works from the media items in the drop data.
    handler->SequenceDelegate().DropExternal({}, data);
    ASSERT_EQ(track->Objects().Count(), held + 1);
    EXPECT_EQ(track->Objects().At(track->Objects().Count() - 1)->StartFrame(), 20);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Sequence Clip(s)"));
    ASSERT_FALSE(log.currentKinds.empty());
    // A single clip reports its own type, 1203, as primary, whereas the two-clip drop below
    // reports 1000.
    EXPECT_EQ(log.currentKinds.back(), 1203);
    Stack().undo();
    // One undo has to take back the whole insertion, leaving the track as it was before the drop.
    EXPECT_EQ(track->Objects().Count(), held);

    // Two clips: both selected, none current.
    log.currentKinds.clear();
    auto two = MediaData({Media(true, false, 40), Media(true, false, 40)});
    ASSERT_TRUE(Ask(two));
    handler->SequenceDelegate().DropExternal({}, two);
    EXPECT_EQ(track->Objects().Count(), held + 2);
    ASSERT_FALSE(log.currentKinds.empty());
    EXPECT_EQ(log.currentKinds.back(), 1000);
    // The count stays at one because pushing onto a QUndoStack deletes the steps that were undone.
    // The first insertion is gone, and both clips share the new step.
    EXPECT_EQ(Stack().count(), 1);
}

TEST_F(ViewerSequenceDrops, ThePreviewFollowsAcceptedMovesAndGoesOnLeave)
{
    Observed log(model);
    // Held by reference, so the checks below see each change the handler makes.
    auto& preview = model->DropPreview();
    EXPECT_EQ(preview.mode, 10);
    auto data = MediaData({Media(true, true, 40)});
    ASSERT_TRUE(Ask(data));
    handler->OnDragAccepted();
    // Acceptance alone shows nothing; the preview starts with the first move, which brings the
    // drop data.
    EXPECT_FALSE(preview.PreviewItems().shown);
    handler->OnDragMoved(data);
    EXPECT_EQ(preview.mode, 11);
    EXPECT_TRUE(preview.PreviewItems().shown);
    handler->OnDragRejected();
    EXPECT_EQ(preview.mode, 10);
    EXPECT_FALSE(preview.PreviewItems().shown);
    // The viewer was switched to its editing view, given the frames around the drop, and
    // switched back.
    EXPECT_EQ(log.viewerFields, (std::vector<int>{1001, 9101, 1000}));
    // The three viewer messages are the ones listed above: 1001 and 1000 were carried by mode
    // switches, and 9101 is a plain field between them. Counting the types confirms that no other
    // viewer message was sent.
    EXPECT_EQ(std::count(log.fieldTypes.begin(), log.fieldTypes.end(), 2600), 3);

    // Sound alone shows no frames: the viewer is neither switched nor told anything.
    log.viewerFields.clear();
    auto sound = MediaData({Media(false, true, 40)});
    ASSERT_TRUE(Ask(sound));
    handler->OnDragMoved(sound);
    // The repeated move must stay as quiet as the first, although the preview itself is in mode 11
    // for sound as well.
    handler->OnDragMoved(sound);
    EXPECT_EQ(preview.mode, 11);
    handler->OnDragRejected();
    EXPECT_EQ(preview.mode, 10);
    EXPECT_TRUE(log.viewerFields.empty());
}
