/*
 * Exercises the SequenceCommon helpers and the SequenceTools selection queries against a real
 * project, sequence and model. The tests put clips straight onto tracks, call a helper with the
 * sequence, the model or a plain list of clips, and compare the answer with a table of rows. Where
 * clips or transitions are looked up through the model, the model is reset first, because such
 * direct edits do not pass through an editing command. The last test needs no project at all and
 * checks texts that depend on the application version.
 */
#include "SequenceModelFixture.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceTools.h"

#include <QCoreApplication>

#include <boost/any.hpp>

#include <stdexcept>
#include <string>

namespace {

using namespace kesp;
using namespace kesp::ui::common;
using ui::sequence::SequenceTools;
namespace SequenceCommon = ui::sequence::SequenceCommon;
using Clip = std::shared_ptr<ledra::AbstractSequenceObject>;

class SequenceCommonTest : public zdtest::SequenceModelFixture {
protected:
    void SetUp() override
    {
        SequenceModelFixture::SetUp();
        // Add falls back to this asset, so it has to be in the project's list before a clip refers
        // to it.
        project->Assets().All().PushBack(plane);
    }
    ledra::EditorSequence& Sequence() { return *project->Sequence(); }
    // V1 and A1 take the front of their lists without a check, so the sequence must already hold
    // one track of each kind.
    const std::shared_ptr<ledra::VideoTrack>& V1() { return Sequence().VideoTracks().front(); }
    const std::shared_ptr<ledra::AudioTrack>& A1() { return Sequence().AudioTracks().front(); }
    // Object picks the clip class and Track is deduced from the argument, so one helper serves
    // video and audio. A null asset means plane. The end frame is exclusive: clips at 0..10 and
    // 10..20 touch without sharing a frame.
    template <class Object = ledra::AssetVisualObject, class Track>
    Clip Add(const std::shared_ptr<Track>& track, int start, int end,
             const std::shared_ptr<ledra::AbstractAsset>& asset = nullptr)
    {
        auto clip = Object::Create(asset ? asset : plane);
        clip->SetFrames(start, end);
        track->InsertObject(clip);
        return clip;
    }
    // Sends the selection as a message, the way the model learns of it, with identifiers grouped
    // by kind. The reset comes first so that clips and transitions just added to the tracks can be
    // found by those identifiers.
    void Select(const QHash<int, QList<qvtl::QvID>>& selection)
    {
        model->Reset();
        SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }
};

// Ten hours are 36000 seconds, so 29.97 gives 29.97 x 36000 = 1078920. Rates like this have no
// exact binary form and the product can land just beside the whole number, where plain truncation
// could lose a frame.
TEST_F(SequenceCommonTest, TheFrameLimitIsTenHoursOfFramesRoundedHalfAwayFromZero)
{
    const struct {
        double rate;
        int frames;
    } rows[] = {{29.97, 1078920}, {30.0, 1080000}, {23.976, 863136}, {24.0, 864000}, {59.94, 2157840}};
    for (const auto& row : rows) {
        // The limit follows the rate at once: no model reset is needed between rows.
        Sequence().Settings().SetFrameRate(row.rate);
        EXPECT_EQ(SequenceCommon::MaxFrameCount(*model), row.frames) << row.rate;
    }
}

TEST_F(SequenceCommonTest, TrackHeightsFollowThePreviewSizeOfTheirKind)
{
    // Indexed by size minus 1000, so size 1002 means a height of 80.
    const int heights[] = {24, 48, 80, 145};
    for (int size = 1000; size <= 1003; ++size) {
        // The other kind's size is one that fits no row, so a wrong source throws.
        Sequence().SetSequenceVideoTrackPreviewSize(size);
        // Video sizes 1000, 1001, 1002, 1003 pair with audio sizes 1001, 1002, 1003, 1000. The two
        // never agree, so a height read from the other kind's setting fails the comparison.
        Sequence().SetSequenceAudioTrackPreviewSize(1000 + (size - 999) % 4);
        for (const int kind : {TypeVideoTrack, TypeVisualClip})
            EXPECT_EQ(SequenceCommon::TrackHeight(*model, kind), heights[size - 1000]) << size << " " << kind;
        for (const int kind : {TypeAudioTrack, TypeAudioClip})
            EXPECT_EQ(SequenceCommon::TrackHeight(*model, kind), heights[(size - 999) % 4]) << size << " " << kind;
    }

    // One step outside 1000..1003 on either side is an error, and so is a kind that is neither
    // track, clip nor transition. The text tells which setting was at fault. A transition is 24
    // high whatever the sizes are, even with 5 for both.
    const struct {
        int video;
        int audio;
        int kind;
        const char* error; // null: 24
    } failures[] = {
        {999, 1001, TypeVideoTrack, "Unknown video preview size"},
        {1004, 1001, TypeVisualClip, "Unknown video preview size"},
        {1001, 1004, TypeAudioTrack, "Unknown audio preview size"},
        {1001, 0, TypeAudioClip, "Unknown audio preview size"},
        {1001, 1001, TypeSequenceObject, "Unexpected data type"},
        {1001, 1001, TypeSequence, "Unexpected data type"},
        {5, 5, TypeTransition, nullptr},
    };
    for (const auto& row : failures) {
        Sequence().SetSequenceVideoTrackPreviewSize(row.video);
        Sequence().SetSequenceAudioTrackPreviewSize(row.audio);
        if (!row.error) {
            EXPECT_EQ(SequenceCommon::TrackHeight(*model, row.kind), 24);
            continue;
        }
        // Caught by hand rather than with EXPECT_THROW because the message is compared too. An
        // exception of another type is not caught here and fails the test.
        try {
            SequenceCommon::TrackHeight(*model, row.kind);
            ADD_FAILURE() << "no error for kind " << row.kind;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), row.error) << row.kind;
        }
    }
}

