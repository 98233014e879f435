// Inserting, removing, moving and locking the tracks of an editing sequence.

#include "LayerCommandsFixture.h"

#include "commands/InsertTrackCmd.h"
#include "commands/LockTracksCmd.h"
#include "commands/MoveTrackCmd.h"
#include "commands/RemoveTrackCmd.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"

#include <functional>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

// Runs the commands on tracks against two small sequences and checks them by the track lists, by
// the logged messages and by a text snapshot. SetUp gives each test the same start: V1, V2 and A1
// in the first sequence, W1 in the second. A test pushes a command, looks at the result, then
// steps through the undo stack and expects the earlier state again. The message log grows until
// Take empties it, so a test drains it before the step whose messages it compares.
class TrackCommandsTest : public zdtest::LayerCommandsFixture {
protected:
    void SetUp() override
    {
        LayerCommandsFixture::SetUp();
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        sequence = EditorSequence::Create(L"Sequence", settings);
        second = EditorSequence::Create(L"Second", settings);
        // Start from empty track lists, whatever a new sequence holds.
        for (const auto& shot : {sequence, second}) {
            // The front track is read afresh in each round because RemoveTrack changes the list,
            // and the loop ends only when a removal has really shortened it.
            while (!shot->VideoTracks().empty())
                shot->RemoveTrack(shot->VideoTracks().front()->ID());
            while (!shot->AudioTracks().empty())
                shot->RemoveTrack(shot->AudioTracks().front()->ID());
        }
        // Inserting at size() appends, so V1 gets index 0 and V2 index 1. The range checks in the
        // tests rest on these counts.
        for (const wchar_t* name : {L"V1", L"V2"})
            sequence->InsertVideoTrack(sequence->VideoTracks().size(), VideoTrack::Create(name));
        sequence->InsertAudioTrack(0, AudioTrack::Create(L"A1"));
        second->InsertVideoTrack(0, VideoTrack::Create(L"W1"));
    }

    // Looks the track up at the moment of the call, so Video(1) can be another track after an
    // insert or move. Tests that follow one track keep the returned pointer.
    std::shared_ptr<AbstractSequenceTrack> Video(std::size_t index) const { return sequence->VideoTracks()[index]; }
    std::shared_ptr<AbstractSequenceTrack> Audio(std::size_t index) const { return sequence->AudioTracks()[index]; }

    // Both sequences go under one root so that a move between them shows on either side. The
    // instance count of the solid is appended so that a lost or doubled instance makes two
    // snapshots differ as well.
    QString SequenceXml() const
    {
        XmlDocument xml;
        XmlNode root = xml.AppendRootElementNode(QStringLiteral("Root"));
        sequence->Serialize(root);
        second->Serialize(root);
        return xml.ToXmlString() + QString::number(SolidInstances());
    }

    std::shared_ptr<EditorSequence> sequence;
    std::shared_ptr<EditorSequence> second;
};

TEST_F(TrackCommandsTest, InsertChecksTheIndexOfItsKind)
{
    const std::shared_ptr<AbstractSequenceTrack> video = VideoTrack::Create(L"V3");
    const std::shared_ptr<AbstractSequenceTrack> audio = AudioTrack::Create(L"A2");
    // Each index lies one past the last one allowed for its kind. With two video tracks, 2 appends
    // and 3 is refused; with one audio track, 2 is already refused although a video track could go
    // there.
    const std::vector<std::tuple<std::shared_ptr<AbstractSequenceTrack>, std::size_t, const char*>> refused{
        {video, 3, "Index to insert video track is out of range."},
        {audio, 2, "Index to insert audio track is out of range."},
    };
    for (const auto& [track, index, text] : refused) {
        try {
            Push(new InsertTrackCmd(model, track, sequence, index));
            ADD_FAILURE() << text;
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), text);
        }
    }
    // A refused insert must leave no undo step behind.
    EXPECT_EQ(Stack().count(), 0);
    // Drops whatever was logged so far, so the next comparison sees the one successful insert
    // alone.
    log.Take();
    Push(new InsertTrackCmd(model, video, sequence, 2));
    EXPECT_EQ(Video(2), video);
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Insert 1201 2"});
    Stack().undo();
    EXPECT_EQ(sequence->VideoTracks().size(), 2u);
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Remove 1201 2"});
}

