/*
 * Tests cutting clips on a timeline: slicing at a frame, on one track or across all, and clearing
 * a range of frames, with the effect on transitions, key frames, links and source positions. Tests
 * place clips directly on the tracks, call model->Reset() and then run a SequenceTools function.
 * OneStep wraps an edit, undoes and redoes it, and leaves the edited state in place, so checks
 * after it read the redone sequence. Where ClearRange is used, a RelinkAgent links the new
 * right-hand pieces to each other. Frame ranges exclude their end: a clip from 0 to 40 touches one
 * starting at 40.
 */
#include "SequenceModelFixture.h"

#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/CommandTransaction.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/RelinkAgent.h"
#include "sequence/SequenceTools.h"

#include "support/XmlText.h"

#include <QUndoStack>

#include <vector>

namespace {

using namespace kesp;
using ui::sequence::RelinkAgent;
using ui::sequence::SequenceTools;
using Clip = std::shared_ptr<ledra::AbstractSequenceObject>;
using Point2 = qvtl::matl::QvPoint<2, float>;

/// Clips of a 25 fps sequence showing a media file (whose instance start follows cuts) or a
/// plane; every edit is checked to be one undo step that undoes to the same saved sequence.
class SequenceSliceTest : public zdtest::SequenceModelFixture {
protected:
    // GoogleTest runs this once before the test body. Tests that loop over full scenarios call it
    // again for each one, so that no clip, transition or link is left over from the previous
    // scenario.
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        project->Sequence()->Settings().SetFrameCount(1000);
        project->Assets().All().PushBack(media);
        project->Assets().All().PushBack(plane);
    }
    // Occupies frames start up to, but not including, end; instanceStart is the source frame shown
    // first. Object cannot be deduced from the arguments, so audio clips have to name
    // AssetAudioObject explicitly.
    template <class Object = ledra::AssetVisualObject, class Track>
    std::shared_ptr<Object> Add(const std::shared_ptr<Track>& track, int start, int end, int instanceStart = 0)
    {
        auto clip = Object::Create(media);
        clip->SetFrames(start, end);
        clip->SetInstanceStart(instanceStart);
        track->InsertObject(clip);
        // Registering the instance with the project's assets is separate from putting the clip on
        // its track. Tests that create a clip by hand repeat this call.
        ui::common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        return clip;
    }
    // The relative start is counted from the cut: -15 with length 30 at a cut on frame 100 covers
    // frames 85 to 115. A null from or to gives a transition with one clip only, used as a fade-in
    // or fade-out.
    static std::shared_ptr<ledra::Transition> Between(const std::shared_ptr<ledra::AbstractSequenceTrack>& track,
                                                      const Clip& from, const Clip& to, int length, int relative)
    {
        auto transition =
            ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, length, relative);
        track->AddTransition(transition, from, to);
        return transition;
    }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    QString Saved() const { return zdtest::SerializedText(*project->Sequence()); }

    /// Runs the edit as one undo step named `text` and checks that undo gives back the saved
    /// sequence and redo the edited one.
    template <class Edit>
    void OneStep(const QString& text, Edit&& edit)
    {
        const QString before = Saved();
        // The old count is also the index of the command about to be pushed, which is how its text
        // is found below. This holds only while nothing is waiting to be redone, because a push
        // first drops undone commands.
        const int steps = Stack().count();
        edit();
        // A failed ASSERT returns from this helper only, before any undo; the calling test carries
        // on. Callers therefore check a returned piece themselves before using it.
        ASSERT_EQ(Stack().count(), steps + 1) << text.toStdString();
        EXPECT_EQ(Stack().text(steps), text);
        const QString after = Saved();
        Stack().undo();
        EXPECT_EQ(Saved(), before) << text.toStdString();
        // Besides testing redo, this restores the edited state for the caller. Clip and transition
        // pointers taken earlier are inspected afterwards, so they must still refer to the objects
        // in the sequence.
        Stack().redo();
        EXPECT_EQ(Saved(), after) << text.toStdString();
    }
    // Times are milliseconds from the clip's own start, so a key lying before the clip is
    // negative. They come back in stored order, without sorting.
    static std::vector<int> KeyTimes(const Clip& clip)
    {
        std::vector<int> times;
        for (const auto& key : clip->Properties()->KeyFrames("position"))
            times.push_back(static_cast<int>(key->Time()));
        return times;
    }
    // The cast is unchecked, so pass visual clips only, never an audio clip.
    static int InstanceStart(const Clip& clip)
    {
        return static_cast<int>(std::static_pointer_cast<ledra::AssetVisualObject>(clip)->InstanceStart());
    }
    // Looks at the step applied last, the one just below the stack's index, and counts its direct
    // children only. With nothing applied, command(-1) is null and the result is 0.
    int LinkCommands() const
    {
        int links = 0;
        const QUndoCommand* step = Stack().command(Stack().index() - 1);
        for (int i = 0; step && i < step->childCount(); ++i)
            links += step->child(i)->text() == QLatin1String("Link Clips");
        return links;
    }

    // Created once per test and shared by every SetUp() call in it. The tests check timing and
    // structure, so the path does not have to lead to a real file.
    std::shared_ptr<ledra::MediaAsset> media = ledra::MediaAsset::Create(L"/nonexistent/zd-slice-source.mkv");
};

