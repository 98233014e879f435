// The timeline's drop preview: which bars a drag over the editing sequence shows, where they
// go, which fields the views are told of, and when the viewer's editing view goes on and off.

#include "SequenceModelFixture.h"

#include "common/TimelineItem.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "media/AssetInsertUtilities.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceDropPreview.h"
#include "sequence/SequenceModelPrivate.h"
#include "support/FixedMediaBackend.h"

#include <QVariant>

#include <array>
#include <tuple>

#include <string>
#include <vector>

using namespace kesp;
using ui::common::DropManager;
using ui::common::TimelineItem;
using ui::sequence::SequenceDropPreview;
using ui::sequence::SequenceCommon::DragPlacement;

namespace {

/// The timeline-item messages as "I<kind>" (insert), "R" (remove) and "F<field>", each with the
/// item's identifier, and the viewer's mode switches.
class ItemMessages : public ui::common::CommonModel::Observer {
public:
    struct Entry {
        std::string text;
        qvtl::QvID id;
    };
    // Observing starts here, so the tests create this object after model->Reset() and the messages
    // of their own setup stay out of the list.
    explicit ItemMessages(const std::shared_ptr<ui::common::CommonModel>& model) { SetObservedModel(model); }
    ~ItemMessages() override { Detach(); }
    void OnMessage(const ui::common::Message& message) override
    {
        using namespace ui::common;
        // The type test is part of the condition, so an insert of another kind of row is left out.
        // The cast of the payload throws when it holds anything but a shared TimelineItem, which
        // fails the test instead of recording a wrong kind.
        if (const auto* insert = dynamic_cast<const InsertMsg*>(&message); insert && insert->type == TypeTimelineItem) {
            const auto item = boost::any_cast<std::shared_ptr<TimelineItem>>(insert->object);
            entries.push_back({"I" + std::to_string(item->Kind()), insert->id});
        } else if (const auto* remove = dynamic_cast<const RemoveMsg*>(&message);
                   remove && remove->type == TypeTimelineItem) {
            entries.push_back({"R", remove->id});
        } else if (const auto* field = dynamic_cast<const FieldChangeMsg*>(&message)) {
            if (field->type == TypeTimelineItem)
                entries.push_back({"F" + std::to_string(field->field), field->id});
            // Tested apart from the item type above: a change of field 9100 counts as a viewer
            // switch whatever type it names. The tests meet 1001 when the editing view goes on and
            // 1000 when it goes off.
            if (field->field == 9100)
                viewerModes.push_back(boost::any_cast<int>(field->object));
        }
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : entries)
            texts.push_back(entry.text);
        return texts;
    }
    std::vector<std::string> TextsOf(const qvtl::QvID& id) const
    {
        std::vector<std::string> texts;
        for (const auto& entry : entries)
            if (entry.id == id)
                texts.push_back(entry.text);
        return texts;
    }
    void Clear()
    {
        entries.clear();
        viewerModes.clear();
    }
    std::vector<Entry> entries;
    std::vector<int> viewerModes;
};

std::shared_ptr<ledra::MediaAsset> Media(bool video, bool audio)
{
    ledra::MediaInfo info;
    info.hasVideo = video;
    info.hasAudio = audio;
    info.frameRate = 25.0;
    info.frameCount = 400;
    // One frame at 25 frames a second lasts 40000 microseconds, so 400 frames make 16000000, or 16
    // seconds. Rate, count and duration have to be changed together.
    info.durationMicroseconds = 400 * 40000LL;
    auto media = ledra::MediaAsset::Create(L"/media/clip.mov");
    media->Open(std::make_shared<zdtest::FixedMedia>(info));
    return media;
}

/// One dragged entry: the asset, its length and whether its picture and sound are taken.
struct Entry {
    std::shared_ptr<ledra::AbstractAsset> asset;
    int length = 100;
    bool useVideo = true;
    bool useAudio = true;
};

