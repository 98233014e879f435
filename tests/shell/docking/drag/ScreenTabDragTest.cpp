/*
 * Drags panel tabs through the window system in a whole screen window and checks the signals sent,
 * the docking tree that results and which panel ends up active. DuringDragOf presses and moves the
 * mouse on the window to start a real drag, then runs a callback while that drag is open. The
 * callback hands the drop to its target with SendDrop, so the target is picked by the test and not
 * by the pointer position. Escape then ends the real drag, and the tests call Settle before they
 * compare the tree.
 */
#include "../ScreenFixture.h"

#include "shell/docking/DockingDrag.h"
#include "shell/docking/PanelOverlay.h"
#include "shell/docking/ScreenDropEdgeOverlay.h"
#include "shell/docking/Tab.h"
#include "shell/docking/TabBar.h"
#include "shell/docking/TabViewport.h"
#include "support/QtTestEnvironment.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QScrollArea>
#include <QTimer>

#include <functional>

using namespace screentest;

namespace {

// Starts a real drag of `tab` through the window system, runs `during` inside it and then
// ends the drag with Escape. False when no drag started.
bool DuringDragOf(QWidget* window, Tab* tab, const std::function<void()>& during)
{
    // Set after the callback has returned, so a true result means that a drag started and the
    // callback ran.
    bool ran = false;
    if (auto* viewport = qobject_cast<TabViewport*>(tab->parentWidget()))
        viewport->Bar()->ScrollArea()->ensureWidgetVisible(tab, 1, 1);
    // Both the press point at x 8 and the move target at x 38 must lie on a visible part of the
    // tab; the width above 40 leaves room for the second one.
    if (!QTest::qWaitFor([&] {
            return tab->width() > 40 && tab->visibleRegion().boundingRect().contains(QPoint(8, tab->height() / 2))
                && tab->visibleRegion().boundingRect().contains(QPoint(38, tab->height() / 2));
        }))
        return false;
    zdtest::ExpectQtMessage otherWindows(QStringLiteral("XCB error: 3 (BadWindow)"));
    QMetaObject::Connection started = QObject::connect(tab, &Tab::SignalEnableScreenDropOverlay, window, [&](bool on) {
        if (!on)
            return;
        // The zero delay puts the callback off until an event loop runs again, which is the one of
        // the open drag. The lambda uses this function's locals by reference, so it has to run
        // before the function returns.
        QTimer::singleShot(0, window, [&] {
            during();
            ran = true;
            QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        });
    });
    // Sends Escape after 5 seconds in case the drag is still open. Being a local, the timer stops
    // when the function returns.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, window,
                     [window] { QTest::keyClick(window->windowHandle(), Qt::Key_Escape); });
    guard.start(5000);
    // Mapped to window coordinates before the press, so the move and the release need nothing from
    // the tab.
    const QPoint start = tab->mapTo(window, QPoint(8, tab->height() / 2));
    // The drop may take the tab's container, and the tab, away.
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(window->windowHandle(), start + QPoint(30, 0));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, start + QPoint(30, 0));
    // Disconnecting by handle does not touch the tab, and Qt ignores a connection that is already
    // gone.
    QObject::disconnect(started);
    return ran;
}