TEST_F(SequenceSliceTest, ASliceCutsTheClipInTwoThatPlayOnInTheSourceWithKeyFramesInPlace)
{
    const auto clip = Add(Video(0), 0, 100, 7);
    clip->Properties()->KeyFrames("position").Add(ledra::KeyFrame::Create(0, Point2{0, 0}, 1));
    clip->Properties()->KeyFrames("position").Add(ledra::KeyFrame::Create(2000, Point2{30, 0}, 1));
    model->Reset();
    Clip piece;
    OneStep(QStringLiteral("Slice Clip"), [&] { piece = SequenceTools::SliceClip(model, clip, 40); });
    ASSERT_TRUE(piece);
    EXPECT_NE(piece->ID(), clip->ID());
    EXPECT_EQ(clip->StartFrame(), 0);
    EXPECT_EQ(clip->EndFrame(), 40);
    EXPECT_EQ(piece->StartFrame(), 40);
    EXPECT_EQ(piece->EndFrame(), 100);
    EXPECT_EQ(piece->ParentTrackID(), Video(0)->ID());
    // The clip shows source frames from 7 and gives 40 of them to the left half, so the piece
    // starts at 47.
    EXPECT_EQ(InstanceStart(piece), InstanceStart(clip) + 40);
    // InstanceEnd is the last source frame shown, not the one after it: 46 here, hence the + 1. No
    // frame is repeated or skipped at the cut.
    EXPECT_EQ(InstanceStart(piece), static_cast<int>(clip->AssetInstance()->InstanceEnd()) + 1);
    // 40 frames at 25 fps: 1600 ms earlier relative to the piece, the same place on the timeline.
    EXPECT_EQ(KeyTimes(clip), (std::vector<int>{0, 2000}));
    // Both halves keep both keys, even those outside their own frames: the left one still has 2000
    // ms (frame 50) although it ends at frame 40. Dropping such keys would change the movement
    // between them.
    EXPECT_EQ(KeyTimes(piece), (std::vector<int>{-1600, 400}));

    // A plane has no source to play through.
    const auto still = ledra::AssetVisualObject::Create(plane);
    still->SetFrames(200, 300);
    Video(0)->InsertObject(still);
    ui::common::AssetUtilities::AddAssetInstance(project->Assets(), still->AssetInstance());
    model->Reset();
    const Clip stillPiece = SequenceTools::SliceClip(model, still, 250);
    ASSERT_TRUE(stillPiece);
    EXPECT_EQ(InstanceStart(stillPiece), InstanceStart(still));
}

TEST_F(SequenceSliceTest, AFrameOnAnEdgeOrOutsideSlicesNothing)
{
    const auto clip = Add(Video(0), 10, 110);
    model->Reset();
    // Only a frame strictly inside the clip cuts it. Both edges would leave an empty half, so they
    // count as outside: no piece, no change and no undo step.
    for (const int frame : {10, 110, 0, 500}) {
        const int steps = Stack().count();
        const QString before = Saved();
        EXPECT_FALSE(SequenceTools::SliceClip(model, clip, frame)) << frame;
        EXPECT_EQ(Saved(), before) << frame;
        EXPECT_EQ(Stack().count(), steps) << frame;
    }
    // The same clip listed twice, at its end edge, also gives no pieces.
    EXPECT_TRUE(SequenceTools::SliceSelectedClips(model, {clip, clip}, 110).empty());
}

