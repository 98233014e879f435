/*
 * Drives drags of clips and of transition edges through a small project and checks what they leave
 * behind. A clip test selects, begins an operation, feeds DragMove offsets counted from the press,
 * and ends with CommitDrag or Reset; a transition test fills in the press state, then calls
 * UpdateResize and CommitResize. During a clip drag the changes show in the model's cached items
 * and in posted messages, and the release turns them into one undo step. Table rows that commit
 * either run SetUp again or undo, so that the next row starts from known frames.
 */
#include "../SequenceFootage.h"
#include "../SequenceModelFixture.h"

#include "commands/RefreshReferencesStep.h"
#include "commands/ResizeObjectCmd.h"
#include "commands/SetFieldCmd.h"
#include "common/AssetUtilities.h"
#include "common/CommandProcessor.h"
#include "common/EditingViewerData.h"
#include "common/KeyFrameTimeShifter.h"
#include "common/TimelineItem.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "sequence/SequenceEditData.h"
#include "sequence/SequenceModelPrivate.h"
#include "sequence/drag/SequenceObjectManager.h"
#include "sequence/drag/TransitionManager.h"

#include "support/XmlText.h"

#include <QUndoStack>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace kesp;
using namespace kesp::ui::common;
using ui::sequence::SequenceEditData;
using ui::sequence::SequenceEditRecords;
using ui::sequence::SequenceObjectManager;
using Clip = std::shared_ptr<ledra::AbstractSequenceObject>;
using Point2 = qvtl::matl::QvPoint<2, float>;

/// A 25 fps sequence of 1000 frames. V1 holds P 0-10, A 10-40, B 40-70, C 70-100, Q 100-120, all
/// touching, and E 200-300 after a gap; A1 holds a clip under A; V2 holds D 10-50.
class SequenceObjectManagerTest : public zdtest::SequenceModelFixture {
public:
    void SetUp() override
    {
        // The base class has to run first, since the project, the model and the plane asset used
        // below come from it.
        SequenceModelFixture::SetUp();
        project->Sequence()->Settings().SetFrameCount(1000);
        project->Assets().All().PushBack(plane);
        project->Assets().All().PushBack(footage);
        project->Sequence()->InsertVideoTrack(1, ledra::VideoTrack::Create(L"V2"));
        // The preference is set through a static call and so does not belong to this object. The
        // tests of viewer messages need it on, whatever ran before them.
        KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("EditingViewerActivated"), true);
        p = AddOn(Video(0), 0, 10);
        // A shows its footage from source frame 20, so timeline frame f of A is source frame f +
        // 20 - 10. Its first frame, 10, is source 20 and its last, 39, is source 49. The expected
        // numbers in the viewer tests are written as this sum.
        a = AddOn(Video(0), 10, 40, footage, 20);
        b = AddOn(Video(0), 40, 70);
        c = AddOn(Video(0), 70, 100);
        q = AddOn(Video(0), 100, 120);
        e = AddOn(Video(0), 200, 300, footage, 0);
        d = AddOn(Video(1), 10, 50);
        sound = Add<ledra::AssetAudioObject>(Audio(0), 10, 40);
        // The clips went straight into the tracks and not through commands, so the model is reset
        // once they are all in place.
        model->Reset();
    }
    void TearDown() override
    {
        // A test that switches the preference off would otherwise leave it off for the tests that
        // run after it.
        KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("EditingViewerActivated"), true);
    }
    // A null asset stands for the plane. The end frame is exclusive: 10 to 40 is a clip of 30
    // frames whose last frame is 39, and a clip starting at 40 touches it.
    Clip AddOn(const std::shared_ptr<ledra::VideoTrack>& track, int start, int end,
               const std::shared_ptr<ledra::AbstractAsset>& asset = nullptr, int instanceStart = 0)
    {
        auto clip = ledra::AssetVisualObject::Create(asset ? asset : plane);
        clip->SetFrames(start, end);
        clip->AssetInstance()->SetInstanceStart(instanceStart);
        track->InsertObject(clip);
        AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        return clip;
    }
    SequenceObjectManager& Manager() const { return model->ObjectManager(); }
    /// A press as the clip's handle makes it.
    void Begin(const Clip& grabbed, int operation)
    {
        // The grabbed clip and the operation are in place before BeginDrag works out the clips to
        // take along. The selection plays a part in that too, so Select comes before Begin.
        // Calling Begin while another drag is still running gives that drag up. The tables tell
        // the operations apart: 14 and 15 resize the start and end, 16 the start of the grabbed
        // clip alone, 18 and 19 roll, 20 and 21 ripple, 22 slips, 23 slides, 24 and 25 stretch the
        // rate, and 10 is no drag.
        Manager().Reset();
        Manager().SetGrabbedClip(grabbed);
        Manager().SetOperation(operation);
        Manager().BeginDrag(operation);
    }
    // These items exist for the clips of a running drag: their number matches DragClips after a
    // press and is 0 after the release.
    std::size_t CachedItems() const { return model->Internal().timelineItems.size(); }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    // Comparing the whole serialized sequence catches a change to a field that no test looks at by
    // name, which is how undo and redo are checked to be exact.
    QString Saved() const { return zdtest::SerializedText(*project->Sequence()); }
    static std::pair<int, int> Frames(const Clip& clip) { return {clip->StartFrame(), clip->EndFrame()}; }
    static int InstanceStart(const Clip& clip) { return static_cast<int>(clip->AssetInstance()->InstanceStart()); }
    // Times are in milliseconds, in the order in which the property holds its keyframes. Only
    // "position" is read, so a test that wants to see keyframes move has to add them there.
    static std::vector<int> KeyTimes(const Clip& clip)
    {
        std::vector<int> times;
        for (const auto& key : clip->Properties()->KeyFrames("position"))
            times.push_back(static_cast<int>(key->Time()));
        return times;
    }

    /// The clip's letter as the fixture names it; "?" for another clip.
    std::string Name(const Clip& clip) const
    {
        // Clips are matched by pointer identity. The table is built anew on each call, so it names
        // the clips of the latest SetUp and not those of an earlier table row.
        const std::pair<Clip, const char*> names[] = {{p, "P"}, {a, "A"}, {b, "B"}, {c, "C"},
                                                      {q, "Q"}, {e, "E"}, {d, "D"}, {sound, "S"}};
        for (const auto& [named, name] : names)
            if (named == clip)
                return name;
        return "?";
    }
    /// The commands of an undo step in the order they ran: "resize C 70-110", "field 2253",
    /// "refresh" (the references around many moves), or the command's type otherwise; the
    /// commands of a step that only groups others (the moves of a track's clips) in its place.
    std::vector<std::string> Pushed(const QUndoCommand& step) const
    {
        std::vector<std::string> pushed;
        for (int i = 0; i < step.childCount(); ++i) {
            // The known command types are tested before the child count, so a resize or a refresh
            // is listed as itself and is not opened up even if it has children.
            const QUndoCommand* child = step.child(i);
            if (const auto* resize = dynamic_cast<const ResizeObjectCmd*>(child))
                pushed.push_back("resize " + Name(resize->Clip()) + " " + std::to_string(resize->NewStartFrame()) + "-"
                                 + std::to_string(resize->NewEndFrame()));
            else if (const auto* field = dynamic_cast<const SetFieldCmd*>(child))
                pushed.push_back("field " + std::to_string(field->Field()));
            else if (dynamic_cast<const RefreshReferencesStep*>(child))
                pushed.push_back("refresh");
            else if (child->childCount() > 0) {
                // The recursion flattens groups in place: a refresh, a group holding the moves of
                // E and Q, and another refresh read as "refresh", "resize E ...", "resize Q ...",
                // "refresh".
                const std::vector<std::string> grouped = Pushed(*child);
                pushed.insert(pushed.end(), grouped.begin(), grouped.end());
            } else
                pushed.push_back(typeid(*child).name());
        }
        return pushed;
    }

    /// The first and last `ends` commands sorted, and the runs between them that end with a
    /// second refresh in sorted order.
    static std::vector<std::vector<std::string>> InAnyOrder(const std::vector<std::string>& pushed, std::size_t ends)
    {
        // Too short a list has a head and a tail that would overlap. It is returned whole as one
        // run, so it still compares unequal to a longer expected list.
        if (pushed.size() < 2 * ends)
            return {pushed};
        std::vector<std::string> head(pushed.begin(), pushed.begin() + static_cast<std::ptrdiff_t>(ends));
        std::vector<std::string> tail(pushed.end() - static_cast<std::ptrdiff_t>(ends), pushed.end());
        std::sort(head.begin(), head.end());
        std::sort(tail.begin(), tail.end());
        std::vector<std::vector<std::string>> runs;
        std::vector<std::string> run;
        for (std::size_t i = ends; i < pushed.size() - ends; ++i) {
            run.push_back(pushed[i]);
            // A refresh that opens a run is its first entry, and the size check keeps it from
            // ending the run at once. For example refresh, D, refresh, refresh, S, refresh splits
            // into two runs of three entries, one for each track.
            if (pushed[i] == "refresh" && run.size() > 1) {
                runs.push_back(run);
                run.clear();
            }
        }
        // Commands left without a closing refresh are kept as a run of their own, so that a
        // missing refresh shows up as a difference and is not dropped.
        if (!run.empty())
            runs.push_back(run);
        // Only whole runs change places here; the order of commands within a run still counts.
        // Head and tail are added after the sort, so they stay at the two ends.
        std::sort(runs.begin(), runs.end());
        runs.insert(runs.begin(), head);
        runs.push_back(tail);
        return runs;
    }

    // The footage runs at the sequence's own 25 fps, so one timeline frame is one source frame and
    // no rate conversion enters the expected numbers.
    std::shared_ptr<ledra::MediaAsset> footage = zdtest::Footage(L"/media/drag.mov", 64, 36, 25.0, 0, 399);
    Clip p, a, b, c, q, e, d, sound;
};

