/*
 * Tests how clips of a sequence, their masks, effects, property values and curves are copied, cut
 * and pasted, and how the paste conflict dialog answers. A typical test puts clips on the
 * fixture's tracks, resets the model, selects, copies into mime data, then decodes the bytes or
 * pastes them at a frame and compares frames, links and undo steps. Decode reads the clip records
 * field by field on its own, so the byte layout is checked apart from ReadSequenceObjects. The
 * second fixture replaces the shared warning box and puts it back afterwards. The dialog tests
 * send key events and note which signal comes.
 */
#include "PickingClips.h"
#include "SequenceModelFixture.h"

#include "commands/InsertMaskCmd.h"
#include "common/AssetUtilities.h"
#include "common/ClipboardUtilities.h"
#include "common/CommandProcessor.h"
#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "common/PanelType.h"
#include "common/rows/TreeItem.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "engines/ledra/testing/TestControlsPlugin.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "sequence/PasteConflictsDialog.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceTools.h"
#include "text/TextTools.h"

#include "support/ModalDialogAnswer.h"
#include "support/XmlText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/variant/get.hpp>

namespace {

using namespace kesp;
using namespace kesp::ui::common;
using ui::sequence::PasteConflictsDialog;
using ui::sequence::SequenceTools;
namespace SequenceCommon = ui::sequence::SequenceCommon;
using Clip = std::shared_ptr<ledra::AbstractSequenceObject>;
using Frames = std::vector<std::pair<int, int>>;
using Selection = QHash<int, QList<qvtl::QvID>>;

// The version is appended without a separator, so a name passed here brings its own closing
// hyphen. These formats therefore differ between application versions, unlike the MimeFormat
// names, which the tests use as they stand.
QString Format(const char* name) { return QLatin1String(name) + QCoreApplication::applicationVersion(); }

/// A 25 fps sequence of 1000 frames with two video and two audio tracks holding clips of a plane.
class SequenceClipboardTest : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the project and the model used below are its work.
        SequenceModelFixture::SetUp();
        project->Sequence()->Settings().SetFrameCount(1000);
        // A clip's record does not carry an ordinary asset, so reading has to find the plane in
        // the project. Without this line the pasted clips would be left out, as the test with the
        // removed asset shows.
        project->Assets().All().PushBack(plane);
        // The second argument picks the kind of track, 0 for video and 1 for audio, and the third
        // is the index. Asking for index 1 makes sure of a second track of that kind.
        SequenceTools::GetOrInsertTrack(model, 0, 1);
        SequenceTools::GetOrInsertTrack(model, 1, 1);
    }
    // Replaces the selection and copies it. CopyClips hands over a raw pointer that the caller
    // owns, hence the unique_ptr; it is null when there was nothing to copy, so tests check it
    // before reading from it.
    std::unique_ptr<QMimeData> Copy(const QList<Clip>& clips)
    {
        Select(clips);
        return std::unique_ptr<QMimeData>(SequenceTools::CopyClips(model));
    }
    // Reduces a track to its (start, end) pairs in the order the track holds its clips, so one
    // comparison checks number, order, place and length together. The end is the first frame after
    // the clip: (0, 50) and (50, 100) touch without overlapping.
    static Frames FramesOf(const ledra::AbstractSequenceTrack& track)
    {
        Frames frames;
        for (const auto& clip : track.Objects())
            frames.emplace_back(clip->StartFrame(), clip->EndFrame());
        return frames;
    }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    // The whole sequence as text, so that equal texts before a paste and after its undo show that
    // nothing was left behind anywhere in it.
    QString Saved() const { return zdtest::SerializedText(*project->Sequence()); }
    // The stack's index counts the steps that are done, so the last of them sits at index - 1.
    // After an undo this names the step before the undone one, and at index 0 it gives an empty
    // string instead of asking for step -1.
    QString LastStep() const { return Stack().index() ? Stack().text(Stack().index() - 1) : QString(); }
};

/// The fields of one kind-10 record, decoded from the bytes as the copy wrote them.
struct DecodedRecord {
    // The members stand in the order of the stream, and their widths are part of the format: kind
    // takes four bytes and track eight. Kind 10 is a clip written whole; a record of kind 11 holds
    // just an identifier and does not fit this struct.
    qint32 kind = 0;
    QString xml;
    quint64 track = 0;
    // A side without a transition has empty XML, while its plug-in field still holds the text of
    // the null identifier. The identifiers are stored as text, not in binary form.
    QString incomingXml, incomingPlugin, outgoingXml, outgoingPlugin, id, linked;
    // Empty for an ordinary clip. For a template clip it is an XML document whose root has the
    // carried shots as its children.
    QByteArray assets;
};

// Splits the bytes into the header (count, then grab) and that many records of kind 10. It is
// meant for bytes that the copy has just written: the count is used to size the vector before any
// record is read, and a kind 11 record would throw the fields out of step.
std::vector<DecodedRecord> Decode(const QByteArray& bytes, qint32& grab)
{
    QDataStream stream(bytes);
    qint32 count = 0;
    stream >> count >> grab;
    std::vector<DecodedRecord> records(static_cast<std::size_t>(count));
    for (auto& r : records)
        stream >> r.kind >> r.xml >> r.track >> r.incomingXml >> r.incomingPlugin >> r.outgoingXml >> r.outgoingPlugin
            >> r.id >> r.linked >> r.assets;
    // The two checks belong together. One field too many would run past the end and spoil the
    // status; one too few would leave bytes over. Passing both means that the list of fields
    // matches what was written.
    EXPECT_EQ(stream.status(), QDataStream::Ok);
    EXPECT_TRUE(stream.atEnd());
    return records;
}

// Gives the identifier in the form the records use, 36 characters of text, so that it can be
// compared with their fields directly.
QString Text(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

TEST_F(SequenceClipboardTest, ALinkedPairIsCopiedInTheLinkedFormatAndAsRecordsInTrackOrder)
{
    const Clip video = Add(Video(1), 10, 60);
    const Clip audio = Add<ledra::AssetAudioObject>(Audio(0), 10, 60);
    Link(video, audio);
    // The reset follows the last direct change to the sequence and comes before the selection, an
    // order kept throughout these tests so that the model knows the clips it is asked to select.
    model->Reset();
    const auto mime = Copy({video, audio});
    ASSERT_TRUE(mime);
    EXPECT_TRUE(mime->hasFormat(Format("application/kesp-linked-sequence-objects-")));
    EXPECT_FALSE(mime->hasFormat(Format("application/kesp-visual-sequence-object-")));
    EXPECT_FALSE(mime->hasFormat(Format("application/kesp-audio-sequence-object-")));
    {
        // The linked format is just two strings, the visual clip first and the audio clip second,
        // with no count before them. That order is its own and is the reverse of the order of the
        // records below.
        QDataStream stream(mime->data(Format("application/kesp-linked-sequence-objects-")));
        QString first, second;
        stream >> first >> second;
        EXPECT_TRUE(first.contains(Text(video->ID())));
        EXPECT_TRUE(second.contains(Text(audio->ID())));
        EXPECT_TRUE(stream.atEnd());
    }
    qint32 grab = 0;
    const auto records = Decode(mime->data(MimeFormat::SequenceObject()), grab);
    // A copy writes -1 here; other writers of the same layout put their own number in this place,
    // as the test with the header 7 does.
    EXPECT_EQ(grab, -1);
    ASSERT_EQ(records.size(), 2u);
    // Video track 1 and audio track 0: the audio record comes first.
    EXPECT_EQ(records[0].id, Text(audio->ID()));
    EXPECT_EQ(records[0].track, 0u);
    EXPECT_EQ(records[1].id, Text(video->ID()));
    EXPECT_EQ(records[1].track, 1u);
    // The link is written as the partner's identifier as it was when copied. The paste has to turn
    // it into the identifier of the partner's copy.
    EXPECT_EQ(records[1].linked, Text(audio->ID()));
    // Neither clip has a transition and neither is a template, so the XML of both sides and the
    // assets are empty and the plug-in fields hold the null identifier.
    for (const auto& r : records) {
        EXPECT_EQ(r.kind, 10);
        EXPECT_TRUE(r.incomingXml.isEmpty());
        EXPECT_TRUE(r.outgoingXml.isEmpty());
        EXPECT_EQ(r.incomingPlugin, Text(qvtl::QvID::Null()));
        EXPECT_EQ(r.outgoingPlugin, Text(qvtl::QvID::Null()));
        EXPECT_TRUE(r.assets.isEmpty());
    }
}

TEST_F(SequenceClipboardTest, RecordsFollowTheTracksThenTheStartsWhateverTheClipsAddresses)
{
    // Clips made one after the other, the one at the highest address placed first: the records
    // of a track come by start, not in the order the selection holds them.
    const auto againstAddresses = [&](const auto& track, const std::vector<int>& starts, auto made) {
        std::vector<Clip> clips;
        for (std::size_t i = 0; i < starts.size(); ++i)
            clips.push_back(made());
        // Sorted by falling address, so the clip that gets the earliest start has the highest
        // address. Records ordered by pointer would come out exactly reversed within a track, and
        // the comparison below would show it.
        std::sort(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.get() > b.get(); });
        // The starts are passed in rising order, so the returned vector is in start order too. The
        // expected list further down relies on that. Each clip is 10 frames long.
        for (std::size_t i = 0; i < starts.size(); ++i) {
            clips[i]->SetFrames(starts[i], starts[i] + 10);
            track->InsertObject(clips[i]);
            AssetUtilities::AddAssetInstance(project->Assets(), clips[i]->AssetInstance());
        }
        return clips;
    };
    const auto visual = [&] { return Clip(ledra::AssetVisualObject::Create(plane)); };
    const auto audible = [&] { return Clip(ledra::AssetAudioObject::Create(plane)); };
    const auto upper = againstAddresses(Video(1), {5, 40, 70}, visual);
    const auto lower = againstAddresses(Video(0), {0, 20, 50, 80}, visual);
    const auto sound = againstAddresses(Audio(0), {10, 30, 60}, audible);
    model->Reset();
    QList<Clip> all;
    // The selection is filled with the upper track first, while the records are expected as lower,
    // sound, upper. An order taken over from the selection would therefore fail as well.
    for (const auto* clips : {&upper, &lower, &sound})
        all.append(QList<Clip>(clips->begin(), clips->end()));
    const auto mime = Copy(all);
    ASSERT_TRUE(mime);
    qint32 grab = 0;
    const auto records = Decode(mime->data(MimeFormat::SequenceObject()), grab);
    std::vector<std::string> written;
    for (const auto& r : records)
        written.push_back(r.id.toStdString());
    // Track index decides first, then video before audio at the same index, then the start within
    // the track.
    std::vector<std::string> expected;
    for (const auto* clips : {&lower, &sound, &upper})
        for (const Clip& clip : *clips)
            expected.push_back(Text(clip->ID()).toStdString());
    EXPECT_EQ(written, expected) << "video track 0, audio track 0, video track 1; each by start";

    // Pasted on new tracks, each copy keeps its place.
    SequenceTools::PasteClips(model, mime.get(), 200, nullptr, SequenceTools::PasteNewTracks);
    ASSERT_EQ(project->Sequence()->VideoTracks().size(), 4u);
    // The earliest copied start, 0 on the lower track, lands on frame 200, and the other clips
    // keep their distance to it: the clip at 50 goes to 250, and the upper track's first clip goes
    // from 5 to 205, not to 200. The fixture's two tracks of each kind stay as they were, so the
    // new ones begin at index 2.
    EXPECT_EQ(FramesOf(*Video(2)), (Frames{{200, 210}, {220, 230}, {250, 260}, {280, 290}}));
    EXPECT_EQ(FramesOf(*Video(3)), (Frames{{205, 215}, {240, 250}, {270, 280}}));
    EXPECT_EQ(FramesOf(*Audio(2)), (Frames{{210, 220}, {230, 240}, {260, 270}}));
}

