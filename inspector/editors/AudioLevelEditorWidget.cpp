/*
 * Keeps one level as a double and mirrors it between a vertical slider and a scrub field.
 * Whichever control the user changes writes the stored level, updates the other one with its
 * signals blocked, and emits the level unscaled. The slider can hold whole levels only, so a
 * fraction lives in the stored level and the field.
 */
#include "inspector/editors/AudioLevelEditorWidget.h"

#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "inspector/editors/AudioLevelSlider.h"

#include <QCoreApplication>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kesp::ui::common {

// The controls are children of the widget and are destroyed by Qt; the level is the value that
// Value returns.
struct AudioLevelEditorWidget::Private {
    QVBoxLayout* verticalLayout = nullptr;
    AudioLevelSlider* slider = nullptr;
    kivo::DoubleScrubberSpinBox* field = nullptr;
    double level = 0.0;
};

AudioLevelEditorWidget::AudioLevelEditorWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AudioLevelEditorWidget"));
    resize(97, 172);
    d->verticalLayout = new QVBoxLayout(this);
    d->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    d->verticalLayout->setSpacing(0);
    d->verticalLayout->setContentsMargins(0, 0, 0, 0);

    d->slider = new AudioLevelSlider(this);
    d->slider->setObjectName(QStringLiteral("verticalSliderAudioLevel"));
    d->slider->setOrientation(Qt::Vertical);
    d->slider->setFocusPolicy(Qt::NoFocus);
    // The slider and the field must keep the same range, or one would clamp a level that the other
    // accepts.
    d->slider->setRange(-60, 12);
    // The slider paints only its groove and handle, so no style ticks appear, but the tick
    // position still adds room to the slider's size hint.
    d->slider->setTickPosition(QSlider::TicksLeft);
    d->slider->setTickInterval(10);
    d->slider->setProperty("special-style", QStringLiteral("property-slider"));
    d->slider->setProperty("stop-playback", false);
    d->verticalLayout->addWidget(d->slider);

    d->field = new kivo::DoubleScrubberSpinBox(this);
    d->field->setObjectName(QStringLiteral("doubleSpinBoxAudioLevel"));
    d->field->setMinimumSize(35, 0);
    // Together with the minimum this fixes the width at 35; the height limit is Qt's largest
    // widget size, so the height stays free.
    d->field->setMaximumSize(35, 16777215);
    d->field->setFocusPolicy(Qt::NoFocus);
    d->field->setAlignment(Qt::AlignCenter);
    d->field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    d->field->setRange(-60, 12);
    d->field->setSingleStep(0.1);
    d->field->setProperty("special-style", QStringLiteral("audio-mixer"));
    d->field->setProperty("stop-playback", false);
    d->verticalLayout->addWidget(d->field);

    setToolTip(QCoreApplication::translate("AudioLevelEditorWidget", "Audio Level"));
    d->field->SetDisplayDecimals(1);

    // A slider move always gives a whole level: from -5.5 the next move drops the fraction.
    connect(d->slider, &QSlider::valueChanged, this, [this](int value) {
        d->level = value;
        {
            const QSignalBlocker blocker(d->field);
            d->field->setValue(d->level);
        }
        emit ValueChanged(d->level);
    });
    // Scrub steps arrive while the field reads as read-only; typed values when editing ends.
    connect(d->field, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double value) {
        // Typing -12 passes through -1; changes of a writable field are skipped here so that such
        // intermediate levels are not emitted.
        if (!d->field->isReadOnly())
            return;
        d->level = value;
        {
            // Without the block, a scrub to -5.5 would move the slider to -5, whose handler would
            // then store -5 and write it back into the field.
            const QSignalBlocker blocker(d->slider);
            d->slider->setValue(static_cast<int>(d->level));
        }
        emit ValueChanged(d->level);
    });
    // The end of a scrub, or leaving the field without a change, repeats nothing.
    connect(d->field, &QAbstractSpinBox::editingFinished, this, [this] {
        // After a scrub both sides are equal, because the level was taken from the field.
        if (d->field->value() == d->level)
            return;
        d->level = d->field->value();
        {
            const QSignalBlocker blocker(d->slider);
            d->slider->setValue(static_cast<int>(d->level));
        }
        emit ValueChanged(d->level);
    });
}

AudioLevelEditorWidget::~AudioLevelEditorWidget() = default;

double AudioLevelEditorWidget::Value() const { return d->level; }

void AudioLevelEditorWidget::SetValue(double level)
{
    d->level = level;
    // Both blockers last to the end of the function, so neither control's handler runs and the
    // unrounded level stays stored.
    const QSignalBlocker fieldBlocker(d->field);
    const QSignalBlocker sliderBlocker(d->slider);
    d->field->setValue(level);
    d->slider->setValue(static_cast<int>(level));
}

AudioLevelSlider* AudioLevelEditorWidget::Slider() const { return d->slider; }

kivo::DoubleScrubberSpinBox* AudioLevelEditorWidget::Field() const { return d->field; }

} // namespace kesp::ui::common