TEST_F(SequenceSliceTest, TheSharedOutgoingTransitionStaysOnTheRightPiece)
{
    const struct {
        int frame;
        int relative;
        int length;
        int newRelative;
        int newLength;
    } rows[] = {
        {40, -15, 30, -15, 30}, // the piece holds the part before the cut
        {92, -15, 30, -8, 23}, // a piece of 8: starts at the piece's start, keeps its end
        {85, -15, 30, -15, 30}, // exactly fits
    };
    // Row two: cutting at 92 leaves a piece of 8 frames, but 15 frames of the transition lie
    // before the cut at 100. The start moves from -15 to -8 and the length drops by 7 to 23, so
    // the end stays at 15 after the cut. At 85 the piece has exactly 15 frames and nothing
    // changes.
    for (const auto& row : rows) {
        SetUp();
        const auto a = Add(Video(0), 0, 100);
        const auto b = Add(Video(0), 100, 200);
        const auto cut = Between(Video(0), a, b, row.length, row.relative);
        model->Reset();
        Clip piece;
        OneStep(QStringLiteral("Slice Clip"), [&] { piece = SequenceTools::SliceClip(model, a, row.frame); });
        ASSERT_TRUE(piece) << row.frame;
        EXPECT_FALSE(a->OutgoingTransition()) << row.frame;
        // Compares pointers: the existing transition is handed over to the piece, not replaced by
        // a new one.
        EXPECT_EQ(piece->OutgoingTransition(), cut) << row.frame;
        EXPECT_EQ(b->IncomingTransition(), cut) << row.frame;
        EXPECT_EQ(cut->FromObjectID(), piece->ID()) << row.frame;
        EXPECT_EQ(cut->ToObjectID(), b->ID()) << row.frame;
        EXPECT_EQ(cut->RelativeStartFrame(), row.newRelative) << row.frame;
        EXPECT_EQ(cut->Length(), row.newLength) << row.frame;
    }
}

TEST_F(SequenceSliceTest, ALinkedPartnerIsSlicedAndRelinkedUnlessItsTrackIsLocked)
{
    for (const bool locked : {false, true}) {
        SetUp();
        const auto v = Add(Video(0), 0, 100);
        const auto a = Add<ledra::AssetAudioObject>(Audio(0), 0, 100);
        Link(v, a);
        Audio(0)->SetLocked(locked);
        model->Reset();
        Clip piece;
        OneStep(QStringLiteral("Slice Clip"), [&] { piece = SequenceTools::SliceClip(model, v, 30); });
        ASSERT_TRUE(piece);
        // A locked audio track keeps its single clip of 100 frames, while the video is still cut
        // at 30.
        EXPECT_EQ(Audio(0)->Objects().Count(), locked ? 1u : 2u);
        EXPECT_EQ(a->EndFrame(), locked ? 100 : 30);
        EXPECT_EQ(v->LinkedObjectID(), a->ID()); // the left halves stay linked
        if (locked) {
            EXPECT_TRUE(piece->LinkedObjectID().IsNull());
            continue;
        }
        const Clip audioPiece = Audio(0)->Objects().At(1);
        EXPECT_EQ(audioPiece->StartFrame(), 30);
        EXPECT_EQ(piece->LinkedObjectID(), audioPiece->ID());
        EXPECT_EQ(audioPiece->LinkedObjectID(), piece->ID());
        // One command covers both directions of the link checked above.
        EXPECT_EQ(LinkCommands(), 1);
    }
}