TEST_F(SequenceClipboardTest, TheSingleClipFormatsFollowWhatIsSelectedOfEachKind)
{
    const Clip v1 = Add(Video(0), 0, 10);
    const Clip v2 = Add(Video(0), 20, 30);
    const Clip a1 = Add<ledra::AssetAudioObject>(Audio(0), 0, 10);
    model->Reset();
    const QString linked = Format("application/kesp-linked-sequence-objects-");
    const QString visual = Format("application/kesp-visual-sequence-object-");
    const QString audio = Format("application/kesp-audio-sequence-object-");
    // The single clip formats go by the number of each kind. One audio clip beside two visual ones
    // still gets its audio format, but one visual and one audio clip that are not linked get
    // neither single format nor the linked one.
    const struct {
        const char* name;
        QList<Clip> clips;
        QStringList present;
        QStringList absent;
    } rows[] = {
        {"one unlinked pair", {v1, a1}, {MimeFormat::SequenceObject()}, {linked, visual, audio}},
        {"two visual, one audio", {v1, v2, a1}, {audio}, {linked, visual}},
        {"one visual", {v2}, {visual}, {linked, audio}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto mime = Copy(row.clips);
        ASSERT_TRUE(mime);
        for (const QString& format : row.present)
            EXPECT_TRUE(mime->hasFormat(format)) << format.toStdString();
        for (const QString& format : row.absent)
            EXPECT_FALSE(mime->hasFormat(format)) << format.toStdString();
        qint32 grab = 0;
        // Whatever the single formats do, the record format is written each time and holds the
        // whole selection.
        EXPECT_EQ(Decode(mime->data(MimeFormat::SequenceObject()), grab).size(),
                  static_cast<std::size_t>(row.clips.size()));
    }
}

TEST_F(SequenceClipboardTest, NothingSelectedCopiesNothingAndCutsNothing)
{
    Add(Video(0), 0, 10);
    model->Reset();
    Select({});
    EXPECT_EQ(SequenceTools::CopyClips(model), nullptr);
    // Counted before the cut, because a cut that removes nothing must not leave an empty step on
    // the undo stack either.
    const int steps = Stack().count();
    EXPECT_EQ(SequenceTools::CutClips(model), nullptr);
    EXPECT_EQ(Stack().count(), steps);
    EXPECT_EQ(Video(0)->Objects().Count(), 1u);
}

TEST_F(SequenceClipboardTest, SelectAllSkipsLockedAndEmptyTracks)
{
    const Clip a = Add(Video(0), 0, 10);
    const Clip b = Add(Video(0), 20, 30);
    // This clip shares its frames with the first one, so it is the lock on its track alone that
    // keeps it out of the selection.
    Add(Video(1), 0, 10);
    Video(1)->SetLocked(true);
    const Clip c = Add<ledra::AssetAudioObject>(Audio(1), 5, 15);
    model->Reset();
    // Messages are collected from here on, so this has to come after the setup and before the call
    // that is being watched.
    Record();
    SequenceTools::SelectAll(model);
    // Both kinds of clip arrive in a single message. One message per kind would fail here even if
    // the selection ended up the same.
    ASSERT_EQ(messages.Only("S").size(), 1u);
    EXPECT_EQ(messages.lastSelection.value(TypeVisualClip), (QList<qvtl::QvID>{a->ID(), b->ID()}));
    EXPECT_EQ(messages.lastSelection.value(TypeAudioClip), (QList<qvtl::QvID>{c->ID()}));
}

TEST_F(SequenceClipboardTest, ALinkedPairWithItsDissolvePastesAsLinkedCopiesInOneStep)
{
    // The first two clips touch at frame 50, where the dissolve joins them, and the first is also
    // linked to a sound clip. The paste has to rebuild both relations among the copies.
    const Clip first = Add(Video(0), 0, 50);
    const Clip second = Add(Video(0), 50, 100);
    const Clip audio = Add<ledra::AssetAudioObject>(Audio(0), 0, 50);
    Link(first, audio);
    auto dissolve = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 10, -5);
    Video(0)->AddTransition(dissolve, first, second);
    // This clip is not copied and lies before the place of the paste. It shows that neither the
    // copy nor the paste touches clips outside the selection.
    Add(Video(0), 300, 320);
    model->Reset();
    const auto mime = Copy({first, second, audio});
    ASSERT_TRUE(mime);
    Record();
    const QString before = Saved();
    const int steps = Stack().count();
    SequenceTools::PasteClips(model, mime.get(), 500, nullptr, SequenceTools::PasteOverlay);
    // Clips, link and dissolve on two tracks all go into one step, so that one undo takes them
    // back together.
    EXPECT_EQ(Stack().count(), steps + 1);
    EXPECT_EQ(LastStep(), QStringLiteral("Paste Asset Instances"));
    // The earliest copied start is 0, so everything moves by 500: (50, 100) becomes (550, 600).
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{0, 50}, {50, 100}, {300, 320}, {500, 550}, {550, 600}}));
    EXPECT_EQ(FramesOf(*Audio(0)), (Frames{{0, 50}, {500, 550}}));
    // The originals end at 320 or earlier, so a range of one frame at the new start can only find
    // the copy.
    const Clip videoCopy = Video(0)->Objects().FindInRange(500, 501).front();
    const Clip secondCopy = Video(0)->Objects().FindInRange(550, 551).front();
    const Clip audioCopy = Audio(0)->Objects().FindInRange(500, 501).front();
    // The copies must point at each other. Links that kept the copied identifiers would tie them
    // to the originals.
    EXPECT_EQ(videoCopy->LinkedObjectID(), audioCopy->ID());
    EXPECT_EQ(audioCopy->LinkedObjectID(), videoCopy->ID());
    ASSERT_TRUE(videoCopy->OutgoingTransition());
    // The dissolve is a new object, shared by both copies as one neighbour's outgoing and the
    // other's incoming transition. Sharing the original's object would let a change to one
    // dissolve alter the other.
    EXPECT_NE(videoCopy->OutgoingTransition(), dissolve);
    EXPECT_EQ(videoCopy->OutgoingTransition(), secondCopy->IncomingTransition());
    EXPECT_EQ(videoCopy->OutgoingTransition()->Length(), 10);
    // The new selection holds the copies and not their sources: two visual clips and one audio
    // clip.
    EXPECT_EQ(messages.lastSelection.value(TypeVisualClip).size(), 2);
    EXPECT_EQ(messages.lastSelection.value(TypeAudioClip), (QList<qvtl::QvID>{audioCopy->ID()}));
    const QString after = Saved();
    Stack().undo();
    EXPECT_EQ(Saved(), before);
    // The redo has to bring back the same text as the first run, so later steps on the stack still
    // find what they refer to.
    Stack().redo();
    EXPECT_EQ(Saved(), after);
}

