#pragma once

#include "engines/kivo/ScrubInput.h"

#include <QSpinBox>

namespace kesp::ui::kivo {

/// A whole-number spin box that the mouse can scrub: dragging sideways with the left button
/// pressed on the arrows changes the value by one step per pixel. Without arrows
/// (`NoButtons`), a drag of more than a few pixels on the text scrubs the same way, while a
/// click (a press that never travels that far) opens a typed edit with the whole value
/// selected, so that the keys typed next replace it and Return commits them; while that edit is
/// open, clicks on the text place the cursor. With Shift held, the arrow keys, the wheel and scrubbing
/// move by the snapping increment instead and land on its multiples.
///
/// Every user edit begins with `EditingStarted`: a scrub at its start (a scrub that moved the
/// value ends with `editingFinished` at the release), a typed edit at its first key, and a wheel step or an
/// arrow key before it changes the value. Values set through `setValue` start nothing.
class IntegerScrubberSpinBox : public QSpinBox {
    Q_OBJECT

public:
    explicit IntegerScrubberSpinBox(QWidget* parent = nullptr);
    ~IntegerScrubberSpinBox() override;

    /// Values below 1 count as 1.
    void SetSnappingIncrement(int increment);
    int SnappingIncrement() const;

    /// Whether a scrub is in progress.
    bool IsScrubbing() const { return m_scrubbing; }

    void stepBy(int steps) override;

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BeginScrub(int x);
    void ScrubTo(int x, Qt::KeyboardModifiers modifiers);
    void EndScrub();
    /// A click on the text while no edit was open: the whole value is selected, to be typed over.
    void OpenEdit();

    int m_snappingIncrement = 1;
    bool m_snapping = false;
    bool m_scrubbing = false;
    bool m_scrubMoved = false;
    bool m_typing = false;
    // A click on the text opened the edit (no key was typed yet).
    scrub::ClickedEdit m_clickedIn;
    scrub::TextPress m_textPress;
    int m_scrubStartX = 0;
    int m_scrubStartValue = 0;
};

} // namespace kesp::ui::kivo
