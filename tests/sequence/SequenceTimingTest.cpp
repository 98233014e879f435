/*
 * Checks the edits that re-time or tidy a whole sequence or place clips in its frame: removing
 * empty tracks, conforming to another frame rate, setting in and out points, fitting and centring.
 * The tests build tracks and clips directly in the project, reset the model so that it takes them
 * in, and then run the edit. Undo steps are counted from after that setup, so only the edit's own
 * steps show. Where undo is checked by serialized text, the comparison covers more than the values
 * a test names. A listening model records what a conform tells others, and the last test goes
 * through the panel's actions.
 */
#include "SequenceModelFixture.h"

#include "commands/SequenceTiming.h"
#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/FieldChangeMsg.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/Scale3D.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/text/TextBox.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceTools.h"
#include "widgets/TransformActionGroup.h"

#include "support/XmlText.h"

#include <QAction>
#include <QGraphicsView>
#include <QUndoStack>

#include <boost/variant/get.hpp>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

using namespace kesp;
using namespace kesp::ui::common;
using ui::sequence::SequenceTools;
using Clip = std::shared_ptr<ledra::AbstractSequenceObject>;
using Frames = std::vector<std::pair<int, int>>;
using Point2 = qvtl::matl::QvPoint<2, float>;

// The sizes set here are the ones the expected scales are worked out from: a 1280 x 720 plane in a
// 1920 x 1080 frame needs 1920 / 1280, or 150 percent.
class SequenceTimingTest : public zdtest::SequenceModelFixture {
protected:
    // Several table tests call this again for each row, so that a row does not start with the
    // tracks and clips of the one before. The plane is created once with the test object, and the
    // same asset is added to the project each time.
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        Settings().SetFrameCount(1000);
        Settings().SetWidth(1920);
        Settings().SetHeight(1080);
        project->Assets().All().PushBack(plane);
    }
    ledra::AudioVideoSettings& Settings() { return project->Sequence()->Settings(); }
    const std::shared_ptr<ledra::EditorSequence>& Sequence() const { return project->Sequence(); }
    // Index 0 is the bottom track. The pointer is returned by value, so a caller holding it keeps
    // the track alive even after the sequence drops it.
    std::shared_ptr<ledra::VideoTrack> Video(std::size_t index = 0) const { return Sequence()->VideoTracks()[index]; }
    std::shared_ptr<ledra::AudioTrack> Audio(std::size_t index = 0) const { return Sequence()->AudioTracks()[index]; }
    // Without an asset the clip shows the plane. The end frame is exclusive: clips at 10 to 20 and
    // 20 to 30 touch without overlapping. No command is pushed here, so callers reset the model
    // once their clips are in place.
    template <class Object = ledra::AssetVisualObject, class Track>
    Clip Add(const std::shared_ptr<Track>& track, int start, int end,
             const std::shared_ptr<ledra::AbstractAsset>& asset = nullptr)
    {
        auto clip = Object::Create(asset ? asset : plane);
        clip->SetFrames(start, end);
        track->InsertObject(clip);
        AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        return clip;
    }
    // Only adds tracks until the counts are reached; it removes none. The index 99 lies beyond the
    // few tracks made here, and the insert is relied on to append in that case.
    void AddTracks(std::size_t video, std::size_t audio)
    {
        while (Sequence()->VideoTracks().size() < video)
            Sequence()->InsertVideoTrack(99, ledra::VideoTrack::Create(L"Video"));
        while (Sequence()->AudioTracks().size() < audio)
            Sequence()->InsertAudioTrack(99, ledra::AudioTrack::Create(L"Audio"));
    }
    // Gives start and end pairs in the track's own order, so comparing whole lists checks the
    // number of clips as well as their frames.
    static Frames FramesOf(const ledra::AbstractSequenceTrack& track)
    {
        Frames frames;
        for (const auto& clip : track.Objects())
            frames.emplace_back(clip->StartFrame(), clip->EndFrame());
        return frames;
    }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    // The time counts milliseconds from the clip's start: 50 frames into a clip at 25 fps is 2000.
    // T must be the type actually stored, or boost::get throws and the test fails.
    template <class T>
    static T Value(const Clip& clip, const char* key, int time = 0)
    {
        return boost::get<T>(clip->Properties()->ValueAtTime(key, time));
    }

    std::shared_ptr<ledra::SolidAsset> plane =
        ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), 1280, 720, 1.0);
};

