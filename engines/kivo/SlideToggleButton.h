#pragma once

#include <QPointer>
#include <QToolButton>

#include <set>

namespace kesp::ui::kivo {

/// A checkable tool button that switches on the press. With a container widget set, a press
/// dragged across the container gives every toggle of the same name and container it passes
/// the state the pressed one took, so one stroke down a column of rows switches them all.
/// Passed toggles change through setChecked (they emit toggled, not clicked).
class SlideToggleButton : public QToolButton {
    Q_OBJECT

public:
    explicit SlideToggleButton(QWidget* parent = nullptr);
    ~SlideToggleButton() override;

    /// The widget whose toggles a dragged press reaches; null limits the press to this button.
    void SetContainerWidget(QWidget* container);
    QWidget* ContainerWidget() const { return m_container; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SlideToggleButton* ToggleAt(const QPoint& globalPos) const;

    QPointer<QWidget> m_container;
    bool m_sliding = false;
    bool m_slideState = false;
    std::set<SlideToggleButton*> m_passed;
};

} // namespace kesp::ui::kivo