TEST_F(SequenceClipboardTest, PasteModesPlaceOverInsertOrOnNewTracks)
{
    // Each row pastes the 20 frames of (200, 220) at frame 20, in the middle of the clip (0, 100).
    // Overlay gives up the covered frames and leaves (0, 20) and (40, 100). Insert splits at 20
    // and moves the rest on by 20, so 20 to 100 becomes 40 to 120. New tracks leave the clip whole
    // and put the copy on video track 2.
    const struct {
        const char* name;
        int mode;
        Frames track0;
        std::size_t videoTracks;
    } rows[] = {
        {"overlay cuts the clip under it", SequenceTools::PasteOverlay, {{0, 20}, {20, 40}, {40, 100}}, 2},
        {"insert pushes it on by the span", SequenceTools::PasteInsert, {{0, 20}, {20, 40}, {40, 120}}, 2},
        {"new tracks leave it alone", SequenceTools::PasteNewTracks, {{0, 100}}, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a project without the results of the row before. The clips are added
        // after this call because it sets up the project they belong to.
        SetUp();
        const Clip source = Add(Video(0), 200, 220);
        Add(Video(0), 0, 100);
        model->Reset();
        const auto mime = Copy({source});
        ASSERT_TRUE(mime);
        const QString before = Saved();
        // The copy would cover 20 to 40 of the existing clip, so a conflict has to be reported.
        // The last list gives the track index for each clip of the list before it.
        ASSERT_TRUE(SequenceCommon::HasPasteConflicts(*model, 20, nullptr, {source}, {0}));
        SequenceTools::PasteClips(model, mime.get(), 20, nullptr, row.mode);
        Frames expected = row.track0;
        // The source lies later on the same track, so insert moves it too, from (200, 220) to
        // (220, 240). The other two modes leave it where it was.
        if (row.mode != SequenceTools::PasteNewTracks)
            expected.emplace_back(row.mode == SequenceTools::PasteInsert ? 220 : 200,
                                  row.mode == SequenceTools::PasteInsert ? 240 : 220);
        else
            expected.emplace_back(200, 220);
        EXPECT_EQ(FramesOf(*Video(0)), expected);
        ASSERT_EQ(project->Sequence()->VideoTracks().size(), row.videoTracks);
        if (row.mode == SequenceTools::PasteNewTracks) {
            EXPECT_EQ(FramesOf(*Video(2)), (Frames{{20, 40}}));
        }
        // For the last row this one undo has to take away the new track along with the clip.
        Stack().undo();
        EXPECT_EQ(Saved(), before);
    }
}

TEST_F(SequenceClipboardTest, TargetTracksKeepTheCopiedDistanceAndLockedOrLateClipsAreLeftOut)
{
    for (std::size_t i = 2; i < 4; ++i)
        SequenceTools::GetOrInsertTrack(model, 0, i);
    const Clip on2 = Add(Video(2), 0, 10);
    const Clip on3 = Add(Video(3), 0, 10);
    model->Reset();
    const auto mime = Copy({on2, on3});
    // The lowest copied track, 2, is placed on the target track 0, and the clip from track 3 keeps
    // its distance of one and lands on track 1.
    SequenceTools::PasteClips(model, mime.get(), 100, Video(0), SequenceTools::PasteOverlay);
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{100, 110}}));
    EXPECT_EQ(FramesOf(*Video(1)), (Frames{{100, 110}}));

    // The clip meant for the locked track is dropped, not moved to another track, and its
    // neighbour still pastes: track 0 gets (200, 210) while track 1 keeps its single clip.
    Video(1)->SetLocked(true);
    SequenceTools::PasteClips(model, mime.get(), 200, Video(0), SequenceTools::PasteOverlay);
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{100, 110}, {200, 210}}));
    EXPECT_EQ(FramesOf(*Video(1)), (Frames{{100, 110}}));

    const int limit = SequenceCommon::MaxFrameCount(*model);
    Record();
    const int steps = Stack().count();
    SequenceTools::PasteClips(model, mime.get(), limit, Video(0), SequenceTools::PasteOverlay);
    // At the limit itself no frame is left for a clip, so no step is made. A message still goes
    // out, but it names no visual clip.
    EXPECT_EQ(Stack().count(), steps);
    ASSERT_FALSE(messages.Only("S").empty());
    EXPECT_TRUE(messages.lastSelection.isEmpty() || messages.lastSelection.value(TypeVisualClip).isEmpty());
    SequenceTools::PasteClips(model, mime.get(), limit - 4, Video(0), SequenceTools::PasteOverlay);
    // The copied clip has 10 frames and would end at limit + 6. It is cut to the 4 frames that fit
    // instead of being left out.
    EXPECT_EQ(Video(0)->Objects().FindInRange(limit - 4, limit - 3).front()->EndFrame(), limit);
}

/// Damaged clipboard bytes: the clips before the damage are read, the result is 11.
TEST_F(SequenceClipboardTest, DamagedRecordsStopTheReadingWithoutThrowing)
{
    const Clip a = Add(Video(0), 0, 10);
    const Clip b = Add(Video(0), 20, 30);
    model->Reset();
    const auto mime = Copy({a, b});
    const QByteArray good = mime->data(MimeFormat::SequenceObject());
    // Reads with a new result each time and reports the code and the number of clips apart,
    // because damage does not throw away what was read before it: the code is 11, yet the clips
    // already read stay in the result.
    auto read = [&](const QByteArray& bytes, int& clips) {
        QDataStream stream(bytes);
        SequenceCommon::SequenceClipboardRead result;
        const int code = SequenceCommon::ReadSequenceObjects(*model, stream, result);
        clips = result.clips.size();
        return code;
    };
    // Announces two records and writes a good one first, so a refused second record shows as
    // exactly one clip. The writer that is passed in supplies the second record from its kind
    // onwards.
    auto withRecord = [&](const std::function<void(QDataStream&)>& write) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << qint32(2) << qint32(-1);
        SequenceCommon::WriteSequenceObject(*model, a, stream, 10);
        write(stream);
        return bytes;
    };
    QByteArray hugeCount = good;
    // QDataStream writes the highest byte first, so this turns the count 2, stored as 00 00 00 02,
    // into 7f 00 00 02, which is 2130706434. The two records behind it are whole, but none is
    // read: a count that the bytes cannot hold stops the reading at the header.
    hugeCount[0] = char(0x7f);
    // Dropping 7 bytes takes the 4-byte length of the empty assets and reaches into the field
    // before it, so the second record is incomplete and the first one stays. Empty input already
    // fails at the header, with no clip.
    const struct {
        const char* name;
        QByteArray bytes;
        int result;
        int clips;
    } rows[] = {
        {"whole", good, 10, 2},
        {"cut short", good.left(good.size() - 7), 11, 1},
        {"a count beyond the bytes", hugeCount, 11, 0},
        {"another kind", withRecord([](QDataStream& s) { s << qint32(12) << QString(); }), 11, 1},
        {"unreadable xml", withRecord([](QDataStream& s) {
             // All ten fields are written here and in the entity row, so the stream itself holds
             // together and it is the XML text that makes the reader stop.
             s << qint32(10) << QStringLiteral("<VisualObject><ID>") << quint64(0) << QString() << QString()
               << QString() << QString() << Text(qvtl::QvID::Generate()) << Text(qvtl::QvID::Null()) << QByteArray();
         }),
         11, 1},
        {"an entity", withRecord([](QDataStream& s) {
             s << qint32(10) << QStringLiteral("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>") << quint64(0) << QString()
               << QString() << QString() << QString() << Text(qvtl::QvID::Generate()) << Text(qvtl::QvID::Null())
               << QByteArray();
         }),
         11, 1},
        {"a reference to an unknown clip",
         withRecord([](QDataStream& s) { s << qint32(11) << Text(qvtl::QvID::Generate()); }), 11, 1},
        {"an identifier that is no identifier",
         withRecord([](QDataStream& s) { s << qint32(11) << QStringLiteral("no id"); }), 11, 1},
        {"empty", QByteArray(), 11, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int clips = -1;
        EXPECT_EQ(read(row.bytes, clips), row.result);
        EXPECT_EQ(clips, row.clips);
    }
}

// An object written by its identifier (as the timeline's drags write them) reads back as the
// sequence's own clip; written whole, as a clip of its own with its fade, which pastes.
TEST_F(SequenceClipboardTest, ObjectsSerializedByIdentifierOrWholeReadBackAsTheirKindTells)
{
    const Clip a = Add(Video(0), 0, 10);
    const Clip b = Add(Video(1), 20, 40);
    // A transition with a clip on one side only: it hangs on the end of b, with null for the
    // missing neighbour.
    Video(1)->AddTransition(ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 6, 0),
                            b, nullptr);
    model->Reset();
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // The caller writes the header, count and then grab; SerializeAssets writes one object at
        // a time. The count has to match the number of calls that follow.
        stream << qint32(2) << qint32(7);
        SequenceCommon::SerializeAssets(*model, a, stream, 11);
        SequenceCommon::SerializeAssets(*model, b, stream, 10);
    }
    {
        // By identifier: the kind and the identifier's text, nothing more.
        QDataStream stream(bytes);
        qint32 count = 0, grab = 0, kind = 0;
        QString id;
        stream >> count >> grab >> kind >> id;
        EXPECT_EQ(count, 2);
        EXPECT_EQ(grab, 7);
        EXPECT_EQ(kind, 11);
        EXPECT_EQ(id, Text(a->ID()));
        // 32 hexadecimal digits and 4 hyphens, without braces.
        EXPECT_EQ(id.size(), 36);
    }
    QDataStream stream(bytes);
    SequenceCommon::SequenceClipboardRead read;
    ASSERT_EQ(SequenceCommon::ReadSequenceObjects(*model, stream, read), 10);
    EXPECT_TRUE(stream.atEnd());
    ASSERT_EQ(read.clips.size(), 2);
    EXPECT_EQ(read.header, 7);
    // Kind 11 is looked up in the sequence and gives the very same object. Kind 10 builds a second
    // object that still carries the identifier of b, so the two can be told apart by pointer but
    // not by ID.
    EXPECT_EQ(read.clips[0], a);
    EXPECT_NE(read.clips[1], b);
    EXPECT_EQ(read.clips[1]->ID(), b->ID());
    // The track indexes run parallel to the clips: entry 1 belongs to clips[1], which came from
    // video track 1.
    EXPECT_EQ(read.trackIndexes[1], 1u);
    ASSERT_TRUE(read.clips[1]->OutgoingTransition());
    EXPECT_EQ(read.clips[1]->OutgoingTransition()->Length(), 6);
    EXPECT_EQ(zdtest::SerializedText(*read.clips[1]), zdtest::SerializedText(*b));
}

TEST_F(SequenceClipboardTest, AClipWhoseAssetIsGoneIsLeftOutAndTheOthersPaste)
{
    const Clip a = Add(Video(0), 0, 10);
    auto other = ledra::SolidAsset::Create(L"Other", ledra::KespColor(0, 1, 0, 1, false), 20, 10, 1.0);
    project->Assets().All().PushBack(other);
    auto gone = ledra::AssetVisualObject::Create(other);
    gone->SetFrames(20, 30);
    Video(0)->InsertObject(gone);
    model->Reset();
    const auto mime = Copy({a, gone});
    // The asset goes after the copy and before the reading, so the bytes themselves are undamaged
    // and only the lookup of the asset can fail.
    project->Assets().All().Remove(other);
    QDataStream stream(mime->data(MimeFormat::SequenceObject()));
    SequenceCommon::SequenceClipboardRead read;
    // A clip whose asset cannot be found gives the same code as damaged bytes, and the clip read
    // before it is kept.
    EXPECT_EQ(SequenceCommon::ReadSequenceObjects(*model, stream, read), 11);
    ASSERT_EQ(read.clips.size(), 1);
    SequenceTools::PasteClips(model, mime.get(), 500, nullptr, SequenceTools::PasteOverlay);
    // The clip at (20, 30) is the original, which stays on the track. What is left out is its
    // copy, which would have been at (520, 530).
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{0, 10}, {20, 30}, {500, 510}}));
}

TEST_F(SequenceClipboardTest, CopyInOneDocumentPastesInAnother)
{
    const Clip a = Add(Video(0), 0, 10);
    model->Reset();
    const auto mime = Copy({a});
    // Built and called on the spot, so the settings do not outlive the creation of the project.
    auto secondProject = [&] {
        ledra::AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        return ledra::Project::Create(settings);
    }();
    // The same plane goes into the second project, because an ordinary clip brings only a
    // reference to its asset.
    secondProject->Assets().All().PushBack(plane);
    auto secondDocument = std::make_shared<KespDocument>();
    secondDocument->SetProject(secondProject);
    auto secondModel = ui::sequence::SequenceModel::Create(secondDocument);
    secondModel->Reset();
    SequenceTools::PasteClips(secondModel, mime.get(), 40, nullptr, SequenceTools::PasteOverlay);
    EXPECT_EQ(FramesOf(*secondProject->Sequence()->VideoTracks().front()), (Frames{{40, 50}}));
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{0, 10}}));
}