/// Sets an "Options" preference and puts back what it read before.
class PrefGuard {
public:
    PrefGuard(const char* key, const QVariant& value)
        : m_key(QString::fromLatin1(key))
        , m_old(ui::common::KespUserPref::Value(QStringLiteral("Options"), m_key, value))
    {
        ui::common::KespUserPref::SetValue(QStringLiteral("Options"), m_key, value);
    }
    ~PrefGuard() { ui::common::KespUserPref::SetValue(QStringLiteral("Options"), m_key, m_old); }

private:
    // Has to stay declared before m_old: members are initialised in declaration order, and m_old
    // is read with this key.
    QString m_key;
    QVariant m_old;
};

class SequenceDropPreviewTest : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        auto& sequence = *project->Sequence();
        // Tops up to three tracks of each sort, whatever the base fixture made, because the tests
        // use video rows 0 to 2. The model is reset afterwards so that it takes in the new rows.
        while (sequence.VideoTracks().size() < 3)
            sequence.InsertVideoTrack(sequence.VideoTracks().size(), ledra::VideoTrack::Create(L"Video"));
        while (sequence.AudioTracks().size() < 3)
            sequence.InsertAudioTrack(sequence.AudioTracks().size(), ledra::AudioTrack::Create(L"Audio"));
        model->Reset();
    }

    SequenceDropPreview& Preview() { return model->DropPreview(); }

    /// A drag move as a timeline validator gives it.
    static DropManager::DropData Move(int frame, qint64 row, int view, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        DropManager::DropData data;
        data.dropFrame = frame;
        data.dropIndex = row;
        // The data's dropMode is the timeline under the cursor, 101 for picture and 102 for sound.
        // It is not the dropMode that Drag takes, which says what is being dragged.
        data.dropMode = view;
        data.modifiers = modifiers;
        return data;
    }
    static void AddEntries(DropManager::DropData& data, const std::vector<Entry>& entries)
    {
        for (const Entry& entry : entries) {
            auto item = std::make_shared<DropManager::MediaDropItem>();
            item->asset = entry.asset;
            item->length = entry.length;
            item->useVideo = entry.useVideo;
            item->useAudio = entry.useAudio;
            data.mediaItems.append(item);
        }
    }
    void Drag(int dropMode, const DropManager::DropData& data)
    {
        // Mode 10 means that no drag is under way yet. Once a mode is set, the argument has no
        // effect until the preview falls back to 10, so several calls in a row act as moves of one
        // drag. The tests use 11 for media, 12 for clips, 14 for an effect, 16 for a transition
        // and 18 for a behaviour.
        if (Preview().mode == 10)
            Preview().mode = dropMode;
        Preview().Update(data);
    }
    // Plays the end of a drag. Reset comes last, and the next Drag can then set a mode of its own;
    // without it the cases of a loop would run into each other.
    void End()
    {
        Preview().RemoveItems();
        Preview().RestoreViewerMode();
        Preview().Reset();
    }
    // The index must lie below itemIds.size(), since QList::at does not throw. Only the preview's
    // own bars are in that list; a highlighted clip is looked up by the clip's identifier instead.
    std::shared_ptr<TimelineItem> Item(int index) const
    {
        return model->CachedTimelineItem(model->DropPreview().itemIds.at(index));
    }
    bool Cached(const qvtl::QvID& id) const { return model->Internal().timelineItems.count(id) > 0; }
};

// One drag of media and what it should show. kinds and lengths run in parallel, one value per
// dragged entry, while items holds two rows for each entry.
struct MediaCase {
    const char* name;
    std::vector<int> kinds; // 0 sound only, 1 picture and sound, 2 picture only, 3 animation
    std::vector<int> lengths;
    int frame;
    qint64 row;
    int view;
    bool alt;
    std::vector<int> lockedVideo;
    /// Per item, in order (video item then audio item of each entry): start, row, visible,
    /// unusable.
    std::vector<std::array<int, 4>> items;
    bool noVisualContent;
    std::vector<int> viewerModes;
};

