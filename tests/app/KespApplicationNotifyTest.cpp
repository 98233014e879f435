/*
 * Sends hand-made events through the running KespApplication and checks what comes out at the
 * other end. The gesture cases replay a list of steps on a recording widget and compare what the
 * widget received with what the case lists as delivered. The close test sends close events to the
 * application object itself and follows them to the main window, or to the application once that
 * window is gone. Both rely on the one application object that exists for the whole test run, so
 * each test has to leave its state as it found it.
 */
#include "common/application/KespApplication.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using kesp::ui::common::KespApplication;

namespace {

// Gives null when the running application object is of another class, which is why the close test
// asserts on it before use.
KespApplication* App() { return qobject_cast<KespApplication*>(QCoreApplication::instance()); }

// Writes down the mouse and context-menu events that reach it, as "LP" (left press), "RR"
// (right release), "CM" and so on.
class Recorder : public QWidget {
public:
    std::vector<std::string> received;

protected:
    void mousePressEvent(QMouseEvent* e) override { received.push_back(Name("P", e->button())); }
    void mouseReleaseEvent(QMouseEvent* e) override { received.push_back(Name("R", e->button())); }
    void contextMenuEvent(QContextMenuEvent*) override { received.push_back("CM"); }

private:
    static std::string Name(const char* what, Qt::MouseButton button)
    {
        // The button letter comes first: a right press gives "RP". Buttons other than left and
        // right all become "M".
        return std::string(button == Qt::LeftButton ? "L" : button == Qt::RightButton ? "R" : "M") + what;
    }
};

// One step of a gesture: what is sent and which buttons are held once it happened.
struct Step {
    enum Kind { Press, Release, ContextMenu, Drop, DragLeave } kind;
    // Only presses and releases use this; the cases pass Qt::NoButton for the other kinds.
    Qt::MouseButton button;
    // Used for presses, releases and drops. A right press with the left still down therefore
    // carries both buttons, and the matching right release carries only the left.
    Qt::MouseButtons held;
};

struct GestureCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits only.
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> delivered;
};