// Delivers a whole drop synchronously. The enter has to come first, because Qt passes the move and
// the drop on to the widget that accepted it. No result is returned: callers check the signals and
// the tree.
void SendDrop(QWidget* target, const QPoint& pos, const QMimeData* data)
{
    QDragEnterEvent enter(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

} // namespace

TEST_F(ScreenTest, TabDroppedOnAContainersZoneMakesANewContainerBesideIt)
{
    Show();
    Container* media = ContainerOf(common::PanelTypeMedia);
    Container* viewer = ContainerOf(common::PanelTypeViewer);
    AbstractPanel* text = Panel(common::PanelTypeText);
    Tab* tab = media->GetTabBar()->TabOf(text->ID());
    ASSERT_NE(tab, nullptr);
    std::vector<std::string> order;
    QObject::connect(&Hub(), &common::SignalSlotController::SignalRemovePanel, window.get(),
                     [&](qvtl::QvID id, AbstractPanel* panel) {
                         order.push_back("remove");
                         EXPECT_EQ(id, media->ID());
                         EXPECT_EQ(panel, text);
                     });
    QObject::connect(&Hub(), &common::SignalSlotController::SignalCreateNewContainer, window.get(),
                     [&](qvtl::QvID id, int32_t zone, AbstractPanel* panel) {
                         order.push_back("create");
                         EXPECT_EQ(id, viewer->ID());
                         EXPECT_EQ(zone, 1);
                         EXPECT_EQ(panel, text);
                     });
    // Read inside the drag and checked after it, since the strips are expected to be hidden again
    // once the drag is over.
    bool stripsShown = false;
    ASSERT_TRUE(DuringDragOf(window.get(), tab, [&] {
        stripsShown = screen->EdgeOverlay(3)->isVisible();
        std::unique_ptr<QMimeData> data(tab->CreateMimeData());
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewer, &enter);
        SendDrop(viewer, viewer->Overlay()->ZoneRect(1).center(), data.get());
    })) << "the window system ran no drag";
    Settle();
    EXPECT_TRUE(stripsShown);
    EXPECT_EQ(order, (std::vector<std::string>{"remove", "create"}));
    // 128 stands in a container of its own right after C(32,2050,2057), whereas the tree in the
    // next test still has it in C(1,128).
    EXPECT_EQ(Tree(), "V[H[C(1)|C(32,2050,2057)|C(128)|C(4,2,2055,1024)]|C(2056)]");
    EXPECT_TRUE(text->IsActive());
    QTRY_VERIFY(!screen->EdgeOverlay(3)->isVisible());
}

TEST_F(ScreenTest, OnlyTabDroppedOnTheLeftStripDocksAlongTheLeftEdge)
{
    Show();
    // The Scopes panel opens in a container of its own at the right edge.
    screen->OpenPanel(common::PanelTypeScopes);
    Settle();
    AbstractPanel* start = Panel(common::PanelTypeScopes);
    Container* home = ContainerOf(common::PanelTypeScopes);
    Tab* tab = home->GetTabBar()->TabOf(start->ID());
    ASSERT_NE(tab, nullptr);
    ScreenDropEdgeOverlay* left = screen->EdgeOverlay(3);
    std::vector<std::string> order;
    // Compares the IDs while the signal is being handled, when the home container still exists. A
    // wrong argument is recorded as "?", which makes the comparison of the order fail.
    QObject::connect(left, &ScreenDropEdgeOverlay::RemovePanel, window.get(),
                     [&](qvtl::QvID id, AbstractPanel*) { order.push_back(id == home->ID() ? "remove" : "?"); });
    QObject::connect(
        left, &ScreenDropEdgeOverlay::DroppedPanelOntoScreenEdge, window.get(),
        [&](int32_t edge, AbstractPanel* panel) { order.push_back(edge == 3 && panel == start ? "dock" : "?"); });
    ASSERT_TRUE(DuringDragOf(window.get(), tab, [&] {
        std::unique_ptr<QMimeData> data(tab->CreateMimeData());
        // Its own container refuses the only tab.
        QDragEnterEvent self(QPoint(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(home, &self);
        EXPECT_FALSE(self.isAccepted());
        SendDrop(left, QPoint(1, 10), data.get());
    })) << "the window system ran no drag";
    Settle();
    EXPECT_EQ(order, (std::vector<std::string>{"remove", "dock"}));
    // C(2053) is the first child of the outermost row, so it runs along the whole left edge beside
    // everything else.
    EXPECT_EQ(Tree(), "H[C(2053)|V[H[C(1,128)|C(32,2050,2057)|C(4,2,2055,1024)]|C(2056)]]");
    EXPECT_TRUE(start->IsActive());
    // The dragged tab went with its container; the strips are hidden all the same.
    QTRY_VERIFY(!left->isVisible());
}
