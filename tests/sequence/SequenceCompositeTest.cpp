// Composite shots made from sequence clips: the new shot's settings, the replaced clips and
// their partners, what moves into the shot or stays on the clip, one undo step, and the panel's
// entry with its dialog and the video-memory warning.

#include "SequenceFootage.h"
#include "SequenceModelFixture.h"

#include "support/BoxAnswerer.h"
#include "support/GLTestContext.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include "common/CommandProcessor.h"
#include "common/QvIDMetaType.h"
#include "common/SignalSlotController.h"
#include "dialogs/ConvertToCompositionDialog.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "media/AssetEditing.h"
#include "sequence/SequenceActions.h"
#include "sequence/SequenceTools.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QWindow>

#include <boost/variant/get.hpp>

namespace {

using namespace kesp;
using namespace kesp::ui::common;
using ui::sequence::SequenceTools;
using Clip = std::shared_ptr<ledra::AbstractSequenceObject>;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;

// The first two say where the shot's settings come from, the last two what happens to the clip's
// keys, effects and masks. MakeCompositeShot takes one of each, in that order, and as both are
// plain ints a swapped pair would still compile.
constexpr int kSelectedClip = 1000;
constexpr int kSequence = 1001;
constexpr int kMoveWithClip = 1002;
constexpr int kLeaveHere = 1003;

// Clips are placed directly and not through commands, so the undo stack is empty until the edit
// under test and a count of 1 means that edit alone.
class SequenceCompositeTest : public zdtest::SequenceModelFixture {
protected:
    // Also called again inside some tests to give each row a fresh project. The rate of 30 is the
    // base of the frame conversions below.
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        Sequence()->Settings().SetFrameRate(30.0);
        Sequence()->Settings().SetFrameCount(1000);
        // A clip whose asset is not in the project is refused by the edit, so the default asset
        // has to be listed.
        project->Assets().All().PushBack(plane);
    }
    const std::shared_ptr<ledra::EditorSequence>& Sequence() const { return project->Sequence(); }
    // Grows each list to at least the given count and never removes a track. The index 99 lies
    // beyond the lists built here, and the tests then reach the added track as number 1.
    void AddTracks(std::size_t video, std::size_t audio)
    {
        while (Sequence()->VideoTracks().size() < video)
            Sequence()->InsertVideoTrack(99, ledra::VideoTrack::Create(L"Video"));
        while (Sequence()->AudioTracks().size() < audio)
            Sequence()->InsertAudioTrack(99, ledra::AudioTrack::Create(L"Audio"));
    }
    // Places a clip and registers its asset instance with the project's assets as well, since no
    // editing command does it here. The asset has no default, and it need not be in the project,
    // which one test relies on.
    template <class Object = ledra::AssetVisualObject, class Track>
    Clip AddOf(const std::shared_ptr<Track>& track, int start, int end,
               const std::shared_ptr<ledra::AbstractAsset>& asset)
    {
        auto clip = Object::Create(asset);
        clip->SetFrames(start, end);
        track->InsertObject(clip);
        AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        return clip;
    }
    // Empty for a missing clip, for a clip without an asset instance and for an asset of another
    // type, so a caller can assert on the result instead of checking each step.
    std::shared_ptr<ledra::CompositionAsset> ShotOf(const Clip& clip) const
    {
        const auto instance = clip ? clip->AssetInstance() : nullptr;
        return instance ? std::dynamic_pointer_cast<ledra::CompositionAsset>(instance->Asset(project->Assets()))
                        : nullptr;
    }
    // Succeeds only when the shot holds exactly one layer and that layer shows an asset, so a
    // non-empty result also proves the layer count. It accepts an empty shot, which lets calls be
    // nested around ShotOf.
    std::shared_ptr<ledra::AssetLayer> LayerOf(const std::shared_ptr<ledra::CompositionAsset>& shot) const
    {
        return shot && shot->Layers().size() == 1 ? std::dynamic_pointer_cast<ledra::AssetLayer>(shot->Layers().At(0))
                                                  : nullptr;
    }
    std::size_t Shots() const { return project->Assets().GetByType(ledra::AssetType_Composition).size(); }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    // The transition belongs to no clips until AddTransition ties it to its two sides.
    static std::shared_ptr<ledra::Transition> NewTransition(int length)
    {
        return ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, length, 0);
    }
};