TEST_F(SequenceDropPreviewTest, MediaBarsLineUpOnTheFirstUnlockedRowsFromTheDropFrame)
{
    // In the "alt over video" case the sound-only entry has an unusable picture bar at 200, so the
    // next picture bar also starts at 200. Its sound bar is usable, though hidden, and pushes the
    // next one to 200 + 100 = 300. With video rows 1 and 2 locked, a drop on row 1 puts the
    // picture on row 3 while the sound stays on row 1. Alt over the sound timeline hides the
    // picture bar, so the viewer is left alone although noVisualContent is false.
    const std::vector<MediaCase> cases = {
        {"sound only", {0}, {100}, 200, 1, 101, false, {}, {{200, 1, 0, 1}, {200, 1, 1, 0}}, true, {}},
        {"two entries",
         {1, 1},
         {100, 50},
         200,
         1,
         101,
         false,
         {},
         {{200, 1, 1, 0}, {200, 1, 1, 0}, {300, 1, 1, 0}, {300, 1, 1, 0}},
         false,
         {1001}},
        // An unusable bar does not push the next with Alt; the other timeline's bars hide.
        {"alt over video",
         {0, 1},
         {100, 50},
         200,
         0,
         101,
         true,
         {},
         {{200, 0, 0, 1}, {200, 0, 0, 0}, {200, 0, 1, 0}, {300, 0, 0, 0}},
         false,
         {1001}},
        {"alt over sound", {1}, {100}, 0, 0, 102, true, {}, {{0, 0, 0, 0}, {0, 0, 1, 0}}, false, {}},
        {"locked rows", {1}, {100}, 10, 1, 101, false, {1, 2}, {{10, 3, 1, 0}, {10, 1, 1, 0}}, false, {1001}},
        {"animation", {3}, {100}, 10, 0, 101, false, {}, {{10, 0, 0, 1}, {10, 0, 0, 1}}, true, {}},
    };
    for (const MediaCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Sets the lock of each row in both directions, because the tracks are shared by all cases
        // and a lock from an earlier one would otherwise remain.
        for (std::size_t i = 0; i < 3; ++i)
            Video(i)->SetLocked(std::find(test.lockedVideo.begin(), test.lockedVideo.end(), int(i))
                                != test.lockedVideo.end());
        std::vector<Entry> entries;
        for (std::size_t i = 0; i < test.kinds.size(); ++i) {
            const int kind = test.kinds[i];
            std::shared_ptr<ledra::AbstractAsset> asset;
            if (kind == 3)
                asset = ledra::Model3DAnimationAsset::Create(L"/media/walk.fbx");
            else
                asset = Media(kind != 0, kind != 2);
            entries.push_back({asset, test.lengths[i]});
        }
        ItemMessages messages(model);
        auto data = Move(test.frame, test.row, test.view, test.alt ? Qt::AltModifier : Qt::NoModifier);
        AddEntries(data, entries);
        Drag(11, data);
        ASSERT_EQ(Preview().itemIds.size(), int(test.items.size()));
        for (std::size_t i = 0; i < test.items.size(); ++i) {
            SCOPED_TRACE(i);
            const auto item = Item(int(i));
            EXPECT_EQ(item->Kind(), 1002);
            // Bars come in pairs, so i % 2 gives the lane and i / 2 the entry: bar 3 is the sound
            // of entry 1 and has lengths[1].
            EXPECT_EQ(item->Lane(), i % 2 == 0 ? 101 : 102);
            EXPECT_EQ(item->StartFrame(), test.items[i][0]);
            EXPECT_EQ(item->TrackIndex(), test.items[i][1]);
            EXPECT_EQ(item->IsVisible(), test.items[i][2] == 1);
            EXPECT_EQ((item->Flags() & TimelineItem::Unusable) != 0, test.items[i][3] == 1);
            EXPECT_TRUE(item->Flags() & TimelineItem::PlacementValid);
            EXPECT_EQ(item->Length(), test.lengths[i / 2]);
            EXPECT_EQ(item->Object().value<ui::common::MediaDropItem>().asset, entries[i / 2].asset);
        }
        EXPECT_EQ(Preview().noVisualContent, test.noVisualContent);
        EXPECT_EQ(messages.viewerModes, test.viewerModes);
        const QList<qvtl::QvID> ids = Preview().itemIds;
        messages.Clear();
        End();
        std::vector<std::string> removes(ids.size(), "R");
        EXPECT_EQ(messages.Texts(), removes);
        // The viewer is given back with 1000 only if the drag had switched it to 1001.
        EXPECT_EQ(messages.viewerModes, test.viewerModes.empty() ? std::vector<int>{} : std::vector<int>{1000});
        for (const auto& id : ids)
            EXPECT_FALSE(Cached(id));
    }
}

