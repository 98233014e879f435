#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QAbstractScrollArea;
class QWidget;

namespace kesp::ui::kivo {

/// The edge auto-scroll of a scroll area during drags: while started, every tick scrolls the
/// area towards the edge the pointer is near (within `Margin` pixels of the viewport's edge, or
/// beyond it), faster the closer it is, in the directions that are enabled. The pointer is the
/// last mouse or drag position seen on the viewport, else the cursor. GUI thread.
class ViewScroller : public QObject {
    Q_OBJECT

public:
    static constexpr int Margin = 40;
    static constexpr int IntervalMs = 20;

    explicit ViewScroller(QObject* parent = nullptr);
    ~ViewScroller() override;

    /// The area to scroll; the scroller watches its viewport's mouse and drag events.
    void SetScrollArea(QAbstractScrollArea* area);
    QAbstractScrollArea* ScrollArea() const { return m_area; }
    void SetHorizontalScrollingEnabled(bool enabled) { m_horizontal = enabled; }
    void SetVerticalScrollingEnabled(bool enabled) { m_vertical = enabled; }
    bool IsHorizontalScrollingEnabled() const { return m_horizontal; }
    bool IsVerticalScrollingEnabled() const { return m_vertical; }

    void StartScrolling();
    void StopScrolling();
    bool IsActive() const { return m_timer.isActive(); }

    /// One tick for a pointer at `pos` (viewport coordinates): the amounts scrolled, x and y.
    QPoint ScrollStep(const QPoint& pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QPointer<QAbstractScrollArea> m_area;
    // The viewport watched: compared on its own, because its events still arrive while the
    // scroll area is being destroyed, when the area's pointer may no longer be read as one.
    QPointer<QWidget> m_viewport;
    QBasicTimer m_timer;
    bool m_horizontal = true;
    bool m_vertical = true;
    bool m_hasPointer = false;
    QPoint m_pointer;
};

} // namespace kesp::ui::kivo
