#pragma once

#include <QColor>

namespace kesp::ui::styling {

/// The styling accent of the whole process.
struct AccentColorRecord {
    QColor accent;
    QColor second;
    int theme = 0;
};

/// Built once on first use: accent (54, 121, 255), second colour white, theme 5000. Callers may
/// change the colours (the main window's `rubberBandColor` property writes the second one).
AccentColorRecord& AccentColors();

} // namespace kesp::ui::styling
