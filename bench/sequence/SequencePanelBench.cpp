// The editing-sequence panel against bare graphics views over the same rectangles, at 100,
// 1,000 and 10,000 clips on ten video tracks (and as many audio clips on ten audio tracks):
// - opening the panel (goal: at most 2 times the same open done barely: plain widgets for the
//   panel's tools, header and track rows, and three bare QGraphicsViews over rect items shown at
//   the scale and scroll position of the panel's timelines, so that both paint the same clips);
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
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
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

/// Where the shown panel's two timelines stand: the viewport size, the horizontal scale and the
/// scroll position of each (the video timeline first).
struct ShownTimelines {
    QSize viewport[2];
    double scale[2] = {1.0, 1.0};
    QPoint scroll[2];
};

ShownTimelines ReadShownTimelines(EditorSequenceWidget& widget)
{
    ShownTimelines shown;
    const kesp::ui::common::AbstractTimelineGpxView* timelines[2] = {widget.VideoTimeline(), widget.AudioTimeline()};
    for (int i = 0; i < 2; ++i) {
        shown.viewport[i] = timelines[i]->viewport()->size();
        shown.scale[i] = timelines[i]->HorizontalScale();
        shown.scroll[i] = {timelines[i]->horizontalScrollBar()->value(), timelines[i]->verticalScrollBar()->value()};
    }
    return shown;
}

/// The panel's open done barely, in a window of the panel's size: plain widgets for what the panel
/// shows beside its timelines (its tool column, its header of buttons and time field, one row of a
/// name and its switches per track, the zoom slider and its two buttons), a bare time bar of ticks
/// and time labels, and bare video and audio views over one rect item per clip (and a line over
/// each audio clip for its volume curve), shown at the viewport size, scale and scroll position of
/// the panel's timelines, so that both build, lay out and paint the same clips and rows.
struct BareOpenForm {
    BareOpenForm(int clips, const ShownTimelines& shown)
    {
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 4, 0, 0);
        row->setSpacing(0);
        auto* tools = new QVBoxLayout;
        for (int i = 0; i < 12; ++i) {
            if (i == 9)
                tools->addStretch(1);
            auto* button = new QToolButton(&window);
            button->setCheckable(i < 9);
            tools->addWidget(button);
        }
        row->addLayout(tools);
        auto* column = new QVBoxLayout;
        column->setSpacing(0);
        row->addLayout(column, 1);

        auto* header = new QHBoxLayout;
        header->addWidget(new QLabel(QStringLiteral("T"), &window));
        header->addWidget(new QSpinBox(&window));
        for (const char* text : {"New Clip", "Make Composite Shot"})
            header->addWidget(Button(QString::fromLatin1(text)));
        for (int i = 0; i < 9; ++i)
            header->addWidget(Button(QString()));
        header->addStretch(1);
        header->addWidget(Button(QString()));
        header->addWidget(Button(QStringLiteral("Export")));
        column->addLayout(header);

        const int perTrack = clips / kTracks;
        const int frames = perTrack * kClipFrames + 10;
        auto* bar = new QHBoxLayout;
        auto* tracksLabel = new QLabel(QStringLiteral("Tracks"), &window);
        tracksLabel->setFixedWidth(176);
        bar->addWidget(tracksLabel);
        bar->addWidget(Button(QString()));
        auto* barScene = new QGraphicsScene(&window);
        barScene->setItemIndexMethod(QGraphicsScene::NoIndex);
        for (int frame = 0; frame <= frames; frame += 25) {
            const double x = frame * 40.0 * shown.scale[0];
            barScene->addLine(x, frame % 125 ? 22 : 12, x, 30);
            if (frame % 125 == 0)
                barScene->addSimpleText(QStringLiteral("00:00:%1:00").arg(frame / 25, 2, 10, QLatin1Char('0')))
                    ->setPos(x + 2, 0);
        }
        auto* timebar = new QGraphicsView(barScene, &window);
        timebar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        timebar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        timebar->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        timebar->setFixedHeight(30);
        bar->addWidget(timebar, 1);
        column->addLayout(bar);

