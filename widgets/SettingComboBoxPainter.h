#pragma once

class QComboBox;

namespace kesp::ui::common {

/// Paints a closed settings combo box: the frame, then the current text elided in the middle,
/// "<EMPTY>" when the box has no rows and "<INVALID>" when no row is current.
void PaintSettingComboBox(QComboBox* box);

} // namespace kesp::ui::common