// The clips taken along depend on the operation, the selection and which clips touch. Several
// presses follow one another without a release, so each block also shows that a new press leaves
// nothing of the earlier one behind.
TEST_F(SequenceObjectManagerTest, TheOperationDecidesWhichClipsTheDragTakesAlong)
{
    // Used where the order of the drag clips is not part of the rule. The blocks that compare a
    // QList directly do fix the order.
    const auto set = [](const QList<Clip>& list) { return std::set<Clip>(list.begin(), list.end()); };
    {
        SCOPED_TRACE("resize start of three selected clips, and with Alt the grabbed one alone");
        Select({a, b, c});
        Begin(b, 14);
        EXPECT_EQ(set(Manager().DragClips()), (std::set<Clip>{a, b, c}));
        EXPECT_EQ(CachedItems(), 3u);
        // The selection is still A, B and C; the operation alone narrows the drag to the grabbed
        // clip.
        Begin(b, 16);
        EXPECT_EQ(Manager().DragClips(), QList<Clip>{b});
        EXPECT_EQ(CachedItems(), 1u) << "the earlier drag's items were withdrawn";
    }
    {
        SCOPED_TRACE("roll start of touching A, B: A and its touching left neighbour");
        Select({a, b});
        Begin(a, 18);
        // The order counts here: the grabbed clip comes first and the neighbour that gives or
        // takes its frames second. B is selected as well but is not taken along.
        EXPECT_EQ(Manager().DragClips(), (QList<Clip>{a, p}));
    }
    {
        SCOPED_TRACE("roll start of E, after a gap: E alone");
        Select({e});
        Begin(e, 18);
        // Q ends at 120 and E starts at 200, so no clip shares the edge and there is nothing to
        // roll against.
        EXPECT_EQ(Manager().DragClips(), QList<Clip>{e});
    }
    {
        SCOPED_TRACE("slide of A and C around B: each with its outer neighbour, B last");
        Select({a, c});
        Begin(a, 23);
        const QList<Clip> clips = Manager().DragClips();
        ASSERT_EQ(clips.size(), 5);
        // B lies between two slid clips, so it is the right neighbour of A and the left neighbour
        // of C at once. It is listed a single time, at the end, and appears in neither of the
        // neighbour lists checked below.
        EXPECT_EQ(clips.last(), b);
        EXPECT_EQ(set(clips), (std::set<Clip>{a, b, c, p, q}));
        // A neighbour directly follows the clip it belongs to. Which of the pairs A, P and C, Q
        // comes first is left open.
        EXPECT_EQ(clips.indexOf(p), clips.indexOf(a) + 1);
        EXPECT_EQ(clips.indexOf(q), clips.indexOf(c) + 1);
        EXPECT_EQ(Manager().SlideLeftNeighbours(), QList<Clip>{p});
        EXPECT_EQ(Manager().SlideRightNeighbours(), QList<Clip>{q});
    }
    {
        SCOPED_TRACE("no drag: no clips, no items");
        Select({a});
        Begin(a, 10);
        EXPECT_TRUE(Manager().DragClips().isEmpty());
        EXPECT_EQ(CachedItems(), 0u);
    }
    Select({d});
    Begin(d, 15);
    const auto cached = model->CachedTimelineItem(d->ID());
    EXPECT_EQ(cached->Kind(), 1001);
    EXPECT_EQ(cached->ObjectKind(), 1203);
    EXPECT_EQ(cached->TrackIndex(), 1) << "the row of V2";
    EXPECT_EQ(cached->StartFrame(), 10);
    // The length is the end less the start, 50 - 10.
    EXPECT_EQ(cached->Length(), 40);
}

