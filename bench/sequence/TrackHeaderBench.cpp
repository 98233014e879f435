// The track header columns against a bare scene of the same header forms, at 10, 100 and 1,000
// tracks (half video, half audio): a model reset announcing the tracks into both shown columns,
// to the laid-out, painted headers (goal: at most 1.5 times a bare scene that stacks as many
// proxy widgets holding a widget of the header's form, built and painted). The bare headers, as
// the columns' own, are children of one embedded window of their column, so that neither side
// makes a window of the display system for each header.

#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "sequence/SequenceModel.h"
#include "sequence/timeline/headers/AudioTrackListGpxView.h"
#include "sequence/timeline/headers/VideoTrackListGpxView.h"

#include "bench/sequence/SequenceBenchProject.h"
#include "bench/support/GrowthTable.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using kesp::ui::sequence::AudioTrackListGpxView;
using kesp::ui::sequence::VideoTrackListGpxView;

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

/// A widget of the header's form: two switches and a name in a grid, 200 x 48.
QWidget* BareHeader()
{
    auto* header = new QWidget;
    header->setFixedSize(200, 48);
    auto* grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 6, 0);
    for (int column = 0; column < 2; ++column) {
        auto* button = new QToolButton(header);
        button->setCheckable(true);
        grid->addWidget(button, 0, column);
    }
    grid->addWidget(new QLabel(QStringLiteral("Track"), header), 0, 2);
    return header;
}

struct BareColumns {
    explicit BareColumns(int tracks)
    {
        for (int c = 0; c < 2; ++c) {
            hosts[c].setWidget(new QWidget);
            views[c].setScene(&scenes[c]);
            for (int t = 0; t < tracks / 2; ++t) {
                QWidget* header = BareHeader();
                header->setParent(hosts[c].widget());
                QGraphicsProxyWidget* row = scenes[c].addWidget(header);
                row->setPos(0, t * 48.0);
            }
            views[c].resize(200, 450);
            views[c].show();
        }
    }
    void Paint()
    {
        for (QGraphicsView& view : views)
            view.viewport()->repaint();
    }
    // Each column's embedded window, in no scene; it goes last, after the headers' rows.
    QGraphicsProxyWidget hosts[2];
    QGraphicsScene scenes[2];
    QGraphicsView views[2];
};

void BM_HeaderResetGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = zdbench::MeasureSizes({10, 100, 1000}, [](zdbench::GrowthRow& row) {
            zdbench::SequenceBenchProject project(100, std::size_t(row.size / 2), std::size_t(row.size / 2));
            project.Open();
            row.measured = zdbench::MedianMs(5, [&] {
                VideoTrackListGpxView video;
                AudioTrackListGpxView audio;
                for (QGraphicsView* view : {static_cast<QGraphicsView*>(&video), static_cast<QGraphicsView*>(&audio)}) {
                    view->resize(200, 450);
                    view->show();
                }
                video.SetModel(project.model);
                audio.SetModel(project.model);
                project.model->Reset();
                video.LayoutRows();
                audio.LayoutRows();
                video.viewport()->repaint();
                audio.viewport()->repaint();
                Settle();
            });
            row.bare = zdbench::MedianMs(5, [&] {
                BareColumns bare(row.size);
                bare.Paint();
                Settle();
            });
        });
        zdbench::PrintGrowth("A model reset of N tracks (half video, half audio) into both shown header columns, "
                             "laid out and painted, against a bare scene of N proxy widgets of the same form",
                             rows, 1.5);
    }
}
BENCHMARK(BM_HeaderResetGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
