/*
 * Builds one preconfigured tool button and hands it back without connecting anything; a parent,
 * when given, owns it, so the caller adds the click handler and has to delete the button only if
 * it passed no parent.
 */
#include "dialogs/PropertiesToolButton.h"

#include <QToolButton>
#include <QVariant>

namespace kesp::ui::common {

QToolButton* CreatePropertiesToolButton(QWidget* parent, const QString& text, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("toolButtonProperties"));
    button->setText(text);
    button->setToolTip(toolTip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setChecked(false);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setArrowType(Qt::LeftArrow);
    button->setProperty("icon-image", QStringLiteral("cog-properties-information"));
    button->setProperty("no-background", false);
    button->setProperty("icon-only", true);
    return button;
}

} // namespace kesp::ui::common
