#pragma once

#include <QString>

class QToolButton;
class QWidget;

namespace kesp::ui::common {

/// The cog button that opens an effect's settings: object name "toolButtonProperties", icon only,
/// no focus, unchecked, a left arrow, "icon-image" "cog-properties-information", "no-background"
/// false and "icon-only" true, with the (translated) text and tooltip given.
QToolButton* CreatePropertiesToolButton(QWidget* parent, const QString& text, const QString& toolTip);

} // namespace kesp::ui::common