TEST_F(SequenceSliceTest, SlicingAllCutsEveryUnlockedTrackAndRelinksThePieces)
{
    project->Sequence()->InsertVideoTrack(1, ledra::VideoTrack::Create(L"Video 2"));
    project->Sequence()->InsertAudioTrack(1, ledra::AudioTrack::Create(L"Audio 2"));
    const auto v = Add(Video(0), 0, 100);
    const auto a = Add<ledra::AssetAudioObject>(Audio(0), 0, 100);
    Link(v, a);
    const auto w = Add(Video(1), 20, 80);
    const auto held = Add<ledra::AssetAudioObject>(Audio(1), 0, 100);
    const auto spared = Add(Video(1), 80, 120);
    Audio(1)->SetLocked(true);
    model->Reset();
    OneStep(QStringLiteral("Slice All Clips"), [&] { SequenceTools::SliceAllClips(model, 50, {}); });
    EXPECT_EQ(Video(0)->Objects().Count(), 2u);
    EXPECT_EQ(Audio(0)->Objects().Count(), 2u);
    // Frame 50 cuts the clip at 20 to 80 but misses the one at 80 to 120, which makes three clips.
    EXPECT_EQ(Video(1)->Objects().Count(), 3u);
    EXPECT_EQ(Audio(1)->Objects().Count(), 1u);
    EXPECT_EQ(held->EndFrame(), 100);
    const Clip videoPiece = Video(0)->Objects().At(1);
    const Clip audioPiece = Audio(0)->Objects().At(1);
    EXPECT_EQ(videoPiece->LinkedObjectID(), audioPiece->ID());
    EXPECT_EQ(audioPiece->LinkedObjectID(), videoPiece->ID());
    // This is the piece from 50 to 80. Its source clip had no partner, so there is nothing to link
    // it to.
    EXPECT_TRUE(Video(1)->Objects().At(1)->LinkedObjectID().IsNull());
    EXPECT_EQ(LinkCommands(), 1);

    // An excluded clip stays whole.
    SequenceTools::SliceAllClips(model, 100, {spared});
    // Frame 100 lies inside this clip (80 to 120), so only the exclusion keeps it whole. The other
    // clips on unlocked tracks end at or before 100.
    EXPECT_EQ(spared->EndFrame(), 120);
}

TEST_F(SequenceSliceTest, ClearingARangeCutsRemovesOrTrimsTheClipsThere)
{
    const struct {
        const char* name;
        int first;
        int last;
        int fadeIn; // 0: none
        int fadeOut; // 0: none
        int start; // the clip after, -1: removed
        int end;
        int instanceStart;
        int pieceStart; // -1: no piece
        int pieceInstanceStart;
        int fadeInAfter; // -1: removed
        int fadeOutAfter;
    } rows[] = {
        {"inside", 10, 20, 0, 0, 0, 10, 5, 20, 25, 0, 0},
        {"all", 0, 100, 0, 0, -1, 0, 0, -1, 0, 0, 0},
        {"more than all", -10, 300, 0, 0, -1, 0, 0, -1, 0, 0, 0},
        {"head", 0, 8, 12, 0, 8, 100, 13, -1, 0, 4, 0},
        {"head past the fade-in", 0, 12, 12, 0, 12, 100, 17, -1, 0, -1, 0},
        {"tail", 95, 100, 0, 12, 0, 95, 5, -1, 0, 0, 7},
        {"tail of 12", 88, 200, 0, 12, 0, 88, 5, -1, 0, 0, -1},
        {"nothing", 100, 120, 4, 4, 0, 100, 5, -1, 0, 4, 4},
    };
    // Rows start from a clip at 0 to 100 whose source starts at 5. Clearing 10 to 20 leaves 0 to
    // 10 and a piece from 20, showing source frame 25. Clearing the head 0 to 8 moves the start to
    // 8 and the source to 13, and cuts a fade-in of 12 to 4; clearing 12 frames uses it up, so it
    // is removed.
    for (const auto& row : rows) {
        SetUp();
        const auto clip = Add(Video(0), 0, 100, 5);
        std::shared_ptr<ledra::Transition> in;
        std::shared_ptr<ledra::Transition> out;
        if (row.fadeIn)
            in = Between(Video(0), nullptr, clip, row.fadeIn, 0);
        if (row.fadeOut)
            out = Between(Video(0), clip, nullptr, row.fadeOut, 0);
        // The clip's end is exclusive, so a range starting at 100 does not touch it. OneStep
        // insists on a new undo step, so that row runs the edit directly.
        const bool changes = row.first < 100;
        model->Reset();
        auto edit = [&] {
            // Order matters: locals are destroyed in reverse, so the agent goes while the
            // transaction is still open. Declared the other way round, the agent would outlive the
            // step.
            const ui::common::CommandTransaction step(model, QStringLiteral("Clear"));
            RelinkAgent agent(model);
            SequenceTools::ClearRange(model, agent, row.first, row.last, Video(0), {});
        };
        if (changes)
            OneStep(QStringLiteral("Clear"), edit);
        else
            edit();
        const auto& objects = Video(0)->Objects();
        // A removed clip has no further values to compare; the remaining columns of such a row are
        // unused.
        if (row.start < 0) {
            EXPECT_TRUE(objects.IsEmpty()) << row.name;
            continue;
        }
        ASSERT_EQ(objects.Count(), row.pieceStart < 0 ? 1u : 2u) << row.name;
        EXPECT_EQ(clip->StartFrame(), row.start) << row.name;
        EXPECT_EQ(clip->EndFrame(), row.end) << row.name;
        EXPECT_EQ(InstanceStart(clip), row.instanceStart) << row.name;
        if (row.pieceStart >= 0) {
            EXPECT_EQ(objects.At(1)->StartFrame(), row.pieceStart) << row.name;
            EXPECT_EQ(objects.At(1)->EndFrame(), 100) << row.name;
            EXPECT_EQ(InstanceStart(objects.At(1)), row.pieceInstanceStart) << row.name;
        }
        if (in) {
            // The fade is either the same object, shortened, or gone altogether.
            EXPECT_EQ(clip->IncomingTransition() == in, row.fadeInAfter >= 0) << row.name;
            if (row.fadeInAfter >= 0) {
                EXPECT_EQ(in->Length(), row.fadeInAfter) << row.name;
            }
        }
        if (out) {
            EXPECT_EQ(clip->OutgoingTransition() == out, row.fadeOutAfter >= 0) << row.name;
            if (row.fadeOutAfter >= 0) {
                EXPECT_EQ(out->Length(), row.fadeOutAfter) << row.name;
            }
        }
    }
}

