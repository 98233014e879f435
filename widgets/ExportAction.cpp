/*
 * Builds a command that stays disabled until the calling group's update finds something to export;
 * a null name sets no object name.
 */
#include "widgets/ExportAction.h"

#include <QAction>
#include <QActionGroup>

namespace kesp::ui::common {

QAction* AddExportAction(QActionGroup* group, const QString& text, const char* objectName)
{
    QAction* action = group->addAction(text);
    action->setToolTip(text);
    if (objectName)
        action->setObjectName(QLatin1String(objectName));
    action->setEnabled(false);
    return action;
}

} // namespace kesp::ui::common
