/*
 * Exercises SequenceUtilities::IsolateClip on a small in-memory project. Each test builds a
 * Timeline, fills its tracks through Add, isolates one clip and reads the result back from the
 * same sequence, tracks and asset. The clips share a single asset, so its instance count shows how
 * many clips still hold on to it. Both outcomes are covered: tracks that survive because a kept
 * clip sits on them, and a kind of track that is replaced when none of its own survive.
 */
#include "renderclient/SequenceUtilities.h"

#include "common/AssetUtilities.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"

#include <gtest/gtest.h>

using namespace kesp::ledra;
using kesp::ui::sequence::SequenceUtilities;

namespace {

struct Timeline {
    std::shared_ptr<Project> project = Project::Create(AudioVideoSettings());
    std::shared_ptr<SolidAsset> plane = SolidAsset::Create(L"Plane", KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
    std::shared_ptr<VideoTrack> v1 = VideoTrack::Create(L"V1");
    std::shared_ptr<VideoTrack> v2 = VideoTrack::Create(L"V2");
    std::shared_ptr<AudioTrack> a1 = AudioTrack::Create(L"A1");

    Timeline()
    {
        project->Assets().All().PushBack(plane);
        const auto& sequence = project->Sequence();
        // Only the tracks of this test.
        std::vector<qvtl::QvID> existing;
        // The IDs are gathered first and removed in a second pass, so the track list does not
        // change while it is being walked. The audio master track is left out and stays in the
        // sequence.
        sequence->ForEachTrack([&](const auto& track) {
            if (track != sequence->AudioMasterTrack())
                existing.push_back(track->ID());
        });
        for (const auto& id : existing)
            sequence->RemoveTrack(id);
        sequence->InsertVideoTrack(0, v1);
        sequence->InsertVideoTrack(1, v2);
        sequence->InsertAudioTrack(0, a1);
    }
    template <typename Clip, typename Track>
    std::shared_ptr<Clip> Add(const std::shared_ptr<Track>& track, int start, int end)
    {
        auto clip = Clip::Create(plane);
        clip->SetFrames(start, end);
        track->InsertObject(clip);
        // Registers the clip's instance with the project's assets; the instance counts checked in
        // the tests rely on one entry per added clip.
        kesp::ui::common::AssetUtilities::AddAssetInstance(project->Assets(), clip->AssetInstance());
        return clip;
    }
    std::vector<std::wstring> TrackNames() const
    {
        std::vector<std::wstring> names;
        // Video tracks come before audio tracks, so expected lists must be written in that order.
        for (const auto& track : project->Sequence()->VideoTracks())
            names.push_back(track->Name());
        for (const auto& track : project->Sequence()->AudioTracks())
            names.push_back(track->Name());
        return names;
    }
};

} // namespace

TEST(SequenceUtilities, IsolatingAClipKeepsItAndItsLinkedClipOnTheirTracks)
{
    Timeline t;
    auto other = t.Add<AssetVisualObject>(t.v2, 0, 10);
    auto clip = t.Add<AssetVisualObject>(t.v1, 10, 20);
    auto before = t.Add<AssetVisualObject>(t.v1, 0, 10);
    auto sound = t.Add<AssetAudioObject>(t.a1, 10, 20);
    auto more = t.Add<AssetAudioObject>(t.a1, 20, 30);
    // The link is set from both sides, each clip holding the other's ID.
    clip->SetLinkedObjectID(sound->ID());
    sound->SetLinkedObjectID(clip->ID());
    ASSERT_EQ(t.plane->Instances().Size(), 5u);

    SequenceUtilities::IsolateClip(t.project->Sequence(), clip, t.project->Assets());

    EXPECT_EQ(t.TrackNames(), (std::vector<std::wstring>{L"V1", L"A1"}));
    ASSERT_EQ(t.v1->Objects().Count(), 1u);
    EXPECT_EQ(t.v1->Objects().At(0), clip);
    ASSERT_EQ(t.a1->Objects().Count(), 1u);
    EXPECT_EQ(t.a1->Objects().At(0), sound);
    // This clip shared V1 with the kept one: its track stays, yet the clip itself must be
    // detached.
    EXPECT_EQ(before->ParentTrackID(), qvtl::QvID::Null());
    EXPECT_EQ(more->ParentSequenceID(), qvtl::QvID::Null());
    // The three clips that went gave their instances back.
    EXPECT_EQ(t.plane->Instances().Size(), 2u);
    EXPECT_TRUE(t.project->Sequence()->FindObjectByID(clip->ID()));
    EXPECT_FALSE(t.project->Sequence()->FindObjectByID(other->ID()));
}

TEST(SequenceUtilities, AKindLeftWithoutTracksGetsANewOne)
{
    // No clip is linked here, so nothing holds the other kind's track: keeping a clip on V1 drops
    // A1, and "Audio 1" takes its place.
    struct Case {
        bool visual;
        std::vector<std::wstring> names;
    };
    for (const Case& c : {Case{true, {L"V1", L"Audio 1"}}, Case{false, {L"Video 1", L"A1"}}}) {
        Timeline t;
        std::shared_ptr<AbstractSequenceObject> clip;
        if (c.visual)
            clip = t.Add<AssetVisualObject>(t.v1, 0, 10);
        else
            clip = t.Add<AssetAudioObject>(t.a1, 0, 10);
        SequenceUtilities::IsolateClip(t.project->Sequence(), clip, t.project->Assets());
        EXPECT_EQ(t.TrackNames(), c.names) << c.visual;
        EXPECT_TRUE(t.project->Sequence()->FindObjectByID(clip->ID()));
    }
}
