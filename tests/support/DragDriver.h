#pragma once

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMap>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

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

/// Presses `source` at `from` as the window system delivers a press (to its window, the real
/// pointer already there), then moves three times along `away` past the drag distance: the drag
/// the widget starts from what the press took is steered by a `DragSteer` onto `target` at `at`
/// and let go there. Fails the test when the window did not take the pointer's move to `from`.
inline void DragFrom(QWidget* source, const QPoint& from, QWidget* target, const QPoint& at,
                     const QPoint& away = QPoint(1, 0))
{
    QWindow* window = source->window()->windowHandle();
    const auto inWindow = [&](const QPoint& local) { return window->mapFromGlobal(source->mapToGlobal(local)); };
    if (!MovePointerTo(source->mapToGlobal(from))) {
        ADD_FAILURE() << "the window did not take the pointer's move onto the pressed point";
        return;
    }
    DragSteer steer(target, at);
    steer.Start();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow(from));
    const QPoint last = from + away * (3 * (QApplication::startDragDistance() + 4));
    for (int step = 1; step <= 3; ++step)
        QTest::mouseMove(window, inWindow(from + away * (step * (QApplication::startDragDistance() + 4))));
    // A press that started no drag is let go where it is, so that no button stays down.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow(last));
}

/// Holds a key of the window system's keyboard down (another program's key press, as the user's
/// own hand would), and lets it go when it ends. The drag and drop of this program reads the keys
/// from the window system: Ctrl makes a drag a copy, Ctrl with Shift a link.
class HeldKey {
public:
    explicit HeldKey(const char* key)
        : m_key(QString::fromLatin1(key))
    {
        m_held = QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keydown"), m_key}) == 0;
    }
    ~HeldKey() { QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keyup"), m_key}); }
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;
    bool Held() const { return m_held; }

private:
    QString m_key;
    bool m_held = false;
};

/// Holds the window system's left mouse button down where the real pointer is (another
/// program's press, as the user's own hand would) and lets it go when it ends or at `Release`:
/// the press and the release come to this program from the window system, and each move of the
/// real pointer meanwhile comes with the button held, as a hand's drag does. `Held` says whether
/// this program has taken the press (within 5 seconds).
class HeldButton {
public:
    HeldButton()
    {
        m_pressed =
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")}) == 0;
        m_held =
            m_pressed && QTest::qWaitFor([] { return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); }, 5000);
    }
    ~HeldButton() { Release(); }
    HeldButton(const HeldButton&) = delete;
    HeldButton& operator=(const HeldButton&) = delete;
    bool Held() const { return m_held; }
    /// Lets the button go; whether this program has taken the release (within 5 seconds).
    bool Release()
    {
        if (!m_pressed)
            return false;
        m_pressed = m_held = false;
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
        return QTest::qWaitFor([] { return !QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); }, 5000);
    }

private:
    bool m_pressed = false;
    bool m_held = false;
};

/// Watches the drags that come into this program's windows while it lives: what the last one
/// carried in (each format's bytes, as the window that took it read them) and the action its drop
/// ended with, `Qt::IgnoreAction` while no drop was taken, as the drag's source is told. The drop
/// is passed on to its window here, so that its answer can be read once the window has given it.
class DropWatch : public QObject {
public:
    DropWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~DropWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    DropWatch(const DropWatch&) = delete;
    DropWatch& operator=(const DropWatch&) = delete;

    /// Forgets the drags seen so far.
    void Clear()
    {
        m_entered = false;
        m_dropped = false;
        m_action = Qt::IgnoreAction;
        m_proposed = Qt::IgnoreAction;
        m_payload.clear();
    }
    /// Whether a drag came into a window of this program.
    bool Entered() const { return m_entered; }
    /// Whether a drop came to a window of this program.
    bool Dropped() const { return m_dropped; }
    /// The action the last drop was taken with.
    Qt::DropAction Action() const { return m_action; }
    /// The action the last drop came with, from the keys held then.
    Qt::DropAction Proposed() const { return m_proposed; }
    QStringList Formats() const { return m_payload.keys(); }
    QByteArray Data(const QString& format) const { return m_payload.value(format); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_passing || !watched->isWindowType())
            return false;
        if (event->type() == QEvent::DragEnter) {
            Clear();
            m_entered = true;
            if (const QMimeData* mime = static_cast<QDropEvent*>(event)->mimeData())
                for (const QString& format : mime->formats())
                    m_payload.insert(format, mime->data(format));
            return false;
        }
        if (event->type() != QEvent::Drop)
            return false;
        auto* drop = static_cast<QDropEvent*>(event);
        m_dropped = true;
        m_proposed = drop->proposedAction();
        m_passing = true;
        QCoreApplication::sendEvent(watched, event);
        m_passing = false;
        m_action = drop->isAccepted() ? drop->dropAction() : Qt::IgnoreAction;
        return true;
    }

private:
    bool m_passing = false;
    bool m_entered = false;
    bool m_dropped = false;
    Qt::DropAction m_action = Qt::IgnoreAction;
    Qt::DropAction m_proposed = Qt::IgnoreAction;
    QMap<QString, QByteArray> m_payload;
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