// Two clips are adjacent when one's end frame equals the other's start frame. The single free
// frame 20 between b and c is enough to part them, and one touching side is enough for a true
// result.
TEST_F(SequenceCommonTest, OnlyNeighboursWithoutAGapAreAdjacent)
{
    // | a 0..10 | b 10..20 |  c 21..30 |   d 30..40
    const Clip a = Add(V1(), 0, 10);
    const Clip b = Add(V1(), 10, 20);
    const Clip c = Add(V1(), 21, 30);
    const Clip d = Add(V1(), 30, 40);
    const struct {
        Clip object;
        Clip previous;
        Clip next;
        bool found;
    } rows[] = {
        {a, nullptr, b, true},
        {b, a, nullptr, true}, // c starts one frame after b's end
        {c, nullptr, d, true}, // b ends one frame before c's start
        {d, c, nullptr, true},
    };
    for (const auto& row : rows) {
        // Both outputs start with a clip that no row expects in that place, so an output the
        // helper forgets to clear shows up as a mismatch.
        Clip previous = d;
        Clip next = a;
        EXPECT_EQ(SequenceCommon::AdjacentObjects(Sequence(), row.object, previous, next), row.found);
        EXPECT_EQ(previous, row.previous) << row.object->StartFrame();
        EXPECT_EQ(next, row.next) << row.object->StartFrame();
    }

    // Alone: no neighbour touches.
    const auto other = ledra::VideoTrack::Create(L"V2");
    // The second track has a gap of one frame, 8..9, between its two clips. With nothing touching,
    // the result is false and both outputs are cleared.
    Sequence().InsertVideoTrack(1, other);
    const Clip alone = Add(other, 5, 8);
    Add(other, 9, 12);
    Clip previous = a;
    Clip next = b;
    EXPECT_FALSE(SequenceCommon::AdjacentObjects(Sequence(), alone, previous, next));
    EXPECT_FALSE(previous);
    EXPECT_FALSE(next);

    // The track is gone, or there is no clip: false, the outputs untouched.
    ASSERT_TRUE(Sequence().RemoveTrack(other->ID()));
    // The call before left both empty, so they are filled again to tell untouched outputs from
    // cleared ones.
    previous = a;
    next = b;
    EXPECT_FALSE(SequenceCommon::AdjacentObjects(Sequence(), alone, previous, next));
    EXPECT_FALSE(SequenceCommon::AdjacentObjects(Sequence(), nullptr, previous, next));
    EXPECT_EQ(previous, a);
    EXPECT_EQ(next, b);
}

