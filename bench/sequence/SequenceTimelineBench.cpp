// The video timeline of the editing sequence against a bare scene of the same clip items, at
// 50, 500 and 5,000 clips on 20 video tracks, in a 1600 x 900 window:
// - a model reset into the shown view, to its first paint (goal: at most 2 times a bare scene of
//   as many transform-ignoring clip items, three handle rects each, on 20 rows, built and painted);
// - one zoom step with one repaint (goal: at most 1.5 times the bare scene scaled and repainted);
// - one zoom step of the audio timeline over 20, 200 and 2,000 audio clips with their level curves
//   shown, against the same step over the same clips in a view that holds no curves (a hidden
//   curve is still laid out on a zoom, so hiding them is no baseline; goal: at most 1.5 times);
// - a shown video timeline switched from one model to another of as many clips, to its first
//   paint, against a fresh view opened on that model and closed (goal: at most 1.5 times);
// - one clip trimmed by a frame and the trim undone, each settled (the deferred refresh of the
//   clips it touched run), at 500, 5,000 and 50,000 clips, against the same trim and undo with no
//   view open: the view's share should not grow with the clips it shows.

#include "commands/ResizeObjectCmd.h"
#include "common/CommandProcessor.h"
#include "common/FieldChangeMsg.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "sequence/SequenceModel.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"

#include "bench/sequence/SequenceBenchProject.h"
#include "bench/support/GrowthTable.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kesp::ledra;
using kesp::ui::sequence::AudioTimelineGpxView;
using kesp::ui::sequence::VideoTimelineGpxView;

constexpr int kTracks = 20;
constexpr int kClipFrames = 10;

struct Timeline : zdbench::SequenceBenchProject {
    explicit Timeline(int clips)
        : SequenceBenchProject((clips / kTracks) * kClipFrames + 10, kTracks, 1)
    {
        const auto sequence = project->Sequence();
        sequence->SetSequenceTrackPreviewMode(EditorSequence::PreviewMode_None);
        const int perTrack = clips / kTracks;
        for (int t = 0; t < kTracks; ++t)
            for (int i = 0; i < perTrack; ++i) {
                const int first = i * kClipFrames;
                Place(*sequence->VideoTracks()[std::size_t(t)],
                      MakeClip<AssetVisualObject>(first, first + kClipFrames - 1), true);
            }
        Open();
    }
};

/// A bare scene: 20 rows of transform-ignoring clip rectangles, each with three handle rects.
struct BareScene {
    explicit BareScene(int clips)
    {
        view.setScene(&scene);
        const int perTrack = clips / kTracks;
        for (int t = 0; t < kTracks; ++t) {
            auto* row = scene.addRect(0, t * 48.0, perTrack * kClipFrames * 40.0, 48);
            for (int i = 0; i < perTrack; ++i) {
                auto* clip = new QGraphicsRectItem(0, 0, (kClipFrames - 1) * 40.0 * scale, 46, row);
                clip->setFlag(QGraphicsItem::ItemIgnoresTransformations);
                clip->setFlag(QGraphicsItem::ItemIsSelectable);
                clip->setPos(i * kClipFrames * 40.0, t * 48.0 + 1);
                for (int h = 0; h < 3; ++h)
                    new QGraphicsRectItem(h * 10.0, 0, 8, 46, clip);
            }
        }
        view.resize(1600, 900);
        view.show();
    }
    void Zoom(double factor)
    {
        view.scale(factor, 1.0);
        view.viewport()->repaint();
    }

    double scale = 1.0;
    QGraphicsScene scene;
    QGraphicsView view;
};

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

/// Shows the timeline view at 1600 x 900 over the project's model, its rows built and settled.
template <class View>
void ShowOver(View& view, zdbench::SequenceBenchProject& project)
{
    view.resize(1600, 900);
    view.show();
    view.SetModel(project.model);
    project.model->Reset();
    view.RebuildTrackItems();
    Settle();
}

