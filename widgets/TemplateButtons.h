#pragma once

#include "widgets/AVTemplate.h"

#include <functional>

class QComboBox;
class QToolButton;
class QWidget;

namespace kesp::ui::common {

class TemplateManager;

/// What the settings dialogs' template buttons do. Save asks for a name ("New Template") and
/// saves `current()` under it; Delete asks "This will remove the current template. ..." (on
/// `questionParent`) and deletes the template `box` shows. A failure of either shows its text
/// in a warning on `dialog`'s window; the dialog stays open.
void ConnectTemplateButtons(QWidget* dialog, QWidget* questionParent, QToolButton* save, QToolButton* remove,
                            QComboBox* box, TemplateManager& templates, std::function<AVData()> current);

/// Sets the "valid" property the style sheet colours invalid fields by, and restyles the widget.
void ShowValidity(QWidget* widget, bool valid);

} // namespace kesp::ui::common