// A clip without a link gets a partner of the other kind on the track with its own track number.
// If that track is missing, locked or has a clip in the way, a new track is added behind the
// others.
TEST_F(SequenceCompositeTest, ALoneClipGetsAPartnerOnTheMatchingTrackOrANewOne)
{
    const struct {
        const char* name;
        bool audioClip;
        // With only one track of the other kind there is nothing at number 1. The free track 0 is
        // not used instead: a second one is made and the partner goes there.
        std::size_t tracksOfOtherKind; // the other kind's tracks before the edit
        bool occupied;
        bool locked;
        std::size_t expectedIndex;
        // New tracks are named by kind and position, so the third audio track is called Audio 3
        // although the tracks made by AddTracks have no number.
        const wchar_t* expectedName; // null: the existing track
    } rows[] = {
        {"free second audio track", false, 2, false, false, 1, nullptr},
        {"a clip in the frames", false, 2, true, false, 2, L"Audio 3"},
        {"locked", false, 2, false, true, 2, L"Audio 3"},
        {"no second audio track", false, 1, false, false, 1, L"Audio 2"},
        {"free second video track", true, 2, false, false, 1, nullptr},
        {"a video clip in the frames", true, 2, true, false, 2, L"Video 3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The counts below are absolute, so clips, tracks and undo steps of the row before must be
        // gone.
        SetUp();
        // The clip on the second track of its kind, 100..200.
        if (row.audioClip)
            AddTracks(row.tracksOfOtherKind, 2);
        else
            AddTracks(2, row.tracksOfOtherKind);
        const Clip clip = row.audioClip ? AddOf<ledra::AssetAudioObject>(Audio(1), 100, 200, plane)
                                        : AddOf(Video(1), 100, 200, plane);
        std::shared_ptr<ledra::AbstractSequenceTrack> other;
        // The track the partner would normally go to. It stays empty when the row has no such
        // track, and then nothing can be put on it or locked.
        if (row.tracksOfOtherKind > 1)
            other = row.audioClip ? std::static_pointer_cast<ledra::AbstractSequenceTrack>(Video(1))
                                  : std::static_pointer_cast<ledra::AbstractSequenceTrack>(Audio(1));
        if (other && row.occupied) {
            // 190..250 overlaps the clip at 100..200 only in its last ten frames, which is already
            // enough to rule the track out.
            if (row.audioClip)
                AddOf(Video(1), 190, 250, plane);
            else
                AddOf<ledra::AssetAudioObject>(Audio(1), 190, 250, plane);
        }
        if (other && row.locked)
            other->SetLocked(true);
        model->Reset();
        Select({clip});

        SequenceTools::MakeCompositeShot(model, QStringLiteral("Shot"), kSequence, kMoveWithClip);

        const std::size_t count = row.audioClip ? Sequence()->VideoTracks().size() : Sequence()->AudioTracks().size();
        ASSERT_EQ(count, row.expectedName ? row.tracksOfOtherKind + 1 : row.tracksOfOtherKind);
        const std::shared_ptr<ledra::AbstractSequenceTrack> target = row.audioClip
            ? std::static_pointer_cast<ledra::AbstractSequenceTrack>(Video(row.expectedIndex))
            : std::static_pointer_cast<ledra::AbstractSequenceTrack>(Audio(row.expectedIndex));
        if (row.expectedName) {
            EXPECT_EQ(target->Name(), row.expectedName);
        }
        const auto own = row.audioClip ? std::static_pointer_cast<ledra::AbstractSequenceTrack>(Audio(1))
                                       : std::static_pointer_cast<ledra::AbstractSequenceTrack>(Video(1));
        // One object on the track means the clip was replaced and not joined by a second one.
        ASSERT_EQ(own->Objects().Count(), 1u);
        const Clip made = own->Objects().At(0);
        EXPECT_NE(made, clip);
        EXPECT_EQ(made->StartFrame(), 100);
        EXPECT_EQ(made->EndFrame(), 200);
        // Looked up by frame because the partner has to start exactly where the clip did.
        const Clip partner = target->Objects().FindOnFrame(100);
        ASSERT_TRUE(partner);
        EXPECT_EQ(partner->StartFrame(), 100);
        EXPECT_EQ(partner->EndFrame(), 200);
        // The link is stored on both clips, so each direction is checked.
        EXPECT_EQ(made->LinkedObjectID(), partner->ID());
        EXPECT_EQ(partner->LinkedObjectID(), made->ID());
        const auto shot = ShotOf(made);
        ASSERT_TRUE(shot);
        EXPECT_EQ(ShotOf(partner), shot);
        // A new track, the replaced clip, the partner and the new shot together make a single undo
        // step.
        EXPECT_EQ(Stack().count(), 1);
        EXPECT_EQ(Stack().text(0), QStringLiteral("Make Composite Shot"));
    }
}

// A linked partner is replaced along with the clip only if it covers the same frames. Otherwise it
// stays as it is and only its link moves to the new clip.
TEST_F(SequenceCompositeTest, AMatchingPartnerIsReplacedTooAndADifferentlyTrimmedOneIsRelinked)
{
    for (const bool trimmedDifferently : {false, true}) {
        SCOPED_TRACE(trimmedDifferently ? "trimmed differently" : "matching");
        SetUp();
        // Has to precede the edit, because the selection it sends is compared further down.
        Record();
        const Clip video = AddOf(Video(0), 100, 200, plane);
        // An end of 180 against 200 is the only difference between the two passes.
        const Clip audio = AddOf<ledra::AssetAudioObject>(Audio(0), 100, trimmedDifferently ? 180 : 200, plane);
        Link(video, audio);
        model->Reset();
        // The audio clip selected first makes no difference: the picture clip leads.
        Select({audio, video});

        SequenceTools::MakeCompositeShot(model, QStringLiteral("Pair"), kSequence, kMoveWithClip);

        ASSERT_EQ(Video(0)->Objects().Count(), 1u);
        ASSERT_EQ(Audio(0)->Objects().Count(), 1u);
        const Clip madeVideo = Video(0)->Objects().At(0);
        const Clip onAudio = Audio(0)->Objects().At(0);
        EXPECT_NE(madeVideo, video);
        const auto shot = ShotOf(madeVideo);
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->Name(), L"Pair");
        if (trimmedDifferently) {
            // The same object is still on the track and still shows its former asset, so only the
            // link may have changed.
            EXPECT_EQ(onAudio, audio) << "the old partner stays";
            EXPECT_NE(ShotOf(onAudio), shot);
        } else {
            EXPECT_NE(onAudio, audio);
            EXPECT_EQ(ShotOf(onAudio), shot);
            EXPECT_EQ(onAudio->EndFrame(), 200);
        }
        // True in both passes: whichever sound clip is left, the pair points at each other.
        EXPECT_EQ(madeVideo->LinkedObjectID(), onAudio->ID());
        EXPECT_EQ(onAudio->LinkedObjectID(), madeVideo->ID());
        EXPECT_EQ(Sequence()->AudioTracks().size(), 1u) << "no partner track is made for a linked clip";
        // The new clips are selected, the picture clip first.
        EXPECT_EQ(messages.lastSelection.value(TypeVisualClip), QList<qvtl::QvID>{madeVideo->ID()});
        EXPECT_EQ(messages.lastSelection.value(TypeAudioClip), QList<qvtl::QvID>{onAudio->ID()});

        // One undo brings the former clips and link back and takes the shot out of the bin.
        ASSERT_EQ(Stack().count(), 1);
        Stack().undo();
        // Compared by pointer: undo puts the former clip objects back and does not build equal
        // ones.
        EXPECT_EQ(Video(0)->Objects().At(0), video);
        EXPECT_EQ(Audio(0)->Objects().At(0), audio);
        EXPECT_EQ(video->LinkedObjectID(), audio->ID());
        EXPECT_EQ(audio->LinkedObjectID(), video->ID());
        EXPECT_FALSE(project->Assets().All().GetByID(shot->ID()));
        Stack().redo();
        // Redo likewise brings back the very clip made the first time, so identifiers handed out
        // after the edit stay valid.
        EXPECT_EQ(Video(0)->Objects().At(0), madeVideo);
        EXPECT_TRUE(project->Assets().All().GetByID(shot->ID()));
    }
}

