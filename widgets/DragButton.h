#pragma once

#include <QToolButton>

namespace kesp::ui::common {

/// A tool button that can be dragged: pressing it and moving the pointer beyond the platform's
/// drag distance emits `StartDrag` once per press; the owner starts the drag and drop.
class DragButton : public QToolButton {
    Q_OBJECT

public:
    explicit DragButton(QWidget* parent = nullptr);
    ~DragButton() override;

signals:
    void StartDrag();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint m_pressPosition;
    bool m_pressPending = false;
};

} // namespace kesp::ui::common