// A template clip's shot travels with the template shots it shows, however deep, each once; each
// paste plays a fresh copy of the clip's shot, and the shots it shows join a project that lacks
// them once.
TEST_F(SequenceClipboardTest, ATemplateClipTakesTheTemplateShotsItShowsAndEachPastePlaysAFreshCopy)
{
    const auto settings = project->Sequence()->Settings();
    // Makes a shot with one layer for each asset shown, and adds it to the project. The shown
    // assets must exist already, since a layer refers to them by identifier, so the shots below
    // are made from the inside out.
    const auto shotOf = [&](const wchar_t* name, bool isTemplate,
                            const std::vector<std::shared_ptr<ledra::AbstractAsset>>& shown) {
        auto shot = ledra::CompositionAsset::Create(name, settings);
        shot->SetTemplate(isTemplate);
        for (const auto& asset : shown) {
            auto layer = ledra::AssetLayer::Create(asset->ID(), L"Layer", 0, 50, true, true);
            layer->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
            shot->Layers().PushBack(layer);
        }
        project->Assets().All().PushBack(shot);
        return shot;
    };
    const auto inner = shotOf(L"Inner", true, {plane});
    const auto plain = shotOf(L"Plain", false, {plane});
    const auto middle = shotOf(L"Middle", true, {inner, plane, inner});
    // Inner can be reached three ways: twice through middle and once directly. It must still
    // travel once. Plain is shown as well but is no template, so it stays behind.
    const auto outer = shotOf(L"Outer", true, {middle, plain, inner});
    auto clip = ledra::AssetVisualObject::Create(outer);
    clip->SetFrames(0, 20);
    // The clip itself is marked as a template too, not just the shot it plays.
    clip->SetTemplate(true);
    Video(0)->InsertObject(clip);
    AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
    model->Reset();
    const auto mime = Copy({clip});

    qint32 grab = 0;
    const auto records = Decode(mime->data(MimeFormat::SequenceObject()), grab);
    ASSERT_EQ(records.size(), 1u);
    ledra::XmlDocument assets;
    ASSERT_TRUE(assets.Read(records.front().assets));
    QStringList carried;
    for (auto child = assets.RootElementNode().FirstChildNode(); !child.IsNull(); child = child.NextSiblingNode())
        carried << Text(ledra::XmlHelper::ReadQvID(child, QStringLiteral("ID")));
    ASSERT_FALSE(carried.isEmpty());
    // The clip's own shot comes first among the carried ones. The order of the others is left
    // open, so both lists are sorted before they are compared.
    EXPECT_EQ(carried.front(), Text(outer->ID()));
    carried.sort();
    QStringList expected{Text(outer->ID()), Text(middle->ID()), Text(inner->ID())};
    expected.sort();
    EXPECT_EQ(carried, expected);

    // The same project holds every shot: a paste adds only the fresh copy.
    const std::size_t before = project->Assets().All().size();
    SequenceTools::PasteClips(model, mime.get(), 100, nullptr, SequenceTools::PasteOverlay);
    EXPECT_EQ(project->Assets().All().size(), before + 1);

    // Another project holds only the plane and the plain shot.
    auto secondProject = ledra::Project::Create(settings);
    secondProject->Assets().All().PushBack(plane);
    secondProject->Assets().All().PushBack(plain);
    auto secondDocument = std::make_shared<KespDocument>();
    secondDocument->SetProject(secondProject);
    auto secondModel = ui::sequence::SequenceModel::Create(secondDocument);
    secondModel->Reset();
    std::vector<qvtl::QvID> played;
    for (const int frame : {100, 200}) {
        SCOPED_TRACE(frame);
        SequenceTools::PasteClips(secondModel, mime.get(), frame, nullptr, SequenceTools::PasteOverlay);
        const auto& track = *secondProject->Sequence()->VideoTracks().front();
        const auto pasted = track.Objects().FindOnFrame(frame);
        ASSERT_TRUE(pasted);
        const auto shot =
            std::dynamic_pointer_cast<ledra::CompositionAsset>(pasted->AssetInstance()->Asset(secondProject->Assets()));
        ASSERT_TRUE(shot);
        EXPECT_NE(shot->ID(), outer->ID());
        // Outer shows middle, plain and inner, one layer each. The fresh copy has a new identifier
        // but keeps those three layers.
        EXPECT_EQ(shot->Layers().size(), 3u);
        played.push_back(shot->ID());
        for (const auto& shown : {middle, inner})
            EXPECT_TRUE(secondProject->Assets().GetByID(shown->ID()))
                << QString::fromStdWString(shown->Name()).toStdString();
        EXPECT_FALSE(secondProject->Assets().GetByID(outer->ID()));
        // The project starts with 2 assets. The first paste adds middle, inner and the fresh copy,
        // which makes 5; the second finds middle and inner there and adds only another copy, which
        // makes 6.
        EXPECT_EQ(secondProject->Assets().All().size(), frame == 100 ? 5u : 6u);
    }
    // Each paste has a shot of its own, so editing one pasted clip's shot leaves the other one
    // alone.
    EXPECT_NE(played[0], played[1]);
}

TEST_F(SequenceClipboardTest, AnOverlayPasteClearsThePicksOfTheClipsItOverwritesInTheSequenceOnly)
{
    using Picks = std::vector<qvtl::QvID>;
    const qvtl::QvID none = qvtl::QvID::Null();
    // The first track: two clips the paste overwrites, picking each other, and one it leaves;
    // the second: clips that pick them.
    const Clip kept = zdtest::AddPicking(Video(0), 60, 80, {});
    const Clip second = zdtest::AddPicking(Video(0), 20, 40, {kept});
    const Clip first = zdtest::AddPicking(Video(0), 0, 20, {second});
    // First and second are to pick each other, but one has to be made before the other. Second is
    // made with kept as its pick and is pointed at first once that exists.
    second->BehaviorDazezov().At(0)->Properties()->SetStaticValue("layer0", ledra::PropertyValue(first->ID()));
    // The clip kept stands between the two that go, so the result has to be null, kept, null:
    // picks are cleared one by one and keep their places in the list.
    const Clip picking = zdtest::AddPicking(Video(1), 0, 100, {first, kept, second});
    const Clip late = zdtest::AddPicking(Video(1), 100, 120, {second});
    // Copied from later on the first track; each copy picks the clip the other one overwrites.
    const Clip copiedFirst = zdtest::AddPicking(Video(0), 200, 220, {second});
    const Clip copiedSecond = zdtest::AddPicking(Video(0), 220, 240, {first});
    model->Reset();
    const auto mime = Copy({copiedFirst, copiedSecond});
    ASSERT_TRUE(mime);
    const QString before = Saved();

    // The copies of (200, 220) and (220, 240) land on (0, 20) and (20, 40), exactly over first and
    // second, and end before kept at 60.
    SequenceTools::PasteClips(model, mime.get(), 0, Video(0), SequenceTools::PasteOverlay);

    ASSERT_EQ(FramesOf(*Video(0)), (Frames{{0, 20}, {20, 40}, {60, 80}, {200, 220}, {220, 240}}));
    const Clip pastedFirst = Video(0)->Objects().At(0);
    const Clip pastedSecond = Video(0)->Objects().At(1);
    // Same frames as before, so the pointers are what proves that the overwritten clips were
    // replaced.
    ASSERT_NE(pastedFirst, first);
    ASSERT_NE(pastedSecond, second);
    // The copy pasted first loses its pick when the other overwritten clip goes; the one pasted
    // later keeps it, its clip having gone before it came. Of the overwritten clips, the one that
    // went first was out of the sequence when the other went, and keeps its pick.
    const bool firstWentFirst = zdtest::PicksOf(*pastedFirst) == Picks{none};
    // Which overwritten clip goes first is not fixed, so it is taken from the result, and the four
    // picks that depend on it then have to agree with it. The same check runs again after the
    // redo, with the order found the first time.
    const auto expectPasted = [&](const char* when) {
        SCOPED_TRACE(when);
        // If first goes first, second is still in the sequence and loses its pick of first. The
        // copy placed then picks second and loses that pick when second goes. By that time first
        // is out of the sequence and keeps its pick, and the later copy arrives after the clearing
        // for first and keeps its own.
        EXPECT_EQ(zdtest::PicksOf(*pastedFirst), firstWentFirst ? Picks{none} : Picks{second->ID()});
        EXPECT_EQ(zdtest::PicksOf(*pastedSecond), firstWentFirst ? Picks{first->ID()} : Picks{none});
        EXPECT_EQ(zdtest::PicksOf(*first), firstWentFirst ? Picks{second->ID()} : Picks{none});
        EXPECT_EQ(zdtest::PicksOf(*second), firstWentFirst ? Picks{none} : Picks{first->ID()});
        EXPECT_EQ(zdtest::PicksOf(*picking), (Picks{none, kept->ID(), none}));
        EXPECT_EQ(zdtest::PicksOf(*late), (Picks{none}));
        // The sources of the copy are still in the sequence.
        EXPECT_EQ(zdtest::PicksOf(*copiedFirst), (Picks{none}));
        EXPECT_EQ(zdtest::PicksOf(*copiedSecond), (Picks{none}));
    };
    expectPasted("pasted");
    EXPECT_EQ(LastStep(), QStringLiteral("Paste Asset Instances"));

    Stack().undo();
    EXPECT_EQ(Saved(), before);
    // The overwritten clips are compared directly as well, since their picks were changed while
    // they were on their way out of the sequence.
    EXPECT_EQ(zdtest::PicksOf(*first), (Picks{second->ID()}));
    EXPECT_EQ(zdtest::PicksOf(*second), (Picks{first->ID()}));
    EXPECT_EQ(zdtest::PicksOf(*picking), (Picks{first->ID(), kept->ID(), second->ID()}));
    EXPECT_EQ(zdtest::PicksOf(*late), (Picks{second->ID()}));
    EXPECT_EQ(zdtest::PicksOf(*copiedFirst), (Picks{second->ID()}));
    EXPECT_EQ(zdtest::PicksOf(*copiedSecond), (Picks{first->ID()}));
    Stack().redo();
    expectPasted("redone");
}

