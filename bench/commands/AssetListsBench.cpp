// Asset lists at scale:
// - connecting and disconnecting every asset layer of a composite shot of N layers to the
//   instance lists of their assets, for N = 1,000 and N = 10,000;
// - placing N assets (still images, planes and composite shots) into a composite shot, for
//   N = 100 and N = 1,000.
// Goal: ten times the layers (or assets) cost at most twelve times the time.

#include "commands/AssetInstanceUtilities.h"
#include "common/AssetUtilities.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"

#include "BenchApplication.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

using zdbench::Application;

std::shared_ptr<CompositionAsset> MakeShot(const std::wstring& name)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(250);
    return CompositionAsset::Create(name, settings);
}

/// N asset layers over 100 planes, in one composite shot.
void BM_ConnectCompositionInstances(benchmark::State& state)
{
    const auto layers = static_cast<int>(state.range(0));
    AssetList assets;
    std::vector<std::shared_ptr<AbstractAsset>> planes;
    for (int i = 0; i < 100; ++i) {
        planes.push_back(SolidAsset::Create(L"Plane", KespColor(), 64, 64, 1.0));
        assets.All().PushBack(planes.back());
    }
    const auto shot = MakeShot(L"Shot");
    assets.All().PushBack(shot);
    for (int i = 0; i < layers; ++i)
        shot->Layers().PushBack(AssetLayer::Create(planes[i % 100]->ID(), L"Layer", 0, 250, true, false));
    for (auto _ : state) {
        AssetInstanceUtilities::ConnectCompositionInstances(assets, shot);
        AssetInstanceUtilities::DisconnectCompositionInstances(assets, shot);
    }
    state.SetComplexityN(layers);
}
BENCHMARK(BM_ConnectCompositionInstances)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

/// N assets placed into a shot that nests ten composite shots in a chain.
void BM_PlaceAssets(benchmark::State& state)
{
    Application();
    const auto count = static_cast<int>(state.range(0));
    AssetList assets;
    const auto target = MakeShot(L"Target");
    assets.All().PushBack(target);
    QList<std::shared_ptr<AbstractAsset>> toPlace;
    std::shared_ptr<CompositionAsset> previous = target;
    for (int i = 0; i < count; ++i) {
        std::shared_ptr<AbstractAsset> asset;
        if (i % 3 == 0) {
            asset = ImageAsset::Create(L"/media/still.png");
        } else if (i % 3 == 1) {
            asset = SolidAsset::Create(L"Plane", KespColor(), 64, 64, 1.0);
        } else {
            const auto shot = MakeShot(L"Nested");
            if (i < 30) {
                // A chain: each of these shots holds the one before.
                shot->Layers().PushBack(AssetLayer::Create(previous->ID(), L"Layer", 0, 250, true, false));
                previous = shot;
            }
            asset = shot;
        }
        assets.All().PushBack(asset);
        toPlace.append(asset);
    }
    for (auto _ : state) {
        QList<AssetUtilities::AssetPlacement> out;
        benchmark::DoNotOptimize(AssetUtilities::PlaceAssets(false, target, 25.0, &assets, toPlace, out));
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_PlaceAssets)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