        auto* splitter = new QSplitter(Qt::Vertical, &window);
        column->addWidget(splitter, 1);
        for (int kind = 0; kind < 2; ++kind) {
            auto* pane = new QWidget(splitter);
            auto* paneRow = new QHBoxLayout(pane);
            paneRow->setContentsMargins(0, 0, 0, 0);
            paneRow->setSpacing(0);
            // Ten tracks of clips and one more: the empty top video track, the audio master.
            auto* rows = new QScrollArea(pane);
            rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            rows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // The zoom slider and its buttons sit below the audio track rows.
            const int zoomHeight = kind == 1 ? 16 : 0;
            rows->setFixedSize(200, shown.viewport[kind].height() - zoomHeight);
            auto* list = new QWidget;
            auto* listLayout = new QVBoxLayout(list);
            listLayout->setContentsMargins(0, 0, 0, 0);
            listLayout->setSpacing(0);
            for (int t = 0; t <= kTracks; ++t) {
                auto* track = new QWidget(list);
                track->setFixedHeight(48);
                auto* grid = new QGridLayout(track);
                const int switches = t == kTracks && kind == 1 ? 1 : kind == 0 ? 2 : 3;
                for (int b = 0; b < switches; ++b) {
                    auto* button = new QToolButton(track);
                    button->setCheckable(true);
                    grid->addWidget(button, b / 2, b % 2);
                }
                grid->addWidget(new QLabel(kind == 0 ? QStringLiteral("Video") : QStringLiteral("Audio"), track), 0, 2);
                listLayout->addWidget(track);
            }
            rows->setWidget(list);
            auto* left = new QVBoxLayout;
            left->setSpacing(0);
            left->addWidget(rows);
            if (zoomHeight) {
                auto* zoom = new QHBoxLayout;
                zoom->addWidget(Button(QString()));
                auto* slider = new QSlider(Qt::Horizontal, &window);
                slider->setFixedWidth(146);
                zoom->addWidget(slider);
                zoom->addWidget(Button(QString()));
                for (int i = 0; i < zoom->count(); ++i)
                    zoom->itemAt(i)->widget()->setFixedHeight(zoomHeight);
                left->addLayout(zoom);
            }
            left->addStretch(1);
            paneRow->addLayout(left);

            auto* scene = new QGraphicsScene(&window);
            scene->setItemIndexMethod(QGraphicsScene::NoIndex);
            // The empty video track lies on top, the audio master at the bottom.
            const int firstRow = kind == 0 ? 1 : 0;
            for (int t = firstRow; t < kTracks + firstRow; ++t)
                for (int i = 0; i < perTrack; ++i) {
                    const double x = i * kClipFrames * 40.0, y = t * 48.0 + 1;
                    auto* item = scene->addRect(x, y, (kClipFrames - 1) * 40.0, 46, QPen(Qt::black), Qt::lightGray);
                    item->setFlag(QGraphicsItem::ItemIsSelectable);
                    if (kind == 1)
                        new QGraphicsLineItem(x, y + 23, x + (kClipFrames - 1) * 40.0, y + 23, item);
                }
            auto* view = new QGraphicsView(scene, pane);
            view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            view->setSceneRect(0, 0, frames * 40.0, (kTracks + 1) * 48.0);
            view->setTransform(QTransform::fromScale(shown.scale[kind], 1));
            view->setFixedSize(shown.viewport[kind] + QSize(view->frameWidth() * 2, view->frameWidth() * 2));
            paneRow->addWidget(view, 1);
            views.push_back(view);
            trackRows.push_back(rows);
        }

        window.resize(1600, 700);
        // Showing lays the window out; the views then scroll to where the panel's timelines stand
        // before anything paints.
        window.show();
        for (int kind = 0; kind < 2; ++kind) {
            views[std::size_t(kind)]->horizontalScrollBar()->setValue(shown.scroll[kind].x());
            views[std::size_t(kind)]->verticalScrollBar()->setValue(shown.scroll[kind].y());
            trackRows[std::size_t(kind)]->verticalScrollBar()->setValue(shown.scroll[kind].y());
        }
    }

    QToolButton* Button(const QString& text)
    {
        auto* button = new QToolButton(&window);
        button->setText(text);
        return button;
    }

    QWidget window;
    std::vector<QGraphicsView*> views;
    std::vector<QScrollArea*> trackRows;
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
            // Where the timelines stand once shown (a few reads): the bare form shows its views there.
            ShownTimelines shown;
            row.measured = zdbench::MedianMs(3, [&] {
                EditorSequenceWidget widget(panel.model, nullptr);
                widget.resize(1600, 700);
                widget.show();
                Settle();
                shown = ReadShownTimelines(widget);
            });
            row.bare = zdbench::MedianMs(3, [&] {
                BareOpenForm bare(row.size, shown);
                Settle();
            });
        });
        zdbench::PrintGrowth("Opening the panel over N clips on ten tracks of each kind, against the same open "
                             "done barely (plain widgets, three bare QGraphicsViews over rect items at the "
                             "panel's scale and scroll)",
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
