/*
 * Stores a level and paints it as five dots, with a single-shot timer acting as the peak memory.
 * SetLevel() starts the timer on a loud level, DotColors() treats the running timer as "peak lit",
 * and its timeout repaints the widget. Painting pairs DotColors() and DotRects() by index, so both
 * must keep the same order and length.
 */
#include "widgets/ManualAudioMeter.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace kesp::ui::common {
namespace {

constexpr int kPeakHold = 2000;
constexpr float kPeakLevel = 0.95f;
// Levels above which the level dots light, from the second dot to the bottom one.
constexpr float kThresholds[] = {0.75f, 0.5f, 0.25f, 0.01f};

} // namespace

struct ManualAudioMeter::Private {
    QColor meterColor{Qt::green};
    QColor meterBGColor{Qt::darkGreen};
    QColor peakColor{Qt::red};
    QColor peakBGColor{Qt::darkRed};
    float level = 0;
    int circleSize = 10;
    QPointer<QTimer> peakTimer;
};

ManualAudioMeter::ManualAudioMeter(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->peakTimer = new QTimer(this);
    d->peakTimer->setSingleShot(true);
    // Without this repaint the peak dot would stay lit on screen after the hold ends, until
    // something else caused a paint.
    connect(d->peakTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

ManualAudioMeter::~ManualAudioMeter() = default;

void ManualAudioMeter::SetLevel(float level)
{
    d->level = level;
    // Starting a running timer restarts it, so the hold counts from the latest peak. A lower level
    // does not stop it.
    if (level >= kPeakLevel)
        d->peakTimer->start(kPeakHold);
    update();
}

float ManualAudioMeter::Level() const { return d->level; }

bool ManualAudioMeter::IsPeakHeld() const { return d->peakTimer->isActive(); }

int ManualAudioMeter::PeakHoldInterval() const { return kPeakHold; }

QColor ManualAudioMeter::MeterColor() const { return d->meterColor; }
// The colour and size setters only store the value and request no repaint; it shows at the next
// paint.
void ManualAudioMeter::SetMeterColor(const QColor& color) { d->meterColor = color; }
QColor ManualAudioMeter::MeterBGColor() const { return d->meterBGColor; }
void ManualAudioMeter::SetMeterBGColor(const QColor& color) { d->meterBGColor = color; }
QColor ManualAudioMeter::MeterPeakColor() const { return d->peakColor; }
void ManualAudioMeter::SetMeterPeakColor(const QColor& color) { d->peakColor = color; }
QColor ManualAudioMeter::MeterBGPeakColor() const { return d->peakBGColor; }
void ManualAudioMeter::SetMeterBGPeakColor(const QColor& color) { d->peakBGColor = color; }
int ManualAudioMeter::MeterCircleSize() const { return d->circleSize; }
void ManualAudioMeter::SetMeterCircleSize(int size) { d->circleSize = size; }

QList<QColor> ManualAudioMeter::DotColors() const
{
    QList<QColor> colors{d->peakTimer->isActive() ? d->peakColor : d->peakBGColor};
    bool lit = false;
    for (const float threshold : kThresholds) {
        // Once a dot lights, every dot below it lights too. A level of 0.6 fails 0.75 but passes
        // 0.5, so the lower three of the four level dots are lit; exactly 0.5 lights only two.
        lit = lit || d->level > threshold;
        colors.append(lit ? d->meterColor : d->meterBGColor);
    }
    return colors;
}

QList<QRect> ManualAudioMeter::DotRects() const
{
    // A QRect built from two corner points includes both, so a circle size of 10 gives a dot 11
    // pixels wide and high.
    QRect dot(QPoint(0, 0), QPoint(d->circleSize, d->circleSize));
    dot.moveCenter(rect().center());
    // Whole-pixel spacing around the centre: a height of 52 gives a step of 10 and offsets of -20,
    // -10, 0, 10 and 20.
    const int step = height() / 5;
    QList<QRect> rects;
    for (int i = -2; i <= 2; ++i)
        rects.append(dot.translated(0, i * step));
    return rects;
}

void ManualAudioMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QList<QColor> colors = DotColors();
    const QList<QRect> rects = DotRects();
    for (int i = 0; i < rects.size(); ++i) {
        painter.setBrush(colors.at(i));
        painter.drawEllipse(rects.at(i));
    }
}

} // namespace kesp::ui::common
