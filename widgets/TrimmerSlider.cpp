/*
 * Draws a slider in layers: groove, marked range, current frame, then the handle. BandRect turns a
 * pair of frames into a rectangle, and paintEvent has the style draw a groove into it on behalf of
 * a hidden slider. The rectangles drawn are kept until the next paint, so they can be read back.
 * Mouse moves can also refresh a tool tip with the marked points as time codes.
 */
#include "widgets/TrimmerSlider.h"

#include "engines/ledra/core/TimeCode.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionSlider>

#include <cmath>
#include <optional>

namespace kesp::ui::common {

struct TrimmerSlider::Private {
    // Both points must be zero or more before the range is drawn; -1 means unset.
    int inPoint = -1;
    int outPoint = -1;
    // Used only for the time codes in the tool tip.
    double frameRate = 0;
    bool showToolTip = false;
    QPointer<QSlider> rangeSlider;
    QPointer<QSlider> frameSlider;
    QList<QRect> paintedBands;
};

TrimmerSlider::TrimmerSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , d(std::make_unique<Private>())
{
    // Delivers moves without a pressed button, so the tool tip follows plain hovering.
    setAttribute(Qt::WA_MouseTracking);
    d->rangeSlider = new QSlider(Qt::Horizontal, this);
    d->rangeSlider->setObjectName(QStringLiteral("trimmer-in-out"));
    // Never shown: it only gives the style an object name to match rules against.
    d->rangeSlider->hide();
    d->frameSlider = new QSlider(Qt::Horizontal, this);
    d->frameSlider->setObjectName(QStringLiteral("trimmer-frame"));
    d->frameSlider->hide();
}

TrimmerSlider::~TrimmerSlider() = default;

void TrimmerSlider::SetInPoint(int frame) { d->inPoint = frame; }

void TrimmerSlider::SetOutPoint(int frame) { d->outPoint = frame; }

int TrimmerSlider::InPoint() const { return d->inPoint; }

int TrimmerSlider::OutPoint() const { return d->outPoint; }

void TrimmerSlider::SetFrameRate(double framesPerSecond) { d->frameRate = framesPerSecond; }

void TrimmerSlider::SetShowToolTip(bool show) { d->showToolTip = show; }

QList<QRect> TrimmerSlider::PaintedBands() const { return d->paintedBands; }

std::optional<QRect> TrimmerSlider::BandRect(const QStyleOptionSlider& option, int a, int b) const
{
    if (a < 0 || b < 0 || option.maximum < option.minimum)
        return std::nullopt;
    // The band runs to the start of the frame after b, so a single frame has width too; the last
    // frame has no successor and is held at the maximum.
    const int end = std::min(b + 1, option.maximum);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // Half the handle's width is kept free at each end, because the handle's centre marks the
    // value.
    const double half = (handle.right() - handle.left() + 1) * 0.5;
    const int left = static_cast<int>(option.rect.left() + half);
    const int span = static_cast<int>(option.rect.right() - half) - left;
    // A slider whose maximum equals its minimum has one frame: the band covers the whole span
    // instead of dividing by zero.
    const int frames = option.maximum - option.minimum;
    // Pixels per frame. With a rectangle from 0 to 109, a handle 10 wide and frames 0 to 99, left
    // is 5, span 99 and step 1. Frames 10 to 19 then give 10 + 5 - 5 = 10 and 20 + 5 + 5 = 30.
    const double step = frames > 0 ? static_cast<double>(span) / frames : 0.0;
    const double bandLeft = std::trunc((a - option.minimum) * step + left) - half;
    const double bandRight =
        frames > 0 ? std::trunc((end - option.minimum) * step + left) + half : static_cast<double>(left + span) + half;
    QRect rect = option.rect;
    rect.setLeft(static_cast<int>(bandLeft));
    rect.setRight(static_cast<int>(bandRight));
    return rect;
}

void TrimmerSlider::paintEvent(QPaintEvent*)
{
    // Cleared before the early return, so a disabled slider reports no bands.
    d->paintedBands.clear();
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    if (!isEnabled())
        return;

    // A style sheet's slider paints the slider's own background under every part it is asked
    // for: each later part is drawn clipped to itself, so that it covers what was drawn before
    // only where it lies.
    const auto drawBand = [&](QSlider* standBy, int a, int b) {
        QStyleOptionSlider band = option;
        // Measured against the full slider's option; only the copy gets the narrower rectangle.
        const std::optional<QRect> rect = BandRect(option, a, b);
        if (!rect)
            return;
        band.rect = *rect;
        band.subControls = QStyle::SC_SliderGroove;
        // Restores the clip afterwards, or the next band would be cut to this one.
        painter.save();
        painter.setClipRect(style()->subControlRect(QStyle::CC_Slider, &band, QStyle::SC_SliderGroove, standBy));
        style()->drawComplexControl(QStyle::CC_Slider, &band, &painter, standBy);
        painter.restore();
        d->paintedBands.append(*rect);
    };
    drawBand(d->rangeSlider, d->inPoint, d->outPoint);
    // Drawn after the range so that the current frame stays visible inside it.
    drawBand(d->frameSlider, value(), value());

    QStyleOptionSlider handle;
    initStyleOption(&handle);
    handle.subControls = QStyle::SC_SliderHandle;
    painter.setClipRect(style()->subControlRect(QStyle::CC_Slider, &handle, QStyle::SC_SliderHandle, this));
    style()->drawComplexControl(QStyle::CC_Slider, &handle, &painter, this);
}

void TrimmerSlider::mouseMoveEvent(QMouseEvent* event)
{
    QSlider::mouseMoveEvent(event);
    if (!d->showToolTip)
        return;
    const auto timeCode = [this](int frame) {
        return QString::fromStdString(ledra::TimeCode::FromFrame(frame, d->frameRate).ToString());
    };
    // Both points are inclusive, hence the + 1: 10 to 19 lasts 10 frames.
    setToolTip(tr("In Point: %1\nOut Point: %2\nDuration: %3")
                   .arg(timeCode(d->inPoint), timeCode(d->outPoint), timeCode(d->outPoint - d->inPoint + 1)));
}

} // namespace kesp::ui::common