TEST_F(SequenceSliceTest, ACutThroughAClipRemovesItsSharedTransitionsAndLeavesKeyFrames)
{
    const auto previous = Add(Video(0), 0, 50);
    const auto clip = Add(Video(0), 50, 150);
    const auto next = Add(Video(0), 150, 200);
    Between(Video(0), previous, clip, 10, -5);
    Between(Video(0), clip, next, 10, -5);
    clip->Properties()->KeyFrames("position").Add(ledra::KeyFrame::Create(400, Point2{0, 0}, 1));
    model->Reset();
    Clip piece;
    OneStep(QStringLiteral("Clear"), [&] {
        const ui::common::CommandTransaction step(model, QStringLiteral("Clear"));
        // Cuts frames 60 to 70 out of the clip at 50 to 150 and returns the part from 70. The
        // outer transaction joins this and the next call into one undo step.
        piece = SequenceTools::OverwriteClip(model, 60, 70, clip);
        SequenceTools::OverwriteClip(model, 45, 52, previous); // a tail cut removes the shared one
    });
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->OutgoingTransition(), next->IncomingTransition());
    EXPECT_EQ(next->IncomingTransition()->FromObjectID(), piece->ID());
    EXPECT_FALSE(clip->OutgoingTransition());
    EXPECT_FALSE(clip->IncomingTransition());
    EXPECT_FALSE(previous->OutgoingTransition());
    // The time stays 400 although the piece starts 20 frames (800 ms) after the clip did.
    // SliceClip differs: it shifts the times to hold the keys in place on the timeline.
    EXPECT_EQ(KeyTimes(piece), (std::vector<int>{400}));

    // A head cut of a clip with a shared incoming transition removes it, however short.
    const Clip later = Add(Video(0), 200, 260);
    Between(Video(0), next, later, 40, -20);
    model->Reset();
    const ui::common::CommandTransaction step(model, QStringLiteral("Clear"));
    // Clears a single frame. An unshared fade-in would only get shorter, as in the range table,
    // but a transition joining two clips is dropped.
    SequenceTools::OverwriteClip(model, 200, 201, later);
    EXPECT_FALSE(later->IncomingTransition());
}

TEST_F(SequenceSliceTest, ATemplateClipsPieceShowsASecondAsset)
{
    const auto clip = ledra::AssetVisualObject::Create(plane);
    clip->SetFrames(0, 100);
    clip->SetTemplate(true);
    Video(0)->InsertObject(clip);
    ui::common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
    model->Reset();
    const std::size_t assets = project->Assets().All().Count();
    Clip piece;
    OneStep(QStringLiteral("Slice Clip"), [&] { piece = SequenceTools::SliceClip(model, clip, 50); });
    ASSERT_TRUE(piece);
    // Read after an undo and a redo, so redoing must leave exactly one extra asset, not add
    // another.
    EXPECT_EQ(project->Assets().All().Count(), assets + 1);
    EXPECT_NE(piece->AssetInstance()->AssetID(), clip->AssetInstance()->AssetID());
    EXPECT_TRUE(project->Assets().GetByID(piece->AssetInstance()->AssetID()));
}

