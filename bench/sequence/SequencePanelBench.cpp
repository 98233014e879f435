// The editing-sequence panel against bare graphics views over the same rectangles, at 100,
// 1,000 and 10,000 clips on ten video tracks (and as many audio clips on ten audio tracks):
// - opening the panel (goal: at most 2 times three bare QGraphicsViews over rect items);
// - one horizontal scroll step with the time bar and the audio timeline following, repainted
//   (goal: at most 1.3 times the bare views scrolled and repainted);
// - one band move over both timelines (goal: at most 1.5 times a bare scene query of the same
//   rectangle plus one selection hash);
// - placing the clips of one asset, each listed among the asset's instances (goal: at most 2
//   times placing the same clips unlisted).

#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "sequence/EditorSequenceWidget.h"
#include "sequence/timeline/SequenceTimelineGpxView.h"
#include "timeline/TimebarGraphicsView.h"

#include "bench/sequence/SequenceBenchProject.h"
#include "bench/support/GrowthTable.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kesp::ledra;
using kesp::ui::sequence::EditorSequenceWidget;

constexpr int kTracks = 10;
constexpr int kClipFrames = 10;

struct Panel : zdbench::SequenceBenchProject {
    explicit Panel(int clips)
        : SequenceBenchProject((clips / kTracks) * kClipFrames + 10, kTracks, kTracks)
    {
        const auto sequence = project->Sequence();
        const int perTrack = clips / kTracks;
        for (int t = 0; t < kTracks; ++t) {
            for (int i = 0; i < perTrack; ++i) {
                const int first = i * kClipFrames, last = first + kClipFrames - 1;
                Place(*sequence->VideoTracks()[std::size_t(t)], MakeClip<AssetVisualObject>(first, last), true);
                Place(*sequence->AudioTracks()[std::size_t(t)], MakeClip<AssetAudioObject>(first, last), true);
            }
        }
        // An empty top video track gives the band a place to start.
        sequence->InsertVideoTrack(sequence->VideoTracks().size(), VideoTrack::Create(L"Empty"));
        Open();
    }
};

/// Three bare views (time bar, video, audio) over plain rectangles of the same clips.
struct BareForm {
    explicit BareForm(int clips)
    {
        auto* layout = new QVBoxLayout(&window);
        const int perTrack = clips / kTracks;
        for (int v = 0; v < 3; ++v) {
            auto* scene = new QGraphicsScene(&window);
            scene->setItemIndexMethod(QGraphicsScene::NoIndex);
            auto* view = new QGraphicsView(scene, &window);
            layout->addWidget(view);
            views.push_back(view);
            if (v == 0) {
                scene->addRect(0, 0, perTrack * kClipFrames * 40.0, 30);
                continue;
            }
            for (int t = 0; t < kTracks; ++t)
                for (int i = 0; i < perTrack; ++i) {
                    auto* item = scene->addRect(i * kClipFrames * 40.0, t * 48.0 + 1, (kClipFrames - 1) * 40.0, 46);
                    item->setFlag(QGraphicsItem::ItemIsSelectable);
                }
        }
        window.resize(1600, 700);
        window.show();
        QApplication::processEvents();
    }

