#pragma once

#include <QString>

class QAction;
class QActionGroup;

namespace kesp::ui::common {

/// Adds a disabled export command to `group`, its tool tip the same as its text; `objectName`
/// may be null.
QAction* AddExportAction(QActionGroup* group, const QString& text, const char* objectName);

} // namespace kesp::ui::common
