/*
 * Drives the insert, overlay and track-finding calls of SequenceTools and reads back the tracks,
 * links, playhead, selection and undo stack. Most tests put clips and footage straight on the
 * project, run model->Reset(), make the edit and compare FramesOf with literal start and end
 * pairs. The undo stack is the second witness: an insert or overlay that places something adds one
 * step, and one that places nothing adds none. CheckStep undoes and redoes the newest step and
 * compares the saved text, so it has to run straight after the edit. A fixture member declines the
 * settings question, which keeps the sequence at its own frame rate.
 */
#include "SequenceFootage.h"
#include "SequenceModelFixture.h"

#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/KespSignals.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/SequenceTools.h"

#include "support/BoxAnswerer.h"
#include "support/XmlText.h"

#include <QRegularExpression>
#include <QUndoStack>

#include <utility>
#include <vector>

namespace {

using namespace kesp;
using namespace kesp::ui::common;
using ui::sequence::SequenceTools;
using Clip = std::shared_ptr<ledra::AbstractSequenceObject>;
using Frames = std::vector<std::pair<int, int>>;

class SequenceInsertTest : public zdtest::SequenceModelFixture {
protected:
    // One test calls this again for each table row to start over with empty tracks. Members
    // initialised in the class body, such as held, are not rebuilt by that and join the new
    // project's assets again.
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        project->Sequence()->Settings().SetFrameCount(1000);
        project->Assets().All().PushBack(held);
    }
    /// Footage with video and audio of 400 frames at `rate`, trimmed to in..out.
    std::shared_ptr<ledra::MediaAsset> Footage(double rate, int in, int out)
    {
        auto media = zdtest::Footage(L"/media/footage.mkv", 0, 0, rate, in, out);
        project->Assets().All().PushBack(media);
        return media;
    }
    const std::shared_ptr<ledra::VideoTrack>& Video(std::size_t i = 0) const
    {
        return project->Sequence()->VideoTracks().at(i);
    }
    const std::shared_ptr<ledra::AudioTrack>& Audio(std::size_t i = 0) const
    {
        return project->Sequence()->AudioTracks().at(i);
    }
    /// A linked pair 0..200 of the held footage.
    std::pair<Clip, Clip> Pair()
    {
        // Both clips go on the first track of their kind, directly and not through SequenceTools,
        // so callers run model->Reset() afterwards.
        auto v = ledra::AssetVisualObject::Create(held);
        v->SetFrames(0, 200);
        Video()->InsertObject(v);
        auto a = ledra::AssetAudioObject::Create(held);
        a->SetFrames(0, 200);
        Audio()->InsertObject(a);
        // Each clip stores the other's ID. Linked() checks both directions, so setting only one of
        // them would not count as a pair.
        v->SetLinkedObjectID(a->ID());
        a->SetLinkedObjectID(v->ID());
        AssetUtilities::AddAssetInstance(project->Assets(), v->AssetInstance());
        AssetUtilities::AddAssetInstance(project->Assets(), a->AssetInstance());
        return {v, a};
    }
    // Lists the clips in the track's own order, so a comparison checks the order as well as the
    // frames. The end is exclusive: {0, 50} and {50, 150} touch without sharing a frame.
    static Frames FramesOf(const ledra::AbstractSequenceTrack& track)
    {
        Frames frames;
        for (const auto& clip : track.Objects())
            frames.emplace_back(clip->StartFrame(), clip->EndFrame());
        return frames;
    }
    static Clip At(const ledra::AbstractSequenceTrack& track, int start)
    {
        for (const auto& clip : track.Objects())
            if (clip->StartFrame() == start)
                return clip;
        // Linked() accepts this null and answers false, so a missing piece fails the expectation
        // there instead of crashing it.
        return nullptr;
    }
    static bool Linked(const Clip& a, const Clip& b)
    {
        return a && b && a->LinkedObjectID() == b->ID() && b->LinkedObjectID() == a->ID();
    }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    /// The saved sequence without the playhead, which moves outside the undo history.
    QString Saved() const
    {
        QString text = zdtest::SerializedText(*project->Sequence());
        text.remove(QRegularExpression(QStringLiteral("<CurrentFrame>[^<]*</CurrentFrame>")));
        return text;
    }
    /// Checks that the last step is `text` and undoes and redoes to the same saved sequence.
    void CheckStep(const QString& text, const QString& before)
    {
        // The newest step is at count() - 1 only while nothing has been undone since the edit.
        ASSERT_GT(Stack().count(), 0);
        EXPECT_EQ(Stack().text(Stack().count() - 1), text);
        // Taken before the undo, as the state that redo has to reproduce. The helper ends with the
        // step redone, so the edit is still in effect for the caller.
        const QString after = Saved();
        Stack().undo();
        EXPECT_EQ(Saved(), before);
        Stack().redo();
        EXPECT_EQ(Saved(), after);
    }

