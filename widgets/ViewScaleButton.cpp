/*
 * Builds a zoom menu and turns its entries into signals. Each entry carries a number as data: a
 * positive one is a scale to apply, -1 marks a command that is recognised by its pointer.
 * Replacing a command action rebuilds the menu. The stored scale changes only in SetScale, while
 * the text also changes when a level is picked.
 */
#include "widgets/ViewScaleButton.h"

#include <QMenu>
#include <QPointer>

namespace kesp::ui::common {
namespace {

// The zoom list as shown (0.667, 0.063, 0.031 and 0.015 as written, not exact fractions).
constexpr double kZoomLevels[] = {64, 32, 16, 8, 4, 2, 1, 0.667, 0.5, 0.25, 0.125, 0.063, 0.031, 0.015};

} // namespace

struct ViewScaleButton::Private {
    double scale = 1.0;
    QPointer<QMenu> menu;
    // Guarded, because an adopted action belongs to someone else and may be deleted at any time.
    QPointer<QAction> scaleToFit;
    QPointer<QAction> zoomIn;
    QPointer<QAction> zoomOut;
};

ViewScaleButton::ViewScaleButton(QWidget* parent)
    : QToolButton(parent)
    , d(std::make_unique<Private>())
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A click opens the menu at once.
    setPopupMode(QToolButton::InstantPopup);
    setArrowType(Qt::LeftArrow);
    setFocusPolicy(Qt::NoFocus);
    setProperty("icon-image", QStringLiteral("magnify-search"));
    setProperty("special-style", QStringLiteral("with-menu"));
    setFixedWidth(100);
    d->menu = new QMenu(this);
    setMenu(d->menu);
    d->scaleToFit = new QAction(tr("Scale to Fit"), this);
    d->scaleToFit->setCheckable(true);
    d->scaleToFit->setData(-1);
    d->zoomIn = new QAction(tr("Zoom In"), this);
    d->zoomIn->setData(-1);
    d->zoomOut = new QAction(tr("Zoom Out"), this);
    d->zoomOut->setData(-1);
    // Needs the three actions above, which it adds below the levels.
    BuildMenu();
    connect(d->menu, &QMenu::triggered, this, &ViewScaleButton::OnTriggered);
    UpdateText(1.0);
}

ViewScaleButton::~ViewScaleButton() = default;

double ViewScaleButton::Scale() const { return d->scale; }

QAction* ViewScaleButton::ScaleToFitAction() const { return d->scaleToFit; }

QAction* ViewScaleButton::ZoomInAction() const { return d->zoomIn; }

QAction* ViewScaleButton::ZoomOutAction() const { return d->zoomOut; }

void ViewScaleButton::SetScale(double scale, bool scaleToFit)
{
    // Set before UpdateText, which reads the check mark to choose the brackets. Changing it in
    // code does not emit triggered, so OnTriggered is not entered.
    if (d->scaleToFit)
        d->scaleToFit->setChecked(scaleToFit);
    d->scale = scale;
    UpdateText(scale);
}

void ViewScaleButton::SetScaleToFitAction(QAction* action)
{
    // Null is allowed and takes the entry out of the menu. The replaced action is not deleted.
    d->scaleToFit = action;
    if (action) {
        action->setData(-1);
        // The check mark is what tells UpdateText that the view is fitting.
        action->setCheckable(true);
    }
    BuildMenu();
}

void ViewScaleButton::SetZoomInAction(QAction* action)
{
    d->zoomIn = action;
    if (action) {
        action->setData(-1);
        action->setCheckable(false);
    }
    BuildMenu();
}

void ViewScaleButton::SetZoomOutAction(QAction* action)
{
    d->zoomOut = action;
    if (action) {
        action->setData(-1);
        action->setCheckable(false);
    }
    BuildMenu();
}

void ViewScaleButton::BuildMenu()
{
    // Deletes the level actions, which the menu owns; the commands have other owners and survive
    // to be added again.
    d->menu->clear();
    for (const double scale : kZoomLevels) {
        // Six significant digits without trailing zeros: 64 gives 6400%, 0.667 gives 66.7% and
        // 0.015 gives 1.5%.
        QAction* action = d->menu->addAction(QString::number(scale * 100.0, 'g', 6) + tr("%"));
        action->setData(scale);
    }
    d->menu->addSeparator();
    for (QAction* action : {d->scaleToFit.data(), d->zoomIn.data(), d->zoomOut.data()}) {
        if (action)
            d->menu->addAction(action);
    }
}

void ViewScaleButton::UpdateText(double scale)
{
    // Always one decimal here: 1.0 reads 100.0%, or (100.0%) while fitting.
    const QString percent = QStringLiteral("%1%").arg(QString::number(scale * 100.0, 'f', 1));
    const bool fitting = d->scaleToFit && d->scaleToFit->isChecked();
    setText(fitting ? QStringLiteral("(%1)").arg(percent) : percent);
}

void ViewScaleButton::OnTriggered(QAction* action)
{
    bool ok = false;
    double value = action->data().toDouble(&ok);
    // Data that is no number is handled like a command.
    if (!ok)
        value = 0;
    if (value > 0) {
        // Choosing a fixed level ends fitting; unchecked first so that the new text has no
        // brackets.
        if (d->scaleToFit)
            d->scaleToFit->setChecked(false);
        emit ScaleChanged(value, false);
        UpdateText(value);
        return;
    }
    if (action == d->scaleToFit)
        emit ScaleToFit();
    else if (action == d->zoomIn)
        emit ZoomIn();
    else if (action == d->zoomOut)
        emit ZoomOut();
}

} // namespace kesp::ui::common
