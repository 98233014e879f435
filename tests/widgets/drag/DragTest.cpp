#include "widgets/Drag.h"

#include "../WindowInput.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using kesp::ui::common::Drag;

namespace {

bool DragInProgress() { return qApp->property("drag-in-progress").toBool(); }

/// Records the application's drag state at each drag event it receives.
class DropTarget : public QWidget {
public:
    DropTarget() { setAcceptDrops(true); }
    int enters = 0;
    bool inProgressAtEnter = false;
    bool inProgressAtDrop = true;
    QString dropped;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        ++enters;
        inProgressAtEnter = DragInProgress();
        event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        inProgressAtDrop = DragInProgress();
        dropped = event->mimeData()->text();
        event->acceptProposedAction();
    }
};

TEST(Drag, DragInProgressFromTheFirstEnterUntilTheDrop)
{
    auto window = std::make_unique<QWidget>();
    // The drop target is found by the X server, which the other GUI test programs share:
    // keep to a corner where their windows seldom are, and on top.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window->setGeometry(QRect(screen.bottomRight() - QPoint(330, 230), QSize(300, 200)));
    auto* layout = new QVBoxLayout(window.get());
    auto* source = new QWidget(window.get());
    auto* target = new DropTarget;
    layout->addWidget(source);
    layout->addWidget(target);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->raise();
    qApp->setProperty("drag-in-progress", false);

    QPointer<Drag> drag = new Drag(source);
    EXPECT_EQ(drag->pixmap().size(), QSize(1, 1));
    EXPECT_EQ(drag->pixmap().toImage().pixelColor(0, 0).alpha(), 0);
    auto* data = new QMimeData;
    data->setText("clip 7");
    drag->setMimeData(data);

    bool inProgressWhileOver = false;
    QTimer::singleShot(50, window.get(), [&] {
        zdtest::Move(target, target->rect().center());
        QTest::qWait(50);
        zdtest::Move(target, target->rect().center() + QPoint(3, 3));
        QTest::qWait(50);
        inProgressWhileOver = DragInProgress();
        zdtest::Release(target, target->rect().center() + QPoint(3, 3));
    });
    // Never hang the run: give up the drag when the window system does not deliver it.
    QTimer::singleShot(5000, window.get(), [&] { QTest::keyClick(window->windowHandle(), Qt::Key_Escape); });
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);

    EXPECT_EQ(action, Qt::CopyAction);
    EXPECT_GE(target->enters, 1);
    EXPECT_TRUE(target->inProgressAtEnter);
    EXPECT_TRUE(inProgressWhileOver);
    EXPECT_FALSE(target->inProgressAtDrop);
    EXPECT_EQ(target->dropped, "clip 7");
    EXPECT_FALSE(DragInProgress());
    // The window system may keep the drag until the drop transaction is over; at the latest
    // it goes with its source.
    window.reset();
    EXPECT_TRUE(drag.isNull());
    EXPECT_FALSE(DragInProgress());
}

TEST(Drag, DestroyingTheDragEndsTheState)
{
    QObject source;
    auto* drag = new Drag(&source);
    QWidget receiver;
    receiver.setAcceptDrops(true);
    QMimeData data;
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&receiver, &enter);
    EXPECT_TRUE(DragInProgress());
    delete drag;
    EXPECT_FALSE(DragInProgress());
    QDragEnterEvent after(QPoint(1, 1), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&receiver, &after);
    EXPECT_FALSE(DragInProgress()) << "no filter is left behind";
}

} // namespace
