#pragma once

#include <QString>

class QComboBox;

namespace kesp::ui::common {

/// Paints a closed combo box with `text` in place of its current text, elided in the middle to
/// the width of its edit field: the reference combo boxes show long names this way.
void PaintElidedComboBox(QComboBox& combo, const QString& text);

/// `text` elided in the middle to the width of the combo's edit field, as painted.
QString ElideToEditField(const QComboBox& combo, const QString& text);

/// The text a closed reference combo box shows: "<EMPTY>" without rows, else `fallback` (when
/// not empty) or "<INVALID>" while nothing is chosen, else the chosen row's text.
QString ClosedComboBoxText(const QComboBox& combo, const QString& fallback = QString());

} // namespace kesp::ui::common
