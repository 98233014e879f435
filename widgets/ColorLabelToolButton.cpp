/*
 * Paints a label's colour as a swatch and makes its menu on demand. SetModel, SetColorLabel and
 * SetMenuReadyHandler store what they are given, and Menu() applies all three when it makes the
 * menu, so the calls may come in any order. Label and service are held weakly: the button keeps
 * neither alive, and each use locks them anew.
 */
#include "widgets/ColorLabelToolButton.h"

#include "common/ColorLabelManager.h"
#include "widgets/ColorLabelMenu.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>

namespace kesp::ui::common {

struct ColorLabelToolButton::Private {
    ColorLabelWeakPtr label;
    std::weak_ptr<ColorLabelManager> service;
    mutable QPointer<ColorLabelMenu> menu;
    bool bound = false;
    std::function<void(ColorLabelMenu*)> menuReady;
};

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ColorLabelToolButton", text); }

} // namespace

ColorLabelToolButton::ColorLabelToolButton(QWidget* parent)
    : QToolButton(parent)
    , d(std::make_unique<Private>())
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setToolTip(Tr("Label: None"));
}

ColorLabelToolButton::~ColorLabelToolButton() = default;

void ColorLabelToolButton::SetModel(const std::shared_ptr<ColorLabelManager>& service)
{
    const auto previous = d->service.lock();
    // A null service before the first real one leaves `bound` false, so Menu() keeps returning
    // null.
    if (previous == service && (d->bound || !service))
        return;
    if (previous)
        QObject::disconnect(previous.get(), nullptr, this, nullptr);
    d->service = service;
    d->bound = true;
    // The QPointer clears itself on deletion, so the next Menu() call makes a menu for the new
    // service.
    delete d->menu.data();
}

void ColorLabelToolButton::SetMenuReadyHandler(std::function<void(ColorLabelMenu*)> handler)
{
    d->menuReady = std::move(handler);
    if (d->menu && d->menuReady)
        d->menuReady(d->menu);
}

void ColorLabelToolButton::SetColorLabel(const ColorLabelPtr& label)
{
    setToolTip(label ? Tr("Label: %1").arg(label->Name()) : Tr("Label: None"));
    d->label = label;
    if (d->menu)
        d->menu->SetCheckedLabel(label);
}

ColorLabelMenu* ColorLabelToolButton::Menu() const
{
    if (!d->menu && d->bound) {
        // The menu opens only from the button: its keys are needed while it is open.
        d->menu = new ColorLabelMenu(const_cast<ColorLabelToolButton*>(this), ColorLabelMenu::KeysWhileOpen);
        d->menu->SetModel(d->service.lock());
        d->menu->SetCheckedLabel(d->label.lock());
        if (d->menuReady)
            d->menuReady(d->menu);
    }
    return d->menu;
}

void ColorLabelToolButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const ColorLabelPtr label = d->label.lock();
    painter.fillRect(contentsRect().adjusted(6, 6, -6, -6), label ? label->Color() : FallbackColor());
}

void ColorLabelToolButton::mousePressEvent(QMouseEvent* event)
{
    // The menu is attached for the press only: with InstantPopup the base handler runs it and
    // returns once it has closed, after which it can be detached.
    setMenu(Menu());
    QToolButton::mousePressEvent(event);
    setMenu(nullptr);
}

} // namespace kesp::ui::common