// A transition and its clips point at each other, so replacing the middle clip means changing its
// references, those of both transitions and none of the neighbours'.
TEST_F(SequenceCompositeTest, TransitionsOnBothSidesStayBetweenTheSameNeighbours)
{
    const Clip before = AddOf(Video(0), 0, 100, plane);
    const Clip clip = AddOf(Video(0), 100, 200, plane);
    const Clip after = AddOf(Video(0), 200, 300, plane);
    const auto incoming = NewTransition(10);
    const auto outgoing = NewTransition(10);
    // The three clips touch at 100 and 200, which gives the middle one a transition on either
    // side.
    Video(0)->AddTransition(incoming, before, clip);
    Video(0)->AddTransition(outgoing, clip, after);
    model->Reset();
    Select({clip});

    SequenceTools::MakeCompositeShot(model, QStringLiteral("Middle"), kSelectedClip, kMoveWithClip);

    const Clip made = Video(0)->Objects().FindOnFrame(150);
    ASSERT_TRUE(made);
    ASSERT_NE(made, clip);
    // The same transition objects are carried over to the new clip, not copies of them.
    EXPECT_EQ(made->IncomingTransition(), incoming);
    EXPECT_EQ(made->OutgoingTransition(), outgoing);
    EXPECT_EQ(incoming->FromObject(), before);
    EXPECT_EQ(incoming->ToObject(), made);
    EXPECT_EQ(outgoing->FromObject(), made);
    EXPECT_EQ(outgoing->ToObject(), after);
    EXPECT_EQ(before->OutgoingTransition(), incoming);
    EXPECT_EQ(after->IncomingTransition(), outgoing);

    Stack().undo();
    // The old clip must get its own references back as well as being the transitions' end again.
    // Restoring one direction alone would leave the two sides in disagreement.
    EXPECT_EQ(clip->IncomingTransition(), incoming);
    EXPECT_EQ(clip->OutgoingTransition(), outgoing);
    EXPECT_EQ(incoming->ToObject(), clip);
    EXPECT_EQ(outgoing->FromObject(), clip);
}