TEST_F(SequenceSliceTest, TheAgentLinksPiecesAtTheSameOffsetsInTheirSources)
{
    const struct {
        const char* name;
        int audioStart; // the audio partner's start (the video clip starts at 0)
        bool audioCut;
        int links;
    } rows[] = {
        {"a pair cut in the middle", 0, true, 1},
        {"only the video cut", 0, false, 0},
        {"audio 10 frames earlier", -10, true, 1},
    };
    for (const auto& row : rows) {
        SetUp();
        const auto v = Add(Video(0), 0, 100);
        const auto a = Add<ledra::AssetAudioObject>(Audio(0), 10 + row.audioStart, 110 + row.audioStart);
        Link(v, a);
        model->Reset();
        {
            const ui::common::CommandTransaction step(model, QStringLiteral("Overwrite"));
            RelinkAgent agent(model);
            SequenceTools::ClearRange(model, agent, 40, 60, Video(0), {});
            // The audio range moves along with the audio clip, so both cuts take frames 40 to 60
            // of their own clip. With audioStart 0 the audio lies at 10 to 110 and is cleared from
            // 50 to 70; with -10 it lies at 0 to 100 and is cleared from 40 to 60. Both right-hand
            // pieces then begin 60 frames into their source, which makes them partners.
            if (row.audioCut)
                SequenceTools::ClearRange(model, agent, 40 + row.audioStart + 10, 60 + row.audioStart + 10, Audio(0),
                                          {});
        }
        EXPECT_EQ(LinkCommands(), row.links) << row.name;
        EXPECT_EQ(v->LinkedObjectID(), a->ID()) << row.name;
        const Clip videoPiece = Video(0)->Objects().At(1);
        if (row.links) {
            const Clip audioPiece = Audio(0)->Objects().At(1);
            EXPECT_EQ(videoPiece->LinkedObjectID(), audioPiece->ID()) << row.name;
        } else {
            // Without an audio piece at the same offset the video piece stays unlinked; it must
            // not take over the partner of the left half.
            EXPECT_TRUE(videoPiece->LinkedObjectID().IsNull()) << row.name;
        }
    }

    // A clip cut twice in one edit: its second piece counts for the first source.
    SetUp();
    const auto v = Add(Video(0), 0, 100);
    const auto a = Add<ledra::AssetAudioObject>(Audio(0), 0, 100);
    Link(v, a);
    model->Reset();
    {
        const ui::common::CommandTransaction step(model, QStringLiteral("Overwrite"));
        RelinkAgent agent(model);
        SequenceTools::ClearRange(model, agent, 20, 30, Video(0), {});
        // The original clip now ends at 20, so this cuts the piece at 30 to 100 and yields another
        // from 70. The agent has to trace that one back to the original clip to pair it with the
        // audio piece from 70.
        SequenceTools::ClearRange(model, agent, 60, 70, Video(0), {});
        SequenceTools::ClearRange(model, agent, 20, 30, Audio(0), {});
        SequenceTools::ClearRange(model, agent, 60, 70, Audio(0), {});
    }
    ASSERT_EQ(Video(0)->Objects().Count(), 3u);
    ASSERT_EQ(Audio(0)->Objects().Count(), 3u);
    for (std::size_t i = 1; i < 3; ++i)
        EXPECT_EQ(Video(0)->Objects().At(i)->LinkedObjectID(), Audio(0)->Objects().At(i)->ID()) << i;
    // One link for the pieces at 30 to 60 and one for those at 70 to 100; the left halves keep the
    // link they had.
    EXPECT_EQ(LinkCommands(), 2);

    // An agent that recorded nothing pushes nothing.
    const int steps = Stack().count();
    {
        // No transaction surrounds this agent, so a command pushed during its lifetime would show
        // up in the count.
        RelinkAgent idle(model);
    }
    EXPECT_EQ(Stack().count(), steps);
}

} // namespace
