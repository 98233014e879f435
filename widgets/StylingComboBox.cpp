/*
 * Maps a theme number to the row whose user data holds it, and announces a change of row by that
 * row's data.
 */
#include "widgets/StylingComboBox.h"

namespace kesp::ui::styling {

StylingComboBox::StylingComboBox(QWidget* parent)
    : QComboBox(parent)
{
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int row) { emit currentDataChanged(itemData(row, Qt::UserRole)); });
}

int StylingComboBox::StylingTheme() const { return currentData(Qt::UserRole).toInt(); }

void StylingComboBox::SetStylingTheme(int theme)
{
    const int row = findData(theme, Qt::UserRole);
    // A number that no row carries falls back to the first row.
    setCurrentIndex(row >= 0 ? row : 0);
}

} // namespace kesp::ui::styling
