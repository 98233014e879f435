#pragma once

#include "engines/kivo/ScrubInput.h"

#include <QDoubleSpinBox>

namespace kesp::ui::kivo {

/// A decimal spin box that the mouse can scrub, the decimal twin of `IntegerScrubberSpinBox`:
/// dragging sideways on the arrows, or on the text when the box has no arrows, moves the value
/// by one single step per pixel from where the drag began. On a box without arrows a click on
/// the text (a press that never becomes a scrub) opens a typed edit with the whole value
/// selected, so that the keys typed next replace it and Return commits them; while that edit is
/// open, clicks on the text place the cursor. With Shift held, scrubbing, the
/// arrow keys and the wheel land on multiples of the snapping increment. While a scrub runs
/// the box reports `isReadOnly()` (so owners can tell live scrub values from typed ones) and
/// takes no typing; the scrub ends with `editingFinished`.
///
/// The value keeps `decimals()` places (6 unless set otherwise); the text shows
/// `DisplayDecimals()` of them (2 unless set, and never more than `decimals()`).
/// `EditingStarted` announces every user edit as the integer box does. With flipping enabled,
/// the context menu offers "Flip", which negates the value as a user edit.
class DoubleScrubberSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit DoubleScrubberSpinBox(QWidget* parent = nullptr);
    ~DoubleScrubberSpinBox() override;

    /// Places shown in the text; negative values count as 0.
    void SetDisplayDecimals(int decimals);
    int DisplayDecimals() const { return m_displayDecimals; }

    /// Values of 0 or below switch snapping off.
    void SetSnappingIncrement(double increment);
    double SnappingIncrement() const { return m_snappingIncrement; }

    void SetFlipEnabled(bool enabled);
    bool IsFlipEnabled() const { return m_flipEnabled; }

    bool IsScrubbing() const { return m_scrubbing; }

    void stepBy(int steps) override;
    QString textFromValue(double value) const override;

public slots:
    /// Negates the value (within the range) as a user edit; nothing when flipping is off.
    void Flip();

signals:
    void EditingStarted();
    /// The mouse button that scrubbed the value was released.
    void MouseReleased();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BeginScrub(int x);
    void ScrubTo(int x, Qt::KeyboardModifiers modifiers);
    void EndScrub();
    /// A click on the text while no edit was open: the whole value is selected, to be typed over.
    void OpenEdit();
    double Snapped(double value) const;

    int m_displayDecimals = 2;
    double m_snappingIncrement = 0.0;
    bool m_flipEnabled = false;
    bool m_snapping = false;
    bool m_scrubbing = false;
    bool m_scrubMoved = false;
    bool m_wasReadOnly = false;
    bool m_typing = false;
    // A click on the text opened the edit (no key was typed yet).
    scrub::ClickedEdit m_clickedIn;
    scrub::TextPress m_textPress;
    int m_scrubStartX = 0;
    double m_scrubStartValue = 0.0;
};

} // namespace kesp::ui::kivo
