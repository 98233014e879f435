/*
 * Paints a slider in three layers, groove, numbered scale and handle, and places each scale mark
 * in proportion to the slider's range.
 */
#include "inspector/editors/AudioLevelSlider.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace kesp::ui::common {
namespace {

constexpr int kMarks[] = {12, 0, -60};

} // namespace

AudioLevelSlider::AudioLevelSlider(QWidget* parent)
    : QSlider(parent)
{
}

AudioLevelSlider::~AudioLevelSlider() = default;

// Levels fall from top to bottom. With a range of -60 to 12 and a height of 100, level 0 gives -12
// / -72 = 0.1667 and so offset 16. When minimum and maximum are equal, one of the two early
// returns applies, so the division never sees a zero divisor.
int AudioLevelSlider::MarkOffset(int level, int height) const
{
    if (level == 12 || maximum() <= level)
        return 0;
    if (minimum() >= level)
        return height;
    const float ratio = float(level - maximum()) / float(minimum() - maximum());
    return static_cast<int>(ratio * float(height));
}

void AudioLevelSlider::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);

    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const int left = groove.left();
    // The 10 taken off leaves a margin at both ends: a groove span of 110 gives height 100 and
    // lines at 6, 22 and 106.
    const int height = groove.bottom() - groove.top() - 10;
    const QPen savedPen = painter.pen();
    for (int mark : kMarks) {
        const int y = MarkOffset(mark, height);
        painter.setPen(QColor(0x4d, 0x4d, 0x4d));
        painter.drawLine(QPoint(left - 6, y + 6), QPoint(left - 2, y + 6));
        painter.setPen(QColor(0x92, 0x92, 0x92));
        // The box is 20 pixels high around the line at y + 6, so the number sits centred beside
        // its mark.
        painter.drawText(QRect(QPoint(0, y - 4), QPoint(left - 8, y + 15)), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(mark));
    }
    painter.setPen(savedPen);

    // The handle comes last so that it covers the groove.
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

} // namespace kesp::ui::common