// Each row's flags run from the bottom track up, and their number also sets how many tracks there
// are. Video and audio are treated apart, so one track of each kind is left even when all of them
// are empty.
TEST_F(SequenceTimingTest, EmptyTracksGoLastFirstAndOneOfEachKindStays)
{
    const struct {
        const char* name;
        std::vector<bool> videoFilled;
        std::vector<bool> audioFilled;
        // Holds one flag for each track left, telling whether it has clips: {true} means that a
        // single, filled track remains. For audio only the number of tracks is compared.
        std::vector<bool> videoAfter;
        std::size_t audioAfter;
    } rows[] = {
        {"the empty ones around a full one go", {false, true, false}, {false}, {true}, 1},
        {"of three empty tracks the first stays", {false, false, false}, {false, false}, {false}, 1},
        {"full tracks all stay", {true, true}, {true, false}, {true, true}, 1},
    };
    for (const auto& row : rows) {
        SetUp();
        AddTracks(row.videoFilled.size(), row.audioFilled.size());
        std::vector<Clip> kept;
        for (std::size_t i = 0; i < row.videoFilled.size(); ++i)
            if (row.videoFilled[i])
                kept.push_back(Add(Video(i), 10, 20));
        for (std::size_t i = 0; i < row.audioFilled.size(); ++i)
            if (row.audioFilled[i])
                Add<ledra::AssetAudioObject>(Audio(i), 10, 20);
        // Read before the edit, because among empty tracks only the identifier can tell which one
        // was kept.
        const auto firstVideo = Video(0)->ID();
        model->Reset();
        const QString before = zdtest::SerializedText(*Sequence());
        const int steps = Stack().count();
        ui::sequence::SequenceTiming::RemoveEmptyTracks(model, Sequence());
        std::vector<bool> videoAfter;
        for (const auto& track : Sequence()->VideoTracks())
            videoAfter.push_back(!track->Objects().IsEmpty());
        EXPECT_EQ(videoAfter, row.videoAfter) << row.name;
        EXPECT_EQ(Sequence()->AudioTracks().size(), row.audioAfter) << row.name;
        // Only the row with three empty tracks gets here; in the other rows the bottom track left
        // is a filled one.
        if (!row.videoAfter.front()) {
            EXPECT_EQ(Video(0)->ID(), firstVideo) << row.name << ": the bottom track is the one kept";
        }
        // The first row removes two tracks, and still a single undo step has to bring both back.
        ASSERT_EQ(Stack().count(), steps + 1) << row.name;
        EXPECT_EQ(Stack().text(steps), QStringLiteral("Remove Empty Track(s)")) << row.name;
        Stack().undo();
        EXPECT_EQ(zdtest::SerializedText(*Sequence()), before) << row.name;
    }
}

TEST_F(SequenceTimingTest, NothingToRemoveLeavesNoStep)
{
    // The clip fills the only video track and the only audio track has to stay, so there is no
    // work to do, and no empty undo step may be pushed.
    Add(Video(), 0, 10);
    model->Reset();
    const int steps = Stack().count();
    ui::sequence::SequenceTiming::RemoveEmptyTracks(model, Sequence());
    EXPECT_EQ(Stack().count(), steps) << "the single empty audio track is the last of its kind";
    EXPECT_EQ(Sequence()->AudioTracks().size(), 1u);
}

