/*
 * Edits a colour gradient as a bar with draggable stop markers beneath it, at locations from 0 to
 * 100. A press picks a marker or inserts a stop, moves shift the selected stop, and the release
 * announces the result or removes a stop that was dragged out. The stops change locally during the
 * drag, while the signals for finished edits wait for the release. Painting also leaves a
 * one-pixel-high copy of the bar, from which a click on the bar takes a colour for the selected
 * stop.
 */
#include "widgets/ColorGradient.h"

#include "common/application/KespApplication.h"
#include "engines/kivo/ColorBlockWidget.h"
#include "engines/kivo/CursorUtilities.h"

#include <QApplication>
#include <QColorDialog>
#include <QDateTime>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace kesp::ui::common {
namespace {

// Geometry of the bar (widget pixels): the frame runs from x = 4 to w − 7 and y = 0 to 14,
// the gradient fills x = 5 (location 0) to w − 8 (location 100); the markers stand on y = 14.
constexpr int kBarBottom = 14;
constexpr int kAxisInset = 13; // w − S
constexpr int kSquareSize = 8;
const QColor kFrameColor(22, 22, 22, 255);

// What the current press did; the release uses it to choose between the insert, move and delete
// signals.
enum PressKind : int32_t { PressNone = 0, PressInserted = 1, PressPicked = 2 };

} // namespace

int RegisterColorGradientValueType()
{
    // The function-local static registers the type on the first call; later calls return the same
    // id.
    static const int id = qRegisterMetaType<ColorGradientValue>("kesp::ui::common::ColorGradientValue");
    return id;
}

struct ColorGradient::Private {
    int32_t pressKind = PressNone;
    int32_t mode = ModeColor;
    // One location can hold several colours, which happens when a stop is dragged onto another.
    // The newest one comes first in values(k) and is the one that value(k) and take(k) use.
    ColorGradientValue stops;
    // Follows the stop during a drag; -1 means that nothing is selected.
    int32_t selectedLocation = -1;
    int32_t hoveredLocation = -1;
    // Location of the picked stop at the time of the press. It stays put during the drag, so the
    // release can name both the old and the new place.
    int32_t pickedLocation = -1;
    bool pressed = false;
    // True while the selected stop is dragged above or below the widget. The painting then shows
    // the gradient without it, but it is taken out only on release.
    bool removePending = false;
    QColor selectedColor{Qt::black};
    QImage barImage;
    qreal devicePixelRatio = 1.0;
    QColor startColor;
    QColor endColor;
    QCursor pipetteCursor;
    QCursor handCursor;
    QPixmap stopNormal;
    QPixmap stopHover;
    QPixmap stopChecked;
    QPixmap stopDisabled;
    // Zero means that the next press cannot count as the second half of a double click.
    qint64 lastPressTime = 0;
    int stopWidth = 16; // logical pixels of the normal stop picture
    int stopHeight = 16;
};

ColorGradient::ColorGradient(int32_t mode, const QColor& startColor, const QColor& endColor, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    RegisterColorGradientValueType();
    qRegisterMetaType<int32_t>("int32_t");
    d->mode = mode;
    d->startColor = startColor;
    d->endColor = endColor;
    d->stops.insert(0, startColor);
    d->stops.insert(100, endColor);
    d->devicePixelRatio = devicePixelRatioF();
    const auto load = [this](const char* name) {
        return KespApplication::LoadPixmap(QStringLiteral(":/images/images/%1.png").arg(QLatin1String(name)),
                                           d->devicePixelRatio);
    };
    d->pipetteCursor = QCursor(load("pipette-hover"), 3, 14);
    d->handCursor = QCursor(load("hand-hover"), 6, 1);
    d->stopNormal = load("gradient-stop");
    d->stopHover = load("gradient-stop-hover");
    d->stopChecked = load("gradient-stop-checked");
    d->stopDisabled = load("gradient-stop-disabled");
    if (!d->stopNormal.isNull()) {
        // Converts device pixels to logical ones: a picture 32 pixels wide at a ratio of 2 gives
        // 16.
        d->stopWidth = static_cast<int>(d->stopNormal.width() / d->devicePixelRatio);
        d->stopHeight = static_cast<int>(d->stopNormal.height() / d->devicePixelRatio);
    }
    // Without tracking, moves arrive only while a button is held, and the hover picture and
    // cursors would not follow the pointer.
    setMouseTracking(true);
}