// While the viewer was the last active panel, a selected text clip whose text is being edited
// takes Copy, Cut, Select All and Paste for its text, and the clips stay as they are; with
// another panel last active the same selection copies the clips.
TEST_F(SequenceClipboardTest, AnEditedTextClipTakesCopyCutSelectAllAndPasteWhileTheViewerWasLastActive)
{
    const auto box = ledra::TextBox::Create();
    box->SetText(L"Hello");
    const auto text = ledra::TextVisualObject::Create(box);
    text->SetFrames(0, 20);
    Video(0)->InsertObject(text);
    const Clip other = Add(Video(1), 0, 10);
    model->Reset();
    // "Hel" selected.
    box->SetSelectionStart(box->Tokens().Head()->Next());
    // The head token stands before the first letter, so one step reaches H and three steps reach
    // the first l. The end token belongs to the selection, which is why the cut below leaves "lo".
    box->SetSelectionEnd(box->Tokens().Head()->Next()->Next()->Next());
    // The selected clip takes the commands only while its text is being edited.
    box->SetEditingMode(true);
    Select({text, other});
    // The last active panel is a number in the project's metadata, stored under the project's own
    // identifier. Writing it here stands in for the user activating a panel.
    const auto lastActive = [&](int panel) { project->Metadata().SetIntegerValue(project->ID(), 11002, panel); };
    lastActive(PanelTypeViewer);
    // Checked before the commands: if no text box were active, they would act on the clips and the
    // later failures would be harder to read.
    ASSERT_EQ(SequenceTools::ActiveTextBox(model), box);
    const int steps = Stack().count();

    const std::unique_ptr<QMimeData> copied(SequenceTools::CopyClips(model));
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->hasFormat(TextTools::TokensMimeType()));
    EXPECT_FALSE(copied->hasFormat(MimeFormat::SequenceObject()));
    EXPECT_EQ(Stack().count(), steps);

    const std::unique_ptr<QMimeData> cut(SequenceTools::CutClips(model));
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->hasFormat(TextTools::TokensMimeType()));
    EXPECT_FALSE(cut->hasFormat(MimeFormat::SequenceObject()));
    EXPECT_EQ(box->Text(), L"lo");
    // One step for the cut, after the copy added none. The text clip keeps its frames even though
    // part of its text is gone.
    EXPECT_EQ(Stack().count(), steps + 1);
    EXPECT_EQ(LastStep(), QStringLiteral("Cut Text"));
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{0, 20}}));
    EXPECT_EQ(FramesOf(*Video(1)), (Frames{{0, 10}}));

    SequenceTools::PasteAttributes(model, cut.get());
    // The text is "lo" plus the three letters pasted back. The letters have to be together, but
    // where they went in is left open.
    EXPECT_EQ(box->Text().size(), 5u);
    EXPECT_NE(box->Text().find(L"Hel"), std::wstring::npos);

    SequenceTools::SelectAll(model);
    // Both clips were selected already, so this count shows that the selection of clips was kept.
    // That the whole text was selected shows in the next cut, which empties it.
    EXPECT_EQ(SequenceTools::SelectedSequenceObjects(*model).size(), 2u);
    // The cut returns data that the caller owns. Only the effect on the text matters here, so the
    // data is deleted at once.
    delete SequenceTools::CutClips(model);
    EXPECT_EQ(box->Text(), L"");
    EXPECT_EQ(FramesOf(*Video(0)), (Frames{{0, 20}}));

    // The clip is still selected and its text still in editing mode. The change of panel alone
    // sends the copy back to the clips.
    lastActive(PanelTypeEditor);
    EXPECT_FALSE(SequenceTools::ActiveTextBox(model));
    const std::unique_ptr<QMimeData> clips(SequenceTools::CopyClips(model));
    ASSERT_TRUE(clips);
    EXPECT_TRUE(clips->hasFormat(MimeFormat::SequenceObject()));
    EXPECT_FALSE(clips->hasFormat(TextTools::TokensMimeType()));
}

/// Masks and effects on the clipboard, pasted onto the clips of the selection.
class SequencePasteAttributesTest : public SequenceClipboardTest {
protected:
    void SetUp() override
    {
        SequenceClipboardTest::SetUp();
        // WarningBox is shared by the whole process, so the old function is kept and restored in
        // TearDown. The replacement captures this fixture and must not stay in place once the
        // fixture is gone. It also keeps a warning from opening a modal box that would wait for a
        // click.
        savedWarning = ui::composition::CompositionTools::WarningBox;
        ui::composition::CompositionTools::WarningBox =
            [this](QWidget*, const QString& text, QMessageBox::StandardButtons, const QString&) { warnings << text; };
    }
    void TearDown() override
    {
        // Restored before the base fixture takes its own things down.
        ui::composition::CompositionTools::WarningBox = savedWarning;
        SequenceClipboardTest::TearDown();
    }
    // The cast is not checked at run time, so this is for visual clips only; a sound clip must not
    // be passed. The reference points into the clip and lasts as long as the clip does.
    static ledra::VisualObject::MaskList& Masks(const Clip& clip)
    {
        return std::static_pointer_cast<ledra::VisualObject>(clip)->Masks();
    }
    static QStringList MaskNames(const Clip& clip)
    {
        QStringList names;
        for (const auto& mask : Masks(clip))
            names << QString::fromStdWString(mask->Name());
        return names;
    }
    static std::shared_ptr<ledra::Mask> NewMask(const wchar_t* name)
    {
        return ledra::Mask::Create(qvtl::QvID::Null(), name);
    }
    // The first argument is the plug-in's identifier, as the curves test shows by passing a real
    // one. Here it is newly generated, so these effects carry a name but belong to no known
    // plug-in.
    static std::shared_ptr<ledra::EffectInstance> NewEffect(const wchar_t* name)
    {
        return ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::VisualEffect, 1, name);
    }
    std::function<void(QWidget*, const QString&, QMessageBox::StandardButtons, const QString&)> savedWarning;
    QStringList warnings;
};

/// The records of a copy as text, one field a line, every identifier but the null one
/// numbered in the order it first appears, so that the text stays the same from run to run.
QString RecordsText(const QByteArray& bytes)
{
    qint32 grab = 0;
    QStringList lines;
    for (const auto& r : Decode(bytes, grab))
        lines << QString::number(r.kind) << r.xml << QString::number(r.track) << r.incomingXml << r.incomingPlugin
              << r.outgoingXml << r.outgoingPlugin << r.id << r.linked << QString::fromUtf8(r.assets) << "----";
    QString text = QString::number(grab) + QLatin1Char('\n') + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    // Matches the bare form of an identifier, groups of 8, 4, 4, 4 and 12 hexadecimal digits,
    // wherever it occurs, inside the XML as well as in the fields of its own.
    static const QRegularExpression id(
        QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}"));
    QHash<QString, int> numbers;
    QString numbered;
    int at = 0;
    // Rebuilds the text piece by piece: what lies between the last match and this one is taken
    // over, then the identifier is replaced. The position at is always the end of the last match.
    for (auto it = id.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        numbered += text.midRef(at, match.capturedStart() - at);
        const QString found = match.captured();
        // The null identifier stays readable, so a missing plug-in or link remains visible. Any
        // other one is looked up first: the first to appear finds an empty table and becomes #1,
        // the next new one #2, and a repeated one keeps its number because the same value is
        // inserted again.
        if (found == Text(qvtl::QvID::Null()))
            numbered += found;
        else
            numbered +=
                QStringLiteral("#%1").arg(numbers.insert(found, numbers.value(found, numbers.size() + 1)).value());
        at = match.capturedEnd();
    }
    // The rest after the last match; without any match this is the whole text.
    return numbered + text.midRef(at);
}

TEST_F(SequencePasteAttributesTest, ACopyOfClipsWithMasksKeyFramesEffectsAndADissolveWritesTheRecordedText)
{
    // One clip a track, so that the records come in one order; the dissolve to a clip left
    // behind goes with its clip.
    const Clip first = Add(Video(1), 0, 50);
    const Clip second = Add(Video(1), 50, 100);
    const Clip audio = Add<ledra::AssetAudioObject>(Audio(0), 0, 50);
    Link(first, audio);
    // Second is not copied, so the dissolve can only travel in the outgoing fields of the first
    // clip's record.
    Video(1)->AddTransition(
        ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 10, -5), first, second);
    // Texts the markup must escape, characters beyond ASCII, numbers at the edges of their forms.
    const auto mask = NewMask(L"Mask <1> & \"\u00e9\u4e2d\"\tend");
    auto& properties = *mask->Properties();
    properties.SetStaticValue("scale", ledra::PropertyValue(ledra::Scale3D(1e16, 0.1, -2.5)));
    properties.SetStaticValue("color", ledra::PropertyValue(ledra::KespColor(0.5f, 1e-7f, 0.0f, 1.0f, false)));
    properties.SetStaticValue("inverted", ledra::PropertyValue(true));
    properties.SetStaticValue("blendMode", ledra::PropertyValue(-3));
    auto& position = properties.KeyFrames("position");
    // 0.1f has no exact binary form, -0.0f differs from zero in its sign alone, and 3.4028235e38f
    // is the largest finite float. The recorded text fixes how each of them is written.
    position.Add(ledra::KeyFrame::Create(0, ledra::PropertyValue(qvtl::matl::QvPoint<2, float>{0.1f, -0.0f}), 0));
    position.Add(
        ledra::KeyFrame::Create(1000, ledra::PropertyValue(qvtl::matl::QvPoint<2, float>{1e-7f, 3.4028235e38f}), 2));
    properties.KeyFrames("opacity").Add(ledra::KeyFrame::Create(500, ledra::PropertyValue(33.333333f), 1));
    Masks(first).PushBack(mask);
    first->Dazezov().PushBack(NewEffect(L"Glow \u00fc"));
    model->Reset();
    const auto mime = Copy({first, audio});
    ASSERT_TRUE(mime);
    const QString text = RecordsText(mime->data(MimeFormat::SequenceObject()));
    // The recorded text is compared character by character, so a change in field order, number
    // format or escaping shows up here, even one that the reader would accept.
    QFile recorded(QStringLiteral(ZD_TEST_DATA_DIR "/copied-clips.txt"));
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly)) << recorded.fileName().toStdString();
    const QString expected = QString::fromUtf8(recorded.readAll());
    EXPECT_EQ(text.toStdString(), expected.toStdString());
    // What the reading gives back writes the same text again.
    QDataStream stream(mime->data(MimeFormat::SequenceObject()));
    SequenceCommon::SequenceClipboardRead read;
    ASSERT_EQ(SequenceCommon::ReadSequenceObjects(*model, stream, read), 10);
    ASSERT_EQ(read.clips.size(), 2);
    // The records come as audio track 0, then video track 1, so the visual clip is clips[1]. The
    // unchecked cast depends on that.
    const auto readMask = std::static_pointer_cast<ledra::VisualObject>(read.clips[1])->Masks();
    ASSERT_EQ(readMask.size(), 1u);
    EXPECT_EQ(readMask[0]->Name(), mask->Name());
    EXPECT_EQ(zdtest::SerializedText(*readMask[0]->Properties()), zdtest::SerializedText(*mask->Properties()));
}