// Frames are multiplied by the new rate over the old one. Clip frames, instance starts, transition
// values, the in point and the playhead are cut toward zero, while the length and the out point
// are rounded. Halving shows the difference: in point 3 gives 1.5 and becomes 1, out point 99
// gives 49.5 and becomes 50, length 101 gives 50.5 and becomes 51.
TEST_F(SequenceTimingTest, AConformKeepsTimesInSeconds)
{
    const struct {
        const char* name;
        double from;
        double to;
        // Going from 30 to 29.97 leaves these four values as they are, but the clips still move:
        // 100 * 0.999 = 99.9 becomes 99.
        int count, in, out, current;
        std::pair<int, int> clip;
        int instanceStart;
        // The relative start can be negative, and cutting toward zero differs from rounding down
        // there: -5 * 0.999 = -4.995 becomes -4, not -5.
        int transitionLength, transitionStart;
        // From 25 to 23.976 the factor is 0.95904. Length 250 gives 239.76 and is rounded to 240,
        // while playhead 249 gives 238.8 and is cut to 238.
        int newCount, newIn, newOut, newCurrent;
        // Both ends are scaled on their own, so the clip's length follows from them: 0 to 10
        // becomes 0 to 9, because 9.59 is cut.
        std::pair<int, int> newClip;
        int newInstanceStart;
        int newTransitionLength, newTransitionStart;
    } rows[] = {
        {"25 to 50", 25, 50, 250, 5, 200, 33, {10, 20}, 7, 12, -6, 500, 10, 400, 66, {20, 40}, 14, 24, -12},
        {"30 to 29.97 keeps the sequence's frames",
         30,
         29.97,
         300,
         10,
         290,
         150,
         {100, 130},
         3,
         6,
         -3,
         300,
         10,
         290,
         150,
         {99, 129},
         2,
         5,
         -2},
        {"a ratio of 0.999 cuts -5 toward zero",
         25,
         24.975,
         1000,
         0,
         1000,
         0,
         {90, 120},
         0,
         10,
         -5,
         999,
         0,
         999,
         0,
         {89, 119},
         0,
         9,
         -4},
        {"25 to 23.976: the out point is the new length",
         25,
         23.976,
         250,
         0,
         250,
         249,
         {0, 10},
         0,
         4,
         -2,
         240,
         0,
         240,
         238,
         {0, 9},
         0,
         3,
         -1},
        {"halving cuts the in point and playhead, rounds the out point",
         50,
         25,
         101,
         3,
         99,
         7,
         {11, 31},
         5,
         4,
         -4,
         51,
         1,
         50,
         3,
         {5, 15},
         2,
         2,
         -2},
    };
    for (const auto& row : rows) {
        SetUp();
        // The old rate is written straight into the settings before any clip exists, so only the
        // conform below re-times the clips.
        Settings().SetFrameRate(row.from);
        Settings().SetFrameCount(row.count);
        Sequence()->SetInPoint(row.in);
        Sequence()->SetOutPoint(row.out);
        Sequence()->SetCurrentFrame(row.current);
        const Clip a = Add(Video(), row.clip.first, row.clip.second);
        a->AssetInstance()->SetInstanceStart(row.instanceStart);
        // Starts exactly where the first clip ends, so that one transition can join the two. Its
        // 40 frames leave more room than any transition in the table takes.
        const Clip b = Add(Video(), row.clip.second, row.clip.second + 40);
        const Clip sound = Add<ledra::AssetAudioObject>(Audio(), row.clip.first, row.clip.second);
        sound->AssetInstance()->SetInstanceStart(row.instanceStart);
        const auto shared = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition,
                                                      row.transitionLength, row.transitionStart);
        Video()->AddTransition(shared, a, b);
        model->Reset();
        const QString before = zdtest::SerializedText(*Sequence());
        const int steps = Stack().count();
        {
            // The transaction gathers the commands of the conform into one undo step. The block
            // ends before the checks so that the step is complete when the stack is counted.
            CommandTransaction transaction(model, QStringLiteral("Set Editor Settings"));
            ui::sequence::SequenceTiming::ConformToFrameRate(model, Sequence(), row.to);
        }
        EXPECT_DOUBLE_EQ(Settings().FrameRate(), row.to) << row.name;
        EXPECT_EQ(Settings().FrameCount(), row.newCount) << row.name;
        EXPECT_EQ(Sequence()->InPoint(), row.newIn) << row.name;
        EXPECT_EQ(Sequence()->OutPoint(), row.newOut) << row.name;
        EXPECT_EQ(Sequence()->CurrentFrame(), row.newCurrent) << row.name;
        EXPECT_EQ(FramesOf(*Video()).front(), row.newClip) << row.name;
        EXPECT_EQ(FramesOf(*Audio()).front(), row.newClip) << row.name;
        EXPECT_EQ(a->AssetInstance()->InstanceStart(), row.newInstanceStart) << row.name;
        EXPECT_EQ(sound->AssetInstance()->InstanceStart(), row.newInstanceStart) << row.name;
        EXPECT_EQ(shared->Length(), row.newTransitionLength) << row.name;
        EXPECT_EQ(shared->RelativeStartFrame(), row.newTransitionStart) << row.name;
        // The same object must still join both clips. A resize that dropped or replaced the
        // transition would fail here even if the lengths came out right.
        EXPECT_EQ(a->OutgoingTransition(), shared) << row.name << ": the shared transition stays";
        EXPECT_EQ(b->IncomingTransition(), shared) << row.name;
        ASSERT_EQ(Stack().count(), steps + 1) << row.name;
        Stack().undo();
        EXPECT_EQ(zdtest::SerializedText(*Sequence()), before) << row.name;
        Stack().redo();
        EXPECT_EQ(Settings().FrameCount(), row.newCount) << row.name;
    }
}

