/*
 * Puts a gradient bar above a row of editors for its selected stop and keeps the two in step. An
 * edit in the row is handed to the gradient, which holds the stops; the gradient's signals in turn
 * refresh the row and are passed on to the owner as this widget's own signals. The mode given at
 * construction decides whether the row edits a colour or a grey level. The constructor creates the
 * widgets, then sets the state for no selection, then makes the connections, and that order
 * matters.
 */
#include "widgets/ColorGradientWidget.h"

#include "engines/kivo/ColorBlockWidget.h"
#include "engines/kivo/ColorPickerToolButton.h"
#include "widgets/ColorGradient.h"
#include "widgets/LabelScrubber.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSlider>

namespace kesp::ui::common {

// The widgets belong to their Qt parent, and these pointers turn null when one is destroyed. The
// mode decides which are filled: the slider stays null in colour mode, the swatch and the picker
// in transparency mode.
struct ColorGradientWidget::Private {
    int32_t mode = ColorGradient::ModeColor;
    QPointer<ColorGradient> gradient;
    QPointer<kivo::ColorBlockWidget> swatch;
    QPointer<kivo::ColorPickerToolButton> picker;
    QPointer<QSlider> slider;
    QPointer<LabelScrubber> location;
    QPointer<QLabel> channelLabel;
    QPointer<QLabel> lifeLabel;
};

ColorGradientWidget::ColorGradientWidget(int32_t mode, const QColor& startColor, const QColor& endColor)
    : d(std::make_unique<Private>())
{
    d->mode = mode;
    const bool colorMode = mode != ColorGradient::ModeTransparency;
    d->gradient = new ColorGradient(mode, startColor, endColor, this);
    d->gradient->setFixedHeight(30);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    column->addWidget(d->gradient);
    column->addLayout(row);
    column->addSpacing(2);

    d->channelLabel = new QLabel(colorMode ? tr("Color:") : tr("Transparency:"), this);
    if (!colorMode)
        d->channelLabel->setToolTip(tr("Black is fully transparent, white is fully opaque"));
    d->lifeLabel = new QLabel(tr("Life:"), this);
    // Made without a parent; adding it to the row further down gives it one, since the row already
    // sits in this widget's layout.
    d->location = new LabelScrubber(LabelScrubber::ValueTypeInt, 0, 100);
    d->location->SetSuffix(QStringLiteral("%"));
    d->location->setFixedWidth(50);

    row->addSpacing(4);
    row->addWidget(d->channelLabel);
    row->addSpacing(2);
    if (colorMode) {
        d->swatch = new kivo::ColorBlockWidget(this);
        d->swatch->setFixedSize(24, 24);
        d->swatch->SetColor(QColor(Qt::white));
        d->picker = new kivo::ColorPickerToolButton(this);
        d->picker->setToolButtonStyle(Qt::ToolButtonIconOnly);
        d->picker->setArrowType(Qt::LeftArrow);
        d->picker->setProperty("icon-only", true);
        d->picker->setProperty("icon-image", QStringLiteral("pipette"));
        row->addWidget(d->swatch);
        row->addWidget(d->picker);
    } else {
        d->slider = new QSlider(Qt::Horizontal, this);
        d->slider->setRange(0, 255);
        d->slider->setProperty("fill-background", QStringLiteral("alpha-gradient"));
        d->slider->setFocusPolicy(Qt::NoFocus);
        row->addWidget(d->slider);
    }
    row->addStretch();
    row->addWidget(d->lifeLabel);
    row->addWidget(d->location);

    // Must come after the location field exists, because it writes to it, and before the
    // connections, so that the initial 0 does not come back as a location edit.
    SlotSelectedStop(false);

    ColorGradient* gradient = d->gradient;
    if (colorMode) {
        kivo::ColorBlockWidget* swatch = d->swatch;
        connect(swatch, &kivo::ColorBlockWidget::ColorWasChanged, gradient,
                [gradient](const QColor& color, bool) { gradient->SlotSetSelectedColor(color); });
        connect(gradient, &ColorGradient::SignalSelectedColorChanged, swatch,
                [swatch](const QColor& color) { swatch->SetColor(color); });
        connect(gradient, &ColorGradient::SignalColorEditingFinished, swatch,
                [swatch](const QColor& color, int32_t) { swatch->SetColor(color); });
        // This handler writes to the swatch alone; the one for ColorChosen below also hands the
        // colour to the gradient itself.
        connect(d->picker, &kivo::ColorPickerToolButton::ColorChanged, swatch,
                [swatch](const QColor& color) { swatch->SetColor(color); });
        connect(d->picker, &kivo::ColorPickerToolButton::ColorChosen, this, [swatch, gradient](const QColor& color) {
            swatch->SetColor(color);
            gradient->SlotSetSelectedColor(color);
        });
    } else {
        connect(d->slider, &QSlider::valueChanged, this, &ColorGradientWidget::SlotChannelSliderValueChanged);
        connect(gradient, &ColorGradient::SignalSelectedColorChanged, this,
                &ColorGradientWidget::SlotSetChannelCurrentColor);
        connect(gradient, &ColorGradient::SignalColorEditingFinished, this,
                [this](const QColor& color, int32_t) { SlotSetChannelCurrentColor(color); });
    }
    connect(d->location, &LabelScrubber::SignalValueChanged, this,
            &ColorGradientWidget::SlotSelectedLocationValueChanged);
    connect(d->location, &LabelScrubber::SignalEditingFinished, this,
            &ColorGradientWidget::SlotSelectedLocationEditingFinished);
    LabelScrubber* location = d->location;
    connect(gradient, &ColorGradient::SignalSelectedLocationChanged, location,
            [location](int32_t value) { location->SetValue(QVariant(value)); });
    connect(gradient, &ColorGradient::SignalSelectedStopChanged, this, &ColorGradientWidget::SlotSelectedStop);
    // Qt calls slots in the order they were connected, so the swatch or the slider has already
    // been given the final colour when the owner hears of it.
    connect(gradient, &ColorGradient::SignalColorEditingFinished, this, &ColorGradientWidget::SignalColorChanged);
    connect(gradient, &ColorGradient::SignalInsertStopFinished, this, &ColorGradientWidget::SignalInsertStop);
    connect(gradient, &ColorGradient::SignalDeleteStopFinished, this, &ColorGradientWidget::SignalDeleteStop);
    // The owner gets SignalMoveStop from two places: here for a move the gradient reports, and
    // from SlotSelectedLocationEditingFinished for one made in the location field.
    connect(gradient, &ColorGradient::SignalMoveStopFinished, this, &ColorGradientWidget::SignalMoveStop);
}

ColorGradientWidget::~ColorGradientWidget() = default;

QVariant ColorGradientWidget::Value() const { return QVariant::fromValue(d->gradient->Stops()); }

void ColorGradientWidget::SetValue(const QVariant& value)
{
    d->gradient->SetStops(value.canConvert<ColorGradientValue>() ? value.value<ColorGradientValue>()
                                                                 : ColorGradientValue());
    update();
}

void ColorGradientWidget::SelectStop(int32_t location) { d->gradient->SelectStop(location); }

int32_t ColorGradientWidget::SelectedLocation() const { return d->gradient->SelectedLocation(); }

void ColorGradientWidget::ClearSelection() { d->gradient->ClearSelection(); }

ColorGradient* ColorGradientWidget::Gradient() const { return d->gradient; }

LabelScrubber* ColorGradientWidget::LocationField() const { return d->location; }

QWidget* ColorGradientWidget::ChannelSlider() const { return d->slider; }

QWidget* ColorGradientWidget::Swatch() const { return d->swatch; }

QWidget* ColorGradientWidget::PickerButton() const { return d->picker; }

void ColorGradientWidget::SlotSelectedStop(bool hasSelectedStop)
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{d->swatch, d->picker, d->slider, d->location, d->channelLabel, d->lifeLabel}) {
        if (w)
            w->setEnabled(hasSelectedStop);
    }
    if (!hasSelectedStop)
        d->location->SetValue(QVariant(0));
}