TEST_F(SequencePasteAttributesTest, ManyClipsOfGrowingSizeCopyAsTheStreamsOwnStringsAndReadBackWhole)
{
    // The first clip is the smallest, so that the later ones outgrow any room the first one
    // suggests; names beyond ASCII, key frames, effects and dissolves in between.
    std::vector<Clip> clips;
    for (int i = 0; i < 60; ++i) {
        // Even numbers go on video track 0 and odd ones on track 1, 30 clips each, end to end: i =
        // 5 gives track 1 and the frames 20 to 30. The last clips end at frame 300.
        const Clip clip = Add(Video(static_cast<std::size_t>(i % 2)), (i / 2) * 10, (i / 2) * 10 + 10);
        // Clip i has i / 6 masks with i key frames each: none for the first six clips, and 9 masks
        // of 59 key frames for the last one.
        for (int m = 0; m < i / 6; ++m) {
            const auto mask = NewMask(m % 2 ? L"Mask \u00e9\u4e2d <&>" : L"Mask");
            auto& position = mask->Properties()->KeyFrames("position");
            for (int k = 0; k < i; ++k)
                position.Add(ledra::KeyFrame::Create(
                    k * 3, ledra::PropertyValue(qvtl::matl::QvPoint<2, float>{0.5f * k, -1.0f / (k + 1)}), 1));
            Masks(clip).PushBack(mask);
        }
        if (i % 3 == 0)
            clip->Dazezov().PushBack(NewEffect(i % 2 ? L"Glow \u00fc" : L"Glow"));
        // Takes i = 4, 5, 8, 9 and so on up to 56, 57. Clip i - 2 is the neighbour before it on
        // the same track. With every other pair left out, a clip has a transition on one side at
        // most.
        if (i >= 2 && i % 4 < 2)
            Video(static_cast<std::size_t>(i % 2))
                ->AddTransition(
                    ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 4, -2),
                    clips[static_cast<std::size_t>(i - 2)], clip);
        clips.push_back(clip);
    }
    model->Reset();
    const auto mime = Copy(QList<Clip>(clips.begin(), clips.end()));
    ASSERT_TRUE(mime);
    const QByteArray bytes = mime->data(MimeFormat::SequenceObject());

    // Every field again through the stream's own writing gives the same bytes.
    qint32 grab = 0;
    const auto records = Decode(bytes, grab);
    ASSERT_EQ(records.size(), clips.size());
    QByteArray expected;
    {
        // The fields go out through the operators that Decode reads them with, so this catches a
        // writer whose bytes can be read but are not what the stream itself would produce, such as
        // another form of an empty string.
        QDataStream out(&expected, QIODevice::WriteOnly);
        out << qint32(records.size()) << grab;
        for (const auto& r : records)
            out << r.kind << r.xml << r.track << r.incomingXml << r.incomingPlugin << r.outgoingXml << r.outgoingPlugin
                << r.id << r.linked << r.assets;
    }
    EXPECT_EQ(bytes.size(), expected.size());
    // Compared inside EXPECT_TRUE, so a mismatch does not print two very long byte arrays. The
    // sizes before it give a first hint.
    EXPECT_TRUE(bytes == expected);

    // Each record holds its clip's own text, and reads back as a clip that writes it again.
    QHash<QString, Clip> byId;
    for (const Clip& clip : clips)
        byId.insert(Text(clip->ID()), clip);
    int transitions = 0;
    for (const auto& r : records) {
        ASSERT_TRUE(byId.contains(r.id));
        EXPECT_EQ(r.xml, zdtest::SerializedText(*byId.value(r.id)));
        // Only the incoming side is counted, so a dissolve between two copied clips counts once,
        // at its second clip.
        transitions += r.incomingXml.isEmpty() ? 0 : 1;
    }
    // The dissolves above were made for 14 values of i divisible by 4, from 4 to 56, and for the
    // 14 values that follow them.
    EXPECT_EQ(transitions, 28);
    QDataStream stream(bytes);
    SequenceCommon::SequenceClipboardRead read;
    ASSERT_EQ(SequenceCommon::ReadSequenceObjects(*model, stream, read), 10);
    ASSERT_EQ(read.clips.size(), static_cast<int>(clips.size()));
    for (int i = 0; i < read.clips.size(); ++i) {
        // The records come by track and start, not in the order of the vector, so the original is
        // found through the copied identifier. The list copiedIds runs parallel to the clips.
        const Clip& original = byId.value(Text(read.copiedIds[i]));
        ASSERT_TRUE(original);
        // The read clip and its effects belong to nothing until they are pasted; the rest is
        // the same.
        static const QRegularExpression parent(QStringLiteral("<ParentTimelineID>[^<]*</ParentTimelineID>"));
        // Takes the text by value and so leaves the caller's string alone. The element is removed
        // from both sides, because the original has a parent and the read clip has none.
        const auto unparented = [](QString text) { return text.replace(parent, QString()).toStdString(); };
        EXPECT_EQ(unparented(zdtest::SerializedText(*read.clips[i])), unparented(zdtest::SerializedText(*original)))
            << i;
        EXPECT_EQ(static_cast<bool>(read.clips[i]->IncomingTransition()),
                  static_cast<bool>(original->IncomingTransition()));
    }
}

TEST_F(SequencePasteAttributesTest, MasksGoToTheEndOfEveryVisualClipOfTheSelectionAStepEachAndWinOverEffects)
{
    const Clip a = Add(Video(0), 0, 10);
    const Clip b = Add(Video(0), 20, 30);
    const Clip c = Add(Video(1), 0, 10);
    const Clip sound = Add<ledra::AssetAudioObject>(Audio(0), 0, 10);
    // One clip has a mask beforehand, which shows that pasted masks go after the existing ones.
    Masks(a).PushBack(NewMask(L"Kept"));
    model->Reset();
    QMimeData data;
    // Both formats are on the clipboard at once. The masks are pasted and the effects are ignored,
    // as the empty effect list of a shows below.
    data.setData(MimeFormat::Mask(), ClipboardUtilities::WriteMasks({NewMask(L"One"), NewMask(L"Two")}));
    data.setData(MimeFormat::SequenceVisualEffectInstance(),
                 ClipboardUtilities::WriteEffectInstances({NewEffect(L"Blur")}));
    Select({a, b, c, sound});
    const QString before = Saved();
    const int steps = Stack().count();
    Record();
    SequenceTools::PasteAttributes(model, &data);

    // Two masks on three visual clips make six steps, one for each mask on each clip. Pasted
    // effects, by contrast, share one step. The selected sound clip takes no mask and adds no
    // step.
    ASSERT_EQ(Stack().count(), steps + 6);
    for (int i = steps; i < steps + 6; ++i)
        EXPECT_EQ(Stack().text(i), QStringLiteral("Add Mask"));
    EXPECT_EQ(MaskNames(a), (QStringList{"Kept", "One", "Two"}));
    EXPECT_EQ(MaskNames(b), (QStringList{"One", "Two"}));
    EXPECT_EQ(MaskNames(c), (QStringList{"One", "Two"}));
    EXPECT_TRUE(a->Dazezov().empty());
    // The six copies, each its own object, are the new selection.
    ASSERT_EQ(messages.Only("S").size(), 1u);
    QList<qvtl::QvID> copies;
    for (const Clip& clip : {a, b, c})
        for (const auto& mask : Masks(clip))
            if (mask->Name() != L"Kept")
                copies << mask->ID();
    const QList<qvtl::QvID> selected = messages.lastSelection.value(TypeMask);
    // Together with the loop below this shows six different identifiers: copies that shared one
    // could not fill a list of six while each is found in it.
    EXPECT_EQ(selected.size(), 6);
    for (const qvtl::QvID& copy : copies)
        EXPECT_TRUE(selected.contains(copy));
    EXPECT_TRUE(warnings.isEmpty());
    // A step was made for each mask on each clip, so it takes six undos to get back to the saved
    // text.
    for (int i = 0; i < 6; ++i)
        Stack().undo();
    EXPECT_EQ(Saved(), before);
}

// Masks are copied in the order of their rows, whatever the order they were selected in, with
// or without their clips, and after a copy of clips alone has left the rows as they were.
TEST_F(SequencePasteAttributesTest, MasksAreCopiedInTheOrderOfTheirRowsWithOrWithoutTheirClips)
{
    const Clip a = Add(Video(0), 0, 10);
    const Clip b = Add(Video(0), 20, 30);
    const auto first = NewMask(L"First");
    const auto second = NewMask(L"Second");
    const auto third = NewMask(L"Third");
    Masks(a).PushBack(first);
    Masks(b).PushBack(second);
    model->Reset();
    // An empty list stands both for no data at all and for data without masks, which is what a
    // copy of clips alone gives.
    const auto copiedNames = [this] {
        const std::unique_ptr<QMimeData> mime(SequenceTools::CopyClips(model));
        QStringList names;
        if (!mime || !mime->hasFormat(MimeFormat::Mask()))
            return names;
        QString failure;
        for (const auto& mask : ClipboardUtilities::ReadMasks(mime->data(MimeFormat::Mask()), failure))
            names << QString::fromStdWString(mask->Name());
        return names;
    };
    const struct {
        const char* name;
        bool withClips;
    } rows[] = {{"masks alone", false}, {"masks with their clips", true}};
    for (const auto& row : rows) {
        SelectIds({{TypeVisualClip, {a->ID(), b->ID()}}});
        EXPECT_TRUE(copiedNames().isEmpty()) << row.name;
        // A mask whose row comes between the others, added after the copy of the clips.
        CommonModel::Push(model, new AppendMaskCmd(model, third, a));
        // Neither the masks nor the clips are listed in row order. The rows run through a, with
        // First and Third, and then b, with Second, and the copy has to follow them.
        QHash<int, QList<qvtl::QvID>> selection{{TypeMask, {second->ID(), third->ID(), first->ID()}}};
        if (row.withClips)
            selection.insert(TypeVisualClip, {b->ID(), a->ID()});
        SelectIds(selection);
        EXPECT_EQ(copiedNames(), (QStringList{"First", "Third", "Second"})) << row.name;
        // Takes the third mask away again, so the next row of the table starts with the same two
        // masks.
        Stack().undo();
        EXPECT_EQ(MaskNames(a), QStringList{"First"}) << row.name;
    }
}

