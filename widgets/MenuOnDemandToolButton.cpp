#include "widgets/MenuOnDemandToolButton.h"

#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace kesp::ui::common {

struct MenuOnDemandToolButton::Private {
    std::function<QMenu*()> factory;
};

MenuOnDemandToolButton::MenuOnDemandToolButton(QWidget* parent)
    : QToolButton(parent)
    , d(std::make_unique<Private>())
{
}

MenuOnDemandToolButton::~MenuOnDemandToolButton() = default;

void MenuOnDemandToolButton::SetMenuFactory(std::function<QMenu*()> factory) { d->factory = std::move(factory); }

QMenu* MenuOnDemandToolButton::Menu()
{
    if (!menu() && d->factory) {
        // Taken first: a factory that asks for the menu again must not make a second one.
        const auto factory = std::move(d->factory);
        d->factory = nullptr;
        setMenu(factory());
    }
    return menu();
}

bool MenuOnDemandToolButton::HasMadeMenu() const { return menu() != nullptr; }

void MenuOnDemandToolButton::paintEvent(QPaintEvent* event)
{
    if (menu() || !d->factory) {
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
