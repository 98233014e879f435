#pragma once

#include <QComboBox>
#include <QVariant>

namespace kesp::ui::styling {

/// Picks the styling theme; its owner adds the rows, each with a theme code as its data. Edited
/// through a widget mapper by its user property `stylingTheme`.
class StylingComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int stylingTheme READ StylingTheme WRITE SetStylingTheme USER true)

public:
    explicit StylingComboBox(QWidget* parent = nullptr);

    int StylingTheme() const;
    /// Selects the row of the code, or row 0 when no row has it.
    void SetStylingTheme(int theme);

signals:
    void currentDataChanged(QVariant data);
};

} // namespace kesp::ui::styling