// Side 1 asks for the earliest start and side 2 for the latest end, among the listed clips on the
// object's own track. A clip that shares the deciding frame with another one is not outermost, so
// with a tie neither clip qualifies.
TEST_F(SequenceCommonTest, TheOutermostClipOfATrackLosesTies)
{
    const auto other = ledra::VideoTrack::Create(L"V2");
    Sequence().InsertVideoTrack(1, other);
    const Clip a = Add(V1(), 10, 20);
    const Clip b = Add(V1(), 10, 30);
    const Clip c = Add(V1(), 40, 50);
    const Clip early = Add(other, 0, 5); // another track: never compared
    const Clip late = Add(other, 60, 90);
    // In the third row early starts at 0, before a at 10, yet a still wins because early lies on
    // V2. Likewise late ends at 90 without beating c, which ends at 50.
    const struct {
        int side;
        Clip object;
        std::vector<Clip> listed;
        bool outermost;
    } rows[] = {
        {1, a, {a, b, early}, false}, // same start as b
        {1, b, {a, b}, false},
        {1, a, {a, c, early, late}, true},
        {1, c, {a, c}, false},
        {2, c, {a, b, c, late}, true},
        {2, b, {a, b}, true},
        {2, a, {a, b}, false},
        {2, a, {a, Add(V1(), 0, 20)}, false}, // same end
        {1, a, {a}, true},
    };
    // The object is itself in each list and does not tie with itself: a list of just a gives true.
    // Only the list counts, not what else the track holds.
    for (const auto& row : rows)
        EXPECT_EQ(SequenceCommon::IsOutermostInTrack(row.side, row.object, row.listed), row.outermost)
            << row.side << " " << row.object->StartFrame() << " of " << row.listed.size();
}

TEST_F(SequenceCommonTest, ClampsAroundAStartAndToTheNextClip)
{
    const Clip a = Add(V1(), 100, 150);
    // With 10 before and 25 after the start at 100, the allowed range is 90..125, both ends
    // included. The clip's own end plays no part: 130 is inside the clip and is still pulled back
    // to 125.
    const struct {
        int frame;
        int clamped;
    } around[] = {{50, 90}, {90, 90}, {120, 120}, {130, 125}, {200, 125}};
    for (const auto& row : around) {
        int frame = row.frame;
        SequenceCommon::ClampAroundStart(10, 25, frame, *a);
        EXPECT_EQ(frame, row.clamped) << row.frame;
    }

    Add(V1(), 200, 210);
    // A length is cut only when the range would reach past the start of a later clip. 20 + 100 =
    // 120 runs past 100, so 80 frames are left and the start that stopped it is reported. Starting
    // exactly on a clip's start leaves a length of 0.
    const struct {
        std::size_t track;
        int start;
        int length;
        int cutLength;
        int nextStart; // -1: untouched
    } rows[] = {
        {0, 20, 100, 80, 100}, // runs into a
        {0, 20, 80, 80, -1}, // ends where a starts
        {0, 150, 60, 50, 200}, // from a's end into the next
        {0, 100, 10, 0, 100}, // starting on a clip's start
        {0, 210, 500, 500, -1}, // nothing after
        {1, 20, 100, 100, -1}, // no such video track
    };
    for (const auto& row : rows) {
        int length = row.length;
        // No clip starts on a negative frame, so -1 still standing afterwards proves that nothing
        // was written. An uncut length and a track index past the end both leave it alone.
        int nextStart = -1;
        SequenceCommon::ClampToNextClip(Sequence(), row.track, row.start, nextStart, length);
        EXPECT_EQ(length, row.cutLength) << row.start << "+" << row.length;
        EXPECT_EQ(nextStart, row.nextStart) << row.start << "+" << row.length;
    }
}

