#pragma once

#include <QCursor>
#include <QDrag>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zdtest {

/// Moves the real pointer to the global point `to` and waits until this program has taken the
/// window system's report of that move (and so every report before it); false when none came.
/// A test that presses by QTest after moving the pointer waits so: the X server knows of no
/// button, and a move it reports after the press comes with none and ends the press.
inline bool MovePointerTo(const QPoint& to, int timeout = 5000)
{
    // A pointer already there moves nowhere and brings no report: it steps off first.
    if (QCursor::pos() == to && !MovePointerTo(to + QPoint(0, 1), timeout))
        return false;
    struct Watch : QObject {
        QPoint to;
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->globalPos() == to)
                seen = true;
            return false;
        }
    } watch;
    watch.to = to;
    QCoreApplication::instance()->installEventFilter(&watch);
    QCursor::setPos(to);
    const bool seen = QTest::qWaitFor([&watch] { return watch.seen; }, timeout);
    QCoreApplication::instance()->removeEventFilter(&watch);
    return seen;
}

/// Steers a drag that is about to start: once started, timers in the drag's own loop put the
/// real pointer on `target` at `at` in a few steps and release the button there. Escape ends a
/// drag the window system never delivered, so a run cannot hang.
class DragSteer {
public:
    DragSteer(QWidget* target, const QPoint& at)
        : DragSteer(target->mapToGlobal(at), target)
    {
    }
    /// Steers to a global point that may lie in another program's window; the release goes to
    /// `releaseOn`'s window, which the drag's own loop takes as the drop where the pointer is.
    DragSteer(const QPoint& global, QWidget* releaseOn)
        : m_target(releaseOn)
        , m_global(global)
    {
        m_steer.setInterval(100);
        QObject::connect(&m_steer, &QTimer::timeout, [this] { Step(); });
        m_giveUp.setSingleShot(true);
        QObject::connect(&m_giveUp, &QTimer::timeout,
                         [this] { QTest::keyClick(m_target->window()->windowHandle(), Qt::Key_Escape); });
    }
    void Start()
    {
        m_steer.start();
        m_giveUp.start(20000);
    }

private:
    void Step()
    {
        ++m_step;
        if (m_step <= 4) {
            // Towards the target, the last steps on it, so that it sees an enter and moves.
            QCursor::setPos(m_step < 3 ? m_global - QPoint(0, 3 - m_step) : m_global);
            return;
        }
        if (QCursor::pos() != m_global && m_step < 50)
            return;
        m_steer.stop();
        QWindow* window = m_target->window()->windowHandle();
        // The release carries the keys the window system holds down, as a real one would.
        QTest::mouseRelease(window, Qt::LeftButton, QGuiApplication::queryKeyboardModifiers(),
                            window->mapFromGlobal(m_global));
    }

    QWidget* m_target;
    QPoint m_global;
    int m_step = 0;
    QTimer m_steer;
    QTimer m_giveUp;
};

/// Carries a drag that is about to start over several places in turn: once started, timers in
/// the drag's own loop put the real pointer on each stop (a step beside it first, so that the
/// widget there sees an enter and a move), wait there until the stop's `arrived` holds or 10
/// seconds pass, run its `then` (checks made while the drag hovers there) and go on. After the
/// last stop Escape ends the drag, or with `drop` the button is let go where the pointer is.
/// Escape ends a drag the window system never delivered, so a run cannot hang.
class DragTour {
public:
    struct Stop {
        QPoint global;
        std::function<bool()> arrived;
        std::function<void()> then;
    };
    /// `window`: the window the drag loop takes the release or Escape from.
    DragTour(QWidget* window, std::vector<Stop> stops, bool drop = false)
        : m_window(window)
        , m_stops(std::move(stops))
        , m_drop(drop)
    {
        m_steer.setInterval(50);
        QObject::connect(&m_steer, &QTimer::timeout, [this] { Step(); });
        m_giveUp.setSingleShot(true);
        QObject::connect(&m_giveUp, &QTimer::timeout, [this] {
            m_steer.stop();
            QTest::keyClick(m_window->window()->windowHandle(), Qt::Key_Escape);
        });
    }
    void Start()
    {
        m_steer.start();
        m_giveUp.start(20000 + 12000 * static_cast<int>(m_stops.size()));
    }
    /// How many stops were reached and seen (their `then` run).
    std::size_t Seen() const { return m_seen; }
    /// Whether the tour ended the drag itself, after its last stop.
    bool Ended() const { return m_ended; }

private:
    void Step()
    {
        if (m_seen >= m_stops.size()) {
            m_steer.stop();
            m_giveUp.stop();
            m_ended = true;
            QWindow* window = m_window->window()->windowHandle();
            if (m_drop)
                QTest::mouseRelease(window, Qt::LeftButton, QGuiApplication::queryKeyboardModifiers(),
                                    window->mapFromGlobal(QCursor::pos()));
            else
                QTest::keyClick(window, Qt::Key_Escape);
            return;
        }
        const Stop& stop = m_stops[m_seen];
        ++m_tick;
        if (m_tick <= 2) {
            QCursor::setPos(m_tick == 1 ? stop.global - QPoint(0, 2) : stop.global);
            m_waited.start();
            return;
        }
        const bool arrived = QCursor::pos() == stop.global && (!stop.arrived || stop.arrived());
        if (!arrived && m_waited.elapsed() < 10000)
            return;
        if (stop.then)
            stop.then();
        ++m_seen;
        m_tick = 0;
    }

    QWidget* m_window;
    std::vector<Stop> m_stops;
    bool m_drop;
    std::size_t m_seen = 0;
    int m_tick = 0;
    bool m_ended = false;
    QElapsedTimer m_waited;
    QTimer m_steer;
    QTimer m_giveUp;
};

/// A real drag and drop through the window system from a small source window of this program:
/// `QDrag::exec` with `mime` (taken), steered to a global point by a `DragSteer`; the drop action
/// the drag ended with. The release goes to `target`'s window (the source's when null), the
/// window the drag loop takes it from either way; a target in another program leaves it null.
inline Qt::DropAction RealDragToGlobal(const QPoint& global, QMimeData* mime,
                                       Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction,
                                       Qt::DropAction preferred = Qt::CopyAction, QWidget* target = nullptr)
{
    auto source = std::make_unique<QWidget>();
    source->setWindowFlag(Qt::FramelessWindowHint);
    source->setGeometry(4, 4, 40, 40);
    source->show();
    if (!QTest::qWaitForWindowExposed(source.get())) {
        delete mime;
        return Qt::IgnoreAction;
    }
    QCursor::setPos(source->mapToGlobal(QPoint(20, 20)));
    // Where the pointer got to is checked by the drag's own steering.
    (void)QTest::qWaitFor([&] { return QCursor::pos() == source->mapToGlobal(QPoint(20, 20)); }, 5000);
    auto* drag = new QDrag(source.get());
    drag->setMimeData(mime);
    DragSteer steer(global, target ? target : source.get());
    steer.Start();
    return drag->exec(actions, preferred);
}

/// A real drag and drop through the window system: a small source window starts `QDrag::exec`
/// with `mime` (taken), steered onto `target` at `at` by a `DragSteer`. The drop action the drag
/// ended with.
inline Qt::DropAction RealDrag(QWidget* target, const QPoint& at, QMimeData* mime,
                               Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction,
                               Qt::DropAction preferred = Qt::CopyAction)
{
    return RealDragToGlobal(target->mapToGlobal(at), mime, actions, preferred, target);
}

} // namespace zdtest