// Clips whose resize fits none of their transitions are re-timed together; one between them
// whose own fade-out is longer than it (as a file may hold it) is resized by itself, fitting
// the fade into its new length, in its place among the others.
TEST_F(SequenceTimingTest, AConformFitsAFadeLongerThanItsClipAmongClipsThatFitNone)
{
    // Four touching clips of ten frames. Halving the rate makes them five frames each, and they
    // still touch because a shared edge scales to one number: 10 to 5, 20 to 10, 30 to 15.
    const Clip a = Add(Video(), 0, 10);
    const Clip b = Add(Video(), 10, 20);
    const Clip c = Add(Video(), 20, 30);
    const Clip d = Add(Video(), 30, 40);
    // The starts 8 and 5 halve to 4 and 2, the 2.5 being cut. The last clip has no start set and
    // stays at 0.
    a->AssetInstance()->SetInstanceStart(8);
    c->AssetInstance()->SetInstanceStart(5);
    // Twenty frames on a clip of ten. The null passed below means there is no clip on the other
    // side, which makes this a fade-out of the one clip.
    const auto fade = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 20, 0);
    Video()->AddTransition(fade, b, nullptr);
    model->Reset();
    const QString before = zdtest::SerializedText(*Sequence());
    {
        CommandTransaction transaction(model, QStringLiteral("Set Editor Settings"));
        ui::sequence::SequenceTiming::ConformToFrameRate(model, Sequence(), 12.5);
    }
    EXPECT_EQ(FramesOf(*Video()), (Frames{{0, 5}, {5, 10}, {10, 15}, {15, 20}}));
    EXPECT_EQ(fade->Length(), 5) << "halved to 10 with the rate, then fitted into the clip's 5 frames";
    EXPECT_EQ(b->OutgoingTransition(), fade);
    EXPECT_EQ(a->AssetInstance()->InstanceStart(), 4);
    EXPECT_EQ(c->AssetInstance()->InstanceStart(), 2);
    EXPECT_EQ(d->AssetInstance()->InstanceStart(), 0);
    // Kept so that the redo is compared with the whole conformed sequence and not only with the
    // values checked above.
    const QString conformed = zdtest::SerializedText(*Sequence());
    Stack().undo();
    EXPECT_EQ(zdtest::SerializedText(*Sequence()), before);
    Stack().redo();
    EXPECT_EQ(zdtest::SerializedText(*Sequence()), conformed);
}

/// Another model of the document: notes the changes of the transitions' timing and of the
/// clips' instance starts it hears, each with the identifier of the object the message holds.
class TimingListener : public CommonModel {
public:
    // Joins the same document as another kind of model, so the sequence model's changes reach it
    // as broadcasts.
    explicit TimingListener(const std::shared_ptr<KespDocument>& document)
        : CommonModel(ModelMediaBin, document)
    {
    }

