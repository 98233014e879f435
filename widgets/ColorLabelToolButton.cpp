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
    QPointer<ColorLabelMenu> menu;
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
    if (previous == service)
        return;
    if (previous)
        QObject::disconnect(previous.get(), nullptr, this, nullptr);
    d->service = service;
    d->menu = new ColorLabelMenu(this);
    d->menu->SetModel(service);
    d->menu->SetCheckedLabel(d->label.lock());
}

void ColorLabelToolButton::SetColorLabel(const ColorLabelPtr& label)
{
    setToolTip(label ? Tr("Label: %1").arg(label->Name()) : Tr("Label: None"));
    d->label = label;
    if (d->menu)
        d->menu->SetCheckedLabel(label);
}

ColorLabelMenu* ColorLabelToolButton::Menu() const { return d->menu; }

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
    setMenu(d->menu);
    QToolButton::mousePressEvent(event);
    setMenu(nullptr);
}

} // namespace kesp::ui::common
