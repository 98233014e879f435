#pragma once

#include <QString>

class QAction;
class QObject;
class QWidget;

namespace kesp::ui::common {

/// Adds to `owner` a command of its panel: `text` on the key sequence `keys` (portable text, such
/// as "Shift+F"), active while the focus is inside `owner`. The action is a child of `parent`.
QAction* AddPanelAction(QWidget* owner, QObject* parent, const QString& text, const char* keys);

} // namespace kesp::ui::common