TEST_F(SequencePasteAttributesTest, ASelectedMaskNamesItsClipAndNoClipPastesNothing)
{
    const Clip a = Add(Video(0), 0, 10);
    const Clip b = Add(Video(0), 20, 30);
    const auto held = NewMask(L"Held");
    Masks(b).PushBack(held);
    model->Reset();
    QMimeData data;
    data.setData(MimeFormat::Mask(), ClipboardUtilities::WriteMasks({NewMask(L"One")}));

    // No clip is selected, only a mask on b. The paste goes to the clip that holds the mask,
    // behind that mask, and a stays as it was.
    SelectIds({{TypeMask, {held->ID()}}});
    SequenceTools::PasteAttributes(model, &data);
    EXPECT_TRUE(MaskNames(a).isEmpty());
    EXPECT_EQ(MaskNames(b), (QStringList{"Held", "One"}));

    Select({});
    const QString before = Saved();
    const int steps = Stack().count();
    Record();
    SequenceTools::PasteAttributes(model, &data);
    // With no clip to receive the masks there is no step, no change and no new selection.
    EXPECT_EQ(Stack().count(), steps);
    EXPECT_EQ(Saved(), before);
    EXPECT_TRUE(messages.Only("S").empty());
}

TEST_F(SequencePasteAttributesTest, EffectsGoOntoTheClipsThatTakeThemInOneStep)
{
    const Clip a = Add(Video(0), 0, 10);
    const Clip b = Add(Video(1), 0, 10);
    const Clip sound = Add<ledra::AssetAudioObject>(Audio(0), 0, 10);
    model->Reset();
    QMimeData data;
    data.setData(MimeFormat::SequenceVisualEffectInstance(),
                 ClipboardUtilities::WriteEffectInstances({NewEffect(L"Blur"), NewEffect(L"Glow")}));
    Select({a, b, sound});
    const int steps = Stack().count();
    Record();
    SequenceTools::PasteAttributes(model, &data);

    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QStringLiteral(" | ")).toStdString();
    // Four effects are added to two clips in one step, so a single undo below empties both clips.
    EXPECT_EQ(Stack().count(), steps + 1);
    EXPECT_EQ(LastStep(), QStringLiteral("Paste Effect(s)"));
    for (const Clip& clip : {a, b}) {
        ASSERT_EQ(clip->Dazezov().size(), 2u);
        EXPECT_EQ(clip->Dazezov()[0]->Name(), L"Blur");
        EXPECT_EQ(clip->Dazezov()[1]->Name(), L"Glow");
    }
    // The sound clip is part of the selection but takes no visual effects. It is passed over
    // without a warning.
    EXPECT_TRUE(sound->Dazezov().empty());
    EXPECT_EQ(messages.lastSelection.value(TypeVisualEffect).size(), 4);
    Stack().undo();
    EXPECT_TRUE(a->Dazezov().empty());
    EXPECT_TRUE(b->Dazezov().empty());
}

