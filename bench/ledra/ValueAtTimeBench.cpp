/*
 * Times the lookup of one animated or constant property value at scattered times. Each benchmark
 * goes through Run, which builds the same three properties with the wanted interpolation, prepares
 * a fixed table of times and then asks for one value per iteration. Building the manager and the
 * table stays outside the timed loop.
 */
#include "engines/ledra/properties/PropertyManager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace kesp::ledra;

namespace {

constexpr int kKeyFrames = 1000;
constexpr int kSpacingMs = 40;

// "static" gets no keyframes, so its benchmark measures a lookup with nothing to interpolate, and
// `type` does not matter to it.
PropertyManagerPtr MakeManager(KeyFrame::KeyFrameTemporalType type)
{
    auto manager = PropertyManager::Create();
    manager->CreateProperty("opacity", 0.0f, PropertyManager::Flag_CanAnimate, nullptr);
    manager->CreateProperty("position", qvtl::matl::QvPoint<3, float>{}, PropertyManager::Flag_CanAnimate, nullptr);
    manager->CreateProperty("static", 1.0f, PropertyManager::Flag_CanAnimate, nullptr);
    for (int i = 0; i < kKeyFrames; ++i) {
        // Values jump about between 0 and 100 instead of rising evenly: keys 0 to 3 hold 0, 41, 82
        // and 22.
        const float v = static_cast<float>((i * 7919) % 101);
        manager->KeyFrames("opacity").Add(KeyFrame::Create(i * kSpacingMs, v, type));
        manager->KeyFrames("position")
            .Add(KeyFrame::Create(i * kSpacingMs, qvtl::matl::QvPoint<3, float>{v, -v, v * 0.5f}, type));
    }
    return manager;
}

// Times spread over the whole list, off the keyframes, in an order that defeats prediction.
std::vector<int> Times()
{
    std::vector<int> times(4096);
    std::uint32_t state = 12345;
    for (int& t : times) {
        // Unsigned arithmetic wraps by definition, and the fixed seed gives each benchmark the
        // same times.
        state = state * 1664525u + 1013904223u;
        // Times run from 0 to 39,999 ms while the last keyframe is at 39,960, so a few may fall
        // after it.
        t = static_cast<int>(state % static_cast<std::uint32_t>(kKeyFrames * kSpacingMs));
    }
    return times;
}

void Run(benchmark::State& state, KeyFrame::KeyFrameTemporalType type, const char* key)
{
    const PropertyManagerPtr manager = MakeManager(type);
    const std::vector<int> times = Times();
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index only because the table holds 4,096 entries, a power of two;
        // change both together.
        PropertyValue value = manager->ValueAtTime(key, false, times[i++ & 4095]);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ValueAtTime_Static(benchmark::State& state) { Run(state, KeyFrame::TemporalLinear, "static"); }
void BM_ValueAtTime_FloatLinear(benchmark::State& state) { Run(state, KeyFrame::TemporalLinear, "opacity"); }
void BM_ValueAtTime_FloatConstant(benchmark::State& state) { Run(state, KeyFrame::TemporalConstant, "opacity"); }
void BM_ValueAtTime_FloatSmooth(benchmark::State& state) { Run(state, KeyFrame::TemporalSmooth, "opacity"); }
void BM_ValueAtTime_Point3Linear(benchmark::State& state) { Run(state, KeyFrame::TemporalLinear, "position"); }
void BM_ValueAtTime_Point3Smooth(benchmark::State& state) { Run(state, KeyFrame::TemporalSmooth, "position"); }

} // namespace

BENCHMARK(BM_ValueAtTime_Static);
BENCHMARK(BM_ValueAtTime_FloatLinear);
BENCHMARK(BM_ValueAtTime_FloatConstant);
BENCHMARK(BM_ValueAtTime_FloatSmooth);
BENCHMARK(BM_ValueAtTime_Point3Linear);
BENCHMARK(BM_ValueAtTime_Point3Smooth);