    // Any settings question (the empty sequences here differ from the footage) is declined.
    zdtest::BoxAnswerer decline{QMessageBox::No};
    // Built with the fixture object, before SetUp runs, because SetUp pushes it into the project
    // and Pair() makes its clips from it.
    std::shared_ptr<ledra::MediaAsset> held = zdtest::Footage(L"/media/held.mkv", 0, 0, 25.0, -1, -1);
};

TEST_F(SequenceInsertTest, AnInsertCutsAndPushesTheLinkedPairAndPlacesLinkedClipsInTheGap)
{
    const auto [v, a] = Pair();
    // Both trimmer points are included, so 10..109 is 109 - 10 + 1 = 100 frames.
    const auto footage = Footage(25.0, 10, 109);
    model->Reset();
    model->SetPlayheadFrame(50, false);
    // Tests that read messages.lastSelection call this before the edit whose selection they check.
    Record();
    const QString before = Saved();
    const int steps = Stack().count();
    SequenceTools::InsertClips(model, footage, 50);
    ASSERT_EQ(Stack().count(), steps + 1);
    // The cut at 50 leaves 0..50 and 50..200. The second piece moves right by the 100 inserted
    // frames to 150..300, and the new clip fills 50..150.
    EXPECT_EQ(FramesOf(*Video()), (Frames{{0, 50}, {50, 150}, {150, 300}}));
    EXPECT_EQ(FramesOf(*Audio()), (Frames{{0, 50}, {50, 150}, {150, 300}}));
    const Clip visual = At(*Video(), 50);
    const Clip audio = At(*Audio(), 50);
    EXPECT_EQ(visual->AssetInstance()->AssetID(), footage->ID());
    // The placed clips start reading the media at the trimmer's in point, not at its first frame.
    EXPECT_EQ(std::static_pointer_cast<ledra::AssetVisualObject>(visual)->InstanceStart(), 10);
    EXPECT_EQ(std::static_pointer_cast<ledra::AssetAudioObject>(audio)->InstanceStart(), 10);
    EXPECT_TRUE(Linked(visual, audio));
    // The cut turns one linked pair into two, so the original objects and the pieces after the gap
    // are checked separately. Pieces that kept the old IDs as their links would fail the second
    // check.
    EXPECT_TRUE(Linked(v, a));
    EXPECT_TRUE(Linked(At(*Video(), 150), At(*Audio(), 150)));
    // The whole list is compared, so the selection may hold the new clip of each kind and no other
    // clip of that kind.
    EXPECT_EQ(messages.lastSelection.value(TypeVisualClip), QList<qvtl::QvID>{visual->ID()});
    EXPECT_EQ(messages.lastSelection.value(TypeAudioClip), QList<qvtl::QvID>{audio->ID()});
    EXPECT_EQ(model->PlayheadFrame(), 150);
    CheckStep(QStringLiteral("Insert Sequence Clip(s)"), before);
}

TEST_F(SequenceInsertTest, AnOverlayClearsItsFramesAndRelinksTheRightPieces)
{
    const auto [v, a] = Pair();
    const auto footage = Footage(25.0, 10, 109);
    model->Reset();
    const QString before = Saved();
    SequenceTools::OverlayClips(model, footage, 50, nullptr, nullptr);
    // Unlike an insert, nothing moves: the old clip loses 50..150, its rest stays at 150..200, and
    // the track still ends at 200.
    EXPECT_EQ(FramesOf(*Video()), (Frames{{0, 50}, {50, 150}, {150, 200}}));
    EXPECT_EQ(FramesOf(*Audio()), (Frames{{0, 50}, {50, 150}, {150, 200}}));
    EXPECT_TRUE(Linked(At(*Video(), 50), At(*Audio(), 50)));
    EXPECT_TRUE(Linked(At(*Video(), 150), At(*Audio(), 150)));
    EXPECT_TRUE(Linked(v, a));
    EXPECT_EQ(model->PlayheadFrame(), 150);
    CheckStep(QStringLiteral("Overlay Sequence Clip(s)"), before);
}

