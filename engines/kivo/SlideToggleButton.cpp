#include "engines/kivo/SlideToggleButton.h"

#include <QMouseEvent>

namespace kesp::ui::kivo {

SlideToggleButton::SlideToggleButton(QWidget* parent)
    : QToolButton(parent)
{
    setCheckable(true);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
}

SlideToggleButton::~SlideToggleButton() = default;

void SlideToggleButton::SetContainerWidget(QWidget* container) { m_container = container; }

void SlideToggleButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QToolButton::mousePressEvent(event);
        return;
    }
    m_sliding = true;
    m_slideState = !isChecked();
    m_passed = {this};
    setDown(true);
    setChecked(m_slideState);
    emit clicked(m_slideState);
    event->accept();
}

void SlideToggleButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_sliding) {
        QToolButton::mouseMoveEvent(event);
        return;
    }
    event->accept();
    SlideToggleButton* other = ToggleAt(event->globalPos());
    if (!other || m_passed.count(other) != 0)
        return;
    m_passed.insert(other);
    other->setChecked(m_slideState);
}

void SlideToggleButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_sliding || event->button() != Qt::LeftButton) {
        QToolButton::mouseReleaseEvent(event);
        return;
    }
    m_sliding = false;
    m_passed.clear();
    setDown(false);
    event->accept();
}

SlideToggleButton* SlideToggleButton::ToggleAt(const QPoint& globalPos) const
{
    if (!m_container)
        return nullptr;
    QWidget* widget = m_container->childAt(m_container->mapFromGlobal(globalPos));
    while (widget && widget != m_container) {
        auto* toggle = qobject_cast<SlideToggleButton*>(widget);
        if (toggle) {
            const bool sameKind = toggle->m_container == m_container && toggle->objectName() == objectName();
            return sameKind && toggle->isEnabled() && toggle->isVisible() ? toggle : nullptr;
        }
        widget = widget->parentWidget();
    }
    return nullptr;
}

} // namespace kesp::ui::kivo
