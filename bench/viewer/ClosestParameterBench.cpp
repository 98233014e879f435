// Where a click lies on a curved mask segment: N calls of the nearest-fraction search (N = 10,
// 100, 1000) against a bare loop sampling the same cubic at 1000 steps N times - goal: at most 5x
// the bare loop; the growth from size to size is printed.
#include "GrowthTable.h"

#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/tools/MaskToolModeHelper.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>

using namespace kesp::ui::viewer;
using Vector2 = qvtl::matl::QvVector2_32f;

namespace {

volatile double g_sink = 0.0;

/// The cubic at 1000 even parameter steps: the least any search along it must do.
double BareSampling(const double c[4][2], double x, double y)
{
    double best = 1e30;
    for (int i = 0; i <= 1000; ++i) {
        const double t = i / 1000.0, u = 1.0 - t;
        const double w0 = u * u * u, w1 = 3.0 * u * u * t, w2 = 3.0 * u * t * t, w3 = t * t * t;
        const double px = w0 * c[0][0] + w1 * c[1][0] + w2 * c[2][0] + w3 * c[3][0];
        const double py = w0 * c[0][1] + w1 * c[1][1] + w2 * c[2][1] + w3 * c[3][1];
        best = std::min(best, std::hypot(px - x, py - y));
    }
    return best;
}

void BM_ClosestParameter(benchmark::State& state)
{
    auto a = kesp::ledra::PathPoint::Create(0.0f, 0.0f, qvtl::QvID::Null());
    auto b = kesp::ledra::PathPoint::Create(100.0f, 100.0f, qvtl::QvID::Null());
    a->Properties()->SetStaticValue("rightHandle", kesp::ledra::PropertyValue(Vector2{150.0f, 0.0f}));
    b->Properties()->SetStaticValue("leftHandle", kesp::ledra::PropertyValue(Vector2{0.0f, -150.0f}));
    const double c[4][2] = {{0, 0}, {150, 0}, {100, -50}, {100, 100}};
    bool met = true;
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [&](zdbench::GrowthRow& row) {
            row.measured = zdbench::MedianMs(5, [&] {
                for (int i = 0; i < row.size; ++i)
                    g_sink = g_sink + MaskToolModeHelper::ClosestParameter(*a, *b, 60.0f + i % 7, 20.0f, 0);
            });
            row.bare = zdbench::MedianMs(5, [&] {
                for (int i = 0; i < row.size; ++i)
                    g_sink = g_sink + BareSampling(c, 60.0 + i % 7, 20.0);
            });
        });
        met = zdbench::PrintGrowth("Nearest fraction on a curved mask segment, N calls", rows, 5.0);
    }
    state.counters["goal_met"] = met ? 1 : 0;
}

} // namespace

BENCHMARK(BM_ClosestParameter)->Iterations(1)->Unit(benchmark::kMillisecond);