    // The first identifier is the one the message states, the second is read from the object it
    // carries. Comparing both catches a message that names one object but holds another, or none.
    struct Heard {
        int field;
        qvtl::QvID id;
        qvtl::QvID held;
        bool operator==(const Heard& other) const
        {
            return field == other.field && id == other.id && held == other.held;
        }
    };
    std::vector<Heard> heard;

protected:
    // Keeps three fields only, so the messages about resized clips and other changes of a conform
    // do not disturb the expected order.
    void OnBroadcastMessage(const Message& message) override
    {
        if (message.Type() != MsgFieldChange)
            return;
        const auto& change = static_cast<const FieldChangeMsg&>(message);
        // Keeps its default value when the carried object has another type. The entry is still
        // recorded and then differs from the expected one, instead of going missing.
        qvtl::QvID held;
        if (change.field == FieldTransitionLength || change.field == FieldTransitionRelativeStartFrame) {
            // The pointer form of any_cast gives null for another type instead of throwing. It
            // matches only the exact pointer type that was stored.
            if (const auto* transition = boost::any_cast<std::shared_ptr<ledra::Transition>>(&change.object))
                held = (*transition)->ID();
        } else if (change.field == FieldClipInstanceStart) {
            if (const auto* clip = boost::any_cast<Clip>(&change.object))
                held = (*clip)->ID();
        } else {
            return;
        }
        heard.push_back({change.field, change.id, held});
    }
};

// Every timing change of a conform reaches the document's other models as a message holding
// the changed object, on redo in the order made and on undo the other way round, as often as
// the step is undone and redone.
TEST_F(SequenceTimingTest, AConformTellsTheOtherModelsOfEveryTimingChangeWithTheObjectChanged)
{
    const Clip a = Add(Video(), 0, 10);
    const Clip b = Add(Video(), 10, 20);
    const Clip c = Add(Video(), 20, 30);
    // None of the starts or transition values is zero, so doubling the rate from 25 to 50 changes
    // each of them and each has a message to send.
    a->AssetInstance()->SetInstanceStart(8);
    b->AssetInstance()->SetInstanceStart(4);
    c->AssetInstance()->SetInstanceStart(6);
    const auto first = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 4, -2);
    const auto second = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 6, -3);
    Video()->AddTransition(first, a, b);
    Video()->AddTransition(second, b, c);
    model->Reset();
    // Created after the setup and the reset, so that what it hears comes from the conform.
    const auto listener = std::make_shared<TimingListener>(document);
    using Heard = TimingListener::Heard;
    // The list is compared in full: two messages for each transition, the relative start before
    // the length, and one for each clip. A repeated or extra message fails as much as a lost one.
    const std::vector<Heard> made = {
        {FieldTransitionRelativeStartFrame, first->ID(), first->ID()},
        {FieldTransitionLength, first->ID(), first->ID()},
        {FieldTransitionRelativeStartFrame, second->ID(), second->ID()},
        {FieldTransitionLength, second->ID(), second->ID()},
        // The instance starts follow the resizes, last clip first as the clips move later.
        {FieldClipInstanceStart, c->ID(), c->ID()},
        {FieldClipInstanceStart, b->ID(), b->ID()},
        {FieldClipInstanceStart, a->ID(), a->ID()},
    };
    // Undo takes back the last change first, so the same messages are expected in reverse.
    const std::vector<Heard> unmade(made.rbegin(), made.rend());
    {
        CommandTransaction transaction(model, QStringLiteral("Set Editor Settings"));
        ui::sequence::SequenceTiming::ConformToFrameRate(model, Sequence(), 50.0);
    }
    EXPECT_EQ(listener->heard, made);
    EXPECT_EQ(b->AssetInstance()->InstanceStart(), 8);
    EXPECT_EQ(second->Length(), 12);
    // A second round shows that undo and redo leave the step fit to run again, with the messages
    // still holding the right objects.
    for (int round = 0; round < 2; ++round) {
        listener->heard.clear();
        Stack().undo();
        EXPECT_EQ(listener->heard, unmade) << round;
        EXPECT_EQ(b->AssetInstance()->InstanceStart(), 4) << round;
        EXPECT_EQ(second->Length(), 6) << round;
        listener->heard.clear();
        Stack().redo();
        EXPECT_EQ(listener->heard, made) << round;
        EXPECT_EQ(second->RelativeStartFrame(), -6) << round;
    }
}