TEST_F(TrackCommandsTest, RemovingATrackUnlinksItsClipsAndTheirAssets)
{
    const auto picture = AssetVisualObject::Create(solid);
    const auto sound = AssetAudioObject::Create(solid);
    picture->SetLinkedObjectID(sound->ID());
    sound->SetLinkedObjectID(picture->ID());
    Video(1)->InsertObject(picture);
    Audio(0)->InsertObject(sound);
    // The instances are registered by hand, which brings the count to 2 before the snapshot is
    // taken.
    solid->Instances().Append(picture->AssetInstance());
    solid->Instances().Append(sound->AssetInstance());
    const QString before = SequenceXml();

    Push(new RemoveTrackCmd(model, Video(1), sequence));
    EXPECT_EQ(sequence->VideoTracks().size(), 1u);
    // The sound clip stays on its own track but still loses its link, because its partner has left
    // the sequence.
    EXPECT_TRUE(sound->LinkedObjectID().IsNull());
    EXPECT_TRUE(picture->LinkedObjectID().IsNull());
    // Only the picture's instance goes with the track, so the count drops from 2 to 1.
    EXPECT_EQ(SolidInstances(), 1u);
    Stack().undo();
    EXPECT_EQ(SequenceXml(), before);
    EXPECT_EQ(sound->LinkedObjectID(), picture->ID());
    EXPECT_EQ(SolidInstances(), 2u);

    // A track the sequence does not hold would take the first track of its kind.
    EXPECT_THROW(new RemoveTrackCmd(model, second->VideoTracks()[0], sequence), std::logic_error);
}

TEST_F(TrackCommandsTest, MovesAndTheirChecks)
{
    const auto last = Video(1);
    // The second sequence holds one video track, so target index 1 is its end.
    Push(new MoveTrackCmd(model, last, sequence, 1, second, 1));
    EXPECT_EQ(second->VideoTracks()[1], last);
    EXPECT_EQ(log.Take().back(), "Move 1201 1 1");
    Stack().undo();
    EXPECT_EQ(Video(1), last);

    // Within one sequence, the end index appends.
    const auto first = Video(0);
    // Target 2 is counted while V1 is still in the list. Once V1 is taken out, V2 slides to 0 and
    // V1 lands at 1.
    Push(new MoveTrackCmd(model, first, sequence, 0, sequence, 2));
    EXPECT_EQ(Video(1), first);
    Stack().undo();
    EXPECT_EQ(Video(0), first);

    // The lambdas build a command without pushing it, so the exception has to come from the
    // constructor. The last row fails because the second sequence has no audio track, which makes
    // 1 too large there.
    const std::vector<std::pair<std::function<void()>, std::string>> refused{
        {[&] { new MoveTrackCmd(model, first, sequence, 2, second, 0); }, "source index out of range"},
        {[&] { new MoveTrackCmd(model, second->VideoTracks()[0], sequence, 0, second, 0); }, "track not found"},
        {[&] { new MoveTrackCmd(model, first, sequence, 0, second, 2); }, "target index out of range"},
        {[&] { new MoveTrackCmd(model, Audio(0), sequence, 0, second, 1); }, "index out of range"},
    };
    for (const auto& [build, text] : refused) {
        try {
            build();
            ADD_FAILURE() << text;
        } catch (const std::exception& error) {
            EXPECT_EQ(error.what(), text);
        }
    }
}

TEST_F(TrackCommandsTest, LockingRestoresEachTracksOwnState)
{
    // Locking V1 first gives the group mixed states, so an undo that simply unlocked all three
    // tracks would fail here.
    Video(0)->SetLocked(true);
    log.Take();
    Push(new LockTracksCmd(model, {Video(0), Video(1), Audio(0)}, true));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Lock Track(s)"));
    for (const auto& track : {Video(0), Video(1), Audio(0)})
        EXPECT_TRUE(track->IsLocked());
    auto lines = log.Take();
    // An assertion that stops the test, because lines[0] is read next.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Other 10");
    Stack().undo();
    EXPECT_TRUE(Video(0)->IsLocked());
    EXPECT_FALSE(Video(1)->IsLocked());
    EXPECT_FALSE(Audio(0)->IsLocked());
    lines = log.Take();
    EXPECT_EQ(lines.size(), 3u) << "undo leaves the selection alone";
}

TEST_F(TrackCommandsTest, RedoUndoRedoLeavesTheSameSequences)
{
    // The rows are functions so that each command is built only when its turn comes, from the
    // tracks as they stand then.
    const std::vector<std::function<AbstractCommand*()>> rows{
        [&] { return new InsertTrackCmd(model, VideoTrack::Create(L"V3"), sequence, 0); },
        [&] { return new RemoveTrackCmd(model, Audio(0), sequence); },
        [&] { return new MoveTrackCmd(model, Video(0), sequence, 0, second, 0); },
        [&] { return new LockTracksCmd(model, {Video(1)}, true); },
    };
    for (const auto& row : rows) {
        const QString before = SequenceXml();
        Push(row());
        const QString after = SequenceXml();
        // Without a visible change, the comparisons after undo and redo would hold even for a
        // command that did nothing.
        EXPECT_NE(after, before);
        Stack().undo();
        EXPECT_EQ(SequenceXml(), before);
        Stack().redo();
        EXPECT_EQ(SequenceXml(), after);
        // Brings back the starting state for the next row, and clearing the stack then drops the
        // finished command.
        Stack().undo();
        Stack().clear();
    }
}

} // namespace
