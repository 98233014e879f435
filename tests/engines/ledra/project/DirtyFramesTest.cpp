/*
 * Builds a small project of nested shots and checks which frames are reported dirty after a
 * change, to whom and in what order. Nesting connects both project callbacks to one list, and the
 * tests compare that list as a whole, so order and repeats count. Layers and clips are placed by
 * start and end, while the reported blocks hold start and length: [100, 120) is heard as {100,
 * 20}. The same changes are also run with instance lists in place of a walk, and with pre-renders
 * attached to the shots.
 */
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ShownFrames.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace kesp::ledra;

namespace {

// Shots A and B nest the solid; C nests A twice and B once; the sequence shows C and the solid.
//
//   solid <- A [10, 30)        solid <- B [0, 5)
//   A <- C [100, 120) and [200, 210)      B <- C [50, 60)
//   C <- sequence clip [1000, 1100)        solid <- sequence clip [7, 9)
//
// `listed`: every layer and clip is in its asset's instance list and the project answers from
// the lists, as a document's project does; the answers are the same.
struct Nesting {
    // The callbacks keep a pointer to this object, so it must stay where it was built and not be
    // copied or moved.
    explicit Nesting(bool listed = false)
        : listed(listed)
    {
        AudioVideoSettings settings;
        project = Project::Create(settings);
        project->SetUsersListed(listed);
        solid = SolidAsset::Create(L"Solid", KespColor(1, 0, 0, 1, false), 32, 24, 1.0);
        a = CompositionAsset::Create(L"A", settings);
        b = CompositionAsset::Create(L"B", settings);
        c = CompositionAsset::Create(L"C", settings);
        // A layer names its child by id only, so the assets are put into the project, where that
        // id can be found.
        for (const auto& asset : std::vector<std::shared_ptr<AbstractAsset>>{solid, a, b, c})
            project->Assets().All().PushBack(asset);
        Nest(a, solid, 10, 30);
        Nest(b, solid, 0, 5);
        Nest(c, a, 100, 120);
        Nest(c, b, 50, 60);
        Nest(c, a, 200, 210);
        Clip(c, 1000, 1100);
        Clip(solid, 7, 9);
        // Connected only after the nesting is built, so that heard starts empty and holds just
        // what a test causes.
        project->SetDirtyCompositionFramesCallback(
            [this](const auto& shot, const FrameBlockList& frames) { heard.emplace_back(Name(shot->ID()), frames); });
        project->SetDirtySequenceFramesCallback(
            [this](const auto&, const FrameBlockList& frames) { heard.emplace_back("sequence", frames); });
    }

    // Covers the frames from start up to but not including end, in the parent's time.
    void Nest(const std::shared_ptr<CompositionAsset>& parent, const std::shared_ptr<AbstractAsset>& child, int start,
              int end) const
    {
        const auto layer = AssetLayer::Create(child->ID(), L"Layer", start, end, true, false);
        parent->Layers().PushBack(layer);
        // In the listed form the layer also needs its parent, since the way up from the child
        // starts at the instance and not at the shot.
        if (listed) {
            layer->SetParentComposition(parent->ID(), std::static_pointer_cast<LayerContainer>(parent));
            child->Instances().Append(layer->AssetInstance());
        }
    }
    void Clip(const std::shared_ptr<AbstractAsset>& asset, int start, int end)
    {
        auto clip = AssetVisualObject::Create(asset);
        clip->SetFrames(start, end);
        // Uses the first video track, so a newly created project must already have one.
        project->Sequence()->VideoTracks().front()->Objects().Insert(clip);
        if (listed)
            asset->Instances().Append(clip->AssetInstance());
    }
    std::string Name(const qvtl::QvID& id) const
    {
        // An id of none of the three shots gives "?", so an unexpected shot shows up in the
        // comparison.
        return id == a->ID() ? "A" : id == b->ID() ? "B" : id == c->ID() ? "C" : "?";
    }

    bool listed;
    std::shared_ptr<Project> project;
    std::shared_ptr<SolidAsset> solid;
    std::shared_ptr<CompositionAsset> a, b, c;
    // Shots and the sequence share one list, which keeps the order between the two callbacks.
    std::vector<std::pair<std::string, FrameBlockList>> heard;
};

using Heard = std::vector<std::pair<std::string, FrameBlockList>>;

} // namespace

TEST(DirtyFrames, AChangedShotDirtiesItsFramesThenTheShotsAndClipsThatNestIt)
{
    Nesting n;
    // A hears the block as given. C hears the full ranges of its two layers of A, in one call, and
    // not just the part where frames 12 to 14 show; the sequence likewise hears its whole clip of
    // C.
    n.project->DirtyCompositionFrames(n.a->ID(), {{12, 3}});
    EXPECT_EQ(n.heard,
              (Heard{{"A", {{12, 3}}}, {"C", FrameBlockList{{100, 20}, {200, 10}}}, {"sequence", {{1000, 100}}}}));
}

TEST(DirtyFrames, AChangedAssetDirtiesEveryShotAndClipThatShowsIt)
{
    Nesting n;
    n.project->DirtyAssetFrames(n.solid->ID());
    // Each branch is followed to its end before the next begins: A, then C and the sequence, and
    // only then B. C and the sequence are heard once by way of A and again by way of B, without
    // merging. The solid's own clip comes last.
    EXPECT_EQ(n.heard,
              (Heard{{"A", {{10, 20}}},
                     {"C", FrameBlockList{{100, 20}, {200, 10}}},
                     {"sequence", {{1000, 100}}},
                     {"B", {{0, 5}}},
                     {"C", {{50, 10}}},
                     {"sequence", {{1000, 100}}},
                     {"sequence", {{7, 2}}}}));
}

