/*
 * Builds a row of button, slider and button around one number, the slider's value. Clicks and
 * calls of the two slots move the slider by `Step`, and only the slider's `valueChanged` emits
 * `ScaleWasChanged`, so a drag, a click and a `setValue` from outside all report the same way. The
 * buttons and the slider are children of the control and are deleted with it.
 */
#include "timeline/ScaleControlWidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>
#include <QVariant>

namespace kesp::ui::common {

namespace {

// The context is fixed and differs from the class name, so a plain `tr()` would look these texts
// up in another context.
QString Tr(const char* text) { return QCoreApplication::translate("TimelineScaleWidget", text); }

QToolButton* MakeButton(QWidget* parent, const char* name, const char* image, const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setChecked(false);
    button->setArrowType(Qt::LeftArrow);
    button->setProperty("icon-only", true);
    button->setProperty("icon-image", QString::fromLatin1(image));
    button->setProperty("no-background", true);
    button->setProperty("icon-only-no-padding", true);
    button->setToolTip(text);
    button->setText(text);
    return button;
}

} // namespace

ScaleControlWidget::ScaleControlWidget(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TimelineScaleWidget"));
    resize(171, 38);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_decrement = MakeButton(this, "toolButtonDecrement", "zoom-min", Tr("Decrement Scale"));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("horizontalSlider"));
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setProperty("short", true);
    m_slider->setToolTip(Tr("Timeline Scale"));
    m_increment = MakeButton(this, "toolButtonIncrement", "zoom-max", Tr("Increment Scale"));
    layout->addWidget(m_decrement);
    layout->addItem(new QSpacerItem(3, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    layout->addWidget(m_slider);
    layout->addItem(new QSpacerItem(3, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    layout->addWidget(m_increment);
    // The integer slider carries a fraction: 45 is sent as 0.45. Qt emits `valueChanged` just on a
    // real change, so a step at the end of the range sends nothing.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { emit ScaleWasChanged(value / 100.0); });
    connect(m_decrement, &QToolButton::clicked, this, &ScaleControlWidget::DecrementScale);
    connect(m_increment, &QToolButton::clicked, this, &ScaleControlWidget::IncrementScale);
}

ScaleControlWidget::~ScaleControlWidget() = default;

void ScaleControlWidget::IncrementScale()
{
    // `setValue` clamps to the slider's range: at 97 a step asks for 102 and lands on 99.
    if (isEnabled())
        m_slider->setValue(m_slider->value() + Step);
}

void ScaleControlWidget::DecrementScale()
{
    // Also false while a parent widget is disabled, so direct calls of the slot are ignored then
    // too.
    if (isEnabled())
        m_slider->setValue(m_slider->value() - Step);
}

} // namespace kesp::ui::common