// sendEvent delivers at once and passes through the application's notify, so the application can
// hold an event back before the widget sees it. It also means that events on the stack are enough,
// since nothing is queued.
void Send(QWidget* target, const Step& step)
{
    const QPointF pos(5, 5);
    switch (step.kind) {
    case Step::Press:
    case Step::Release: {
        QMouseEvent e(step.kind == Step::Press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, pos,
                      target->mapToGlobal(pos.toPoint()), step.button, step.held, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
        break;
    }
    case Step::ContextMenu: {
        QContextMenuEvent e(QContextMenuEvent::Mouse, pos.toPoint(), target->mapToGlobal(pos.toPoint()));
        QApplication::sendEvent(target, &e);
        break;
    }
    case Step::Drop: {
        // Declared before the event because QDropEvent keeps only a pointer to the data.
        QMimeData data;
        data.setText(QStringLiteral("dropped"));
        QDropEvent e(pos, Qt::CopyAction, &data, step.held, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
        break;
    }
    case Step::DragLeave: {
        QDragLeaveEvent e;
        QApplication::sendEvent(target, &e);
        break;
    }
    }
}

const Qt::MouseButtons kNone = Qt::NoButton;
const Qt::MouseButtons kLeft = Qt::LeftButton;
const Qt::MouseButtons kRight = Qt::RightButton;
const Qt::MouseButtons kBoth = Qt::LeftButton | Qt::RightButton;

class LeftDragGuard : public ::testing::TestWithParam<GestureCase> { };

TEST_P(LeftDragGuard, SwallowsOtherButtonsWhileTheLeftIsHeld)
{
    Recorder widget;
    widget.resize(100, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));

    for (const Step& step : GetParam().steps)
        Send(&widget, step);
    EXPECT_EQ(widget.received, GetParam().delivered);
    // The flag is read through a static function and does not belong to the widget. If a case left
    // it set, the next case would start in the middle of a drag.
    EXPECT_FALSE(KespApplication::LeftDragInProgress());
}

// In the first case the right press, context menu and right release between "LP" and "LR" are
// missing from the delivered list, and the same three arrive once the left is up. After a drop,
// the right press is delivered although it reports both buttons held, so the held buttons alone do
// not make a drag. In the fourth case the right press reports the left as no longer held, which
// ends the drag without any left release, and that press is itself delivered.
INSTANTIATE_TEST_SUITE_P(
    Gestures, LeftDragGuard,
    ::testing::Values(GestureCase{"RightClickDuringLeftDrag",
                                  {{Step::Press, Qt::LeftButton, kLeft},
                                   {Step::Press, Qt::RightButton, kBoth},
                                   {Step::ContextMenu, Qt::NoButton, kBoth},
                                   {Step::Release, Qt::RightButton, kLeft},
                                   {Step::Release, Qt::LeftButton, kNone},
                                   {Step::Press, Qt::RightButton, kRight},
                                   {Step::ContextMenu, Qt::NoButton, kRight},
                                   {Step::Release, Qt::RightButton, kNone}},
                                  {"LP", "LR", "RP", "CM", "RR"}},
                      GestureCase{"DropEndsTheLeftDrag",
                                  {{Step::Press, Qt::LeftButton, kLeft},
                                   {Step::Drop, Qt::NoButton, kNone},
                                   {Step::Press, Qt::RightButton, kBoth},
                                   {Step::Release, Qt::RightButton, kLeft},
                                   {Step::Release, Qt::LeftButton, kNone}},
                                  {"LP", "RP", "RR", "LR"}},
                      GestureCase{"DragLeaveEndsTheLeftDrag",
                                  {{Step::Press, Qt::LeftButton, kLeft},
                                   {Step::DragLeave, Qt::NoButton, kNone},
                                   {Step::Press, Qt::MiddleButton, Qt::LeftButton | Qt::MiddleButton},
                                   {Step::Release, Qt::MiddleButton, kNone}},
                                  {"LP", "MP", "MR"}},
                      GestureCase{"PressWithoutTheLeftHeldEndsTheLeftDrag",
                                  {{Step::Press, Qt::LeftButton, kLeft},
                                   {Step::Press, Qt::RightButton, kRight},
                                   {Step::Release, Qt::RightButton, kNone}},
                                  {"LP", "RP", "RR"}},
                      GestureCase{"RightAloneIsDelivered",
                                  {{Step::Press, Qt::RightButton, kRight},
                                   {Step::ContextMenu, Qt::NoButton, kRight},
                                   {Step::Release, Qt::RightButton, kNone}},
                                  {"RP", "CM", "RR"}}),
    [](const ::testing::TestParamInfo<GestureCase>& info) { return std::string(info.param.name); });

// A main window whose close can be refused.
class MainWindow : public QWidget {
public:
    bool allowClose = false;

protected:
    // An accepted close makes QWidget hide the window, while a refused one leaves it visible; the
    // test reads the outcome from that.
    void closeEvent(QCloseEvent* e) override { e->setAccepted(allowClose); }
};

class CloseCounter : public QObject {
public:
    int closes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // A filter on the application object sees the events of other objects too, so the window's
        // own close event would be counted without this comparison.
        if (watched == QCoreApplication::instance() && e->type() == QEvent::Close)
            ++closes;
        // Returning false lets the event go on, so counting does not change the outcome.
        return false;
    }
};

TEST(KespApplicationClose, ClosesThroughTheMainWindowAndRespectsARefusal)
{
    ASSERT_NE(App(), nullptr);
    // On the heap because the test deletes it halfway through to see the application forget it.
    auto* window = new MainWindow;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    App()->SetMainWindow(window);
    CloseCounter counter;
    App()->installEventFilter(&counter);

    QCloseEvent refused;
    EXPECT_FALSE(QApplication::sendEvent(App(), &refused));
    // A new event starts out accepted, so false here shows that the window's refusal was carried
    // back to the event sent to the application.
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_TRUE(window->isVisible());

    window->allowClose = true;
    QCloseEvent accepted;
    EXPECT_TRUE(QApplication::sendEvent(App(), &accepted));
    EXPECT_TRUE(accepted.isAccepted());
    EXPECT_FALSE(window->isVisible());
    // Handled through the window, the close never reached the application itself.
    EXPECT_EQ(counter.closes, 0);

    // With the window deleted, the application's pointer to it has to read null, and the next
    // close goes to the application itself. That is the one close the counter sees.
    delete window;
    EXPECT_EQ(App()->MainWindow(), nullptr);
    QCloseEvent plain;
    QApplication::sendEvent(App(), &plain);
    EXPECT_EQ(counter.closes, 1);
    // The application outlives this test, so the local filter is taken off before it goes out of
    // scope.
    App()->removeEventFilter(&counter);
}

} // namespace
