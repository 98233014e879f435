#pragma once

#include "MenuPick.h"

#include "widgets/ViewScaleButton.h"

#include <QString>
#include <QTest>
#include <QWidget>

namespace zdtest {

/// The scale button of the playback bar in `viewer` (a viewer panel's widget) clicked and `entry`
/// ("100%", "50%", "25%"...) picked from the menu it opens, as a user sets the view's scale;
/// false when the bar shows no such button or the pick failed.
inline bool PickViewScale(QWidget* viewer, const QString& entry)
{
    auto* button =
        viewer ? viewer->findChild<kesp::ui::common::ViewScaleButton*>(QStringLiteral("toolButtonZoom")) : nullptr;
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    return PickFromMenus(
        [button] { QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center()); }, {entry});
}

} // namespace zdtest