TEST_F(SequenceInsertTest, LengthsFollowTheSequenceRateAndLockedTracksGetNothing)
{
    const struct {
        const char* name;
        double sequenceRate;
        bool videoLocked;
        bool audioLocked;
        Frames video;
        Frames audio;
    } rows[] = {
        {"25 fps footage into 50 fps", 50.0, false, false, {{0, 200}}, {{0, 200}}},
        {"video track locked", 25.0, true, false, {}, {{0, 100}}},
        {"both locked", 25.0, true, true, {}, {}},
    };
    for (const auto& row : rows) {
        SetUp();
        // The 100 frames of 25 fps footage last four seconds, which is 200 frames at 50. This
        // depends on the settings question being declined, since an accepted one would give the
        // sequence the footage's rate.
        project->Sequence()->Settings().SetFrameRate(row.sequenceRate);
        const auto footage = Footage(25.0, 0, 99);
        Video()->SetLocked(row.videoLocked);
        Audio()->SetLocked(row.audioLocked);
        model->Reset();
        const int steps = Stack().count();
        SequenceTools::InsertClips(model, footage, 0);
        EXPECT_EQ(FramesOf(*Video()), row.video) << row.name;
        EXPECT_EQ(FramesOf(*Audio()), row.audio) << row.name;
        // A locked track is skipped without stopping the other one, so one placed clip is enough
        // for a step. With both locked nothing is placed and no step may appear.
        EXPECT_EQ(Stack().count(), steps + (row.video.empty() && row.audio.empty() ? 0 : 1)) << row.name;
    }

    // A plane: only a visual clip of the default image length, selected without a primary.
    SetUp();
    const auto plane = ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
    project->Assets().All().PushBack(plane);
    model->Reset();
    SequenceTools::InsertClips(model, plane, 10);
    // The range 10..160 makes the default length 150 frames.
    EXPECT_EQ(FramesOf(*Video()), (Frames{{10, 160}}));
    EXPECT_TRUE(Audio()->Objects().IsEmpty());
}

TEST_F(SequenceInsertTest, NewTracksAreNamedAfterTheirPlaces)
{
    project->Sequence()->InsertVideoTrack(1, ledra::VideoTrack::Create(L"Video 2"));
    auto taken = ledra::AssetVisualObject::Create(held);
    taken->SetFrames(250, 300);
    Video(0)->InsertObject(taken);
    model->Reset();
    // A clip starting at the range's end is in the way; the second track is free.
    EXPECT_EQ(SequenceTools::FindOrCreateFreeVideoTrack(model, 100, 250), Video(1));
    // With the first track blocked by the clip at 250 and the second one locked, no track is left
    // to return, so the next call has to create one. Its name counts places from one: index 2
    // becomes Video 3.
    Video(1)->SetLocked(true);
    const auto created = SequenceTools::FindOrCreateFreeVideoTrack(model, 100, 250);
    EXPECT_EQ(created->Name(), L"Video 3");
    EXPECT_EQ(project->Sequence()->VideoTracks().size(), 3u);

    const int steps = Stack().count();
    // The first number picks the kind, 0 for video and 1 for audio, and the second is the track
    // index. Index 5 with three tracks present means adding indices 3, 4 and 5, each as an undo
    // step of its own.
    const auto last = SequenceTools::GetOrInsertTrack(model, 0, 5);
    std::vector<std::wstring> names;
    for (const auto& track : project->Sequence()->VideoTracks())
        names.push_back(track->Name());
    EXPECT_EQ(
        names,
        (std::vector<std::wstring>{Video(0)->Name(), L"Video 2", L"Video 3", L"Video 4", L"Video 5", L"Video 6"}));
    EXPECT_EQ(last, Video(5));
    EXPECT_EQ(Stack().count(), steps + 3);
    // An index that exists is returned as it is, even though this track was locked above.
    EXPECT_EQ(SequenceTools::GetOrInsertTrack(model, 0, 1), Video(1));

    project->Sequence()->InsertAudioTrack(1, ledra::AudioTrack::Create(L"Audio 2"));
    project->Sequence()->InsertAudioTrack(2, ledra::AudioTrack::Create(L"Audio 3"));
    Audio(1)->SetLocked(true);
    Audio(2)->SetLocked(true);
    // The last argument is where the search starts. Audio tracks 1 and 2 are locked, so a search
    // from 1 passes both and gives 3, while a search from 0 stops at once.
    EXPECT_EQ(SequenceTools::FirstUnlockedTrackIndex(model, 1, 1), 3u);
    EXPECT_EQ(SequenceTools::FirstUnlockedTrackIndex(model, 1, 0), 0u);
    // Video track 1 is still locked, so the search moves on to 2.
    EXPECT_EQ(SequenceTools::FirstUnlockedTrackIndex(model, 0, 1), 2u);
    // A kind that is neither 0 nor 1 gives index 0.
    EXPECT_EQ(SequenceTools::FirstUnlockedTrackIndex(model, 7, 0), 0u);
}