TEST_F(SequenceCommonTest, ATransitionsClipsComeFromTheModel)
{
    const Clip a = Add(V1(), 0, 10);
    const Clip b = Add(V1(), 10, 20);
    const auto cut = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 4, -2);
    V1()->AddTransition(cut, a, b);
    const auto fade = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 4, -4);
    // A transition may have no second clip. The query for its far side then gives an empty pointer
    // and does not throw.
    V1()->AddTransition(fade, b, nullptr);
    // The lookups go through the model, and the transitions were put on the track directly, hence
    // the reset before the first query.
    model->Reset();
    EXPECT_EQ(SequenceCommon::TransitionFromObject(*model, *cut), a);
    EXPECT_EQ(SequenceCommon::TransitionToObject(*model, *cut), b);
    EXPECT_EQ(SequenceCommon::TransitionFromObject(*model, *fade), b);
    EXPECT_FALSE(SequenceCommon::TransitionToObject(*model, *fade));
}

TEST_F(SequenceCommonTest, AllAssetsAreOnlineUntilAnAssetClipsAssetIsOffline)
{
    const auto missing = ledra::MediaAsset::Create(L"/nonexistent/zd-missing-clip.mkv");
    project->Assets().All().PushBack(missing);
    // Checked first, since the false results below mean nothing unless the asset really counts as
    // offline.
    ASSERT_TRUE(missing->IsOffline());
    const Clip online = Add(V1(), 0, 10);
    // A grade clip has no asset of its own and so can never make the answer false. It is not on a
    // track either: the helper judges only the list it is given.
    const Clip grade = ledra::GradeVisualObject::Create(20, 10);
    const Clip offline = Add(V1(), 20, 30, missing);
    const Clip offlineSound = Add<ledra::AssetAudioObject>(A1(), 20, 30, missing);
    EXPECT_TRUE(SequenceCommon::AllAssetsOnline(*project, {}));
    EXPECT_TRUE(SequenceCommon::AllAssetsOnline(*project, {grade}));
    EXPECT_TRUE(SequenceCommon::AllAssetsOnline(*project, {online, grade}));
    // The offline clip stands last here and first in the next call, so neither a check of one end
    // nor a result overwritten by the last clip would pass. Picture and sound clips count alike.
    EXPECT_FALSE(SequenceCommon::AllAssetsOnline(*project, {online, offline}));
    EXPECT_FALSE(SequenceCommon::AllAssetsOnline(*project, {offlineSound, online}));
}

// An indexed list is a pair: items keeps the order and every repeat, byId finds an entry by its
// identifier. AllTracks joins the two kinds with the video tracks first.
TEST_F(SequenceCommonTest, JoinedListsKeepBothOrdersAndTheLaterEntryWins)
{
    Sequence().InsertVideoTrack(1, ledra::VideoTrack::Create(L"V2"));
    Sequence().InsertAudioTrack(1, ledra::AudioTrack::Create(L"A2"));
    Sequence().InsertAudioTrack(2, ledra::AudioTrack::Create(L"A3"));
    const auto all = SequenceCommon::AllTracks(Sequence());
    std::vector<std::wstring> names;
    for (const auto& track : all.items) {
        names.push_back(track->Name());
        ASSERT_EQ(all.byId.count(track->ID()), 1u);
        EXPECT_EQ(all.byId.at(track->ID()), track);
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{V1()->Name(), L"V2", A1()->Name(), L"A2", L"A3"}));
    EXPECT_EQ(all.byId.size(), 5u);

    // A repeated identifier: the items keep both, the hash the later one.
    const auto& video = Sequence().VideoTracks();
    // The first track comes twice, so three items share two identifiers.
    const std::vector<std::shared_ptr<ledra::VideoTrack>> twice = {video[0], video[1], video[0]};
    const auto indexed = SequenceCommon::IndexByID(twice.begin(), twice.end());
    EXPECT_EQ(indexed.items.size(), 3u);
    EXPECT_EQ(indexed.byId.size(), 2u);
    const std::vector<std::shared_ptr<ledra::VideoTrack>> more = {video[1]};
    // The joined items are the first list's followed by the second's: 3 + 1 = 4, with the added
    // track at the back.
    const auto joined = SequenceCommon::JoinIndexed(indexed, SequenceCommon::IndexByID(more.begin(), more.end()));
    EXPECT_EQ(joined.items.size(), 4u);
    EXPECT_EQ(joined.items.back(), video[1]);
    EXPECT_EQ(indexed.items.size(), 3u); // the inputs stay as they were
}

