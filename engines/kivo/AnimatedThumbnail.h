#pragma once

#include <QLabel>

class QTimer;

namespace kesp::ui::kivo {

/// A label that shows a pixmap and, while something is on its way, turns a ring of dots over it.
/// A left click released inside the label reports `SignalClicked`.
class AnimatedThumbnail : public QLabel {
    Q_OBJECT

public:
    explicit AnimatedThumbnail(QWidget* parent = nullptr);
    ~AnimatedThumbnail() override;

    /// Starts or stops the animation; stopping repaints the pixmap alone.
    void SetAnimated(bool animated);
    bool IsAnimated() const;
    /// The step of the turning ring (0 to `Steps` - 1); it advances while animated.
    int Step() const { return m_step; }
    static constexpr int Steps = 8;
    /// Time between two steps.
    static constexpr int StepMilliseconds = 100;

signals:
    void SignalClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTimer* m_timer = nullptr;
    int m_step = 0;
    bool m_pressed = false;
};

} // namespace kesp::ui::kivo