TEST_F(SequencePasteAttributesTest, ACopiedPropertyRowPastesOntoTheSelectedRowOfAnotherClipUnlessAnEffectIsSelected)
{
    const Clip a = Add(Video(0), 0, 10);
    const Clip b = Add(Video(0), 20, 30);
    const auto effect = NewEffect(L"Glow");
    effect->SetParentID(a->ID());
    a->Dazezov().PushBack(effect);
    // Differs from the 100 that opacity has by itself, which is the value b returns to after the
    // undo.
    a->Properties()->SetStaticValue("opacity", ledra::PropertyValue(30.0f));
    model->Reset();
    // Finds the row through the clip's identifier and the property's name. If there is no row, the
    // check fails and the null identifier is returned, so the test goes on instead of following a
    // null pointer.
    const auto opacityRow = [this](const Clip& clip) {
        const auto row = model->ItemForKey(TreeItem::MakePropertyKey(clip->ID(), "opacity"));
        EXPECT_TRUE(row);
        return row ? row->ID() : qvtl::QvID::Null();
    };
    const auto opacity = [](const Clip& clip) { return boost::get<float>(clip->Properties()->StaticValue("opacity")); };

    // A selected effect is what is copied; the row's value stays behind.
    SelectIds({{TypePropertyRow, {opacityRow(a)}}, {TypeVisualEffect, {effect->ID()}}});
    const std::unique_ptr<QMimeData> withEffect(SequenceTools::CopyClips(model));
    ASSERT_TRUE(withEffect);
    EXPECT_TRUE(withEffect->hasFormat(MimeFormat::SequenceVisualEffectInstance()));
    EXPECT_FALSE(withEffect->hasFormat(MimeFormat::PropertyManager()));

    SelectIds({{TypePropertyRow, {opacityRow(a)}}});
    const std::unique_ptr<QMimeData> copy(SequenceTools::CopyClips(model));
    ASSERT_TRUE(copy);
    // The property format is the only one present: a selected row copies its value and not the
    // clip it belongs to.
    EXPECT_EQ(copy->formats(), QStringList{MimeFormat::PropertyManager()});

    SelectIds({{TypePropertyRow, {opacityRow(b)}}});
    const int steps = Stack().count();
    SequenceTools::PasteAttributes(model, copy.get());
    ASSERT_EQ(Stack().count(), steps + 1);
    EXPECT_EQ(LastStep(), QStringLiteral("Paste Properties"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(' ').toStdString();
    EXPECT_EQ(opacity(b), 30.0f);
    EXPECT_EQ(opacity(a), 30.0f);
    Stack().undo();
    EXPECT_EQ(opacity(b), 100.0f);
}

/// Copy on a clip effect's curve row writes the curve; pasted onto the same row of another
/// clip it gives that curve the copied points, in one step that undo takes back.
TEST_F(SequencePasteAttributesTest, ACopiedCurveRowPastesItsPointsOntoTheCurveOfAnotherClip)
{
    using Point2 = qvtl::matl::QvPoint<2, float>;
    // The Curves plug-in's controls show the red curve's row.
    const auto curvesPlugin = ledra::testkit::TestControlsPlugin::Curves();
    const auto curvesOn = [&](const Clip& clip) {
        auto effect = ledra::EffectInstance::Create(ledra::BuiltIn2DPluginQvID::Curves2DPluginID,
                                                    ledra::EffectInstance::VisualEffect, 1, L"Curves");
        // The plug-in is attached before the effect's data is asked for, since the curve is taken
        // from that data. Curve number 1 is the red one, whose row is looked up as curvesPath_red
        // below.
        effect->AttachPlugin(*curvesPlugin);
        effect->SetParentID(clip->ID());
        clip->Dazezov().PushBack(effect);
        return std::dynamic_pointer_cast<ledra::Curves2DInstanceData>(effect->EffectInstanceData())->CurvePath(1);
    };
    const Clip a = Add(Video(0), 0, 10);
    const Clip b = Add(Video(0), 20, 30);
    const ledra::MotionPathPtr copied = curvesOn(a), target = curvesOn(b);
    ASSERT_TRUE(copied && target);
    // A fresh curve has just its two end points. The new ones go in at 1 and 2, between them, so
    // the points stay in order from left to right.
    copied->Points().Insert(1, ledra::PathPoint::Create(copied->ID(), Point2{0.25f, 0.6f}));
    copied->Points().Insert(2, ledra::PathPoint::Create(copied->ID(), Point2{0.75f, 0.1f}));
    model->Reset();
    const auto curveRow = [this](const ledra::MotionPathPtr& curve) {
        // The row's key is built from the curve's parent and not from the clip.
        const auto row = model->ItemForKey(TreeItem::MakePropertyKey(curve->ParentID(), "curvesPath_red"));
        EXPECT_TRUE(row);
        return row ? row->ID() : qvtl::QvID::Null();
    };
    const auto positions = [](const ledra::MotionPath& path) {
        std::vector<std::pair<float, float>> at;
        for (const auto& point : path.Points()) {
            // boost::get throws if the value is of another type, so a position that is not a
            // two-dimensional point ends the test here.
            const auto p = boost::get<Point2>(point->Properties()->StaticValue("position"));
            at.emplace_back(p.x, p.y);
        }
        return at;
    };
    const auto before = positions(*target);
    ASSERT_EQ(before.size(), 2u);
    const std::vector<std::pair<float, float>> expected{before[0], {0.25f, 0.6f}, {0.75f, 0.1f}, before[1]};
    ASSERT_EQ(positions(*copied), expected);

    SelectIds({{TypePropertyRow, {curveRow(copied)}}});
    const std::unique_ptr<QMimeData> copy(SequenceTools::CopyClips(model));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->hasFormat(MimeFormat::CurveMotionPath()));

    SelectIds({{TypePropertyRow, {curveRow(target)}}});
    const int steps = Stack().count();
    SequenceTools::PasteAttributes(model, copy.get());
    ASSERT_EQ(Stack().count(), steps + 1);
    EXPECT_EQ(LastStep(), QStringLiteral("Paste Properties"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(' ').toStdString();
    // The points the target lacked are added after its own, as the composite shot's paste does.
    auto pasted = positions(*target);
    // Pairs sort by x and then by y. The pasted points stand behind the target's own two, and
    // sorting puts them in the order of the expected list without fixing where the paste stores
    // them.
    std::sort(pasted.begin(), pasted.end());
    EXPECT_EQ(pasted, expected);
    EXPECT_EQ(positions(*copied), expected);

    Stack().undo();
    EXPECT_EQ(positions(*target), before);
    EXPECT_EQ(positions(*copied), expected);
}

TEST_F(SequencePasteAttributesTest, PasteIsOfferedWhenTheSelectionHasSomewhereToPutIt)
{
    const Clip picture = Add(Video(0), 0, 10);
    const Clip sound = Add<ledra::AssetAudioObject>(Audio(0), 0, 10);
    const auto held = NewMask(L"Held");
    Masks(picture).PushBack(held);
    model->Reset();
    // Each format gets the same four zero bytes, so the different answers below can only come from
    // the format and the selection.
    const auto data = [](const QString& format) {
        auto mime = std::make_shared<QMimeData>();
        mime->setData(format, QByteArray(4, '\0'));
        return mime;
    };
    const QString masks = MimeFormat::Mask();
    const QString effects = MimeFormat::SequenceAudioEffectInstance();
    const QString properties = MimeFormat::PropertyManager();
    // A selected mask counts as its clip, and a sound clip is no place for masks but is one for
    // audio effects. Properties need a selected property row; the clip alone is not enough.
    const struct {
        const char* name;
        QString format;
        Selection selection;
        bool offered;
    } cases[] = {
        {"masks, nothing selected", masks, {}, false},
        {"masks, a mask of the clip selected", masks, {{TypeMask, {held->ID()}}}, true},
        {"masks, only a sound clip selected", masks, {{TypeAudioClip, {sound->ID()}}}, false},
        {"effects, a sound clip selected", effects, {{TypeAudioClip, {sound->ID()}}}, true},
        {"effects, nothing selected", effects, {}, false},
        {"properties, a clip selected", properties, {{TypeVisualClip, {picture->ID()}}}, false},
        {"properties, a property row selected", properties, {{TypePropertyRow, {qvtl::QvID::Generate()}}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SelectIds(c.selection);
        EXPECT_EQ(SequenceCommon::CanPasteMimeData(model, *data(c.format)), c.offered);
    }
}

TEST_F(SequencePasteAttributesTest, ADamagedMaskListPastesWhatWasReadAndSaysSo)
{
    const Clip a = Add(Video(0), 0, 10);
    model->Reset();
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // Three masks are announced, but only the first is good: the second has broken XML and the
        // third is not there. The first is still pasted, and the trouble is reported in one
        // warning instead of one for each mask.
        stream << qint32(3) << ClipboardUtilities::XmlText(*NewMask(L"Good")) << QStringLiteral("<Mask><unclosed>");
    }
    QMimeData data;
    data.setData(MimeFormat::Mask(), bytes);
    Select({a});
    SequenceTools::PasteAttributes(model, &data);
    EXPECT_EQ(MaskNames(a), (QStringList{"Good"}));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.front().startsWith(QStringLiteral("One or more items could not be pasted")));
}

TEST(PasteConflictsDialogTest, TheDialogShowsItsRowsAndTheirTexts)
{
    auto* dialog = new PasteConflictsDialog(nullptr);
    // Switched off so that closing does not delete the dialog, which belongs to the unique_ptr
    // below.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    std::unique_ptr<PasteConflictsDialog> owner(dialog);
    QWidget* content = dialog->ContentWidget();
    EXPECT_EQ(content->objectName(), QStringLiteral("PasteConflictsDialog"));
    EXPECT_EQ(content->size(), QSize(380, 120));
    // The minimum and the maximum equal the size, so the dialog cannot be resized.
    EXPECT_EQ(content->minimumSize(), QSize(380, 120));
    EXPECT_EQ(content->maximumSize(), QSize(380, 120));
    EXPECT_EQ(content->windowTitle(), QStringLiteral("Paste Conflict"));
    const struct {
        const char* button;
        const char* text;
        const char* icon;
        const char* label;
        const char* labelText;
        int row;
    } rows[] = {
        {"toolButtonOverlay", "Overlay", "edit-overlay", "labelOverlay", "Slice conflicting clips", 0},
        {"toolButtonInsert", "Insert", "edit-insert", "labelInsert", "Offset conflicting clips", 1},
        {"toolButtonNewTracks", "Create New Track(s)", "make-composite", "labelNewTracks", "Place on new track(s)", 2},
    };
    auto* grid = content->findChild<QGridLayout*>(QStringLiteral("gridLayout"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->spacing(), 6);
    EXPECT_EQ(grid->contentsMargins(), QMargins(12, 12, 12, 12));
    QList<QToolButton*> buttons;
    for (const auto& row : rows) {
        auto* button = content->findChild<QToolButton*>(QLatin1String(row.button));
        auto* label = content->findChild<QLabel*>(QLatin1String(row.label));
        ASSERT_TRUE(button && label) << row.button;
        EXPECT_EQ(button->text(), QLatin1String(row.text));
        EXPECT_EQ(button->property("icon-image").toString(), QLatin1String(row.icon));
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        EXPECT_EQ(label->text(), QLatin1String(row.labelText));
        // The buddy ties the label to the button in its row, so the pairing is checked by pointer
        // and not just by position.
        EXPECT_EQ(label->buddy(), button);
        EXPECT_EQ(label->property("special-style").toString(), QStringLiteral("property-label"));
        EXPECT_EQ(grid->itemAtPosition(row.row, 0)->widget(), button);
        EXPECT_EQ(grid->itemAtPosition(row.row, 1)->widget(), label);
        buttons.append(button);
    }
    // Tab order: the buttons in their rows' order (the labels take no focus).
    QList<QToolButton*> order;
    QWidget* walk = buttons[0];
    // The focus chain is a ring and also passes through widgets that are not among the three
    // buttons, so those are skipped. The bound of 20 ends the walk if a button is not in the ring.
    for (int i = 0; i < 20 && order.size() < 3; ++i, walk = walk->nextInFocusChain())
        if (auto* button = qobject_cast<QToolButton*>(walk); button && buttons.contains(button))
            order.append(button);
    EXPECT_EQ(order, buttons);
}

/// Runs the dialog modally and answers it with keys; which signal came.
QString AnswerWithKeys(const std::function<void(PasteConflictsDialog*)>& keys)
{
    QString chosen;
    // The second function runs the dialog, and exec returns only once it is closed, so the keys
    // have to come from the helper in the meantime.
    zdtest::AnswerModalDialog<PasteConflictsDialog>(keys, [&] {
        auto* dialog = new PasteConflictsDialog(nullptr);
        // The names are appended, not assigned, so a second signal would show as a longer text
        // such as "overlayinsert". An empty result means that the dialog closed without a choice.
        QObject::connect(dialog, &PasteConflictsDialog::Overlay, [&] { chosen += QStringLiteral("overlay"); });
        QObject::connect(dialog, &PasteConflictsDialog::Insert, [&] { chosen += QStringLiteral("insert"); });
        QObject::connect(dialog, &PasteConflictsDialog::Create, [&] { chosen += QStringLiteral("create"); });
        dialog->exec();
    });
    return chosen;
}

TEST(PasteConflictsDialogTest, ReturnOverlaysTabToNewTracksAndEnterCreatesEscapeChoosesNothing)
{
    EXPECT_EQ(AnswerWithKeys([](PasteConflictsDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Return); }),
              QStringLiteral("overlay"));
    EXPECT_EQ(AnswerWithKeys([](PasteConflictsDialog* dialog) {
                  auto* target = dialog->findChild<QToolButton*>(QStringLiteral("toolButtonNewTracks"));
                  // Tab goes to whichever widget has the focus, as it would from a keyboard, and
                  // to the dialog if none has it. Ten presses at most, so a button that cannot be
                  // reached fails the test instead of hanging it.
                  for (int i = 0; i < 10 && QApplication::focusWidget() != target; ++i) {
                      QWidget* focused = QApplication::focusWidget();
                      QTest::keyClick(focused ? focused : dialog, Qt::Key_Tab);
                  }
                  QWidget* focused = QApplication::focusWidget();
                  // The loop has left the focus on the button for new tracks, and Enter must press
                  // that one and not the default that Return alone chooses above.
                  QTest::keyClick(focused ? focused : dialog, Qt::Key_Enter);
              }),
              QStringLiteral("create"));
    EXPECT_EQ(AnswerWithKeys([](PasteConflictsDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }), QString());
}

// Return and Enter each answer the dialog at once, on whichever button has the focus, and the
// window's next shortcut key works straight after it closed.
TEST(PasteConflictsDialogTest, EachAnsweringKeyLeavesTheNextShortcutKeyToTheWindow)
{
    QWidget window;
    window.resize(200, 100);
    auto* paste = new QAction(&window);
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // The shortcut works only while its window is active, so the window has to be shown here and
    // made active again after each dialog.
    paste->setShortcutContext(Qt::WindowShortcut);
    window.addAction(paste);
    int pasted = 0;
    QObject::connect(paste, &QAction::triggered, [&pasted] { ++pasted; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Returns whatever has the focus after the tabbing, even if the wanted button was not reached;
    // the answer would then name another choice and fail.
    const auto focusOn = [](PasteConflictsDialog* dialog, const char* name) {
        auto* target = dialog->findChild<QToolButton*>(QLatin1String(name));
        for (int i = 0; i < 10 && QApplication::focusWidget() != target; ++i) {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : dialog, Qt::Key_Tab);
        }
        return QApplication::focusWidget();
    };
    // Without a button name the key goes to the dialog itself, and both Return and Enter choose
    // overlay. With a name the focused button decides, for either key.
    const struct {
        const char* focus;
        Qt::Key key;
        const char* chosen;
    } cases[] = {
        {nullptr, Qt::Key_Return, "overlay"},           {nullptr, Qt::Key_Enter, "overlay"},
        {"toolButtonInsert", Qt::Key_Return, "insert"}, {"toolButtonNewTracks", Qt::Key_Return, "create"},
        {"toolButtonInsert", Qt::Key_Enter, "insert"},
    };
    for (const auto& answer : cases) {
        EXPECT_EQ(AnswerWithKeys([&](PasteConflictsDialog* dialog) {
                      QWidget* focused = answer.focus ? focusOn(dialog, answer.focus) : nullptr;
                      QTest::keyClick(focused ? focused : dialog, answer.key);
                  }),
                  QLatin1String(answer.chosen))
            << answer.focus << " " << answer.key;
        QApplication::setActiveWindow(&window);
        window.setFocus(Qt::OtherFocusReason);
        // Activation comes from the window system some time later, so this waits up to 15 seconds.
        // Sending the shortcut earlier could miss the window for reasons unrelated to the dialog.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &window, 15000);
        // Only the difference counts, since the counter runs on through all the cases. A single
        // key press has to trigger the action exactly once.
        const int before = pasted;
        QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(pasted, before + 1) << "the first Ctrl+V after " << answer.key << " was swallowed";
    }
}

} // namespace