TEST(DirtyFrames, NothingIsHeardForAnEmptyListAnUnknownShotOrWithoutReceivers)
{
    Nesting n;
    // An empty block list stops at once: not even the users of A are told.
    n.project->DirtyCompositionFrames(n.a->ID(), {});
    n.project->DirtyCompositionFrames(qvtl::QvID::Generate(), {{0, 10}});
    EXPECT_TRUE(n.heard.empty());
    // Without receivers the same change must run through quietly instead of calling an empty
    // function.
    n.project->SetDirtyCompositionFramesCallback(nullptr);
    n.project->SetDirtySequenceFramesCallback(nullptr);
    n.project->DirtyAssetFrames(n.solid->ID());
    EXPECT_TRUE(n.heard.empty());
}

TEST(DirtyFrames, AShotThatNestsItselfEndsThePropagation)
{
    Nesting n;
    n.Nest(n.a, n.c, 0, 3); // C nests A and A nests C
    n.project->DirtyCompositionFrames(n.c->ID(), {{1, 1}});
    // C reaches A through the layer at [0, 3), and A leads back to C, which is already being
    // handled and is not heard again. The sequence still hears its clip of C afterwards. Without
    // that stop the two shots would call each other without end.
    EXPECT_EQ(n.heard, (Heard{{"C", {{1, 1}}}, {"A", {{0, 3}}}, {"sequence", {{1000, 100}}}}));
}

TEST(DirtyFrames, TheReceiversStayWithTheLiveProject)
{
    Nesting n;
    // The callbacks of the original write into n, so anything heard after a change in the copy
    // would mean they were copied along.
    auto copy = Project::Copy(n.project, 31);
    copy->DirtyAssetFrames(n.solid->ID());
    EXPECT_TRUE(n.heard.empty());
}

TEST(DirtyFrames, FromTheInstanceListsTheSameFramesAreHeardAsFromAWalk)
{
    // Builds a new project for each run, so neither mode sees what the other left behind.
    const auto hear = [](bool listed, const std::function<void(Nesting&)>& change) {
        Nesting n(listed);
        n.Nest(n.a, n.c, 0, 3); // C nests A and A nests C
        change(n);
        return n.heard;
    };
    // The changes take the project as a parameter and read the ids from it, because each run
    // creates its own assets.
    const std::vector<std::function<void(Nesting&)>> changes = {
        [](Nesting& n) {
            n.project->DirtyCompositionFrames(n.a->ID(), {{12, 3}});
        },
        [](Nesting& n) {
            n.project->DirtyCompositionFrames(n.c->ID(), {{1, 1}});
        },
        [](Nesting& n) { n.project->DirtyAssetFrames(n.solid->ID()); },
        [](Nesting& n) { n.project->DirtyAssetFrames(n.b->ID()); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const Heard walked = hear(false, changes[i]);
        // Two empty lists would also be equal, so the walk has to report something before the
        // comparison means anything.
        EXPECT_FALSE(walked.empty()) << i;
        EXPECT_EQ(hear(true, changes[i]), walked) << i;
    }
}

// A proxy or pre-render of an asset became ready, changed or went: the shots and clips that show
// it hear the same frames as for a change of the asset, but its own frames stay and no pre-render
// on the way (A's, C's, B's own) is told its source changed. A change of the content still tells
// them afterwards.
TEST(DirtyFrames, WhatAnAssetIsDrawnFromDirtiesItsUsersAndKeepsThePreRenders)
{
    struct Row {
        const char* what;
        bool listed;
        bool ofShot; // B's record, else the solid's
        Heard heard;
    };
    // The same sequence that a change of the solid's content gives; only the pre-renders are
    // treated differently.
    const Heard ofSolid = {{"A", {{10, 20}}},           {"C", FrameBlockList{{100, 20}, {200, 10}}},
                           {"sequence", {{1000, 100}}}, {"B", {{0, 5}}},
                           {"C", {{50, 10}}},           {"sequence", {{1000, 100}}},
                           {"sequence", {{7, 2}}}};
    // B itself is missing, since its own frames stay. C hears the layer that shows B, [50, 60),
    // and the sequence hears the clip of C.
    const Heard ofB = {{"C", {{50, 10}}}, {"sequence", {{1000, 100}}}};
    const std::vector<Row> rows = {
        {"solid, walked", false, false, ofSolid},
        {"solid, listed", true, false, ofSolid},
        {"shot B, walked", false, true, ofB},
        {"shot B, listed", true, true, ofB},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Nesting n(row.listed);
        std::vector<std::string> told;
        // Every shot gets a ready pre-render that logs its shot's name when told of a changed
        // source. The name is captured by value because it ends with each pass of the loop.
        for (const auto& shot : {n.a, n.b, n.c}) {
            auto record = AssetProxy::Create();
            record->SetState(AssetProxy::ProxyState_Ready);
            const std::string name = n.Name(shot->ID());
            record->SetSourceChangedCallback([&told, name] { told.push_back(name); });
            SetPreRender(*shot, record);
        }
        DirtyFramesShowingAsset(*n.project, row.ofShot ? n.b->ID() : n.solid->ID());
        EXPECT_EQ(n.heard, row.heard);
        EXPECT_TRUE(told.empty());
        for (const auto& shot : {n.a, n.b, n.c})
            EXPECT_EQ(PreRenderOf(*shot)->State(), AssetProxy::ProxyState_Ready);

        n.project->DirtyAssetFrames(n.solid->ID());
        // One entry for each shot reached: the solid leads to A and on to C, then to B and again
        // to C. The sequence has no pre-render and adds none.
        EXPECT_EQ(told, (std::vector<std::string>{"A", "C", "B", "C"})) << "the content's change still tells them";
    }
}