TEST_F(SequenceCommonTest, SelectionQueriesGiveEachSelectedObjectOnceUnderItsKinds)
{
    const Clip v = Add(V1(), 0, 10);
    const Clip a = Add<ledra::AssetAudioObject>(A1(), 0, 10);
    v->SetLinkedObjectID(a->ID());
    a->SetLinkedObjectID(v->ID());
    const Clip w = Add(V1(), 10, 20);
    const Clip loose = Add(V1(), 30, 40);
    const auto cut = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 4, -2);
    V1()->AddTransition(cut, v, w);
    using Objects = SequenceTools::ObjectSet;
    using Transitions = std::set<std::shared_ptr<ledra::Transition>>;

    // v is listed twice under one kind and w under two kinds. The results are sets, so each
    // appears once. The query for sequence objects merges the visual, audio and any-clip kinds and
    // leaves the transition out.
    Select({{TypeVisualClip, {v->ID(), w->ID(), v->ID()}},
            {TypeAudioClip, {a->ID()}},
            {TypeSequenceObject, {w->ID(), loose->ID()}},
            {TypeTransition, {cut->ID()}}});
    EXPECT_EQ(SequenceTools::SelectedVisualObjects(*model), (Objects{v, w}));
    EXPECT_EQ(SequenceTools::SelectedAudioObjects(*model), (Objects{a}));
    EXPECT_EQ(SequenceTools::SelectedSequenceObjects(*model), (Objects{v, a, w, loose}));
    EXPECT_EQ(SequenceTools::SelectedTransitions(*model), (Transitions{cut}));

    // Only under the any-clip kind: not a visual clip, and a transition is no clip.
    Select({{TypeSequenceObject, {loose->ID()}}});
    EXPECT_TRUE(SequenceTools::SelectedVisualObjects(*model).empty());
    EXPECT_TRUE(SequenceTools::SelectedTransitions(*model).empty());
    EXPECT_EQ(SequenceTools::SelectedSequenceObjects(*model), (Objects{loose}));
    Select({{TypeTransition, {cut->ID()}}});
    EXPECT_TRUE(SequenceTools::SelectedSequenceObjects(*model).empty());
    Select({});
    EXPECT_TRUE(SequenceTools::SelectedSequenceObjects(*model).empty());

    // A clip selected under the transition kind is no transition.
    Select({{TypeTransition, {loose->ID()}}});
    // A kind missing from the selection gives an empty set, but an identifier listed as a
    // transition must belong to one, otherwise the lookup throws.
    EXPECT_THROW(SequenceTools::SelectedTransitions(*model), std::out_of_range);
}

TEST(SequenceEffectMime, TheFormatsAreTheirFixedTextFollowedByTheVersion)
{
    // The application version is global to the process, so it is put back at the end for the tests
    // that run later.
    const QString saved = QCoreApplication::applicationVersion();
    // The rows hold the functions and not their results, so each text is built after the version
    // was set. The version changes between the two passes, and a text kept from the first would
    // fail in the second.
    const struct {
        QString (*format)();
        const char* text;
    } rows[] = {
        {SequenceTools::InsertVisualEffectMime, "application/kesp-sequence-visual-effect-instance-"},
        {SequenceTools::InsertBehaviorEffectMime, "application/kesp-sequence-behavior-effect-instance-"},
        {SequenceTools::InsertAudioEffectMime, "application/kesp-sequence-audio-effect-instance-"},
    };
    for (const QString& version : {QStringLiteral("3.1.7"), QString()}) {
        QCoreApplication::setApplicationVersion(version);
        for (const auto& row : rows)
            EXPECT_EQ(row.format(), QLatin1String(row.text) + version);
    }
    QCoreApplication::setApplicationVersion(saved);
}

} // namespace
