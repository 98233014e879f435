// A continuous track of a 1920 x 1080 H.264 video (testsrc2, crf 18) with a 64 x 64 feature:
// through the feature tracking manager (engine thread, queued progress, playhead moves, merged
// keyframe writes, no viewer) against a bare loop doing the same work with FFmpeg and OpenCV
// alone (each frame decoded on one thread, made grey, and the feature matched in its search
// area as the tracker's template match does), in the same run, for 1, 10 and 100 frames. Goal:
// at least 0.8 times the bare loop's frame rate. The engine alone (its thread, callbacks that
// only count) is measured beside them.

#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "editors/FeatureTrackingManager.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "engines/qvmedia/QvMediaBackend.h"

#include "bench/support/BareFfmpegDecoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

using namespace kesp::ledra;
using kesp::ui::composition::CompositionModel;
using kesp::ui::composition::FeatureTrackingManager;

namespace {

constexpr int kClipFrames = 101;

/// A tolerance no measure exceeds, so that every run tracks all its frames.
TrackingOptions Options()
{
    TrackingOptions options;
    options.errorTolerance = 2.0f;
    return options;
}

const QString& ClipPath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = QDir(folder.path()).filePath("testsrc2.mp4");
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25", "-frames:v",
                      QString::number(kClipFrames), "-c:v", "libx264", "-crf", "18", "-pix_fmt", "yuv420p", file});
        ffmpeg.waitForFinished(300000);
        return file;
    }();
    return path;
}

/// A shot with the clip on an asset layer and a tracker with a 64 x 64 feature on the
/// picture's moving part.
struct Scene {
    Scene()
    {
        AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(kClipFrames);
        settings.SetWidth(1920);
        settings.SetHeight(1080);
        project = Project::Create(settings);
        shot = CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        auto media = MediaAsset::Create(ClipPath().toStdWString());
        media->Open(std::make_shared<tso::media::QvMediaBackend>());
        project->Assets().All().PushBack(media);
        layer = AssetLayer::Create(media->ID(), L"Clip", 0, kClipFrames, true, false);
        layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
        shot->Layers().PushBack(layer);
        tracker = Tracker::Create(layer->ID(), L"Tracker 1", 64.0f, 24.0f);
        tracker->SetMethod(Tracker::TemplateMatch);
        tracker->PrimaryTrackingPoint()->Properties()->SetStaticValue(
            "featurePosition", PropertyValue(qvtl::matl::QvPoint2_32f{0.0f, 0.0f}));
        layer->Trackers().PushBack(tracker);
        document->SetProject(project);
        model = CompositionModel::Create(document, shot);
        model->Reset();
    }

    std::shared_ptr<kesp::ui::common::KespDocument> document = std::make_shared<kesp::ui::common::KespDocument>();
    std::shared_ptr<Project> project;
    std::shared_ptr<CompositionAsset> shot;
    std::shared_ptr<AssetLayer> layer;
    TrackerPtr tracker;
    std::shared_ptr<CompositionModel> model;
};