void ColorGradientWidget::SlotSelectedLocationValueChanged(int32_t)
{
    // The argument is ignored and the field is read instead. Nothing is emitted to the owner here;
    // SignalMoveStop waits until the edit ends.
    d->gradient->SlotSetSelectedLocation(d->location->Value().toInt());
}

void ColorGradientWidget::SlotSelectedLocationEditingFinished()
{
    // An edit from 20 to 35 gives 35 to the gradient and then sends SignalMoveStop(20, 35), so the
    // gradient is told before the owner reacts. An edit that ends where it began is still
    // reported, as (20, 20).
    const int32_t previous = d->location->StartValue().toInt();
    const int32_t current = d->location->Value().toInt();
    d->gradient->SlotSetSelectedLocation(current);
    emit SignalMoveStop(previous, current);
}

void ColorGradientWidget::SlotChannelSliderValueChanged(int32_t value)
{
    // The grey level carries the opacity, so alpha stays at 255: a slider at 128 gives the stop
    // (128, 128, 128), about half transparent.
    d->gradient->SlotSetSelectedColor(QColor(value, value, value, 255));
}

void ColorGradientWidget::SlotSetChannelCurrentColor(QColor color)
{
    if (!d->slider)
        return;
    // Without the block, setValue would emit valueChanged and SlotChannelSliderValueChanged would
    // write a grey over the stop: (200, 10, 10) shows as 200 and would return as (200, 200, 200).
    const bool blocked = d->slider->blockSignals(true);
    d->slider->setValue(color.red());
    d->slider->blockSignals(blocked);
}

} // namespace kesp::ui::common