TEST_F(SequenceDropPreviewTest, ABarPastTenHoursHidesAndOneCrossingItIsCut)
{
    // 25 frames a second: ten hours are 900000 frames.
    const auto media = Media(true, true);
    struct Case {
        int frame;
        int length;
        bool visible;
    };
    // A bar of 100 frames from 899950 would end at 900050 and is cut to 900000 - 899950 = 50. From
    // 900010 nothing is left, so the length is 0 and the bar hides. The bar at 1000 shows that the
    // limit leaves others whole.
    for (const Case test : {Case{899950, 50, true}, Case{900010, 0, false}, Case{1000, 100, true}}) {
        SCOPED_TRACE(test.frame);
        auto data = Move(test.frame, 0, 101);
        AddEntries(data, {{media, 100}});
        Drag(11, data);
        EXPECT_EQ(Item(0)->Length(), test.length);
        EXPECT_EQ(Item(0)->IsVisible(), test.visible);
        End();
    }
}

TEST_F(SequenceDropPreviewTest, AnEffectOverSpaceShowsANewClipUpToTheNextAndOverAClipHighlightsIt)
{
    // Longer than either gap before the clip at 300, so the lengths of 100 and 50 expected below
    // come from that clip: 300 - 200 and 300 - 250.
    const PrefGuard length("SequenceObjectDefaultImageLength", 150);
    const auto clip = Add(Video(1), 300, 400);
    model->Reset();
    ItemMessages messages(model);
    auto space = Move(200, 1, 101);
    Drag(14, space);
    ASSERT_EQ(Preview().itemIds.size(), 1);
    const qvtl::QvID bar = Preview().itemIds.front();
    EXPECT_EQ(Item(0)->Kind(), 1006);
    EXPECT_EQ(Item(0)->ObjectKind(), 1203);
    EXPECT_EQ(Item(0)->StartFrame(), 200);
    EXPECT_EQ(Item(0)->Length(), 100) << "ends where the next clip on the track starts";
    EXPECT_EQ(Item(0)->TrackIndex(), 1);
    EXPECT_EQ(messages.viewerModes, std::vector<int>{1001});

    // Moving on over the space: the same bar moves, its length follows the next clip.
    messages.Clear();
    Drag(14, Move(250, 1, 101));
    // Field 5650 goes with the start, now 250, and 5651 with the length, now 50. The bar is
    // neither removed nor inserted again, and its unchanged row sends nothing.
    EXPECT_EQ(messages.TextsOf(bar), (std::vector<std::string>{"F5650", "F5651"}));
    EXPECT_EQ(Item(0)->Length(), 50);

    messages.Clear();
    auto over = Move(320, 1, 101);
    // The drag data names the clip under the cursor. Frame 320 does lie inside 300 to 400, but it
    // is this identifier that makes the clip the target.
    over.targetIDs[0] = clip->ID();
    Drag(14, over);
    // The new-clip bar has to go before the highlight appears, and the viewer goes back to 1000,
    // since a highlight does not hold the editing view.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"R", "I1004"}));
    EXPECT_EQ(messages.entries[0].id, bar);
    EXPECT_EQ(messages.entries[1].id, clip->ID());
    EXPECT_EQ(messages.viewerModes, std::vector<int>{1000});
    ASSERT_EQ(Preview().target, clip);
    const auto highlight = model->CachedTimelineItem(clip->ID());
    EXPECT_EQ(highlight->StartFrame(), 300);
    EXPECT_EQ(highlight->Length(), 100);
    EXPECT_EQ(highlight->TrackIndex(), 1);
    EXPECT_TRUE(Preview().itemIds.isEmpty());

    // The same clip again: nothing new.
    messages.Clear();
    Drag(14, over);
    EXPECT_TRUE(messages.Texts().empty());
    End();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"R"});
    EXPECT_FALSE(Cached(clip->ID()));
}

TEST_F(SequenceDropPreviewTest, AnEffectClipLeftForTheSoundTimelineGivesTheViewerBack)
{
    ItemMessages messages(model);
    Drag(14, Move(10, 0, 101));
    ASSERT_EQ(messages.viewerModes, std::vector<int>{1001});
    Drag(14, Move(10, 0, 102));
    EXPECT_EQ(messages.viewerModes, (std::vector<int>{1001, 1000}));
    EXPECT_EQ(Preview().mode, 10);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"I1006", "R"}));
}