    QWidget window;
    std::vector<QGraphicsView*> views;
};

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void BM_OpenPanelGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({100, 1000, 10000}, [](zdbench::GrowthRow& row) {
            Panel panel(row.size);
            row.measured = zdbench::MedianMs(3, [&] {
                EditorSequenceWidget widget(panel.model, nullptr);
                widget.resize(1600, 700);
                widget.show();
                Settle();
            });
            row.bare = zdbench::MedianMs(3, [&] {
                BareForm bare(row.size);
                Settle();
            });
        });
        zdbench::PrintGrowth("Opening the panel over N clips on ten tracks of each kind, against three bare "
                             "QGraphicsViews over the same rect items",
                             rows, 2.0);
    }
}
BENCHMARK(BM_OpenPanelGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScrollStepGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({100, 1000, 10000}, [](zdbench::GrowthRow& row) {
            Panel panel(row.size);
            EditorSequenceWidget widget(panel.model, nullptr);
            widget.resize(1600, 700);
            widget.show();
            Settle();
            QScrollBar* bar = widget.VideoTimeline()->horizontalScrollBar();
            int step = 0;
            row.measured = zdbench::MedianMs(21, [&] {
                bar->setValue((++step % 2) ? bar->maximum() / 2 : bar->maximum() / 2 + 40);
                widget.Timebar()->viewport()->repaint();
                widget.VideoTimeline()->viewport()->repaint();
                widget.AudioTimeline()->viewport()->repaint();
            });
            BareForm bare(row.size);
            row.bare = zdbench::MedianMs(21, [&] {
                ++step;
                for (QGraphicsView* view : bare.views) {
                    QScrollBar* each = view->horizontalScrollBar();
                    each->setValue((step % 2) ? each->maximum() / 2 : each->maximum() / 2 + 40);
                    view->viewport()->repaint();
                }
            });
        });
        zdbench::PrintGrowth("One horizontal scroll step of the video timeline with its followers, repainted, "
                             "against the bare views scrolled and repainted",
                             rows, 1.3);
    }
}
BENCHMARK(BM_ScrollStepGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BandMoveGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({100, 1000, 10000}, [](zdbench::GrowthRow& row) {
            Panel panel(row.size);
            EditorSequenceWidget widget(panel.model, nullptr);
            widget.resize(1600, 700);
            widget.show();
            Settle();
            QWidget* viewport = widget.VideoTimeline()->viewport();
            widget.VideoTimeline()->verticalScrollBar()->setValue(0);
            const QPoint start(viewport->width() - 5, 2);
            QMouseEvent press(QEvent::MouseButtonPress, start, viewport->mapToGlobal(start), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &press);
            int step = 0;
            row.measured = zdbench::MedianMs(21, [&] {
                const QPoint to(200 + (++step % 2) * 40, viewport->height() - 5);
                QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(viewport, &move);
            });
            QMouseEvent release(QEvent::MouseButtonRelease, start, viewport->mapToGlobal(start), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &release);

            BareForm bare(row.size);
            QGraphicsView* view = bare.views[1];
            row.bare = zdbench::MedianMs(21, [&] {
                const QRect band(200 + (++step % 2) * 40, 2, viewport->width() - 205, view->viewport()->height() - 4);
                const auto items = view->scene()->items(view->mapToScene(band).boundingRect(), Qt::IntersectsItemShape);
                QSet<QGraphicsItem*> selection;
                for (QGraphicsItem* item : items)
                    if (item->flags() & QGraphicsItem::ItemIsSelectable)
                        selection.insert(item);
                benchmark::DoNotOptimize(selection.size());
            });
        });
        zdbench::PrintGrowth("One band move over both timelines, against a bare items(rect, "
                             "IntersectsItemShape) and one selection hash",
                             rows, 1.5);
    }
}
BENCHMARK(BM_BandMoveGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ListClipsGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({100, 1000, 10000}, [](zdbench::GrowthRow& row) {
            const auto place = [&row](bool listed) {
                return zdbench::MedianMs(3, [&] {
                    zdbench::SequenceBenchProject edit(row.size * kClipFrames + 10, 1, 1);
                    auto& video = *edit.project->Sequence()->VideoTracks().front();
                    auto& audio = *edit.project->Sequence()->AudioTracks().front();
                    for (int i = 0; i < row.size / 2; ++i) {
                        const int first = i * kClipFrames, last = first + kClipFrames - 1;
                        edit.Place(video, edit.MakeClip<AssetVisualObject>(first, last), listed);
                        edit.Place(audio, edit.MakeClip<AssetAudioObject>(first, last), listed);
                    }
                    benchmark::DoNotOptimize(edit.plane->Instances().Size());
                });
            };
            row.measured = place(true);
            row.bare = place(false);
        });
        zdbench::PrintGrowth("N clips of one asset placed on a video and an audio track, each listed with the "
                             "asset, against the same clips placed unlisted",
                             rows, 2.0);
    }
}
BENCHMARK(BM_ListClipsGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