void BM_TrackThroughManager(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    Scene scene;
    FeatureTrackingManager manager;
    int written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.tracker->PrimaryTrackingPoint()->Properties()->KeyFrames("featurePosition").Clear();
        scene.model->SetPlayheadFrame(kClipFrames - 1 - frames, false);
        bool ended = false;
        const auto connection = QObject::connect(&manager, &FeatureTrackingManager::SignalTrackingEnded,
                                                 [&ended](TrackingActiveObject::FinishReason) { ended = true; });
        state.ResumeTiming();
        manager.Start(scene.model, scene.tracker, Options(), TrackingActiveObject::Forward,
                      TrackingActiveObject::Continuous);
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        state.PauseTiming();
        QObject::disconnect(connection);
        written = scene.tracker->PrimaryTrackingPoint()->Properties()->KeyFrames("featurePosition").Count();
        state.ResumeTiming();
    }
    state.counters["frames"] = written;
    state.counters["frames/s"] = benchmark::Counter(written, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TrackEngineAlone(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    Scene scene;
    std::atomic<int> tracked{0};
    std::atomic<bool> ended{false};
    TrackingActiveObject engine(
        [&tracked](int, const qvtl::matl::QvPoint2_32f&, const qvtl::matl::QvPoint2_32f&) { ++tracked; },
        [&ended](TrackingActiveObject::FinishReason) { ended = true; });
    for (auto _ : state) {
        tracked = 0;
        ended = false;
        engine.Start(TrackingActiveObject::Forward, TrackingActiveObject::Continuous, scene.project, scene.layer,
                     kClipFrames - 1 - frames, scene.tracker, Options());
        while (!ended)
            std::this_thread::yield();
    }
    state.counters["frames"] = tracked.load();
    state.counters["frames/s"] = benchmark::Counter(tracked.load(), benchmark::Counter::kIsIterationInvariantRate);
}

/// The whole-pixel rectangle of `width` x `height` centred on `centre`.
cv::Rect Around(cv::Point2f centre, float width, float height)
{
    const int w = std::max(1, static_cast<int>(std::lround(width)));
    const int h = std::max(1, static_cast<int>(std::lround(height)));
    return {static_cast<int>(std::lround(centre.x - w * 0.5f)), static_cast<int>(std::lround(centre.y - h * 0.5f)), w,
            h};
}

// The bare loop: the same frames decoded with FFmpeg on one thread into BGRA, made grey, and the
// feature followed from each frame to the next by the same template match (normalised
// correlation over the search area, its best place, the error measured there), the feature's
// size and search area those of the scene's tracker.
void BM_BareDecodeAndTrack(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    Scene scene;
    const auto point = [&](const char* key) {
        return boost::get<qvtl::matl::QvPoint2_32f>(
            scene.tracker->PrimaryTrackingPoint()->Properties()->StaticValue(key));
    };
    const auto size = point("featureDimensions");
    const auto search = point("searchDimensions");
    const auto offset = point("searchPosition");
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(kWidth) * kHeight * 4);
    int tracked = 0;
    for (auto _ : state) {
        zdbench::BareFfmpegDecoder decoder(ClipPath().toStdString(), 1);
        const cv::Mat picture(kHeight, kWidth, CV_8UC4, bgra.data());
        const auto grey = [&](int index, cv::Mat& into) {
            if (!decoder.Frame(index, kWidth, kHeight, bgra.data(), kWidth * 4))
                return false;
            cv::cvtColor(picture, into, cv::COLOR_BGRA2GRAY);
            return true;
        };
        const int first = kClipFrames - 1 - frames;
        cv::Mat before;
        if (!grey(first, before)) {
            state.SkipWithError("the bare decoder read nothing");
            return;
        }
        cv::Point2f centre(kWidth * 0.5f, kHeight * 0.5f);
        tracked = 0;
        for (int frame = first + 1; frame < kClipFrames; ++frame) {
            cv::Mat after;
            if (!grey(frame, after))
                break;
            const cv::Rect whole(0, 0, kWidth, kHeight);
            const cv::Rect templateRect = Around(centre, size.x, size.y);
            const cv::Rect searchRect = Around(centre + cv::Point2f(offset.x, -offset.y), std::max(size.x, search.x),
                                               std::max(size.y, search.y))
                & whole;
            const cv::Mat templ = before(templateRect);
            cv::Scalar mean;
            cv::Scalar deviation;
            cv::meanStdDev(templ, mean, deviation);
            const cv::Mat area = after(searchRect);
            cv::Mat scores;
            cv::matchTemplate(area, templ, scores, cv::TM_CCOEFF_NORMED);
            double least = 0.0;
            double most = 0.0;
            cv::Point leastAt;
            cv::Point mostAt;
            cv::minMaxLoc(scores, &least, &most, &leastAt, &mostAt);
            cv::Mat error;
            cv::matchTemplate(area(cv::Rect(mostAt, templ.size())), templ, error, cv::TM_CCOEFF_NORMED);
            benchmark::DoNotOptimize(error.at<float>(0, 0));
            centre += cv::Point2f(static_cast<float>(searchRect.x + mostAt.x - templateRect.x),
                                  static_cast<float>(searchRect.y + mostAt.y - templateRect.y));
            ++tracked;
            before = std::move(after);
        }
    }
    state.counters["frames"] = tracked;
    state.counters["frames/s"] = benchmark::Counter(tracked, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_TrackThroughManager)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrackEngineAlone)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareDecodeAndTrack)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
