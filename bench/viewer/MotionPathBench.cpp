// Motion path sampling across a 1920 x 1080 view: the key frame path of a layer whose position has
// 100 Bezier key frames spread over the canvas, refined until every span is under 10 pixels on
// screen - goal: at most 2x evaluating the position directly at the same sample times - with the
// number of samples and the time to stroke the path (and its shadow) on a 1080p image.
#include "ViewerBench.h"

#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "render/TimelineProxies.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MotionPathControl.h"
#include "viewer/controls/MotionPathSampler.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace kesp::ui::viewer;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

// Serves both as the number of key frames written and as the number of window times
// BM_MotionPathGoals expects back, so a path that lost or merged key frames is refused rather than
// timed.
constexpr int kKeyFrames = 100;

// Adds the key frames to the layer before Show(), then builds the path control by hand on the
// scene's manager. Both benchmarks call SampleKeyFramePath on that control directly, so no mouse
// or paint event is needed to reach the sampler.
struct PathScene : BenchLayerScene {
    PathScene()
        : BenchLayerScene(64, 64)
    {
        using namespace kesp::ledra;
        // A loose spiral over the canvas, one key frame every 40 ms.
        auto& list = layer->Properties()->KeyFrames("position");
        for (int i = 0; i < kKeyFrames; ++i) {
            const float angle = i * 0.7f;
            // The radius grows from 100 at i = 0 to 496 at i = 99, while the angle advances 0.7
            // rad a step, about eleven turns in all. Raising kKeyFrames widens the spiral by 4 per
            // key frame as well as lengthening it.
            const float radius = 100.0f + 4.0f * i;
            auto keyFrame = KeyFrame::Create(
                i * 40, PropertyValue(Point3{radius * std::cos(angle), radius * std::sin(angle), 0.0f}),
                KeyFrame::TemporalLinear);
            keyFrame->SetSpatialType(KeyFrame::SpatialManualBezier);
            // The two control points are opposite vectors of length 60 at right angles to the
            // radius. At i = 0 they are (0, 60) and (0, -60).
            keyFrame->SetSpatialIncomingControlPoint({-60.0f * std::sin(angle), 60.0f * std::cos(angle), 0.0f});
            keyFrame->SetSpatialOutgoingControlPoint({60.0f * std::sin(angle), -60.0f * std::cos(angle), 0.0f});
            list.Add(keyFrame);
        }
        Show();
        auto object =
            std::make_shared<TimelineObject>(TimelineObject::Object(std::static_pointer_cast<AbstractLayer>(layer)));
        // The control is selected before it is registered, and the scene keeps its own pointer to
        // it for the benchmarks.
        path = std::make_shared<MotionPathControl>(object, manager);
        path->setSelected(true);
        manager->Register(path);
    }
    // Releases the control before the manager it was built on, and the manager before the proxy.
    // The last two belong to the base class, so resetting them here fixes their order whatever
    // order the base declares them in.
    ~PathScene()
    {
        path.reset();
        manager.reset();
        proxy.reset();
    }

    std::shared_ptr<MotionPathControl> path;
};

// Times each run separately and returns the middle value, so a few slow runs do not shift the
// result. `runs` must be at least 1, since the last line indexes the vector. With 51 runs the
// answer is element 25; an even count gives the upper of the two middle values.
double MedianMicroseconds(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    // nth_element puts only the middle element in its sorted place; the rest of `times` stays
    // unordered.
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

void BM_SampleBezierPath100(benchmark::State& state)
{
    // Built outside the loop, so the reported time holds the sampling alone.
    PathScene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.path->SampleKeyFramePath(nullptr));
}
BENCHMARK(BM_SampleBezierPath100)->Unit(benchmark::kMicrosecond);

// Sampling against direct evaluation at the same times, and the stroke, measured in one run.
void BM_MotionPathGoals(benchmark::State& state)
{
    for (auto _ : state) {
        PathScene scene;
        const auto reference = scene.path->SampleKeyFramePath(nullptr);
        // Without a path or with key frames missing, the ratio would compare the wrong work, so
        // the run ends as an error before anything is timed.
        if (!reference || scene.path->WindowTimes().size() != kKeyFrames) {
            state.SkipWithError("the path was not built");
            return;
        }
        // Taking the times from the sampler's own result makes the direct evaluation visit exactly
        // as many points, at the same times, as the path holds.
        std::vector<int> times;
        for (const auto& entry : reference->Samples())
            times.push_back(entry.first);
        const double sampling =
            MedianMicroseconds(51, [&] { benchmark::DoNotOptimize(scene.path->SampleKeyFramePath(nullptr)); });
        const double direct = MedianMicroseconds(51, [&] {
            for (int time : times)
                benchmark::DoNotOptimize(reference->PointAtTime(time));
        });
        // The image is cleared once; later runs paint over what earlier ones left.
        QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The painter is made and ended inside the timed work, so its setup counts towards the
        // paint time.
        const double stroke = MedianMicroseconds(21, [&] {
            QPainter painter(&image);
            scene.path->paintOverlay(painter, nullptr, Control::Matrix4d());
        });
        state.counters["samples"] = static_cast<double>(times.size());
        state.counters["sampling_us"] = sampling;
        state.counters["direct_us"] = direct;
        state.counters["ratio"] = sampling / direct;
        state.counters["paint_us"] = stroke;
        // An estimate from two separate medians: a paint of 900 us with a sampling of 200 us gives
        // 700 us for the stroke. It takes the paint to include one sampling of the path.
        state.counters["stroke_us"] = stroke - sampling;
        std::printf("Motion path of %d Bezier key frames across 1920 x 1080: %zu samples; sampling median %.1f us, "
                    "direct evaluation at the same times %.1f us, ratio %.2f (goal <= 2): %s; paint %.1f us, of "
                    "which the stroke and its shadow about %.1f us\n",
                    kKeyFrames, times.size(), sampling, direct, sampling / direct,
                    sampling / direct <= 2.0 ? "met" : "NOT met", stroke, stroke - sampling);
    }
}
// One iteration, because each pass builds its own scene, takes its own medians and prints a line.
// The time the library reports includes all of that; the results are in the counters.
BENCHMARK(BM_MotionPathGoals)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