TEST_F(SequenceObjectManagerTest, MovesMoveTheItemsOnlyAndPostWhatChanged)
{
    Select({b});
    Begin(b, 14);
    Record();
    // The offset counts from the press and not from the previous move, which is why DragMove(0)
    // further down brings the item back to 40 instead of leaving it at 43.
    Manager().DragMove(3);
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"F2600:9100", "F2501:5650", "F2501:5651", "F2600:9101"}));
    const auto item = model->CachedTimelineItem(b->ID());
    // Resizing the start by 3 moves it from 40 to 43 while the end stays at 70, which leaves a
    // length of 27.
    EXPECT_EQ(item->StartFrame(), 43);
    EXPECT_EQ(item->Length(), 27);
    EXPECT_EQ(Frames(b), std::make_pair(40, 70)) << "the clip stays while the drag runs";
    messages.texts.clear();
    Manager().DragMove(0);
    // F2600:9100 came with the first move and is not posted again by this one, while F2600:9101
    // comes with both, since the edge changed both times.
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"F2501:5650", "F2501:5651", "F2600:9101"}));
    EXPECT_EQ(item->StartFrame(), 40);
    EXPECT_EQ(item->Length(), 30);
    messages.texts.clear();
    Manager().DragMove(0);
    EXPECT_TRUE(messages.texts.empty()) << "an unchanged item posts nothing";

    // Each row lists the messages of the first move after a press. A slip changes which source
    // frames a clip shows but not its place on the track, so its cached item stays equal and the
    // F2501 messages are missing.
    const struct {
        const char* name;
        QList<Clip> selected;
        Clip grabbed;
        int operation;
        int delta;
        std::vector<std::string> first;
    } rows[] = {
        {"rate stretch: no editing view", {b}, b, 24, 2, {"F2501:5650", "F2501:5651"}},
        {"an audio grab: no viewer message", {sound}, sound, 15, 2, {"F2501:5651"}},
        {"slip: no item message, only the editing view's", {b}, b, 22, 2, {"F2600:9100", "F2600:9101"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Select(row.selected);
        Begin(row.grabbed, row.operation);
        // Cleared after Begin, because giving up the previous row's drag and starting this one may
        // post messages that are not under test.
        messages.texts.clear();
        Manager().DragMove(row.delta);
        EXPECT_EQ(messages.texts, row.first);
    }

    Select({b});
    Begin(b, 19);
    Manager().DragMove(5);
    // Rolling the end of B by 5 moves the shared cut from 70 to 75: B is 40-75 with 35 frames, and
    // C is 75-100 with 25. The outer edges at 40 and 100 stay.
    EXPECT_EQ(model->CachedTimelineItem(b->ID())->Length(), 35);
    EXPECT_EQ(model->CachedTimelineItem(c->ID())->StartFrame(), 75);
    EXPECT_EQ(model->CachedTimelineItem(c->ID())->Length(), 25);

    Select({b});
    Begin(b, 23);
    Manager().DragMove(-2);
    // Sliding B by -2 keeps its 30 frames and puts it at 38-68. A gives up two frames at its end,
    // 10-38, and C gains two at its start, 68-100.
    EXPECT_EQ(model->CachedTimelineItem(b->ID())->StartFrame(), 38);
    EXPECT_EQ(model->CachedTimelineItem(a->ID())->Length(), 28);
    EXPECT_EQ(model->CachedTimelineItem(c->ID())->StartFrame(), 68);
    EXPECT_EQ(model->CachedTimelineItem(c->ID())->Length(), 32);
}

// While an edge is dragged the viewer is told what to show at every new edge: a trim one frame
// of the clip's source (A: 10-40 from source 20 of 25 fps footage in the 25 fps sequence), a roll
// the frames on both sides of the cut, a roll without a touching neighbour a plain trim; the
// offset and the new edge as time codes.
TEST_F(SequenceObjectManagerTest, EdgeDragsPostWhatTheEditingViewShows)
{
    using ui::viewer::EditingViewerData;
    // The expected source frames are written as timeline frame + instance start - clip start. The
    // end trim by -4 puts the exclusive end at 36, so the frame shown is 35, source 45. The 0
    // beside P is never compared, as the loop leaves the frame of a plane out. Mode 1 goes with
    // one preview frame and mode 2 with two.
    const struct {
        const char* name;
        Clip grabbed;
        int operation;
        int delta;
        int mode;
        std::vector<std::pair<Clip, int>> frames;
        int offset;
        int position;
    } rows[] = {
        {"start trim", a, 14, 3, 1, {{a, 13 + 20 - 10}}, 3, 13},
        {"end trim: the last frame before the new end", a, 15, -4, 1, {{a, 35 + 20 - 10}}, -4, 36},
        {"rolled start", a, 18, 2, 2, {{p, 0}, {a, 12 + 20 - 10}}, 2, 12},
        {"rolled start after a gap: a trim", e, 18, 5, 1, {{e, 205 + 0 - 200}}, 5, 205},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Select({row.grabbed});
        Begin(row.grabbed, row.operation);
        Record();
        messages.viewerData.clear();
        Manager().DragMove(row.delta);
        ASSERT_EQ(messages.viewerData.size(), 1u);
        // The message carries its data as a boost::any. The cast throws if another type was
        // posted, which fails the test, and the size check above keeps front() from being called
        // on an empty list.
        const auto data = boost::any_cast<EditingViewerData>(messages.viewerData.front());
        EXPECT_EQ(data.mode, row.mode);
        ASSERT_EQ(data.previewItems.size(), static_cast<int>(row.frames.size()));
        for (std::size_t i = 0; i < row.frames.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& item = data.previewItems[static_cast<int>(i)];
            EXPECT_EQ(item.objectId, row.frames[i].first->ID());
            if (row.frames[i].first == p) {
                EXPECT_FALSE(item.printTimeCode) << "a plane has no source time code";
                continue;
            }
            EXPECT_EQ(item.frame, row.frames[i].second);
            EXPECT_TRUE(item.printTimeCode);
            EXPECT_EQ(item.timeCode.ToFrame(), row.frames[i].second);
            EXPECT_DOUBLE_EQ(item.timeCode.FrameRate(), 25.0);
        }
        EXPECT_TRUE(data.showOffset);
        EXPECT_TRUE(data.showThird);
        EXPECT_FALSE(data.showFirst);
        EXPECT_EQ(data.offset.ToFrame(), row.offset);
        // The sign is checked on its own as well as through the frame number, since a time code
        // keeps a separate negative flag.
        EXPECT_EQ(data.offset.IsNegative(), row.offset < 0);
        EXPECT_EQ(data.third.ToFrame(), row.position);
        // A pointer can move without reaching another frame. The second move has the same offset,
        // so the edges are unchanged and the viewer is not told again.
        messages.viewerData.clear();
        Manager().DragMove(row.delta);
        EXPECT_TRUE(messages.viewerData.empty()) << "the same edges again post nothing";
        // Reset gives the drag up without a commit. The clips keep the frames SetUp gave them,
        // which the next row's numbers rely on because this loop does not run SetUp again.
        Manager().Reset();
    }
}

// Slips and slides show four frames: a slip the neighbours' edges small and the slipped clips'
// new first and last source frames large, a slide the slid clips' own edges small and the
// neighbours' new edges large. A's source starts 20 frames in and its last frame is source 49;
// the planes have no source position, so their slots name the clip alone.
TEST_F(SequenceObjectManagerTest, SlipsAndSlidesPostFourFrames)
{
    using ui::viewer::EditingViewerData;
    // A marker for the table alone. It says that the slot must not print a time code, and its
    // frame is then not compared.
    constexpr int kNone = -1;
    // The slots have a fixed order. For a slip they are the left neighbour, the right neighbour,
    // the new last source frame and the new first one. For a slide they are the first slid clip,
    // the last slid clip, the right neighbour and the left neighbour. A slip runs against its
    // offset: -4 moves A's source from 20-49 to 24-53, while +3 moves it to 17-46. A slide of B by
    // 3 moves A's end to 43, so A's last frame is 42, source 52, which is 49 + 3.
    const struct {
        const char* name;
        QList<Clip> selected;
        Clip grabbed;
        int operation;
        int delta;
        int mode;
        std::vector<std::pair<Clip, int>> frames; // kNone: no source frame
    } rows[] = {
        {"slip of A back by 4: its source from 24 to 53",
         {a},
         a,
         22,
         -4,
         3,
         {{p, kNone}, {b, kNone}, {a, 49 + 4}, {a, 20 + 4}}},
        {"slip of A on by 3", {a}, a, 22, 3, 3, {{p, kNone}, {b, kNone}, {a, 49 - 3}, {a, 20 - 3}}},
        {"slide of B on by 3: A's last frame moves 3 on",
         {b},
         b,
         23,
         3,
         4,
         {{b, kNone}, {b, kNone}, {c, kNone}, {a, 49 + 3}}},
        {"slide of A and B: B next to C, P before A",
         {a, b},
         b,
         23,
         -2,
         4,
         {{a, 20}, {b, kNone}, {c, kNone}, {p, kNone}}},
        {"slip of E after a gap: no neighbours, empty slots",
         {e},
         e,
         22,
         -5,
         3,
         {{nullptr, kNone}, {nullptr, kNone}, {e, 99 + 5}, {e, 0 + 5}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Select(row.selected);
        Begin(row.grabbed, row.operation);
        Record();
        messages.viewerData.clear();
        Manager().DragMove(row.delta);
        ASSERT_EQ(messages.viewerData.size(), 1u);
        const auto data = boost::any_cast<EditingViewerData>(messages.viewerData.front());
        EXPECT_EQ(data.mode, row.mode);
        ASSERT_EQ(data.previewItems.size(), 4);
        for (std::size_t i = 0; i < row.frames.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& item = data.previewItems[static_cast<int>(i)];
            const auto& [clip, frame] = row.frames[i];
            // A clip without a touching neighbour still fills its slot, with a null ID. The list
            // therefore always has four entries here, and a slot's position keeps its meaning.
            EXPECT_EQ(item.objectId, clip ? clip->ID() : qvtl::QvID::Null());
            EXPECT_EQ(item.printTimeCode, frame != kNone);
            if (frame != kNone) {
                EXPECT_EQ(item.frame, frame);
                EXPECT_EQ(item.timeCode.ToFrame(), frame);
            }
        }
        EXPECT_TRUE(data.showOffset);
        EXPECT_FALSE(data.showFirst || data.showThird);
        EXPECT_EQ(data.offset.ToFrame(), row.delta);
        EXPECT_EQ(data.offset.IsNegative(), row.delta < 0);
        messages.viewerData.clear();
        Manager().DragMove(row.delta);
        EXPECT_TRUE(messages.viewerData.empty()) << "the same offset again posts nothing";
        // As with the edge drags, nothing is committed, so the next row finds the clips where
        // SetUp put them.
        Manager().Reset();
    }
}

// A slip needs every selected clip's source: one clip of offline media posts nothing, while a
// slide of the same clips still shows its frames.
TEST_F(SequenceObjectManagerTest, ASlipOverOfflineMediaPostsNoFrames)
{
    using ui::viewer::EditingViewerData;
    const auto gone = ledra::MediaAsset::Create(L"/media/gone.mov");
    project->Assets().All().PushBack(gone);
    // It lies at 60-80 on V2, after D ends at 50, so it touches no other clip and the offline
    // media is the one thing that sets it apart.
    const Clip offline = AddOn(Video(1), 60, 80, gone, 0);
    model->Reset();
    // The rest of the test means nothing if the media were found, so it stops here in that case.
    ASSERT_TRUE(gone->IsOffline());
    Select({a, offline});
    // The grabbed clip A has its source. The offline clip is merely selected along with it, and
    // that is enough to hold the message back.
    Begin(a, 22);
    Record();
    messages.viewerData.clear();
    Manager().DragMove(2);
    EXPECT_TRUE(messages.viewerData.empty());
    Manager().Reset();

    Select({a, offline});
    Begin(a, 23);
    messages.viewerData.clear();
    Manager().DragMove(2);
    ASSERT_EQ(messages.viewerData.size(), 1u);
    // The slide works on the same two clips and the same offset, so the missing message above is
    // due to the slip and not to the selection.
    EXPECT_EQ(boost::any_cast<EditingViewerData>(messages.viewerData.front()).mode, 4);
    Manager().Reset();
}

TEST_F(SequenceObjectManagerTest, EachDragCommitsAsOneNamedStepThatUndoes)
{
    using Member = Clip SequenceObjectManagerTest::*;
    using T = SequenceObjectManagerTest;
    // Clips are named by pointer to member because SetUp runs again for each row and replaces
    // them. A Clip stored in the table would still point at a clip of the project from before.
    struct Row {
        const char* name;
        std::vector<Member> selected;
        Member grabbed;
        int operation;
        int delta;
        QString text;
        std::vector<std::pair<Member, std::pair<int, int>>> frames;
    };
    // The frames are those after the release. Operation 16 is named "Resize Clip" and the other
    // resizes "Resize Clips", even where a single clip is dragged. A slip leaves the frames as
    // they were and a slide changes three clips: A ends at 43, B is 43-73 and C starts at 73.
    const Row rows[] = {
        {"resize start of media +5", {&T::a}, &T::a, 16, 5, "Resize Clip", {{&T::a, {15, 40}}}},
        {"resize start of a plane +5", {&T::b}, &T::b, 14, 5, "Resize Clips", {{&T::b, {45, 70}}}},
        {"resize end of three clips -4",
         {&T::b, &T::d, &T::e},
         &T::e,
         15,
         -4,
         "Resize Clips",
         {{&T::b, {40, 66}}, {&T::d, {10, 46}}, {&T::e, {200, 296}}}},
        {"roll at the end +5", {&T::b}, &T::b, 19, 5, "Rolling Edit Clips", {{&T::b, {40, 75}}, {&T::c, {75, 100}}}},
        {"slide right 3",
         {&T::b},
         &T::b,
         23,
         3,
         "Slide Clips",
         {{&T::a, {10, 43}}, {&T::b, {43, 73}}, {&T::c, {73, 100}}}},
        {"slip -4", {&T::a}, &T::a, 22, -4, "Slip Clips", {{&T::a, {10, 40}}}},
        {"rate stretch end +30", {&T::e}, &T::e, 25, 30, "Rate Stretch Clips", {{&T::e, {200, 330}}}},
        {"ripple end +10", {&T::e}, &T::e, 21, 10, "Ripple Edit Clips", {{&T::e, {200, 310}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh project for each row, so the numbers need not take earlier rows into account. It
        // has to come before anything reads the clip members.
        SetUp();
        // Added before the first snapshot, so the keyframes are part of the state that undo must
        // bring back.
        a->Properties()->KeyFrames("position").Add(ledra::KeyFrame::Create(400, Point2{0, 0}, 1));
        a->Properties()->KeyFrames("position").Add(ledra::KeyFrame::Create(800, Point2{30, 0}, 1));
        QList<Clip> selected;
        for (Member member : row.selected)
            selected.append(this->*member);
        Select(selected);
        const QString before = Saved();
        const int steps = Stack().count();
        Begin(this->*row.grabbed, row.operation);
        Manager().DragMove(row.delta);
        // The move itself changes only keyframes that follow a start edge live.
        const QString moved = Saved();
        // Operation 16 moves A's start and with it A's two keyframes at once, so the text differs
        // already. The row with operation 14 also moves a start edge, but that of B, which has no
        // keyframes.
        if (row.operation != 16) {
            EXPECT_EQ(moved, before);
        }
        SequenceEditRecords preview;
        int initialEnd = 0;
        int newEnd = 0;
        // With false as the third argument ApplyDrag fills the list of records and leaves both the
        // sequence and the undo stack alone. It has to run between the move and the commit,
        // because the commit ends the drag. The two end frames are passed in but not checked.
        Manager().ApplyDrag(initialEnd, newEnd, false, preview);
        EXPECT_EQ(Saved(), moved) << "the preview changes nothing";
        EXPECT_EQ(Stack().count(), steps);
        Manager().CommitDrag();
        ASSERT_EQ(Stack().count(), steps + 1);
        // The stack counts from 0, so the step just pushed has the index that was the count before
        // it.
        EXPECT_EQ(Stack().text(steps), row.text);
        for (const auto& [member, frames] : row.frames)
            EXPECT_EQ(Frames(this->*member), frames);
        // The preview's resize records name the frames the commit gave.
        for (const auto& record : preview) {
            // The kind decides which record type the object is. It has to be checked before the
            // static_cast, which checks nothing itself.
            if (record->kind != SequenceEditData::Resize)
                continue;
            const auto& resize = static_cast<const ui::sequence::ResizeData&>(*record);
            EXPECT_EQ(std::make_pair(static_cast<int>(resize.newStart), static_cast<int>(resize.newEnd)),
                      Frames(record->object));
        }
        // The commit also ends the drag: the cached items are gone and the operation is back at
        // 10, the value that takes no clips along.
        EXPECT_EQ(CachedItems(), 0u);
        EXPECT_EQ(Manager().Operation(), 10);
        const QString after = Saved();
        // Undo must restore the keyframes that moved during the drag too, since the first snapshot
        // was taken before the press.
        Stack().undo();
        EXPECT_EQ(Saved(), before);
        Stack().redo();
        EXPECT_EQ(Saved(), after);
        if (row.operation == 16) {
            EXPECT_EQ(InstanceStart(a), 25);
            // Cutting 5 frames off the start moves the source from 20 to 25. A frame is 40 ms, so
            // both keyframes go back by 200 ms, 400 to 200 and 800 to 600, and still fall on the
            // same pictures.
            EXPECT_EQ(KeyTimes(a), (std::vector<int>{200, 600})) << "the keyframes stay on the media";
        }
        if (row.operation == 14) {
            EXPECT_EQ(InstanceStart(b), 0) << "a plane has no source to move";
        }
        if (row.operation == 22) {
            // The offset of -4 moves the source on by 4, from 20 to 24.
            EXPECT_EQ(InstanceStart(a), 24);
        }
        if (row.operation == 25) {
            // The same 100 source frames now last 130 timeline frames, so the speed drops in that
            // ratio.
            EXPECT_DOUBLE_EQ(e->Speed(), 100.0 / 130.0);
        }
        if (row.operation == 21) {
            EXPECT_EQ(Frames(d), std::make_pair(10, 50)) << "a clip before the edit point stays";
        }
    }
}

// A ripple makes room after the edit point before it lengthens the clips (the later clips move
// latest first, between two refreshes of their references) and makes none when they shorten,
// closing the gap after them instead; its edit point is the earliest of the clips' edges on all
// tracks but theirs; the clips before a clip are held, none before one at frame 0. A slide runs
// from the latest start when it goes right and from the earliest when it goes left.
TEST_F(SequenceObjectManagerTest, ApplyingADragPushesItsCommandsInTheOrderItsEditNeeds)
{
    using Member = Clip SequenceObjectManagerTest::*;
    using T = SequenceObjectManagerTest;
    using Names = std::set<std::string>;
    // What the last preview record of a ripple should hold. The amount is the change in length and
    // not the offset of the edge: moving a start edge by 5 shortens the clip and gives -5, while
    // moving an end edge by 10 gives 10.
    struct Ripple {
        int frame;
        int amount;
        Names otherTracks;
        Names held;
        std::vector<int> kinds; // of the preview's records
    };
    struct Row {
        const char* name;
        std::vector<Member> selected;
        Member grabbed;
        int operation;
        int delta;
        std::vector<std::string> pushed;
        std::vector<std::pair<Member, std::pair<int, int>>> frames;
        std::optional<Ripple> ripple;
        // The drag clips follow the selection's order and the gap closes track by track in the
        // order of sets of tracks, neither of which the edit fixes: with `ends`, the first and
        // the last `ends` commands and each track's run between two refreshes are compared in
        // any order.
        std::size_t ends = 0;
    };
    constexpr int kResize = SequenceEditData::Resize;
    constexpr int kRipple = SequenceEditData::RippleEditResize;
    // Shortening start ripples first trim the clip and then pull it back. D goes from 10-50 to
    // 15-50 and then to 10-45, so its start ends where it was and the later clips follow by -5.
    // For B and D the edit point is the earlier start, 10, so the sound clip, which starts there,
    // moves to 5-35. In a slide each clip moves into room its neighbour has just given up: going
    // right C shrinks to 73-100 before B takes 43-73.
    const Row rows[] = {
        {"ripple end of C +10: room after it first",
         {&T::c},
         &T::c,
         21,
         10,
         {"refresh", "resize E 210-310", "resize Q 110-130", "refresh", "resize C 70-110"},
         {{&T::c, {70, 110}}, {&T::q, {110, 130}}, {&T::e, {210, 310}}, {&T::d, {10, 50}}, {&T::sound, {10, 40}}},
         Ripple{100, 10, {"V2", "A1"}, {"P", "A", "B"}, {kResize, kResize, kRipple}}},
        {"ripple end of C -10: no room made, the gap after it closes",
         {&T::c},
         &T::c,
         21,
         -10,
         {"resize C 70-90", "refresh", "resize Q 90-110", "resize E 190-290", "refresh", "resize C 70-90"},
         {{&T::c, {70, 90}}, {&T::q, {90, 110}}, {&T::e, {190, 290}}, {&T::d, {10, 50}}},
         Ripple{100, -10, {"V2", "A1"}, {"P", "A", "B"}, {kRipple}}},
        {"ripple starts of B and D on two tracks: from D's, the earlier",
         {&T::b, &T::d},
         &T::b,
         20,
         5,
         {"resize D 15-50", "resize B 45-70", "refresh", "resize D 10-45", "refresh", "refresh", "resize S 5-35",
          "refresh", "refresh", "resize B 40-65", "resize C 65-95", "resize Q 95-115", "resize E 195-295", "refresh",
          "resize D 10-45", "resize B 40-65"},
         {{&T::b, {40, 65}}, {&T::c, {65, 95}}, {&T::d, {10, 45}}, {&T::sound, {5, 35}}, {&T::a, {10, 40}}},
         Ripple{10, -5, {"A1"}, {"P", "A"}, {kRipple}},
         2},
        {"ripple start of P at frame 0: nothing held, its track closes up",
         {&T::p},
         &T::p,
         20,
         3,
         {"resize P 3-10", "refresh", "resize P 0-7", "resize A 7-37", "resize B 37-67", "resize C 67-97",
          "resize Q 97-117", "resize E 197-297", "refresh", "refresh", "resize S 7-37", "refresh", "refresh",
          "resize D 7-47", "refresh", "resize P 0-7"},
         {{&T::p, {0, 7}}, {&T::a, {7, 37}}, {&T::e, {197, 297}}, {&T::d, {7, 47}}, {&T::sound, {7, 37}}},
         Ripple{0, -3, {"V2", "A1"}, {}, {kRipple}},
         1},
        {"slide of A and B right 3: C, B, A, then P",
         {&T::a, &T::b},
         &T::b,
         23,
         3,
         {"resize C 73-100", "resize B 43-73", "resize A 13-43", "resize P 0-13"},
         {{&T::p, {0, 13}}, {&T::a, {13, 43}}, {&T::b, {43, 73}}, {&T::c, {73, 100}}},
         std::nullopt},
        {"slide of A and B left 3: P, A, B, then C",
         {&T::a, &T::b},
         &T::b,
         23,
         -3,
         {"resize P 0-7", "resize A 7-37", "resize B 37-67", "resize C 67-100"},
         {{&T::p, {0, 7}}, {&T::a, {7, 37}}, {&T::b, {37, 67}}, {&T::c, {67, 100}}},
         std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        // Built after SetUp, because the tracks are replaced with the project. The raw pointers
        // serve as keys only, and at() below throws for a track that is not one of these three.
        const std::map<ledra::AbstractSequenceTrack*, std::string> tracks = {
            {Video(0).get(), "V1"}, {Video(1).get(), "V2"}, {Audio(0).get(), "A1"}};
        QList<Clip> selected;
        for (Member member : row.selected)
            selected.append(this->*member);
        Select(selected);
        const QString before = Saved();
        const int steps = Stack().count();
        Begin(this->*row.grabbed, row.operation);
        Manager().DragMove(row.delta);
        // The slide rows carry no ripple data, so they skip the preview and are checked by their
        // commands and frames alone.
        if (row.ripple) {
            SequenceEditRecords preview;
            int initialEnd = 0;
            int newEnd = 0;
            Manager().ApplyDrag(initialEnd, newEnd, false, preview);
            std::vector<int> kinds;
            for (const auto& record : preview)
                kinds.push_back(record->kind);
            EXPECT_EQ(kinds, row.ripple->kinds);
            ASSERT_FALSE(preview.empty());
            // Stops the row if the last record is of another kind, since the static_cast below
            // relies on it.
            ASSERT_EQ(preview.back()->kind, kRipple);
            const auto& ripple = static_cast<const ui::sequence::RippleEditResizeData&>(*preview.back());
            EXPECT_EQ(ripple.rippleFrame, row.ripple->frame);
            EXPECT_EQ(ripple.amount, row.ripple->amount);
            // Names are collected into sets, so the order in which the record lists its tracks and
            // clips does not matter.
            Names others;
            for (const auto& track : ripple.otherTracks)
                others.insert(tracks.at(track.get()));
            EXPECT_EQ(others, row.ripple->otherTracks);
            Names held;
            for (const auto& clip : ripple.heldClips)
                held.insert(Name(clip));
            EXPECT_EQ(held, row.ripple->held);
            EXPECT_EQ(Saved(), before) << "the preview changes nothing";
        }
        Manager().CommitDrag();
        ASSERT_EQ(Stack().count(), steps + 1);
        const std::vector<std::string> pushed = Pushed(*Stack().command(steps));
        // Rows without ends must match command by command. The others are brought into the same
        // sorted form on both sides first, and the unsorted list is printed on failure because the
        // sorted one hides the real order.
        if (row.ends == 0)
            EXPECT_EQ(pushed, row.pushed);
        else
            EXPECT_EQ(InAnyOrder(pushed, row.ends), InAnyOrder(row.pushed, row.ends))
                << ::testing::PrintToString(pushed);
        for (const auto& [member, frames] : row.frames)
            EXPECT_EQ(Frames(this->*member), frames) << Name(this->*member);
        const QString after = Saved();
        Stack().undo();
        EXPECT_EQ(Saved(), before);
        Stack().redo();
        EXPECT_EQ(Saved(), after);
    }
}

// The keyframes of a clip whose start edge a drag moves follow every move at once, each move
// measured from where they were at the press, so that they stay on the media (25 fps: 40 ms a
// frame); the release makes their moves part of the drag's one step. A moved clip, an end edge
// and a rate stretch leave them where they are while the drag runs.
TEST_F(SequenceObjectManagerTest, StartEdgeKeyFramesFollowTheDragLiveAndCommitInItsStep)
{
    using Member = Clip SequenceObjectManagerTest::*;
    using T = SequenceObjectManagerTest;
    using Times = std::vector<int>;
    struct Row {
        const char* name;
        Member grabbed;
        int operation;
        int delta;
        std::vector<std::pair<Member, Times>> keys;
        // After the release when it differs: a rate stretch retimes the keys by the new speed.
        std::vector<std::pair<Member, Times>> released = {};
    };
    // The sums at 40 ms a frame: +5 takes 200 ms off, 400 to 200; -3 adds 120, 400 to 520; C's
    // start moving by 3 gives 400 - 120 = 280. The rate stretch shortens A from 30 to 25 frames,
    // so the times scale by 25/30 to 333.3 and 666.7, held as 333 and 667, which shows that they
    // are rounded and not cut off.
    const Row rows[] = {
        {"resize start of A alone +5", &T::a, 16, 5, {{&T::a, {200, 600}}, {&T::b, {400}}, {&T::c, {400}}}},
        {"resize start of A -3", &T::a, 14, -3, {{&T::a, {520, 920}}, {&T::b, {400}}}},
        {"roll at the end of B +5: C's start follows", &T::b, 19, 5, {{&T::b, {400}}, {&T::c, {200}}}},
        {"slide of B +3: C's start follows", &T::b, 23, 3, {{&T::a, {400, 800}}, {&T::b, {400}}, {&T::c, {280}}}},
        {"rate stretch at the start of A", &T::a, 24, 5, {{&T::a, {400, 800}}}, {{&T::a, {333, 667}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        for (const auto& [clip, time] :
             {std::make_pair(a, 400), std::make_pair(a, 800), std::make_pair(b, 400), std::make_pair(c, 400)})
            clip->Properties()->KeyFrames("position").Add(ledra::KeyFrame::Create(time, Point2{0, 0}, 1));
        const QString before = Saved();
        Select({this->*row.grabbed});
        const int steps = Stack().count();
        Begin(this->*row.grabbed, row.operation);
        // A first move elsewhere: the next one is still measured from the press.
        Manager().DragMove(row.delta > 0 ? 1 : -1);
        // If this move were added to the one before, the first row would be off by 6 frames and
        // its first key would stand at 160 instead of 200.
        Manager().DragMove(row.delta);
        for (const auto& [member, times] : row.keys)
            EXPECT_EQ(KeyTimes(this->*member), times) << "while the drag runs";
        // The keyframes have already changed in the project, yet nothing is on the stack. A drag
        // that ends without a commit therefore has to put them back itself.
        EXPECT_EQ(Stack().count(), steps) << "live moves are no undo steps";
        Manager().CommitDrag();
        ASSERT_EQ(Stack().count(), steps + 1);
        // Rows without a separate list expect the commit to leave the keys where the live moves
        // put them, so that the offset is not applied a second time.
        for (const auto& [member, times] : row.released.empty() ? row.keys : row.released)
            EXPECT_EQ(KeyTimes(this->*member), times) << "after the release";
        const QString after = Saved();
        Stack().undo();
        EXPECT_EQ(Saved(), before) << "one undo puts back the clips and their keyframes";
        Stack().redo();
        EXPECT_EQ(Saved(), after);
    }
}

// A drag that is given up (a new press while its items are still there) puts the keyframes it
// moved back; a drag released where it was pressed forgets their former times, so that a later
// drag starts from where the user has put them since.
TEST_F(SequenceObjectManagerTest, ADragGivenUpPutsItsKeyFramesBackAndNoLaterDragUsesOldTimes)
{
    a->Properties()->KeyFrames("position").Add(ledra::KeyFrame::Create(400, Point2{0, 0}, 1));
    // The keyframe is held by its ID, since the drags below change its time.
    const qvtl::QvID key = (*a->Properties()->KeyFrames("position").begin())->ID();
    const int steps = Stack().count();
    Select({a});
    Begin(a, 16);
    Manager().DragMove(5);
    ASSERT_EQ(KeyTimes(a), std::vector<int>{200});
    Select({b});
    // A was never released. This press on another clip is what gives A's drag up.
    Begin(b, 14);
    EXPECT_EQ(KeyTimes(a), std::vector<int>{400}) << "the drag given up moved its keyframes back";
    // B was pressed but not moved, so the release adds no step, and the abandoned drag of A leaves
    // none either.
    Manager().CommitDrag();
    EXPECT_EQ(Stack().count(), steps);

    Select({a});
    Begin(a, 16);
    Manager().DragMove(3);
    Manager().DragMove(0);
    Manager().CommitDrag();
    EXPECT_EQ(Stack().count(), steps);
    EXPECT_EQ(KeyTimes(a), std::vector<int>{400});
    // The shifter remembers the times at the press while a drag runs. Had they survived this
    // release, the next drag would start from 400 again.
    EXPECT_TRUE(model->TimeShifter().StartTimes().empty());

    // Moved directly and not through a command, so the stack is unchanged and 1000 becomes the
    // time that the undo at the end must return to.
    a->Properties()->KeyFrames("position").Move(key, 1000);
    Begin(a, 16);
    Manager().DragMove(5);
    // 1000 - 5 * 40 = 800. Measured from the former time of 400 it would be 200.
    EXPECT_EQ(KeyTimes(a), std::vector<int>{800}) << "measured from the user's time, not the former one";
    Manager().CommitDrag();
    ASSERT_EQ(Stack().count(), steps + 1);
    EXPECT_EQ(KeyTimes(a), std::vector<int>{800});
    Stack().undo();
    EXPECT_EQ(KeyTimes(a), std::vector<int>{1000});
}

TEST_F(SequenceObjectManagerTest, RateStretchToDoubleLengthHalvesTheSpeed)
{
    Select({e});
    Begin(e, 25);
    Manager().DragMove(100);
    Manager().CommitDrag();
    // The end moves from 300 to 400 into free space, so 100 source frames are spread over 200 and
    // the speed is 100 / 200.
    EXPECT_EQ(Frames(e), std::make_pair(200, 400));
    EXPECT_DOUBLE_EQ(e->Speed(), 0.5);
}

TEST_F(SequenceObjectManagerTest, ADragReleasedWherePressedLeavesNoStepButRestoresTheViewer)
{
    Select({b});
    Begin(b, 14);
    Record();
    // The edge really moves before it returns, so the viewer has something to be restored from; a
    // press alone would not show that.
    Manager().DragMove(2);
    Manager().DragMove(0);
    const int steps = Stack().count();
    messages.texts.clear();
    Manager().CommitDrag();
    EXPECT_EQ(Stack().count(), steps);
    // Although no step is pushed, the release still posts these messages. Leaving early when
    // nothing changed would skip them.
    EXPECT_EQ(messages.Only("R2501"), (std::vector<std::string>{"R2501:0"}));
    EXPECT_EQ(messages.Only("F2600"), (std::vector<std::string>{"F2600:9100"}));
    EXPECT_EQ(CachedItems(), 0u);
}

TEST_F(SequenceObjectManagerTest, AnEndReachingTheLastMinuteLengthensTheSequence)
{
    // At 30 fps a minute is 1800 frames, so in a sequence of 3000 the last minute begins at 1200.
    // An end at exactly 1200 changes nothing, while 1201 adds a minute and gives 4800. Operations
    // 15 and 17 lengthen the sequence; a roll (19) and a ripple (21) to the same frame do not.
    const struct {
        int newEnd;
        int operation;
        int frames;
    } rows[] = {{1200, 15, 3000}, {1201, 15, 4800}, {1201, 17, 4800}, {1201, 19, 3000}, {1201, 21, 3000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.operation) + " to " + std::to_string(row.newEnd));
        SetUp();
        // SetUp leaves another frame count, and it runs for each row, so rate and length are set
        // again here before the clip is added and the model reset.
        project->Sequence()->Settings().SetFrameRate(30.0);
        project->Sequence()->Settings().SetFrameCount(3000);
        const Clip last = AddOn(Video(1), 1000, 1100);
        model->Reset();
        Select({last});
        Begin(last, row.operation);
        // The clip ends at 1100, so the offset is the wanted end less 1100: 100 for 1200 and 101
        // for 1201.
        Manager().DragMove(row.newEnd - 1100);
        Manager().CommitDrag();
        EXPECT_EQ(project->Sequence()->Settings().FrameCount(), row.frames);
    }
}

/// A transition of 10 frames across the cut between B and C (relative start -5).
class TransitionManagerTest : public SequenceObjectManagerTest {
protected:
    void SetUp() override
    {
        // The clips B and C have to exist before a transition can be put between them.
        SequenceObjectManagerTest::SetUp();
        // The relative start counts from the cut at 70, so -5 and a length of 10 make the
        // transition cover 65-75.
        transition = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 10, -5);
        Video(0)->AddTransition(transition, b, c);
        model->Reset();
    }
    ui::sequence::TransitionManager& Transitions() const { return model->Transitions(); }
    // Writes the manager's drag state directly. The press edges stay as the values to compare
    // with, while start and end follow the drag and begin equal to them. CommitResize clears this
    // state, so each further drag needs its own Press. Operation 14 takes the start edge and 15
    // the end edge.
    void Press(const std::shared_ptr<ledra::Transition>& t, int operation)
    {
        Transitions().transition = t;
        Transitions().pressStart = static_cast<int>(t->StartFrame());
        Transitions().pressEnd = static_cast<int>(t->EndFrame());
        Transitions().operation = operation;
        Transitions().start = Transitions().pressStart;
        Transitions().end = Transitions().pressEnd;
    }
    std::shared_ptr<ledra::Transition> transition;
};

TEST_F(TransitionManagerTest, AnEdgeDragIsOneResizeTransitionStep)
{
    Record();
    const int steps = Stack().count();
    Press(transition, 14);
    // UpdateResize takes both edges as timeline frames and not as an offset. These are the edges
    // at the press, so the commit finds no change.
    Transitions().UpdateResize(65, 75);
    Transitions().CommitResize();
    EXPECT_EQ(Stack().count(), steps) << "released in place";
    EXPECT_EQ(messages.Only("F2600"), (std::vector<std::string>{"F2600:9100", "F2600:9101", "F2600:9100"}));

    Press(transition, 14);
    Transitions().UpdateResize(68, 75);
    Transitions().CommitResize();
    ASSERT_EQ(Stack().count(), steps + 1);
    EXPECT_EQ(Stack().text(steps), "Resize Transition");
    // The new start 68 lies 2 frames before the cut at 70, and 75 - 68 leaves a length of 7.
    EXPECT_EQ(transition->RelativeStartFrame(), -2);
    EXPECT_EQ(transition->Length(), 7);
    // After the commit the manager holds no transition, its frames are -1 and the operation is
    // back at 10.
    EXPECT_EQ(Transitions().operation, 10);
    EXPECT_EQ(Transitions().pressStart, -1);
    EXPECT_EQ(Transitions().end, -1);
    EXPECT_FALSE(Transitions().transition);
    Stack().undo();
    EXPECT_EQ(transition->RelativeStartFrame(), -5);
    EXPECT_EQ(transition->Length(), 10);

    Press(transition, 15);
    Transitions().UpdateResize(65, 79);
    Transitions().CommitResize();
    EXPECT_EQ(transition->RelativeStartFrame(), -5) << "the end edge changes the length only";
    EXPECT_EQ(transition->Length(), 14);
}

// Each step of a transition's edge drag shows two frames: the from-clip's source at the new
// start and the to-clip's at the new end, with the edge's move since the press and the new edge.
// P (a plane) has no source position; A (10-40) shows its footage from source 20.
TEST_F(TransitionManagerTest, EdgeDragsShowBothClipsAtTheNewEdges)
{
    using ui::viewer::EditingViewerData;
    // Around the cut at 10 between P and A this transition covers 7-13. The fade-in below has no
    // from-clip and starts with E, covering 200-210.
    const auto cut = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 6, -3);
    Video(0)->AddTransition(cut, p, a);
    const auto fadeIn = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 10, 0);
    Video(0)->AddTransition(fadeIn, nullptr, e);
    model->Reset();
    // The offset is measured on the dragged edge: the end going from 13 to 15 gives 2 and the
    // start going from 7 to 6 gives -1. The to-clip is shown at the end edge even when the start
    // is dragged, so the second row expects frame 13, source 23.
    const struct {
        const char* name;
        std::shared_ptr<ledra::Transition> transition;
        int operation;
        int start, end;
        Clip from, to;
        int toFrame; // -1: no source frame
        int offset, position;
    } rows[] = {
        {"end edge on by 2", cut, 15, 7, 15, p, a, 15 + 20 - 10, 2, 15},
        {"start edge back by 1", cut, 14, 6, 13, p, a, 13 + 20 - 10, -1, 6},
        {"a fade-in: no from-clip", fadeIn, 15, 200, 205, nullptr, e, 205 + 0 - 200, -5, 205},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Press(row.transition, row.operation);
        Record();
        messages.viewerData.clear();
        Transitions().UpdateResize(row.start, row.end);
        ASSERT_EQ(messages.viewerData.size(), 1u);
        const auto data = boost::any_cast<EditingViewerData>(messages.viewerData.front());
        EXPECT_EQ(data.mode, 2);
        ASSERT_EQ(data.previewItems.size(), 2);
        EXPECT_EQ(data.previewItems[0].objectId, row.from ? row.from->ID() : qvtl::QvID::Null());
        // No row has a source position on this side: P is a plane and the fade-in has no from-clip
        // at all.
        EXPECT_FALSE(data.previewItems[0].printTimeCode);
        EXPECT_EQ(data.previewItems[1].objectId, row.to->ID());
        EXPECT_EQ(data.previewItems[1].frame, row.toFrame);
        EXPECT_TRUE(data.previewItems[1].printTimeCode);
        EXPECT_TRUE(data.showOffset && data.showThird);
        EXPECT_EQ(data.offset.ToFrame(), row.offset);
        EXPECT_EQ(data.third.ToFrame(), row.position);
        Transitions().CommitResize();
        // Two rows share the same transition, so the commit is undone to give the next Press the
        // original edges. The commit comes first because it also clears the press state.
        Stack().undo();
    }
    // Dragged up to the to-clip's end: no frame of it is left to show.
    Press(fadeIn, 15);
    messages.viewerData.clear();
    // E covers 200-299, its end of 300 being exclusive. At that edge the to-clip has no frame, so
    // its slot carries a null ID, though the message still has two slots.
    Transitions().UpdateResize(200, e->EndFrame());
    ASSERT_EQ(messages.viewerData.size(), 1u);
    const auto data = boost::any_cast<EditingViewerData>(messages.viewerData.front());
    ASSERT_EQ(data.previewItems.size(), 2);
    EXPECT_EQ(data.previewItems[1].objectId, qvtl::QvID::Null());
    Transitions().CommitResize();
}

TEST_F(TransitionManagerTest, AOneSidedTransitionChangesOnlyItsLength)
{
    const auto fadeIn = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 10, 0);
    Video(0)->AddTransition(fadeIn, nullptr, e);
    model->Reset();
    Press(fadeIn, 14);
    // The start is dragged by 3, but with a clip on one side only the transition stays tied to E's
    // start. The drag shows up as a length of 7, from 210 - 203, and the relative start stays 0.
    Transitions().UpdateResize(203, 210);
    Transitions().CommitResize();
    EXPECT_EQ(fadeIn->RelativeStartFrame(), 0);
    EXPECT_EQ(fadeIn->Length(), 7);
}

TEST_F(TransitionManagerTest, AudioTransitionsAndTheOffPreferenceLeaveTheViewerAlone)
{
    const auto audio = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::AudioTransition, 10, 0);
    Audio(0)->AddTransition(audio, nullptr, sound);
    model->Reset();
    Record();
    // The end moves from 20 to 15, a real change, so the missing viewer message is not merely due
    // to an unchanged edge.
    Press(audio, 15);
    Transitions().UpdateResize(10, 15);
    Transitions().CommitResize();
    // From here on the video transition is dragged, whose edge drags do post F2600 messages while
    // the preference is on. TearDown switches it on again.
    KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("EditingViewerActivated"), false);
    Press(transition, 15);
    Transitions().UpdateResize(65, 77);
    Transitions().CommitResize();
    // A single check covers both drags, since recording began before the first of them.
    EXPECT_TRUE(messages.Only("F2600").empty());
}

} // namespace