// The width is held within 1..8192 and the rate to at most 100. The frame count is converted with
// the media's own rate, not the limited one: 300 x 120 / 30 = 1200 although the shot runs at 100.
TEST_F(SequenceCompositeTest, TheShotTakesItsSettingsFromTheClipOrTheSequence)
{
    const struct {
        const char* name;
        int width;
        int height;
        double rate;
        int from;
        int expectedWidth;
        int expectedHeight;
        double expectedRate;
        int expectedFrames;
    } rows[] = {
        // 300 sequence frames at 30 fps of 59.94 fps footage: ceil(300 x 59.94 / 30) = 600.
        {"4K at 59.94", 3840, 2160, 60000.0 / 1001.0, kSelectedClip, 3840, 2160, 60000.0 / 1001.0, 600},
        {"120 fps", 1280, 720, 120.0, kSelectedClip, 1280, 720, 100.0, 1200},
        {"too wide", 10000, 100, 30.0, kSelectedClip, 8192, 100, 30.0, 300},
        {"no width", 0, 100, 30.0, kSelectedClip, 1, 100, 30.0, 300},
        {"from the sequence", 3840, 2160, 60000.0 / 1001.0, kSequence, 1280, 720, 30.0, 300},
    };
    // Size and rate of the sequence are what the last row expects in place of the media's 3840 x
    // 2160 at 59.94.
    Sequence()->Settings().SetWidth(1280);
    Sequence()->Settings().SetHeight(720);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto media = zdtest::Footage(L"/footage/clip.mkv", row.width, row.height, row.rate, 0, 400);
        auto shot = ledra::CompositionAsset::Create(L"Shot", [] {
            ledra::AudioVideoSettings settings;
            // On entry the shot's length is counted in sequence frames, and the call turns it into
            // frames at the shot's new rate. With the sequence's settings it stays at 300.
            settings.SetFrameCount(300);
            return settings;
        }());
        SequenceTools::ApplyCompositeShotSettings(*Sequence(), media, shot, row.from);
        // The graphics card may allow less than a row expects, and the smaller value wins. A limit
        // of 0 sets no bound.
        const int cardWidth = glarn::GlarnOpenGLInfo::MaxTextureWidth();
        EXPECT_EQ(shot->Settings().Width(), cardWidth > 0 ? std::min(cardWidth, row.expectedWidth) : row.expectedWidth);
        EXPECT_EQ(shot->Settings().Height(), row.expectedHeight);
        EXPECT_DOUBLE_EQ(shot->Settings().FrameRate(), row.expectedRate);
        EXPECT_EQ(shot->Settings().FrameCount(), row.expectedFrames);
    }

    // Made from a clip: the layer starts at the source frame the clip starts on, at the media's rate.
    const auto media = zdtest::Footage(L"/footage/4k.mkv", 3840, 2160, 60000.0 / 1001.0, 0, 400);
    project->Assets().All().PushBack(media);
    const Clip clip = AddOf(Video(0), 0, 300, media);
    // Given in sequence frames, so that the layer's start has to be converted as well as its
    // length.
    clip->AssetInstance()->SetInstanceStart(50);
    model->Reset();
    Select({clip});
    SequenceTools::MakeCompositeShot(model, QStringLiteral("4K"), kSelectedClip, kMoveWithClip);
    const auto shot = ShotOf(Video(0)->Objects().At(0));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Settings().FrameCount(), 600);
    // The out point moves along with the frame count, so the whole length is in use.
    EXPECT_EQ(shot->OutPoint(), 600);
    const auto layer = LayerOf(shot);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->AssetID(), media->ID());
    EXPECT_EQ(layer->InstanceStart(), 100) << "50 frames at 30 fps are 99.9 at 59.94";
    EXPECT_EQ(layer->EndFrame(), 600);
}