ColorGradient::~ColorGradient() = default;

ColorGradientValue ColorGradient::Stops() const { return d->stops; }

// Replaces the stops without touching the selection and without emitting a signal.
void ColorGradient::SetStops(const ColorGradientValue& stops)
{
    d->stops = stops;
    update();
}

int32_t ColorGradient::SelectedLocation() const { return d->selectedLocation; }

QColor ColorGradient::SelectedColor() const { return d->selectedColor; }

int ColorGradient::Scale() const { return width() - kAxisInset; }

// Truncates to whole pixels. In a widget 213 wide the scale is 200, so location 50 stands at x =
// 100.
int ColorGradient::MarkerPosition(int32_t location) const { return static_cast<int>(location / 100.0 * Scale()); }

QColor ColorGradient::BarColorAt(int x) const
{
    const int i = x - 5;
    // The image is null until the first paint; then and outside the bar the result is an invalid
    // colour. Pixel 0 of the image belongs to x = 5.
    if (d->barImage.isNull() || i < 0 || i >= d->barImage.width())
        return QColor();
    return d->barImage.pixelColor(i, 0);
}

// With a 16 pixel square picture and a marker at 100, the hit area is x 96 to 108 and y 14 to 29,
// both ends included.
bool ColorGradient::HitsStop(int32_t location, const QPoint& pos) const
{
    const int p = MarkerPosition(location);
    const int half = d->stopWidth / 2;
    return p - half + 4 <= pos.x() && pos.x() <= p + half && kBarBottom <= pos.y()
        && pos.y() <= kBarBottom - 1 + d->stopHeight;
}

bool ColorGradient::InBarZone(const QPoint& pos) const
{
    return 4 < pos.x() && pos.x() < width() - 7 && 0 < pos.y() && pos.y() < kBarBottom;
}

void ColorGradient::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int s = Scale();
    QPainter painter(this);
    painter.setPen(kFrameColor);
    painter.drawLine(4, 0, 4, kBarBottom);
    painter.drawLine(4, 0, w - 7, 0);
    painter.drawLine(w - 7, 0, w - 7, kBarBottom);
    painter.drawLine(4, kBarBottom, w - 7, kBarBottom);

    // Starts at 0 although the bar starts at x = 5. The painter is shifted by 5 for the bar, and
    // the same gradient can then fill the image without a shift.
    QLinearGradient gradient(0, 0, s, 0);
    const bool enabled = isEnabled();
    for (const int32_t k : d->stops.keys()) {
        const bool selected = k == d->selectedLocation;
        const QList<QColor> under = d->stops.values(k);
        const bool hidden = selected && d->removePending; // dragged out: show what it covers
        const bool hasSecond = under.size() >= 2;
        // A stop that is being dragged out is left out of the gradient, or gives way to the colour
        // it covers, so the user sees the result before releasing the button.
        if (!hidden)
            gradient.setColorAt(k / 100.0, d->stops.value(k));
        else if (hasSecond)
            gradient.setColorAt(k / 100.0, under.at(1));

        const int p = MarkerPosition(k);
        // Stays null for a stop that is being dragged out and covers nothing; no marker is drawn
        // then.
        const QPixmap* picture = nullptr;
        if (!enabled)
            picture = &d->stopDisabled;
        else if (!selected)
            picture = k == d->hoveredLocation ? &d->stopHover : &d->stopNormal;
        else if (!d->removePending)
            picture = &d->stopChecked;
        else if (hasSecond)
            picture = &d->stopNormal;
        if (picture && !picture->isNull())
            painter.drawPixmap(p - 4, kBarBottom, *picture);

        QColor square = d->stops.value(k);
        bool drawSquare = true;
        if (hidden) {
            drawSquare = hasSecond;
            if (hasSecond)
                square = under.at(1);
        }
        if (drawSquare) {
            painter.setOpacity(enabled ? 1.0 : 0.5);
            painter.fillRect(QRect(p, 21, kSquareSize, kSquareSize), square);
            painter.setOpacity(1.0);
        }
    }

    painter.setOpacity(enabled ? 1.0 : 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.translate(5, 0);
    painter.drawRect(0, 1, w - 12, 13);
    painter.translate(-5, 0);
    painter.setOpacity(1.0);

    // The width is kept at 1 or more, since a QImage of zero or negative width is null and could
    // not be painted on.
    d->barImage = QImage(std::max(w - 12, 1), 1, QImage::Format_RGB32);
    QPainter imagePainter(&d->barImage);
    imagePainter.fillRect(d->barImage.rect(), QBrush(gradient));
}

