// A zoom step of a timeline holding bars (each with three handles) against a bare graphics view
// that scales one parent of plain rows and transform-ignoring pixmaps, and the timebar ruler's
// paint against a bare painter drawing the same ticks and labels, each at three sizes ten times
// apart (bars: 200, 2,000, 20,000; ruler widths: 160, 1,600, 16,000 pixels).

#include "timeline/AbstractTimelineGpxView.h"
#include "timeline/TimebarGraphicsView.h"
#include "timeline/TimebarItems.h"
#include "timeline/TrackObjects.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace kesp::ui::common;

// Painting is a single fill, to keep the bar's own drawing close to that of the plain rows in the
// bare view.
class Bar : public AbstractTrackObject {
public:
    using AbstractTrackObject::AbstractTrackObject;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->fillRect(boundingRect(), QColor(70, 96, 130));
    }
};

class BarView : public AbstractTimelineGpxView {
public:
    explicit BarView(int bars)
        : AbstractTimelineGpxView(EdgeMargins, nullptr)
    {
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        SetContentItem();
        // Rows are 20 units high, so even 200 bars need 4,000 units, and most rows lie below a
        // view 900 pixels high.
        ContentItem()->setRect(0, 0, 0, bars * 20);
        for (int i = 0; i < bars; ++i) {
            // Each bar lies in its own row, as the rows of a timeline are stacked.
            auto* holder = new QGraphicsRectItem(0, 0, 4000 * 40, 20, ContentItem());
            holder->setPos(0, i * 20);
            holder->setPen(Qt::NoPen);
            auto* bar = new Bar(this, AbstractTrackObject::Editable, holder);
            // Starts step by 13 frames and wrap at 3000: bar 231 begins at frame 3. The latest
            // possible end is 3199, inside the 4,000 frames.
            bar->StoreStartFrame((i * 13) % 3000);
            bar->StoreEndFrame((i * 13) % 3000 + 200);
            bar->CreateHandles();
            bar->UpdateGeometry();
        }
        SetFrameRate(25.0);
        SetFrameCount(4000);
    }
};

// Gives both zoom benchmarks the same window size and lets the first layout and paint finish
// before timing begins.
void Show(QWidget& view)
{
    view.resize(1600, 900);
    view.show();
    QApplication::processEvents();
}

void BM_TimelineZoomAndRepaint(benchmark::State& state)
{
    BarView view(static_cast<int>(state.range(0)));
    Show(view);
    int step = 0;
    for (auto _ : state) {
        // The power runs from 0.00 to 0.99 and wraps, so successive iterations always change the
        // scale. The repaint that follows is immediate; a queued update would fall outside the
        // iteration.
        view.SetScalePower((step++ % 100) / 100.0, false);
        view.viewport()->repaint();
    }
    state.counters["bars"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_TimelineZoomAndRepaint)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_BareViewZoomAndRepaint(benchmark::State& state)
{
    const int bars = static_cast<int>(state.range(0));
    QGraphicsScene scene;
    // Without an index the scene has no search tree to maintain as the parent's scale changes
    // every step.
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    auto* parent = scene.addRect(0, 0, 4000 * 40, bars * 20, Qt::NoPen);
    QPixmap pixmap(8, 20);
    pixmap.fill(Qt::white);
    for (int i = 0; i < bars; ++i) {
        // Same starts and lengths as in BarView: row 1 begins at 13 * 40 = 520 units and is 200 *
        // 40 = 8,000 long.
        auto* row = new QGraphicsRectItem(((i * 13) % 3000) * 40, i * 20, 200 * 40, 20, parent);
        row->setPen(Qt::NoPen);
        row->setBrush(QColor(70, 96, 130));
        // Five pixmaps stand 40 frames apart along each row. Ignoring transformations keeps them 8
        // by 20 pixels at any zoom, while their positions still follow the parent's scale.
        for (int j = 0; j < 5; ++j) {
            auto* image = new QGraphicsPixmapItem(pixmap, parent);
            image->setFlag(QGraphicsItem::ItemIgnoresTransformations);
            image->setPos(((i * 13) % 3000 + j * 40) * 40, i * 20);
        }
    }
    QGraphicsView view(&scene);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Show(view);
    int step = 0;
    for (auto _ : state) {
        // An exponential zoom from 0.01 towards 1: step 0 gives k = 0 and scale 0.01, at which the
        // 160,000 units fill exactly 1,600 pixels; step 50 gives k of about 0.0099 and scale of
        // about 0.0198. Only the horizontal axis is scaled.
        const double k = (std::pow(10000.0, (step++ % 100) / 100.0) - 1) / 9999;
        parent->setTransform(QTransform::fromScale(0.01 * (1 - k) + k, 1));
        view.viewport()->repaint();
    }
    state.counters["bars"] = bars;
}
BENCHMARK(BM_BareViewZoomAndRepaint)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_RulerPaint(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    TimebarGraphicsView view;
    view.resize(width, 30);
    view.SetFrameRate(25.0);
    view.SetFrameCount(100000);
    view.SetTimeFormat(1000);
    Show(view);
    // Show has just made the view 1600 by 900, so the width under test must be set again.
    view.resize(width, 30);
    view.SetScalePower(0.5, false);
    QImage image(width, 30, QImage::Format_ARGB32_Premultiplied);
    QStyleOptionGraphicsItem option;
    for (auto _ : state) {
        QPainter painter(&image);
        // Maps the item's coordinates to the scene and then to the viewport, in that order, so
        // that calling paint directly draws where the view would, without the view's own repaint
        // work in the timing.
        painter.setTransform(view.RulerItem()->sceneTransform() * view.viewportTransform());
        view.RulerItem()->paint(&painter, &option, nullptr);
    }
    state.counters["pixels"] = width;
}
BENCHMARK(BM_RulerPaint)->Arg(160)->Arg(1600)->Arg(16000)->Unit(benchmark::kMicrosecond);

void BM_BarePainterTicksAndLabels(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    QImage image(width, 30, QImage::Format_ARGB32_Premultiplied);
    const QFont font = QApplication::font();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.setFont(font);
        // Every 100 pixels there is one long tick, four short ones at 20, 40, 60 and 80 beyond it,
        // and a label centred on the long tick. A width of 1,600 gives 16 labels, so the work
        // grows in step with the width.
        for (int x = 0; x < width; x += 100) {
            painter.setPen(Qt::black);
            painter.drawLine(x, 0, x, 22);
            painter.setPen(Qt::gray);
            for (int j = 1; j < 5; ++j)
                painter.drawLine(x + j * 20, 0, x + j * 20, 15);
            painter.drawText(QRectF(x - 40, 0, 80, 30), Qt::AlignCenter, QStringLiteral("00:00:01:00"));
        }
    }
    state.counters["pixels"] = width;
}
BENCHMARK(BM_BarePainterTicksAndLabels)->Arg(160)->Arg(1600)->Arg(16000)->Unit(benchmark::kMicrosecond);

} // namespace