TEST_F(SequenceCompositeTest, ASelectedClipOfARealFileTakesItsSizeRateAndLength)
{
    // One second of 3840 x 2160 at 59.94 frames per second; a 30-frame clip of it in the 30
    // frames-per-second sequence makes a shot of ceil(30 x 59.94 / 30) = 60 frames.
    zdtest::TempFolder folder;
    const QString path = folder.Path("uhd5994.mkv");
    QProcess ffmpeg;
    // Needs an ffmpeg program on the search path. The colour source yields a video stream only,
    // which the check for a sound partner at the end depends on.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i", "color=s=3840x2160:r=60000/1001:d=1", "-c:v", "mpeg4",
                  "-q:v", "31", path});
    // Also false when the program could not be started, so a missing ffmpeg ends the test here,
    // before its exit code is read. The limit is two minutes.
    ASSERT_TRUE(ffmpeg.waitForFinished(120000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    auto media = ledra::MediaAsset::Create(path.toStdWString());
    // Size, rate and length are read from the file through the backend, so the asset is opened and
    // checked to be online before the clip is made.
    media->Open(std::make_shared<tso::media::QvMediaBackend>());
    ASSERT_FALSE(media->IsOffline());
    project->Assets().All().PushBack(media);
    const Clip clip = AddOf(Video(0), 10, 40, media);
    model->Reset();
    Select({clip});

    SequenceTools::MakeCompositeShot(model, QStringLiteral("UHD"), kSelectedClip, kLeaveHere);

    const auto shot = ShotOf(Video(0)->Objects().At(0));
    ASSERT_TRUE(shot);
    const int cardWidth = glarn::GlarnOpenGLInfo::MaxTextureWidth();
    const int cardHeight = glarn::GlarnOpenGLInfo::MaxTextureHeight();
    EXPECT_EQ(shot->Settings().Width(), cardWidth > 0 ? std::min(cardWidth, 3840) : 3840);
    EXPECT_EQ(shot->Settings().Height(), cardHeight > 0 ? std::min(cardHeight, 2160) : 2160);
    // The exact rate is 60000 / 1001 = 59.94006, hence the tolerance.
    EXPECT_NEAR(shot->Settings().FrameRate(), 59.94, 0.001);
    EXPECT_EQ(shot->Settings().FrameCount(), 60);
    EXPECT_EQ(shot->OutPoint(), 60);
    // The new clip covers the old one's frames; its audio-less media still gets a sound partner.
    const Clip made = Video(0)->Objects().At(0);
    EXPECT_EQ(made->StartFrame(), 10);
    EXPECT_EQ(made->EndFrame(), 40);
    ASSERT_FALSE(made->LinkedObjectID().IsNull());
    // The partner is found through the model without a reset by the test, so the model has
    // followed the edit.
    EXPECT_EQ(model->SequenceObject(made->LinkedObjectID())->Type(), ledra::AbstractSequenceObject::Audio);
}

// The single layer inside the shot takes over what the clip had, as copies with new identifiers,
// and the new clip starts without effects and masks.
TEST_F(SequenceCompositeTest, MoveWithClipPutsKeysEffectsAndMasksOnTheLayer)
{
    const Clip clip = AddOf(Video(0), 0, 100, plane);
    // Valid because AddOf makes an AssetVisualObject unless told otherwise.
    auto& visual = static_cast<ledra::VisualObject&>(*clip);
    clip->Properties()->KeyFrames("position").Add(ledra::KeyFrame::Create(0, Point2{10, 20}, 1));
    clip->Properties()->KeyFrames("position").Add(ledra::KeyFrame::Create(2000, Point2{30, 40}, 1));
    clip->Properties()->SetStaticValue("opacity", 40.0f);
    const auto mask = ledra::Mask::Create(clip->ID(), L"Mask");
    visual.Masks().PushBack(mask);
    const auto effect = ledra::EffectInstance::Create(qvtl::QvID::Generate(), 0, 1, L"Blur");
    // The effect refers to the mask by identifier. As the mask gets a new one when copied, this
    // value has to be rewritten in the copied effect, or it would name a mask the layer does not
    // have.
    effect->Properties()->CreateProperty("maskLayer", ledra::PropertyValue(mask->ID()), 0);
    // Names maskLayer as a property that holds such a reference.
    effect->SetPickerPropertyNames({}, {"maskLayer"});
    clip->Dazezov().PushBack(effect);
    model->Reset();
    Select({clip});

    SequenceTools::MakeCompositeShot(model, QStringLiteral("Moved"), kSequence, kMoveWithClip);

    const auto layer = LayerOf(ShotOf(Video(0)->Objects().At(0)));
    ASSERT_TRUE(layer);
    std::vector<std::pair<int, Point3>> keys;
    // Collected into one list so that number, order, times and values are compared together. A
    // clip's position has two parts and a layer's three, so 10, 20 becomes 10, 20, 0, and
    // boost::get throws if a value was left as it was.
    layer->Properties()->KeyFrames("position").ForEach([&](const ledra::KeyFramePtr& key) {
        keys.emplace_back(key->Time(), boost::get<Point3>(key->Value()));
    });
    const std::vector<std::pair<int, Point3>> expected{{0, Point3{10, 20, 0}}, {2000, Point3{30, 40, 0}}};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(boost::get<float>(layer->Properties()->StaticValue("opacity")), 40.0f);
    // Stops here if the list is empty, since the first mask is read below.
    ASSERT_EQ(layer->Masks().size(), 1u);
    ASSERT_EQ(layer->Dazezov().size(), 1u);
    const auto& moved = layer->Dazezov().At(0);
    EXPECT_NE(moved->ID(), effect->ID());
    // The copied effect points at the copied mask. The old pair must stay intact because undo
    // brings the old clip back.
    EXPECT_EQ(boost::get<qvtl::QvID>(moved->Properties()->StaticValue("maskLayer")), layer->Masks().At(0)->ID());
    EXPECT_NE(layer->Masks().At(0)->ID(), mask->ID());
    // The old clip keeps its own.
    EXPECT_EQ(boost::get<qvtl::QvID>(effect->Properties()->StaticValue("maskLayer")), mask->ID());
    // The new clip carries nothing of them.
    const Clip made = Video(0)->Objects().At(0);
    EXPECT_TRUE(made->Dazezov().empty());
    EXPECT_TRUE(static_cast<ledra::VisualObject&>(*made).Masks().empty());
}

// The new clip gets the properties, effects and masks, again as copies, while the layer in the
// shot is left plain apart from the speed.
TEST_F(SequenceCompositeTest, LeaveHereCopiesEverythingOntoTheNewClip)
{
    const Clip clip = AddOf(Video(0), 0, 100, plane);
    auto& visual = static_cast<ledra::VisualObject&>(*clip);
    clip->Properties()->SetStaticValue("opacity", 25.0f);
    // A double, unlike the float opacity. boost::get accepts only the exact type held, so the
    // checks below ask for each value in its own type.
    clip->Properties()->SetStaticValue("speed", 2.0);
    const auto mask = ledra::Mask::Create(clip->ID(), L"Mask");
    visual.Masks().PushBack(mask);
    const auto effect = ledra::EffectInstance::Create(qvtl::QvID::Generate(), 0, 1, L"Blur");
    effect->Properties()->CreateProperty("maskLayer", ledra::PropertyValue(mask->ID()), 0);
    effect->SetPickerPropertyNames({}, {"maskLayer"});
    clip->Dazezov().PushBack(effect);
    model->Reset();
    Select({clip});

    SequenceTools::MakeCompositeShot(model, QStringLiteral("Left"), kSequence, kLeaveHere);

    const Clip made = Video(0)->Objects().At(0);
    ASSERT_NE(made, clip);
    EXPECT_EQ(boost::get<float>(made->Properties()->StaticValue("opacity")), 25.0f);
    EXPECT_EQ(boost::get<double>(made->Properties()->StaticValue("speed")), 2.0);
    const auto& masks = static_cast<ledra::VisualObject&>(*made).Masks();
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_NE(masks.At(0)->ID(), mask->ID());
    // A mask also records its owner, which has to be the new clip and not the one it was copied
    // from.
    EXPECT_EQ(masks.At(0)->ParentID(), made->ID());
    ASSERT_EQ(made->Dazezov().size(), 1u);
    EXPECT_EQ(boost::get<qvtl::QvID>(made->Dazezov().At(0)->Properties()->StaticValue("maskLayer")), masks.At(0)->ID());
    // The layer takes the speed but no effects or masks.
    const auto layer = LayerOf(ShotOf(made));
    ASSERT_TRUE(layer);
    // The speed ends up on both, on the clip and on the layer inside the shot.
    EXPECT_EQ(boost::get<double>(layer->Properties()->StaticValue("speed")), 2.0);
    EXPECT_TRUE(layer->Dazezov().empty());
    EXPECT_TRUE(layer->Masks().empty());
}

TEST_F(SequenceCompositeTest, AClipWhoseAssetIsNotInTheProjectIsLeftAlone)
{
    // Deliberately not added to the project, though the clip on the track refers to it.
    const auto missing = ledra::SolidAsset::Create(L"Gone", ledra::KespColor(0, 1, 0, 1, false), 20, 10, 1.0);
    const Clip clip = AddOf(Video(0), 0, 100, missing);
    model->Reset();
    Select({clip});
    const std::size_t shots = Shots();
    SequenceTools::MakeCompositeShot(model, QStringLiteral("Nothing"), kSequence, kMoveWithClip);
    EXPECT_EQ(Video(0)->Objects().At(0), clip);
    EXPECT_EQ(Shots(), shots);
    // Giving up must not leave an empty step on the undo stack either.
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(SequenceCompositeTest, ThePanelsEntryAsksForTheNameAndWarnsWhenTheCardCannotHoldTheShot)
{
    // Announces the finished shot to the rest of the program. The spy below listens on it, so it
    // has to be set before the action runs.
    document->SetSignalSlotController(std::make_shared<SignalSlotController>());
    QWidget window;
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    document->SetMainWindow(&window);
    const auto actions = ui::sequence::SequenceActions::Create(model, &window, qvtl::QvID::Generate());
    zdtest::SharedGLContext();
    ASSERT_TRUE(QOpenGLContext::currentContext());
    int asked = 0;
    // Stands in for the real video-memory check and always answers that the shot does not fit, so
    // the warning appears on any machine. It captures locals by reference and therefore has to be
    // taken out again before they go away.
    AssetEditing::SetBufferCheck([&](int, int width, int height, int) {
        ++asked;
        EXPECT_EQ(width, 20);
        EXPECT_EQ(height, 10);
        return false;
    });
    // An X server refuses to give the focus to a window that is not yet viewable, and Qt reports
    // this. The message is expected here and lasts as long as this object.
    zdtest::ExpectQtMessage unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};

    const Clip clip = AddOf(Video(0), 0, 100, plane);
    // The name proposed in the dialog is built from the clip's name.
    clip->SetName(L"Plate");
    const Clip other = AddOf(Video(0), 200, 300, plane);
    model->Reset();
    // Offered for one clip (or a clip and its linked partner) only.
    Select({clip, other});
    EXPECT_FALSE(actions->MakeCompositeShotAction()->isEnabled());
    Select({});
    EXPECT_FALSE(actions->MakeCompositeShotAction()->isEnabled());
    Select({clip});
    EXPECT_TRUE(actions->MakeCompositeShotAction()->isEnabled());
    // A spy records only what is sent after it was made, so it is set up before the action is
    // triggered.
    QSignalSpy opened(document->SignalSlotController().get(), &SignalSlotController::SignalOpenComposition);

    QString proposed;
    bool answered = false;
    QStringList warnings;
    QTimer poll;
    poll.setInterval(10);
    // The dialog runs its own event loop inside trigger(), so the test can answer it only from a
    // timer. One handler serves both the dialog and the warning, whichever is on top at that tick.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Waits for a later tick until the window is really on screen.
        if (!modal || !modal->windowHandle() || !modal->windowHandle()->isExposed())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            warnings << box->text();
            box->button(QMessageBox::Ok)->click();
            return;
        }
        auto* dialog = qobject_cast<ConvertToCompositionDialog*>(modal);
        // The dialog can still be the active one at the next tick, and without the flag it would
        // be accepted a second time.
        if (!dialog || answered)
            return;
        answered = true;
        proposed = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->text();
        // The sequence's form: "Selected Clip" and "Leave Here" can be chosen.
        EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("toolButtonClip")));
        // Queued so that the dialog closes from its own event loop after this handler has
        // returned.
        QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
    });
    poll.start();
    actions->MakeCompositeShotAction()->trigger();
    poll.stop();

    EXPECT_EQ(proposed, QStringLiteral("Plate Composite Shot"));
    // The warning does not stop the edit: the shot is made although the check said no.
    ASSERT_EQ(Stack().count(), 1);
    const Clip made = Video(0)->Objects().At(0);
    const auto shot = ShotOf(made);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Name(), L"Plate Composite Shot");
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0],
              QStringLiteral("Your video card does not have enough memory to support the current settings.\n\nReduce "
                             "the project bit depth or change the antialiasing mode.\nLower the composite shot "
                             "resolution.\n\nYou are very likely to experience visual problems if you continue to work "
                             "with the project using the current settings."));
    // The new shot is opened once, named by its identifier.
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].value<qvtl::QvID>(), shot->ID());
    EXPECT_EQ(opened[0][1].toDouble(), -100.0);

    AssetEditing::SetBufferCheck(nullptr);
    // The window is a local and is destroyed at the end of the test, while the document belongs to
    // the fixture and lives on.
    document->SetMainWindow(nullptr);
}

} // namespace
