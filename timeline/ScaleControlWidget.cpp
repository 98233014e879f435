#include "timeline/ScaleControlWidget.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QToolButton>
#include <QVariant>

namespace kesp::ui::common {

ScaleControlWidget::ScaleControlWidget(QWidget* parent)
    : QWidget(parent)
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_out(new QToolButton(this))
    , m_in(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(2);
    for (QToolButton* button : {m_out, m_in}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setArrowType(Qt::LeftArrow);
        button->setProperty("icon-only", true);
        button->setProperty("no-background", true);
    }
    m_out->setObjectName(QStringLiteral("toolButtonZoomOut"));
    m_out->setProperty("icon-image", QStringLiteral("zoom-out"));
    m_out->setToolTip(tr("Zoom Out"));
    m_in->setObjectName(QStringLiteral("toolButtonZoomIn"));
    m_in->setProperty("icon-image", QStringLiteral("zoom-in"));
    m_in->setToolTip(tr("Zoom In"));
    m_slider->setObjectName(QStringLiteral("sliderScale"));
    m_slider->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_out);
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_in);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { emit ScaleWasChanged(value / 100.0); });
    connect(m_out, &QToolButton::clicked, this, &ScaleControlWidget::DecrementScale);
    connect(m_in, &QToolButton::clicked, this, &ScaleControlWidget::IncrementScale);
}

ScaleControlWidget::~ScaleControlWidget() = default;

void ScaleControlWidget::IncrementScale()
{
    if (isEnabled())
        m_slider->setValue(m_slider->value() + Step);
}

void ScaleControlWidget::DecrementScale()
{
    if (isEnabled())
        m_slider->setValue(m_slider->value() - Step);
}

} // namespace kesp::ui::common
