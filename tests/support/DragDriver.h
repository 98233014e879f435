#pragma once

#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace zdtest {

/// A real drag and drop through the window system: a small source window starts `QDrag::exec`
/// with `mime` (taken); timers in the drag's own loop put the real pointer on `target` at `at`
/// in a few steps and release the button there. Escape ends a drag the window system never
/// delivered, so a run cannot hang. The drop action the drag ended with.
inline Qt::DropAction RealDrag(QWidget* target, const QPoint& at, QMimeData* mime,
                               Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction,
                               Qt::DropAction preferred = Qt::CopyAction)
{
    auto source = std::make_unique<QWidget>();
    source->setWindowFlag(Qt::FramelessWindowHint);
    source->setGeometry(4, 4, 40, 40);
    source->show();
    if (!QTest::qWaitForWindowExposed(source.get())) {
        delete mime;
        return Qt::IgnoreAction;
    }
    const QPoint global = target->mapToGlobal(at);
    QCursor::setPos(source->mapToGlobal(QPoint(20, 20)));
    QTest::qWaitFor([&] { return QCursor::pos() == source->mapToGlobal(QPoint(20, 20)); }, 5000);
    auto* drag = new QDrag(source.get());
    drag->setMimeData(mime);
    int step = 0;
    QTimer steer;
    steer.setInterval(100);
    QObject::connect(&steer, &QTimer::timeout, [&] {
        ++step;
        if (step <= 4) {
            // Towards the target, the last steps on it, so that it sees an enter and moves.
            QCursor::setPos(step < 3 ? global - QPoint(0, 3 - step) : global);
            return;
        }
        if (QCursor::pos() != global && step < 50)
            return;
        steer.stop();
        QWindow* window = target->window()->windowHandle();
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(global));
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout,
                     [target] { QTest::keyClick(target->window()->windowHandle(), Qt::Key_Escape); });
    steer.start();
    giveUp.start(20000);
    return drag->exec(actions, preferred);
}

} // namespace zdtest