TEST_F(SequenceDropPreviewTest, ABehaviourShowsOnlyOnAClip)
{
    const auto clip = Add<ledra::AssetAudioObject>(Audio(0), 50, 90);
    model->Reset();
    ItemMessages messages(model);
    Drag(18, Move(10, 0, 101));
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(Preview().mode, 10) << "reset, so the next move derives the mode again";
    auto over = Move(60, 0, 102);
    over.targetIDs[0] = clip->ID();
    Drag(18, over);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"I1004"});
    const auto highlight = model->CachedTimelineItem(clip->ID());
    EXPECT_EQ(highlight->ObjectKind(), 1204);
    EXPECT_EQ(highlight->Lane(), 102);
    EXPECT_TRUE(messages.viewerModes.empty());
}

TEST_F(SequenceDropPreviewTest, AMovedTransitionFollowsTheClipUnderTheCursor)
{
    const auto a = Add(Video(0), 0, 50);
    const auto b = Add(Video(0), 50, 100);
    const auto c = Add(Video(0), 100, 150);
    auto dissolve = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 10, -5);
    Video(0)->AddTransition(dissolve, a, b);
    model->Reset();
    ItemMessages messages(model);
    // Frame 45 is still inside clip a, which ends at 50; the transition is shown for b because the
    // drag data names b.
    auto overB = Move(45, 0, 101);
    overB.targetIDs[0] = b->ID();
    overB.dropLength = 10;
    overB.transitionID = dissolve->ID();
    Drag(16, overB);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"I1005"});
    auto item = model->CachedTimelineItem(b->ID());
    EXPECT_EQ(item->ObjectKind(), 1205);
    EXPECT_EQ(item->Object().value<ledra::TransitionPtr>(), dissolve);
    // Start and length come from dropFrame and dropLength. The second move shows this with 96 and
    // 8, while the transition itself was created with 10.
    EXPECT_EQ(item->StartFrame(), 45);
    EXPECT_EQ(item->Length(), 10);

    messages.Clear();
    auto overC = Move(96, 0, 101);
    overC.targetIDs[0] = c->ID();
    overC.dropLength = 8;
    overC.transitionID = dissolve->ID();
    Drag(16, overC);
    // The bar is cached under the identifier of the clip it belongs to, so going from b to c takes
    // a remove and an insert instead of field changes.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"R", "I1005"}));
    EXPECT_FALSE(Cached(b->ID()));
    item = model->CachedTimelineItem(c->ID());
    EXPECT_EQ(item->StartFrame(), 96);
    EXPECT_EQ(item->Length(), 8);

    // Off every clip the bar goes.
    messages.Clear();
    Drag(16, Move(300, 0, 101));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"R"});
    EXPECT_EQ(Preview().mode, 10);

    // A moved transition this sequence does not hold shows nothing.
    messages.Clear();
    // Everything else in overC stays as in the move that did show a bar, so the unknown identifier
    // alone accounts for the missing one.
    overC.transitionID = qvtl::QvID::Generate();
    Drag(16, overC);
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_TRUE(messages.viewerModes.empty());
}

TEST_F(SequenceDropPreviewTest, GeometryAndUnknownFormatsShowNothingAndTheirEndSendsNothing)
{
    Add(Video(0), 0, 50);
    model->Reset();
    // Mode 10 passed to Drag leaves the preview without a mode. The data carries usable media, so
    // it is the mode and not an empty drag that keeps the bars away.
    for (const int mode : {17, 10}) {
        ItemMessages messages(model);
        auto data = Move(10, 0, 101);
        AddEntries(data, {{Media(true, true), 100}});
        Drag(mode, data);
        End();
        EXPECT_TRUE(messages.entries.empty());
        EXPECT_TRUE(messages.viewerModes.empty());
    }
}

struct ClipCase {
    const char* name;
    int frame;
    int rowOffset;
    bool alt;
    bool lockRow0;
    /// Per clip A, B: start, row, placement valid.
    std::array<int, 3> a;
    std::array<int, 3> b;
    std::vector<std::string> aMessages;
    std::vector<std::string> bMessages;
};