void BM_ModelResetGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({50, 500, 5000}, [](zdbench::GrowthRow& row) {
            Timeline timeline(row.size);
            row.measured = zdbench::MedianMs(5, [&] {
                VideoTimelineGpxView view;
                view.resize(1600, 900);
                view.show();
                view.SetModel(timeline.model);
                timeline.model->Reset();
                view.RebuildTrackItems();
                view.viewport()->repaint();
                Settle();
            });
            row.bare = zdbench::MedianMs(5, [&] {
                BareScene bare(row.size);
                bare.view.viewport()->repaint();
                Settle();
            });
        });
        zdbench::PrintGrowth("A model reset of N clips on 20 video tracks into the shown video timeline, to its "
                             "first paint, against a bare scene of N transform-ignoring items with three handles",
                             rows, 2.0);
    }
}
BENCHMARK(BM_ModelResetGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ModelSwitchGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({50, 500, 5000}, [](zdbench::GrowthRow& row) {
            Timeline first(row.size);
            Timeline second(row.size);
            first.model->Reset();
            second.model->Reset();
            Timeline* const timelines[] = {&first, &second};
            VideoTimelineGpxView view;
            ShowOver(view, first);
            int shown = 0;
            row.measured = zdbench::MedianMs(5, [&] {
                shown = 1 - shown;
                view.SetModel(timelines[shown]->model);
                view.viewport()->repaint();
                Settle();
            });
            row.bare = zdbench::MedianMs(5, [&] {
                shown = 1 - shown;
                VideoTimelineGpxView fresh;
                fresh.resize(1600, 900);
                fresh.show();
                fresh.SetModel(timelines[shown]->model);
                fresh.viewport()->repaint();
                Settle();
            });
        });
        zdbench::PrintGrowth("A shown video timeline of N clips on 20 tracks switched to another model of N clips, to "
                             "its first paint, against a fresh view opened on that model and closed again",
                             rows, 1.5);
    }
}
BENCHMARK(BM_ModelSwitchGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ClipTrimInShownTimelineGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({500, 5000, 50000}, [](zdbench::GrowthRow& row) {
            Timeline timeline(row.size);
            const auto& model = timeline.model;
            const auto& track = model->Sequence()->VideoTracks()[kTracks / 2];
            const auto clip = track->Objects().Items()[track->Objects().Items().size() / 2];
            QUndoStack& stack = *timeline.document->CommandProcessor().UndoStack();
            const auto trimAndUndo = [&] {
                kesp::ui::common::CommonModel::Push(
                    model,
                    new kesp::ui::common::ResizeObjectCmd(model, clip, track, int(clip->StartFrame()),
                                                          int(clip->EndFrame()) - 1, false));
                Settle();
                stack.undo();
                Settle();
            };
            model->Reset();
            row.bare = zdbench::MedianMs(11, trimAndUndo);
            VideoTimelineGpxView view;
            ShowOver(view, timeline);
            row.measured = zdbench::MedianMs(11, trimAndUndo);
        });
        zdbench::PrintGrowth("One clip of N on 20 video tracks trimmed by a frame and the trim undone, each settled, "
                             "with the video timeline shown, against the same with no view open",
                             rows, 0.0);
    }
}
BENCHMARK(BM_ClipTrimInShownTimelineGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ZoomStepGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({50, 500, 5000}, [](zdbench::GrowthRow& row) {
            Timeline timeline(row.size);
            VideoTimelineGpxView view;
            ShowOver(view, timeline);
            int step = 0;
            row.measured = zdbench::MedianMs(11, [&] {
                view.SetScalePower((++step % 2) ? 0.5 : 0.6, false);
                view.viewport()->repaint();
            });
            BareScene bare(row.size);
            Settle();
            row.bare = zdbench::MedianMs(11, [&] { bare.Zoom((++step % 2) ? 1.25 : 0.8); });
        });
        zdbench::PrintGrowth("One zoom step of the video timeline over N clips with one repaint, against the bare "
                             "scene scaled and repainted",
                             rows, 1.5);
    }
}
BENCHMARK(BM_ZoomStepGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

/// N audio clips on 20 audio tracks of medium rows, each clip carrying its level curve.
struct AudioTimeline : zdbench::SequenceBenchProject {
    explicit AudioTimeline(int clips)
        : SequenceBenchProject((clips / kTracks) * kClipFrames + 10, 1, kTracks)
    {
        const auto sequence = project->Sequence();
        sequence->SetSequenceTrackPreviewMode(EditorSequence::PreviewMode_None);
        sequence->SetSequenceAudioTrackPreviewSize(1002);
        const int perTrack = clips / kTracks;
        for (const auto& track : sequence->AudioTracks())
            for (int i = 0; i < perTrack; ++i) {
                const int first = i * kClipFrames;
                Place(*track, MakeClip<AssetAudioObject>(first, first + kClipFrames - 1), true);
            }
        Open();
    }
    /// Shows the clips' curves (graph mode 1) or hides them (mode 0), as a track's graph button does.
    void ShowCurves(AudioTimelineGpxView& view, bool shown)
    {
        for (const auto& track : project->Sequence()->AudioTracks()) {
            track->SetGraphMode(shown ? AudioTrack::ClipGraphs : 0);
            kesp::ui::common::FieldChangeMsg message;
            message.type = 1202;
            message.id = track->ID();
            message.object = std::shared_ptr<AbstractSequenceTrack>(track);
            message.field = 2003;
            message.broadcast = true;
            model->Notify(message);
        }
        view.viewport()->repaint();
    }
};

void BM_ZoomStepWithCurvesGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({20, 200, 2000}, [&state](zdbench::GrowthRow& row) {
            AudioTimeline timeline(row.size);
            AudioTimelineGpxView view;
            ShowOver(view, timeline);
            if (view.CurveItemCount() < row.size) {
                state.SkipWithError("the audio clips carry no level curves");
                return;
            }
            timeline.ShowCurves(view, true);
            // The baseline: the same clips in a second shown timeline whose view holds no clip
            // curve (each clip's curve taken out of it; the tracks' own curves stay on both
            // sides), so that no clip curve is laid out on its zoom.
            AudioTimeline bareTimeline(row.size);
            AudioTimelineGpxView bareView;
            ShowOver(bareView, bareTimeline);
            for (const auto& track : bareTimeline.project->Sequence()->AudioTracks())
                for (const auto& clip : track->Objects())
                    bareView.RemoveCurve(clip->ID());
            const int trackCurves = view.CurveItemCount() - row.size;
            if (bareView.CurveItemCount() != trackCurves) {
                state.SkipWithError("the bare timeline kept clip curves");
                return;
            }
            const auto zoomStep = [](AudioTimelineGpxView& shown, int& step) {
                shown.SetScalePower((++step % 2) ? 0.5 : 0.6, false);
                shown.viewport()->repaint();
            };
            int step = 0;
            int bareStep = 0;
            // The two windows lie over each other: each is raised, made the active window and
            // given the focus (and its exposure painted) before its step, so that both steps
            // paint the active window, whole on the screen.
            const auto raise = [&](bool measured) {
                QWidget& shown = measured ? static_cast<QWidget&>(view) : static_cast<QWidget&>(bareView);
                shown.raise();
                shown.activateWindow();
                shown.setFocus();
                Settle();
            };
            zdbench::MeasureInterleaved(
                row, 11, [&] { zoomStep(view, step); }, [&] { zoomStep(bareView, bareStep); }, raise);
            if (bareView.CurveItemCount() != trackCurves)
                state.SkipWithError("the bare timeline made clip curves again on a zoom");
        });
        zdbench::PrintGrowth("One zoom step of the audio timeline over N audio clips on 20 tracks with their level "
                             "curves shown, against the same step over the same clips without curves",
                             rows, 1.5);
    }
}
BENCHMARK(BM_ZoomStepWithCurvesGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
