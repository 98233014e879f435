#include "widgets/MenuOnDemandToolButton.h"

#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <utility>

namespace kesp::ui::common {

MenuOnDemandToolButton::MenuOnDemandToolButton(QWidget* parent)
    : QToolButton(parent)
{
}

MenuOnDemandToolButton::~MenuOnDemandToolButton() = default;

void MenuOnDemandToolButton::SetMenuFactory(std::function<QMenu*()> factory) { m_factory = std::move(factory); }

QMenu* MenuOnDemandToolButton::Menu()
{
    if (!menu() && m_factory) {
        // Taken first: a factory that asks for the menu again must not make a second one.
        const auto factory = std::exchange(m_factory, nullptr);
        setMenu(factory());
    }
    return menu();
}

void MenuOnDemandToolButton::paintEvent(QPaintEvent* event)
{
    if (menu() || !m_factory) {
        QToolButton::paintEvent(event);
        return;
    }
    // What the base paints for a button that has its menu.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.features |= QStyleOptionToolButton::HasMenu;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

void MenuOnDemandToolButton::mousePressEvent(QMouseEvent* event)
{
    // Made before the base looks for it, so that the press pops it up as it would have.
    Menu();
    QToolButton::mousePressEvent(event);
}

} // namespace kesp::ui::common
