/*
 * Keeps one balance in hundredths and mirrors it between a slider and a scrub field, with hidden
 * left, centre and right buttons as a third input. A change by the user is stored first, then
 * shown on the other control with that control's signals blocked, and then emitted divided by 100.
 * The blocking stops the two controls from answering each other. The slider holds whole numbers
 * only, so the stored balance, not the slider, is what Value reads.
 */
#include "inspector/editors/AudioBalanceEditorWidget.h"

#include "engines/kivo/DoubleScrubberSpinBox.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesp::ui::common {
namespace {

// The context must equal the one in the QT_TRANSLATE_NOOP marks below, since Qt looks a
// translation up by context and text together.
QString Tr(const char* text) { return QCoreApplication::translate("AudioBalanceEditorWidget", text); }

} // namespace

// The widgets and layouts belong to the Qt parent chain, so these plain pointers are not deleted
// here.
struct AudioBalanceEditorWidget::Private {
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QSlider* slider = nullptr;
    // Left, centre, right: the order of the names and targets arrays and of the index Button
    // takes.
    QToolButton* buttons[3] = {nullptr, nullptr, nullptr};
    kivo::DoubleScrubberSpinBox* field = nullptr;
    /// Hundredths: -100 to 100.
    double balance = 0.0;

    // Truncates toward zero: a balance of -12.5 puts the slider at -12. Unblocked, the slider's
    // handler would store that -12 as the balance and overwrite the field.
    void ShowOnSlider()
    {
        const QSignalBlocker blocker(slider);
        slider->setValue(static_cast<int>(balance));
    }
};

AudioBalanceEditorWidget::AudioBalanceEditorWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AudioBalanceEditorWidget"));
    resize(160, 55);
    d->verticalLayout = new QVBoxLayout(this);
    d->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    d->verticalLayout->setSpacing(0);
    d->verticalLayout->setContentsMargins(0, 0, 0, 0);

    d->slider = new QSlider(Qt::Horizontal, this);
    d->slider->setObjectName(QStringLiteral("sliderStereoBalance"));
    d->slider->setFocusPolicy(Qt::NoFocus);
    d->slider->setRange(-100, 100);
    d->slider->setProperty("stop-playback", false);
    d->verticalLayout->addWidget(d->slider);

    d->horizontalLayout = new QHBoxLayout();
    d->horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    d->horizontalLayout->setSpacing(1);
    d->horizontalLayout->setContentsMargins(0, 0, 0, 0);
    d->verticalLayout->addLayout(d->horizontalLayout);

    const char* names[3] = {"toolButtonLeft", "toolButtonCenter", "toolButtonRight"};
    const char* texts[3] = {QT_TRANSLATE_NOOP("AudioBalanceEditorWidget", "L"),
                            QT_TRANSLATE_NOOP("AudioBalanceEditorWidget", "C"),
                            QT_TRANSLATE_NOOP("AudioBalanceEditorWidget", "R")};
    const char* tips[3] = {QT_TRANSLATE_NOOP("AudioBalanceEditorWidget", "Left"),
                           QT_TRANSLATE_NOOP("AudioBalanceEditorWidget", "Center"),
                           QT_TRANSLATE_NOOP("AudioBalanceEditorWidget", "Right")};
    const double targets[3] = {-1.0, 0.0, 1.0};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(names[i]));
        button->setFocusPolicy(Qt::NoFocus);
        button->setProperty("stop-playback", false);
        button->setProperty("small-no-padding", true);
        button->setText(Tr(texts[i]));
        button->setToolTip(Tr(tips[i]));
        d->horizontalLayout->addWidget(button);
        // Copied into the lambda by value, because the loop's variables are gone by the time a
        // click arrives.
        const double target = targets[i];
        connect(button, &QToolButton::clicked, this, [this, target] { SetFromButton(target); });
        d->buttons[i] = button;
    }

    d->field = new kivo::DoubleScrubberSpinBox(this);
    d->field->setObjectName(QStringLiteral("doubleSpinBoxAudioBalance"));
    d->field->setMinimumSize(45, 0);
    d->field->setFocusPolicy(Qt::NoFocus);
    d->field->setAlignment(Qt::AlignCenter);
    d->field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    d->field->setRange(-100, 100);
    d->field->setSingleStep(0.1);
    d->field->setProperty("special-style", QStringLiteral("audio-mixer"));
    d->field->setProperty("stop-playback", false);
    d->horizontalLayout->addWidget(d->field);

    setToolTip(Tr("Audio Balance"));
    d->field->SetDisplayDecimals(1);
    // Replaces the step of 0.1 set above.
    d->field->setSingleStep(1);
    d->field->SetSnappingIncrement(10);
    d->field->SetFlipEnabled(true);
    // Children hidden explicitly stay hidden when the parent is shown, and the layout leaves their
    // room to the field.
    for (QToolButton* button : d->buttons)
        button->hide();

    connect(d->slider, &QSlider::valueChanged, this, [this](int value) {
        d->balance = value;
        {
            const QSignalBlocker blocker(d->field);
            d->field->setValue(d->balance);
        }
        emit ValueChanged(d->balance / 100.0);
    });
    // Scrub steps (and a flip) arrive while the field reads as read-only or as an edit of
    // their own; typed values when editing ends.
    connect(d->field, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double value) {
        // With keyboard tracking, Qt's default, typing 45 reports 4 and then 45. Ignoring changes
        // of a writable field keeps the half-typed 4 from being emitted.
        if (!d->field->isReadOnly())
            return;
        d->balance = value;
        d->ShowOnSlider();
        emit ValueChanged(d->balance / 100.0);
    });
    // The end of a scrub, or leaving the field without a change, repeats nothing.
    connect(d->field, &QAbstractSpinBox::editingFinished, this, [this] {
        // Exact comparison works after a scrub, since the handler above stored the very value the
        // field reported.
        if (d->field->value() == d->balance)
            return;
        d->balance = d->field->value();
        d->ShowOnSlider();
        emit ValueChanged(d->balance / 100.0);
    });
}

AudioBalanceEditorWidget::~AudioBalanceEditorWidget() = default;

double AudioBalanceEditorWidget::Value() const { return d->balance / 100.0; }

// For example, -0.125 is stored as -12.5, which puts the slider at -12, while Value still gives
// back -0.125.
void AudioBalanceEditorWidget::SetValue(double balance)
{
    d->balance = balance * 100.0;
    {
        const QSignalBlocker blocker(d->field);
        d->field->setValue(d->balance);
    }
    d->ShowOnSlider();
}

void AudioBalanceEditorWidget::SetFromButton(double target)
{
    // The targets become -100, 0 and 100 here; a click for the balance already set emits nothing.
    if (qFuzzyCompare(d->balance, target * 100.0))
        return;
    SetValue(target);
    emit ValueChanged(d->balance / 100.0);
}

QSlider* AudioBalanceEditorWidget::Slider() const { return d->slider; }

kivo::DoubleScrubberSpinBox* AudioBalanceEditorWidget::Field() const { return d->field; }

QToolButton* AudioBalanceEditorWidget::Button(int which) const
{
    return which >= 0 && which < 3 ? d->buttons[which] : nullptr;
}

} // namespace kesp::ui::common