TEST_F(SequenceDropPreviewTest, MovedClipsKeepTheirDistancesAndCollideOnOneRow)
{
    // A on V2 at 0..20, B on V3 at 10..30; the group starts at 0.
    const auto a = Add(Video(1), 0, 20);
    const auto b = Add(Video(2), 10, 30);
    model->Reset();
    // Each clip keeps its distance to the group's start: for a drop at 5, A goes to 0 + 5 and B to
    // 10 + 5. In the collision A covers 0 to 20 and B 10 to 30 of row 0, so 10 to 20 overlaps and
    // both lose PlacementValid; Alt keeps both valid. Field 5653 goes with the row and 5654 with
    // the flags, which is why the Alt case reports only 5653.
    const std::vector<ClipCase> cases = {
        {"still", 0, 0, false, false, {0, 1, 1}, {10, 2, 1}, {}, {}},
        {"right 5", 5, 0, false, false, {5, 1, 1}, {15, 2, 1}, {"F5650"}, {"F5650"}},
        // Both end on row 0 (B's row would be 0, A's below it is clamped), B starting inside A.
        {"collide", 0, -2, false, false, {0, 0, 0}, {10, 0, 0}, {"F5653", "F5654"}, {"F5653", "F5654"}},
        {"collide with alt", 0, -2, true, false, {0, 0, 1}, {10, 0, 1}, {"F5653"}, {"F5653"}},
        // The same move onto a locked row keeps both clips where they were.
        {"locked row", 0, -2, false, true, {0, 1, 1}, {10, 2, 1}, {}, {}},
    };
    for (const ClipCase& test : cases) {
        SCOPED_TRACE(test.name);
        Video(0)->SetLocked(test.lockRow0);
        ItemMessages messages(model);
        DragPlacement placement;
        placement.objects = {a, b};
        placement.earliestStart = 0;
        placement.kind = 0;
        // The rows follow from this shift, not from the row given to Move, which is 0 in all
        // cases.
        placement.trackDelta = test.rowOffset;
        auto data = Move(test.frame, 0, 101, test.alt ? Qt::AltModifier : Qt::NoModifier);
        data.sequenceObjectIDs = {a->ID(), b->ID()};
        data.sequenceWork = placement;
        Drag(12, data);
        for (const auto& [clip, expected, texts] :
             {std::tuple(a, test.a, test.aMessages), std::tuple(b, test.b, test.bMessages)}) {
            const auto item = model->CachedTimelineItem(clip->ID());
            ASSERT_TRUE(item);
            EXPECT_EQ(item->Kind(), 1001);
            EXPECT_EQ(item->StartFrame(), expected[0]);
            EXPECT_EQ(item->TrackIndex(), expected[1]);
            EXPECT_EQ((item->Flags() & TimelineItem::PlacementValid) != 0, expected[2] == 1);
            std::vector<std::string> fields;
            // The insert of each item is skipped here, so the lists compare only what changed
            // after the item was first shown.
            for (const auto& text : messages.TextsOf(clip->ID()))
                if (text[0] == 'F')
                    fields.push_back(text);
            EXPECT_EQ(fields, texts);
        }
        // A visual clip switches the editing view on once, and the end switches it off.
        EXPECT_EQ(messages.viewerModes, std::vector<int>{1001});
        End();
        EXPECT_FALSE(Cached(a->ID()));
        EXPECT_FALSE(Cached(b->ID()));
        EXPECT_EQ(messages.viewerModes, (std::vector<int>{1001, 1000}));
    }
}

TEST_F(SequenceDropPreviewTest, ClipsOfAnotherProjectAreLeftOut)
{
    const auto a = Add(Video(0), 0, 20);
    model->Reset();
    ItemMessages messages(model);
    DragPlacement placement;
    placement.objects = {a};
    auto data = Move(0, 0, 101);
    const qvtl::QvID stranger = qvtl::QvID::Generate();
    // The stranger comes first, which shows that skipping it does not end the work on the clips
    // after it.
    data.sequenceObjectIDs = {stranger, a->ID()};
    data.sequenceWork = placement;
    Drag(12, data);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"I1001"});
    EXPECT_FALSE(Cached(stranger));
    End();
}

} // namespace