TEST_F(SequenceInsertTest, MaterialOfNoLengthPlacesNothing)
{
    const auto footage = Footage(25.0, 50, 49); // an empty trimmer range
    model->Reset();
    const int steps = Stack().count();
    const QString before = Saved();
    // The range counts 49 - 50 + 1 = 0 frames. Both edits have to give up before they cut or push
    // anything, or the saved text would change.
    SequenceTools::InsertClips(model, footage, 10);
    SequenceTools::OverlayClips(model, footage, 10, nullptr, nullptr);
    EXPECT_EQ(Stack().count(), steps);
    EXPECT_EQ(Saved(), before);
}

// Media whose file is missing is placed as long as its saved facts say (the viewer shows the
// offline picture for it); saved as of no length it places nothing and adds no step.
TEST_F(SequenceInsertTest, OfflineMediaInsertsAtItsStoredLength)
{
    const struct {
        int frames; // stored, at 25 a second
        Frames placed;
    } rows[] = {{120, {{10, 130}}}, {0, {}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frames);
        auto offline = ledra::MediaAsset::Create(L"/nowhere/missing.mkv");
        // The media is never opened, so these stored facts are the only source for its length.
        offline->SetMediaInfo(true, true, 64, 48, 25.0, row.frames);
        ASSERT_TRUE(offline->IsOffline());
        project->Assets().All().PushBack(offline);
        model->Reset();
        const int steps = Stack().count();
        const QString before = Saved();
        SequenceTools::InsertClips(model, offline, 10);
        EXPECT_EQ(FramesOf(*Video()), row.placed);
        EXPECT_EQ(FramesOf(*Audio()), row.placed);
        if (row.placed.empty()) {
            EXPECT_EQ(Stack().count(), steps);
            EXPECT_EQ(Saved(), before);
            continue;
        }
        CheckStep(QStringLiteral("Insert Sequence Clip(s)"), before);
        // Takes the first row's clip off again, because the rows share one project and the second
        // expects empty tracks. The undone step still counts in count().
        Stack().undo();
    }
}

// The trimmer's Insert and Overlay buttons reach the editor panel through the document's
// signals; they place clips only while the sequence is the timeline the viewer shows.
TEST_F(SequenceInsertTest, TheTrimmersInsertAndOverlayLandAtThePlayheadOfTheShownSequence)
{
    const auto footage = Footage(25.0, 0, 39);
    model->Reset();
    // Nothing below calls the panel. It has to exist before the first emit, because it is what
    // answers the hub's signals.
    ui::sequence::EditorSequenceWidget panel(model, nullptr);
    const auto& hub = document->Signals();
    model->SetPlayheadFrame(20, false);
    const int steps = Stack().count();
    emit hub->InsertTrimmerAsset(footage);
    EXPECT_EQ(Stack().count(), steps) << "not the viewer's timeline";

    // These two values, the type and the ID, make the sequence the viewer's timeline. The same
    // signal added no step before they were set.
    project->Metadata().SetIntegerValue(project->ID(), 11000, TypeSequence);
    project->Metadata().SetQvIDValue(project->ID(), 11001, project->Sequence()->ID());
    emit hub->InsertTrimmerAsset(footage);
    EXPECT_EQ(FramesOf(*Video()), (Frames{{20, 60}}));
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Insert Sequence Clip(s)"));
    EXPECT_EQ(model->PlayheadFrame(), 60);
    model->SetPlayheadFrame(30, false);
    emit hub->OverlayTrimmerAsset(footage);
    // The 40 frames laid at 30 reach 70, past the first clip's end at 60, so that clip is only
    // shortened to 20..30 and no right piece remains.
    EXPECT_EQ(FramesOf(*Video()), (Frames{{20, 30}, {30, 70}}));
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Overlay Sequence Clip(s)"));
    EXPECT_EQ(Stack().count(), steps + 2);
}

} // namespace