// Covers zero, negative, infinite and not-a-number rates. The last compares false with everything,
// so a plain check for rate <= 0 would let it through.
TEST_F(SequenceTimingTest, AConformToABadRateChangesNothing)
{
    Add(Video(), 10, 20);
    model->Reset();
    const QString before = zdtest::SerializedText(*Sequence());
    for (const double rate : {0.0, -5.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        // Counted anew for each rate, so a step pushed for one rate is not reported for the next
        // as well.
        const int steps = Stack().count();
        ui::sequence::SequenceTiming::ConformToFrameRate(model, Sequence(), rate);
        EXPECT_EQ(Stack().count(), steps) << rate;
    }
    EXPECT_EQ(zdtest::SerializedText(*Sequence()), before);
}

// The in point is the earliest start and the out point the latest end over video and audio
// together: spans of 100 to 400 and 50 to 300 give 50 to 400. The gap between the two video clips
// plays no part. In a sequence of 350 frames the 400 is cut to 350.
TEST_F(SequenceTimingTest, InAndOutPointsFollowTheContentsOrTheView)
{
    const struct {
        const char* name;
        Frames video;
        Frames audio;
        int count;
        int in, out;
    } rows[] = {
        {"video and audio spans join", {{100, 200}, {300, 400}}, {{50, 300}}, 1000, 50, 400},
        {"the out point is clamped to the length", {{100, 200}, {300, 400}}, {{50, 300}}, 350, 50, 350},
        {"no clips: the whole sequence", {}, {}, 1000, 0, 1000},
    };
    for (const auto& row : rows) {
        SetUp();
        Settings().SetFrameCount(row.count);
        // No row expects 7 or 9, so both the edit and its undo are sure to show.
        Sequence()->SetInPoint(7);
        Sequence()->SetOutPoint(9);
        for (const auto& [start, end] : row.video)
            Add(Video(), start, end);
        for (const auto& [start, end] : row.audio)
            Add<ledra::AssetAudioObject>(Audio(), start, end);
        model->Reset();
        const int steps = Stack().count();
        SequenceTools::SetInOutToContents(model);
        EXPECT_EQ(Sequence()->InPoint(), row.in) << row.name;
        EXPECT_EQ(Sequence()->OutPoint(), row.out) << row.name;
        ASSERT_EQ(Stack().count(), steps + 1) << row.name;
        EXPECT_EQ(Stack().text(steps), QStringLiteral("Set In/Out Points To Contents")) << row.name;
        Stack().undo();
        EXPECT_EQ(Sequence()->InPoint(), 7) << row.name;
        EXPECT_EQ(Sequence()->OutPoint(), 9) << row.name;
    }

    // Runs on the project of the last row, which has 1000 frames and no clips, so 120 and 480 can
    // come only from the arguments.
    SequenceTools::SetInOutToView(model, 120, 480);
    EXPECT_EQ(Sequence()->InPoint(), 120);
    EXPECT_EQ(Sequence()->OutPoint(), 480);
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Set In/Out Points To View"));
}

// The expected scale is the frame's size over the picture's, in percent. The pixel aspect widens
// the picture: 720 * 1.0926 = 786.67, cut to 786, gives about 244.27 percent, while 1080 / 576
// gives 187.5. Fitting both sides scales each axis on its own and unlinks the scale; fitting one
// side uses its value for both axes and links them.
TEST_F(SequenceTimingTest, FittingScalesTheClipToTheFrameAndCentresIt)
{
    const auto wide = ledra::SolidAsset::Create(L"PAL", ledra::KespColor(0, 1, 0, 1, false), 720, 576, 1.0926);
    project->Assets().All().PushBack(wide);
    const struct {
        const char* name;
        bool anamorphic;
        // 0 fits both sides, 1 the width and 2 the height.
        int kind;
        ledra::Scale3D scale;
        bool linked;
    } rows[] = {
        {"width of 1280 x 720", false, 1, {150.0, 150.0, 0.0}, true},
        {"height of 1280 x 720", false, 2, {150.0, 150.0, 0.0}, true},
        {"both of 720 x 576 at 1.0926 (786 wide)", true, 0, {1920.0 / 786 * 100, 1080.0 / 576 * 100, 0.0}, false},
        {"width of 720 x 576 at 1.0926", true, 1, {1920.0 / 786 * 100, 1920.0 / 786 * 100, 0.0}, true},
    };
    for (const auto& row : rows) {
        const Clip clip = Add(Video(), 0, 100, row.anamorphic ? wide : plane);
        // Position, anchor point and rotation start away from zero because the fit has to reset
        // all three, which untouched values could not show.
        clip->Properties()->SetStaticValue("position", Point2{40.0f, -30.0f});
        clip->Properties()->SetStaticValue("anchorPoint", Point2{5.0f, 5.0f});
        clip->Properties()->SetStaticValue("rotationZ", 30.0f);
        model->Reset();
        SequenceTools::FitClipsToFrame(model, clip, row.kind);
        const auto scale = Value<ledra::Scale3D>(clip, "scale");
        EXPECT_NEAR(scale.x, row.scale.x, 1e-9) << row.name;
        EXPECT_NEAR(scale.y, row.scale.y, 1e-9) << row.name;
        EXPECT_EQ(scale.z, 0.0) << row.name;
        EXPECT_EQ(Value<bool>(clip, "scaleLinked"), row.linked) << row.name;
        EXPECT_EQ(Value<float>(clip, "rotationZ"), 0.0f) << row.name;
        EXPECT_EQ(Value<Point2>(clip, "anchorPoint"), (Point2{0.0f, 0.0f})) << row.name;
        EXPECT_EQ(Value<Point2>(clip, "position"), (Point2{0.0f, 0.0f})) << row.name;
        // This loop does not call SetUp again, so the clip has to make way for the next row's clip
        // at the same frames.
        Video()->RemoveObject(clip);
    }
}

TEST_F(SequenceTimingTest, AnAnimatedClipGetsKeysAtThePlayhead)
{
    const Clip clip = Add(Video(), 100, 200);
    // A reference to the clip's own keys, so the count read after the fit includes the key it
    // added.
    auto& keys = clip->Properties()->KeyFrames("scale");
    keys.Add(ledra::KeyFrame::Create(0, ledra::Scale3D(100, 100, 100), 1));
    keys.Add(ledra::KeyFrame::Create(4000, ledra::Scale3D(50, 50, 100), 1));
    Sequence()->SetCurrentFrame(150); // two seconds into the clip at 25 fps
    model->Reset();
    SequenceTools::FitClipsToFrame(model, clip, 1);
    // The playhead lies between the two keys set above, so the fit has to add a third key at 2000.
    // Writing only a static value would leave the picture to the existing keys.
    EXPECT_EQ(keys.Count(), 3);
    const auto scale = Value<ledra::Scale3D>(clip, "scale", 2000);
    EXPECT_DOUBLE_EQ(scale.x, 150.0);
    EXPECT_EQ(Value<ledra::Scale3D>(clip, "scale", 0).x, 100.0) << "the other keys stay";
}

TEST_F(SequenceTimingTest, ATextClipIsCentredOnItsBoxAndAnEmptyBoxIsNotFitted)
{
    auto box = ledra::TextBox::Create();
    box->SetMinX(-100.0f);
    box->SetMaxX(300.0f);
    box->SetMinY(-20.0f);
    box->SetMaxY(40.0f);
    auto text = ledra::TextVisualObject::Create(box);
    text->SetFrames(0, 50);
    Video()->InsertObject(text);
    const Clip clip = text;
    model->Reset();
    SequenceTools::ResetPosition(model, clip);
    // The box runs from -100 to 300 and from -20 to 40, so its centre is (100, 10). Moving the
    // clip by the opposite amount brings that centre to the middle of the frame.
    EXPECT_EQ(Value<Point2>(clip, "position"), (Point2{-100.0f, -10.0f}));

    // A box of no width would need an infinite scale: the fit leaves the clip as it is.
    auto flat = ledra::TextBox::Create();
    flat->SetMinX(10.0f);
    flat->SetMaxX(10.0f);
    flat->SetMinY(0.0f);
    flat->SetMaxY(30.0f);
    auto flatText = ledra::TextVisualObject::Create(flat);
    flatText->SetFrames(50, 90);
    Video()->InsertObject(flatText);
    model->Reset();
    const QString before = zdtest::SerializedText(*Sequence());
    const int steps = Stack().count();
    // This asks for both sides. The height of 30 could be fitted, but one side that cannot be
    // stops the whole fit, and no undo step is pushed.
    SequenceTools::FitClipsToFrame(model, flatText, 0);
    EXPECT_EQ(Stack().count(), steps);
    EXPECT_EQ(zdtest::SerializedText(*Sequence()), before);
}

TEST_F(SequenceTimingTest, AGradeClipFitsByItsOwnSizeAndAClipWithoutVideoIsLeftAlone)
{
    // The size is given to the clip itself, without an asset. 1920 / 960 and 1080 / 540 both give
    // 200 percent, and the scale is still unlinked, because that follows from fitting both sides
    // and not from the two numbers.
    const Clip grade = ledra::GradeVisualObject::Create(960, 540);
    grade->SetFrames(0, 10);
    Video()->InsertObject(grade);
    // A clip whose asset the project does not hold shows no picture.
    const auto gone = ledra::SolidAsset::Create(L"Gone", ledra::KespColor(0, 0, 1, 1, false), 640, 480, 1.0);
    const Clip orphan = ledra::AssetVisualObject::Create(gone);
    orphan->SetFrames(20, 30);
    // Away from zero, so that a reset of the position would show.
    orphan->Properties()->SetStaticValue("position", Point2{12.0f, 3.0f});
    Video()->InsertObject(orphan);
    model->Reset();
    SequenceTools::FitClipsToFrame(model, grade, 0);
    EXPECT_EQ(Value<ledra::Scale3D>(grade, "scale").x, 200.0);
    EXPECT_EQ(Value<ledra::Scale3D>(grade, "scale").y, 200.0);
    EXPECT_FALSE(Value<bool>(grade, "scaleLinked"));
    // Counted only now, because fitting the grade clip has already pushed a step.
    const int steps = Stack().count();
    SequenceTools::FitClipsToFrame(model, orphan, 0);
    SequenceTools::ResetPosition(model, orphan);
    EXPECT_EQ(Stack().count(), steps);
    EXPECT_EQ(Value<Point2>(orphan, "position"), (Point2{12.0f, 3.0f}));
}

// Runs the edits through the panel's actions instead of calling the tools, so the connection of
// views, actions and selection is checked too.
TEST_F(SequenceTimingTest, ThePanelsMenusRunTheEdits)
{
    // Only the middle video track and the first audio track get a clip, so empty tracks lie both
    // below and above a filled one.
    AddTracks(3, 2);
    const Clip clip = Add(Video(1), 100, 400);
    Add<ledra::AssetAudioObject>(Audio(0), 50, 300);
    model->Reset();
    ui::sequence::EditorSequenceWidget panel(model, nullptr);
    const auto views = panel.TimelineViews();
    for (QGraphicsView* view : views) {
        // The view opens its own menu for what lies under the pointer; the actions stay on
        // it for their shortcuts.
        EXPECT_EQ(view->contextMenuPolicy(), Qt::DefaultContextMenu);
        EXPECT_TRUE(view->actions().contains(panel.InOutToContentsAction()));
        EXPECT_TRUE(view->actions().contains(panel.RemoveEmptyTracksAction()));
    }
    panel.InOutToContentsAction()->trigger();
    // The 50 comes from the audio clip and the 400 from the video clip.
    EXPECT_EQ(Sequence()->InPoint(), 50);
    EXPECT_EQ(Sequence()->OutPoint(), 400);
    panel.RemoveEmptyTracksAction()->trigger();
    EXPECT_EQ(Sequence()->VideoTracks().size(), 1u);
    EXPECT_EQ(Sequence()->AudioTracks().size(), 1u);
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Remove Empty Track(s)"));

    // The fitting commands follow the selection of visual clips.
    QAction* width = panel.TransformActions()->FitToFrameWidthAction();
    EXPECT_TRUE(views.front()->actions().contains(width));
    // No clip has been selected yet, so there is nothing to fit.
    EXPECT_FALSE(width->isEnabled());
    QHash<int, QList<qvtl::QvID>> selection;
    selection[TypeVisualClip].append(clip->ID());
    SelectionChangedMsg selected(selection, TypeVisualClip, clip->ID(), 0, 2);
    // The selection reaches the action as a message through the model, so the action can be
    // enabled only after this call.
    model->Notify(selected);
    ASSERT_TRUE(width->isEnabled());
    width->trigger();
    EXPECT_DOUBLE_EQ(Value<ledra::Scale3D>(clip, "scale").x, 150.0);
    // The width fit has already centred the clip, so it is moved away directly to give the next
    // command something to do.
    clip->Properties()->SetStaticValue("position", Point2{8.0f, 8.0f});
    panel.TransformActions()->CenterInFrameAction()->trigger();
    EXPECT_EQ(Value<Point2>(clip, "position"), (Point2{0.0f, 0.0f}));
}

} // namespace
