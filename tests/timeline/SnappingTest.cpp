// Where a dragged frame of a composite shot snaps: the nearest candidate within about ten pixels,
// with the flags of every candidate at that distance.

#include "timeline/Snapping.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/CameraLayer.h"

#include <gtest/gtest.h>

using namespace kesp::ui::common;
using namespace kesp::ledra;

TEST(Snapping, TheNearestCandidateWinsAndTiesCombine)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    const auto shot = CompositionAsset::Create(L"Shot", settings);
    shot->SetInPoint(20);
    shot->SetOutPoint(80);
    shot->SetCurrentFrame(47);
    const auto near = CameraLayer::Create(L"Near", 30, 50);
    const auto excluded = CameraLayer::Create(L"Excluded", 44, 60);
    shot->Layers().PushBack(near);
    shot->Layers().PushBack(excluded);

    struct Row {
        double unitsPerPixel;
        int frame;
        int flags;
        int snapped;
        int layersAtSnap;
    };
    // 40 units per pixel: a radius of 10 frames; 4 units: 1 frame (nothing but the frame itself).
    const Row rows[] = {
        {4, 3, 0, -1, 0},   {40, 3, 1, 0, 0},    {40, 97, 2, 100, 0}, {40, 22, 32, 20, 0},  {40, 78, 64, 80, 0},
        {40, 49, 8, 50, 1}, {40, 46, 16, 47, 0}, {40, 32, 8, 30, 1},  {4000, 60, 8, 50, 1}, {40, 20, 32, 20, 0},
    };
    for (const Row& row : rows) {
        int flags = -1;
        int snapped = -1;
        QList<std::shared_ptr<AbstractLayer>> atSnap;
        const int answer =
            Snapping::LayerSnap(&flags, shot, row.unitsPerPixel, row.frame, &snapped, &atSnap, {excluded->ID()});
        EXPECT_EQ(answer, row.flags) << row.frame;
        EXPECT_EQ(flags, row.flags) << row.frame;
        EXPECT_EQ(snapped, row.snapped) << row.frame;
        EXPECT_EQ(atSnap.size(), row.layersAtSnap) << row.frame;
    }

    // Two candidates on one frame: both flags.
    shot->SetCurrentFrame(30);
    int snapped = 0;
    EXPECT_EQ(Snapping::LayerSnap(nullptr, shot, 40, 28, &snapped, nullptr, {}), 8 | 16);
    EXPECT_EQ(snapped, 30);
}
