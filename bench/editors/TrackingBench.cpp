// A continuous track of a 1920 x 1080 H.264 video (testsrc2, crf 18) with a 64 x 64 feature:
// through the feature tracking manager (engine thread, queued progress, playhead moves, merged
// keyframe writes, no viewer) against the engine alone (decoding and tracking on its thread,
// callbacks that only count), in the same run, for 1, 10 and 100 frames.

#include "app/KespDocument.h"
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

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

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

} // namespace

BENCHMARK(BM_TrackThroughManager)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrackEngineAlone)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