void ColorGradient::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Press times come from the events, so the double-click rule follows the input's own clock.
    const qint64 now = static_cast<qint64>(event->timestamp());
    // A second press within the double-click interval neither picks nor inserts. The time is
    // cleared so that a third press counts as new: with an interval of 400 and presses at 1000,
    // 1300 and 1350, the second is passed on and the third is handled.
    if (d->lastPressTime != 0 && now - d->lastPressTime <= QApplication::doubleClickInterval()) {
        d->lastPressTime = 0;
        QWidget::mousePressEvent(event);
        return;
    }
    d->lastPressTime = now;
    setFocus(Qt::MouseFocusReason);
    d->pressKind = PressNone;
    d->pickedLocation = -1;
    d->pressed = true;

    const QPoint pos = event->pos();
    bool hit = false;
    // The loop does not stop at the first hit. Where markers overlap, signals go out for each one
    // hit, and the one with the highest location stays selected because the keys come in ascending
    // order.
    for (const int32_t k : d->stops.keys()) {
        if (!HitsStop(k, pos))
            continue;
        hit = true;
        d->pressKind = PressPicked;
        d->selectedLocation = d->pickedLocation = k;
        d->selectedColor = d->stops.contains(k) ? d->stops.value(k) : QColor();
        emit SignalSelectedStopChanged(true);
        emit SignalSelectedColorChanged(d->selectedColor);
        emit SignalSelectedLocationChanged(d->selectedLocation);
    }
    if (hit) {
        update();
        return;
    }
    if (pos.y() >= kBarBottom) {
        // Inverse of MarkerPosition, truncated: at a scale of 200, x = 100 gives location 50.
        // Presses that fall past location 100 insert nothing.
        const auto location = static_cast<int32_t>(static_cast<float>(pos.x()) / static_cast<float>(Scale()) * 100.0f);
        if (location >= 0 && location <= 100) {
            d->pressKind = PressInserted;
            // A new stop takes the colour of the last selection. That colour is invalid if
            // SelectStop was given a location without a stop.
            if (!d->selectedColor.isValid())
                d->selectedColor = QColor(Qt::black);
            d->stops.insert(location, d->selectedColor);
            d->selectedLocation = location;
            emit SignalSelectedStopChanged(true);
            emit SignalSelectedColorChanged(d->selectedColor);
            emit SignalSelectedLocationChanged(location);
            kivo::CursorUtilities::SetMouseCursor(Qt::ArrowCursor);
            update();
        }
    }
}

void ColorGradient::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->pos();
    const int w = width();
    // Over the bar the method ends here, so a drag pauses: the stop, the hover mark and the
    // pending removal stay as they were.
    if (InBarZone(pos)) {
        if (d->selectedLocation >= 0)
            kivo::CursorUtilities::SetMouseCursor(d->pipetteCursor);
        else
            kivo::CursorUtilities::RevertMouseCursor();
        return;
    }
    if (4 < pos.x() && pos.x() <= w - 12 && kBarBottom <= pos.y() && pos.y() < height() && !d->pressed)
        kivo::CursorUtilities::SetMouseCursor(d->handCursor);
    else
        kivo::CursorUtilities::RevertMouseCursor();

    d->hoveredLocation = -1;
    for (const int32_t k : d->stops.keys()) {
        if (HitsStop(k, pos)) {
            d->hoveredLocation = k;
            kivo::CursorUtilities::RevertMouseCursor();
        }
    }

    if (d->pressed && d->selectedLocation >= 0 && (d->pressKind == PressInserted || d->pressKind == PressPicked)) {
        const int s = Scale();
        int location = 0;
        // Inside the bar, x = 5 gives 0 and x = w - 8 gives 100. In a widget 213 wide, x = 105
        // gives 100 * 100 / 200 = 50.
        if (4 < pos.x() && pos.x() < w - 7)
            location = (pos.x() - 5) * 100 / s;
        else if (pos.x() <= 4)
            location = 200 / s;
        else
            location = (w - 12) * 100 / s;
        SlotSetSelectedLocation(location);
        // Requires two stops, so the last one cannot be dragged away. Coming back inside the
        // widget's height below the bar withdraws the removal.
        d->removePending = (pos.y() < 0 || pos.y() > height()) && d->stops.size() >= 2;
    }
    update();
}

