#pragma once

class QObject;
class QString;

namespace kesp::ui::common {

/// Shows a validator's rejection under the edited field: at the bottom-left corner of the
/// validator's parent widget, over that widget's window. Nothing when the parent is no widget.
void ShowValidatorToolTip(QObject* validatorParent, const QString& text);
/// Hides any tool tip shown.
void HideValidatorToolTip();

} // namespace kesp::ui::common
