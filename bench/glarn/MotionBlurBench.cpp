// Motion blur costs at 1920 x 1080 with RGBA8 read-back, measured in the same run: ten planes
// drawn once (no blur), one moving plane blurred at 8 samples over nine still ones, and all
// ten moving and blurred at 8 samples. The closing line prints each against the one-sample frame.
#include <GL/glew.h>

#include "engines/glarn/Glarn.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"

#include "TenLayerScene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kesp;
using Point3 = qvtl::matl::QvPoint<3, float>;
using zdbench::kHeight;
using zdbench::kLayers;
using zdbench::kWidth;

std::map<std::string, double>& Rates()
{
    static std::map<std::string, double> rates;
    return rates;
}

/// Ten 800 x 600 planes at the shared places and opacities; the top `moving` of them move
/// 40 px a frame with their motion blur on (8 samples, 180 degrees).
struct BlurScene {
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<ledra::CompositionAsset> composition;
    std::shared_ptr<glarn::Glarn> engine;

    explicit BlurScene(int moving)
    {
        ledra::AudioVideoSettings settings;
        settings.SetWidth(kWidth);
        settings.SetHeight(kHeight);
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        project = ledra::Project::Create(settings);
        composition = ledra::CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        auto& render = composition->RenderSettings();
        render.SetMotionBlurEnabled(true);
        render.SetMaxNumOfSamples(8);
        render.SetUseAdaptiveSamples(false);
        for (int i = 0; i < kLayers; ++i) {
            const float shade = 0.1f + 0.08f * i;
            auto solid = ledra::SolidAsset::Create(L"Plane", ledra::KespColor(shade, 0.5f, 1.0f - shade, 1.0f, false),
                                                   800, 600, 1.0);
            project->Assets().All().PushBack(solid);
            auto layer = ledra::AssetLayer::Create(solid->ID(), L"Layer", 0, 100, true, false);
            const Point3 at = zdbench::LayerOffset(i);
            layer->Properties()->SetStaticValue("position", ledra::PropertyValue(at));
            layer->Properties()->SetStaticValue("opacity", ledra::PropertyValue(zdbench::LayerOpacity(i)));
            if (i >= kLayers - moving) {
                auto& keys = layer->Properties()->KeyFrames("position");
                keys.Add(ledra::KeyFrame::Create(0, ledra::PropertyValue(Point3{at.x - 200, at.y, at.z}),
                                                 ledra::KeyFrame::TemporalLinear));
                keys.Add(ledra::KeyFrame::Create(400, ledra::PropertyValue(Point3{at.x + 200, at.y, at.z}),
                                                 ledra::KeyFrame::TemporalLinear));
                layer->SetMotionBlur(true);
            }
            layer->SetParentCompositionID(composition->ID());
            composition->Layers().Insert(0, layer);
        }
        engine = glarn::Glarn::Create({}, nullptr, "bench", "bench", false, false, false);
        engine->SetProject(project);
    }

    void Frame(bool motionBlur)
    {
        glarn::FrameRequest request;
        request.width = kWidth;
        request.height = kHeight;
        request.downsample = 1;
        request.options.motionBlur = motionBlur;
        request.pixelFormat = glarn::FrameRequest::PixelFormat_RGBA8;
        request.deliver = [](const void* pixels, int, int, int) { benchmark::DoNotOptimize(pixels); };
        engine->RenderFrame(composition, 5, request, nullptr);
        glFinish();
    }
};

void Run(benchmark::State& state, const char* name, int moving, bool motionBlur)
{
    BlurScene scene(moving);
    scene.Frame(motionBlur); // textures and programs made once
    zdbench::RateClock clock(state, Rates(), name);
    for (auto _ : state)
        scene.Frame(motionBlur);
}

void BM_OneSample(benchmark::State& state) { Run(state, "one sample", kLayers, false); }
BENCHMARK(BM_OneSample)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneBlurredOverNineStill(benchmark::State& state) { Run(state, "one blurred", 1, true); }
BENCHMARK(BM_OneBlurredOverNineStill)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AllTenBlurred(benchmark::State& state) { Run(state, "all blurred", kLayers, true); }
BENCHMARK(BM_AllTenBlurred)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Runs last: each blurred frame's time against the one-sample frame of the same run.
void BM_ComparedWithOneSample(benchmark::State& state)
{
    for (auto _ : state) { }
    const auto& r = Rates();
    if (!r.count("one sample") || r.at("one sample") <= 0)
        return;
    for (const char* name : {"one blurred", "all blurred"}) {
        if (!r.count(name) || r.at(name) <= 0)
            continue;
        std::fprintf(stderr, "%s: %.1f ms a frame, %.2f x the one-sample frame (%.1f ms)\n", name, 1e3 / r.at(name),
                     r.at("one sample") / r.at(name), 1e3 / r.at("one sample"));
    }
}
BENCHMARK(BM_ComparedWithOneSample)->Iterations(1);

} // namespace