void ColorGradient::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    d->pressed = false;
    if (d->pressKind == PressInserted && !d->removePending) {
        emit SignalInsertStopFinished(d->selectedLocation, d->selectedColor);
    } else if (d->pressKind == PressPicked && !d->removePending) {
        // Also sent for a click without a drag, with both locations equal, so receivers must
        // accept a move from 30 to 30.
        emit SignalMoveStopFinished(d->pickedLocation, d->selectedLocation);
    } else if (InBarZone(event->pos())) {
        SlotSetSelectedColor(BarColorAt(event->pos().x()));
        return;
    }
    if (d->removePending) {
        d->removePending = false;
        if (d->stops.size() > 1) {
            // Reports the location from before the drag, because no move was announced: a stop
            // picked at 30 and dragged out at 45 is reported as 30, while 45 is what leaves the
            // local stops. A stop inserted by this same press goes without a signal, since its
            // insertion was not announced either.
            if (d->pressKind == PressNone || d->pressKind == PressPicked)
                emit SignalDeleteStopFinished(d->pickedLocation >= 0 ? d->pickedLocation : d->selectedLocation);
            d->stops.take(d->selectedLocation);
            ClearSelection();
        }
        update();
    }
    d->pressKind = PressNone;
    d->pickedLocation = -1;
}

void ColorGradient::mouseDoubleClickEvent(QMouseEvent*)
{
    if (d->mode == ModeTransparency || d->selectedLocation < 0)
        return;
    const QColor color =
        QColorDialog::getColor(d->selectedColor, window(), QString(), kivo::ColorBlockWidget::ColorDialogOptions());
    // Cancelling the colour dialog returns an invalid colour, which leaves the stop unchanged.
    if (!color.isValid())
        return;
    SlotSetSelectedColor(color);
    emit SignalEditingFinished();
}

void ColorGradient::leaveEvent(QEvent* event)
{
    kivo::CursorUtilities::RevertMouseCursor();
    QWidget::leaveEvent(event);
}

void ColorGradient::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }

void ColorGradient::focusOutEvent(QFocusEvent* event) { QWidget::focusOutEvent(event); }

void ColorGradient::SlotSetSelectedColor(QColor color)
{
    if (d->selectedLocation < 0)
        return;
    d->selectedColor = color;
    // Changes the newest colour at this location; one covered by it stays as it is.
    d->stops.replace(d->selectedLocation, color);
    emit SignalColorEditingFinished(color, d->selectedLocation);
    update();
}

void ColorGradient::SlotSetSelectedLocation(int32_t location)
{
    if (d->selectedLocation < 0)
        return;
    // Taking the newest colour and inserting it again lets a stop pass over another. With red at
    // 30 and blue at 50, red dragged to 50 covers blue, and moving on to 60 takes red away and
    // leaves blue at 50.
    const QColor color = d->stops.contains(d->selectedLocation) ? d->stops.take(d->selectedLocation) : QColor();
    d->selectedLocation = location;
    d->stops.insert(location, color);
    emit SignalSelectedLocationChanged(location);
    update();
}

// Accepts a location that has no stop: it becomes selected with an invalid colour, and the signals
// are sent all the same.
void ColorGradient::SelectStop(int32_t location)
{
    d->selectedLocation = location;
    d->selectedColor = d->stops.contains(location) ? d->stops.value(location) : QColor();
    emit SignalSelectedStopChanged(true);
    emit SignalSelectedColorChanged(d->selectedColor);
    emit SignalSelectedLocationChanged(location);
    update();
}

void ColorGradient::ClearSelection()
{
    d->selectedLocation = -1;
    // Black becomes the colour of the next stop inserted without a selection. Just the selection
    // signal is sent, not the ones for colour and location.
    d->selectedColor = QColor(Qt::black);
    emit SignalSelectedStopChanged(false);
    update();
}

} // namespace kesp::ui::common
