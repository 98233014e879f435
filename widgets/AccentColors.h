#pragma once

#include <QColor>

namespace kesp::ui::styling {

/// The styling accent of the whole process.
struct AccentColorRecord {
    QColor accent;
    QColor second;
    int theme = 0;
};

/// Built once on first use: accent (54, 121, 255), second colour white, theme 5000.
const AccentColorRecord& AccentColors();

} // namespace kesp::ui::styling
