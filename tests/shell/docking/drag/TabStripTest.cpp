// Tabs in a strip: reordering by drops, moves between containers, the ghost preview, foreign
// drags and the automatic scrolling during a drag.

#include "DockingFixture.h"

#include <QCursor>
#include <QDataStream>
#include <QToolButton>

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <cmath>

using namespace docktest;

namespace {

/// Spacer widths of a strip, in item order.
std::vector<int> SpacerWidths(TabLayout* layout)
{
    std::vector<int> widths;
    // SpacerAt gives null for an item that is a tab, so tabs are skipped and three tabs give four
    // widths.
    for (int i = 0; i < layout->count(); ++i)
        if (TabSpacer* spacer = layout->SpacerAt(i))
            widths.push_back(spacer->Width());
    return widths;
}

} // namespace

TEST_F(DockingTest, StripAlternatesSpacersAndTabs)
{
    Fill(containers[0], "ABC");
    TabLayout* layout = containers[0]->bar->Layout();
    // Each of the three tabs has a spacer on both sides and neighbours share one: 2 * 3 + 1 = 7
    // items, with spacers at the even indices.
    ASSERT_EQ(layout->count(), 7);
    for (int i = 0; i < layout->count(); ++i)
        EXPECT_EQ(layout->SpacerAt(i) != nullptr, i % 2 == 0) << i;
    // The two end spacers are closed at 0; only those between two tabs keep the 3 px gap.
    EXPECT_EQ(SpacerWidths(layout), (std::vector<int>{0, 3, 3, 0}));
    EXPECT_EQ(containers[0]->Order(), "ABC");
    // A tab inserted at a spacer's index comes right after a new spacer and before that one.
    panels.push_back(std::make_unique<TestPanel>(common::PanelTypeHistory, "X"));
    // The items are spacer 0, A 1, spacer 2, B 3 and so on, so index 2 is the gap between A and B.
    // The test's panels vector keeps ownership of the panel; Add is passed a bare pointer.
    containers[0]->Add(2, panels.back().get());
    EXPECT_EQ(containers[0]->Order(), "AXBC");
    EXPECT_EQ(SpacerWidths(layout), (std::vector<int>{0, 3, 3, 3, 0}));
}

TEST_F(DockingTest, DroppingATabOfTheSameStripReordersIt)
{
    // leftHalf picks the half of the target that is hit: left means before the target, right means
    // after it. order is the strip expected after the drop.
    struct Row {
        const char* dragged;
        const char* target;
        bool leftHalf;
        const char* order;
    };
    const Row rows[] = {
        {"C", "A", true, "CAB"}, // before the first tab
        {"A", "C", false, "BCA"}, // after the last tab
        {"A", "B", true, "ABC"}, // already there
        {"C", "B", false, "ABC"}, // already there
        {"B", "A", true, "BAC"},
    };
    Show();
    for (const Row& row : rows) {
        // A copy, so that removing panels cannot disturb the list being walked.
        const auto old = containers[0]->panels;
        for (const auto& panel : old)
            containers[0]->Remove(panel);
        // Widgets queued with deleteLater are destroyed here. A plain processEvents does not
        // deliver these events at this loop level, and old tabs could linger into the next row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Fill(containers[0], "ABC");
        // Lets the layout place the new tabs, since target->width() below decides which half is
        // hit.
        QCoreApplication::processEvents();
        Tab* dragged = TabTitled(containers[0], row.dragged);
        Tab* target = TabTitled(containers[0], row.target);
        ASSERT_TRUE(dragged && target);
        std::vector<int> hovering;
        // The lambda runs while the drag is under way. If no drag could be started it does not
        // run, so the result is asserted before anything it recorded is used.
        const bool ran = DuringDragOf(dragged, [&] {
            std::unique_ptr<QMimeData> data(dragged->CreateMimeData());
            const QPoint at(row.leftHalf ? 2 : target->width() - 2, 5);
            // With false the drag only hovers; with true it also drops. The widths are read
            // between the two because the drop closes any ghost again.
            SendDrag(target, at, data.get(), false);
            hovering = SpacerWidths(containers[0]->bar->Layout());
            SendDrag(target, at, data.get(), true);
        });
        ASSERT_TRUE(ran) << "the window system ran no drag";
        EXPECT_EQ(containers[0]->Order(), row.order) << row.dragged << " on " << row.target;
        // requests is not cleared between rows, so a request from one row would fail the later
        // rows too.
        EXPECT_TRUE(requests.empty()) << "a reorder sends no request";
        // Wrapped in std::string because comparing two char pointers would compare addresses, not
        // text.
        if (std::string(row.order) == "ABC") {
            EXPECT_EQ(hovering, (std::vector<int>{0, 3, 3, 0})) << "no ghost where the tab already is";
        }
        EXPECT_EQ(SpacerWidths(containers[0]->bar->Layout()), (std::vector<int>{0, 3, 3, 0}));
        EXPECT_FALSE(dragged->IsGhost());
    }
}

TEST_F(DockingTest, GhostWidthsAndImagePositions)
{
    Fill(containers[0], "ABC");
    Show();
    TabLayout* layout = containers[0]->bar->Layout();
    Tab* b = TabTitled(containers[0], "B");
    Tab* a = TabTitled(containers[0], "A");
    Tab* c = TabTitled(containers[0], "C");
    // Read after Show, when the tab has its laid-out width. The ghost spacers are expected to grow
    // by exactly this much.
    const int w = b->width();
    struct Probe {
        std::vector<int> widths;
        std::vector<int> offsets;
    };
    auto probe = [&] {
        Probe p;
        for (int i = 0; i < layout->count(); ++i) {
            if (TabSpacer* s = layout->SpacerAt(i)) {
                p.widths.push_back(s->Width());
                // A spacer without a ghost gets -1, which keeps the offsets in step with the
                // widths.
                p.offsets.push_back(s->IsGhost() ? s->ImageOffset() : -1);
            }
        }
        return p;
    };
    Probe beforeFirst, afterLast, between;
    ASSERT_TRUE(DuringDragOf(b, [&] {
        std::unique_ptr<QMimeData> data(b->CreateMimeData());
        SendDrag(a, QPoint(1, 5), data.get(), false);
        beforeFirst = probe();
        // Same drag, new place: the first spacer must close again as the last one opens, so at
        // most one ghost is open at a time.
        SendDrag(c, QPoint(c->width() - 1, 5), data.get(), false);
        afterLast = probe();
    }));
    // An end spacer holds the image and one 3 px gap towards its neighbour. A tab 80 px wide gives
    // 83, with the image at 0 before the first tab and at 3 after the last.
    EXPECT_EQ(beforeFirst.widths, (std::vector<int>{w + 3, 3, 3, 0}));
    EXPECT_EQ(beforeFirst.offsets, (std::vector<int>{0, -1, -1, -1}));
    EXPECT_EQ(afterLast.widths, (std::vector<int>{0, 3, 3, w + 3}));
    EXPECT_EQ(afterLast.offsets, (std::vector<int>{-1, -1, -1, 3}));
    // A is dragged here because B already lies directly before C, and a place the tab already has
    // shows no ghost.
    ASSERT_TRUE(DuringDragOf(a, [&] {
        std::unique_ptr<QMimeData> data(a->CreateMimeData());
        SendDrag(c, QPoint(1, 5), data.get(), false);
        between = probe();
    }));
    const int aw = a->width();
    // Between two tabs the image has a gap on both sides: 3 + 80 + 3 = 86 for a tab 80 px wide,
    // with the image at 3.
    EXPECT_EQ(between.widths, (std::vector<int>{0, 3, aw + 6, 0}));
    EXPECT_EQ(between.offsets, (std::vector<int>{-1, -1, 3, -1}));
    // The drag ended without a drop: every strip resets its spacers.
    EXPECT_EQ(SpacerWidths(layout), (std::vector<int>{0, 3, 3, 0}));
}

TEST_F(DockingTest, ATabFromAnotherContainerMovesWithRemoveThenInsert)
{
    Fill(containers[0], "ABC");
    Fill(containers[1], "XY");
    Show();
    Tab* x = TabTitled(containers[1], "X");
    Tab* b = TabTitled(containers[0], "B");
    ASSERT_TRUE(DuringDragOf(x, [&] {
        std::unique_ptr<QMimeData> data(x->CreateMimeData());
        EXPECT_TRUE(SendDrag(b, QPoint(b->width() - 2, 5), data.get(), true));
    }));
    // The number is an item index, not a tab index. The right half of B (item 3) means the spacer
    // after it, item 4, so X lands between B and C.
    EXPECT_EQ(requests, (std::vector<std::string>{"remove", "insert 4"}));
    EXPECT_EQ(containers[0]->Order(), "ABXC");
    EXPECT_EQ(containers[1]->Order(), "Y");
}

TEST_F(DockingTest, TheFreeAreaTakesOnlyTabsOfOtherContainers)
{
    Fill(containers[0], "AB");
    Fill(containers[1], "XY");
    Show();
    TabViewport* viewport = containers[0]->bar->Viewport();
    const QPoint free(viewport->width() - 3, 5);
    // If the tabs filled the viewport, the point would hit a tab and not the free area.
    ASSERT_GT(viewport->width() - 3, containers[0]->bar->Layout()->sizeHint().width()) << "the strip has free room";
    Tab* a = TabTitled(containers[0], "A");
    Tab* y = TabTitled(containers[1], "Y");
    // Starts as true, so the check below passes only if the event really came back refused.
    bool ownAccepted = true;
    ASSERT_TRUE(DuringDragOf(a, [&] {
        std::unique_ptr<QMimeData> data(a->CreateMimeData());
        QDragEnterEvent enter(free, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        ownAccepted = enter.isAccepted();
    }));
    EXPECT_FALSE(ownAccepted);
    ASSERT_TRUE(DuringDragOf(y, [&] {
        std::unique_ptr<QMimeData> data(y->CreateMimeData());
        EXPECT_TRUE(SendDrag(viewport, free, data.get(), true));
    }));
    // Two tabs make five items, and item 4 is the last spacer: Y is appended.
    EXPECT_EQ(requests, (std::vector<std::string>{"remove", "insert 4"}));
    EXPECT_EQ(containers[0]->Order(), "ABY");
}

TEST_F(DockingTest, DropsOnTheScrollButtons)
{
    Fill(containers[0], "ABCDEFGH");
    Show(300);
    QScrollBar* scroll = containers[0]->bar->ScrollArea()->horizontalScrollBar();
    struct Row {
        const char* dragged;
        bool left;
        const char* order;
        size_t requests;
    };
    // The rows build on each other: the third moves A to the end, and the fourth starts from
    // BCDEFGHA. A tab already at the end in question sends nothing; a real move sends two
    // requests, even within one strip.
    const Row rows[] = {{"H", false, "ABCDEFGH", 0},
                        {"A", true, "ABCDEFGH", 0},
                        {"A", false, "BCDEFGHA", 2},
                        {"C", true, "CBDEFGHA", 2}};
    for (const Row& row : rows) {
        requests.clear();
        // Both buttons take drops only while they can scroll.
        scroll->setValue(scroll->maximum() / 2);
        ASSERT_TRUE(containers[0]->bar->ScrollLeftButton()->isEnabled());
        ASSERT_TRUE(containers[0]->bar->ScrollRightButton()->isEnabled());
        // Looked up again for each row, as an earlier move may have replaced the tab object.
        Tab* dragged = TabTitled(containers[0], row.dragged);
        QWidget* button = row.left ? static_cast<QWidget*>(containers[0]->bar->ScrollLeftButton())
                                   : static_cast<QWidget*>(containers[0]->bar->ScrollRightButton());
        ASSERT_TRUE(DuringDragOf(dragged, [&] {
            std::unique_ptr<QMimeData> data(dragged->CreateMimeData());
            SendDrag(button, QPoint(2, 2), data.get(), true);
        }));
        EXPECT_EQ(containers[0]->Order(), row.order) << row.dragged;
        EXPECT_EQ(requests.size(), row.requests) << row.dragged;
    }
}

TEST_F(DockingTest, DragsOfOtherProgramsAreIgnored)
{
    Fill(containers[0], "ABC");
    Fill(containers[1], "X");
    Show();
    TabLayout* layout = containers[0]->bar->Layout();
    Tab* a = TabTitled(containers[0], "A");
    Tab* c = TabTitled(containers[0], "C");
    Tab* x = TabTitled(containers[1], "X");
    // One of each kind of target: the outer tabs, a spacer between tabs and the viewport behind
    // them.
    const std::vector<QWidget*> targets = {a, c, layout->SpacerAt(2), containers[0]->bar->Viewport()};
    auto expectUnchanged = [&](const char* name) {
        EXPECT_EQ(SpacerWidths(layout), (std::vector<int>{0, 3, 3, 0})) << name;
        EXPECT_EQ(containers[0]->Order(), "ABC") << name;
        EXPECT_TRUE(requests.empty()) << name;
    };

    // A valid payload while no drag of this program runs (as from another instance): the
    // source is null, so no ghost and no move.
    QMimeData foreign;
    foreign.setData(DockingDrag::TabMimeType(), DockingDrag::WriteTabPayload(containers[1]->id, 40, 256));
    for (QWidget* target : targets)
        EXPECT_NO_THROW(SendDrag(target, QPoint(2, 5), &foreign, true));
    expectUnchanged("no source");

    // Payloads this program never writes, while one of its drags runs.
    struct Row {
        const char* name;
        QByteArray payload;
    };
    // The short payload states its length, because text read up to the first zero byte would be
    // empty and repeat the last row.
    const Row rows[] = {
        {"container id that is no identifier",
         [] {
             QByteArray bytes;
             QDataStream stream(&bytes, QIODevice::WriteOnly);
             stream << QStringLiteral("{not-an-id}") << qint32(40) << qint32(256);
             return bytes;
         }()},
        {"short payload", QByteArray("\x00\x00", 2)},
        {"empty payload", QByteArray()},
    };
    for (const Row& row : rows) {
        // X's drag gives a real source in another container, so a refusal must come from the
        // payload itself.
        ASSERT_TRUE(DuringDragOf(x, [&] {
            QMimeData data;
            data.setData(DockingDrag::TabMimeType(), row.payload);
            for (QWidget* target : targets) {
                // Starts as true, so a throw, which skips the assignment, fails the second check
                // too.
                bool accepted = true;
                EXPECT_NO_THROW(accepted = SendDrag(target, QPoint(2, 5), &data, true)) << row.name;
                EXPECT_FALSE(accepted) << row.name;
            }
        }));
        expectUnchanged(row.name);
    }
}

TEST_F(DockingTest, AutoScrollStepsDeepenTowardsTheEdges)
{
    Fill(containers[0], "ABCDEFGHIJKLMNOP");
    Show(500);
    TabBar* bar = containers[0]->bar;
    QScrollBar* scroll = bar->ScrollArea()->horizontalScrollBar();
    // The middle is then at least 50 from either end, so no step below is cut off by the scroll
    // range.
    ASSERT_GT(scroll->maximum(), 100) << "the strip is wider than the bar";
    const double ratio = double(bar->Viewport()->width()) / bar->width();
    const int w = bar->width();
    struct Row {
        int x;
        double step; // signed scroll per drag move
    };
    // The zone is 20 px deep at each edge and a step is ratio * depth * 0.2. At x = 5 the depth is
    // 15; at w - 21 it is just outside.
    const Row rows[] = {{5, -ratio * 15 * 0.2}, {0, -ratio * 20 * 0.2}, {w - 5, ratio * 15 * 0.2},
                        {w / 2, 0.0},           {w - 21, 0.0},          {19, -ratio * 1 * 0.2}};
    for (const Row& row : rows) {
        scroll->setValue(scroll->maximum() / 2);
        const int before = scroll->value();
        bar->Viewport()->AutoScrollAt(QPoint(row.x, 10));
        // The new position is truncated, not the step. With a ratio of 0.9 and a start of 200, x =
        // 5 gives 197.3, so 197, while w - 5 gives 202.7, so 202.
        EXPECT_EQ(scroll->value(), int(std::trunc(before + row.step))) << row.x;
    }
    // During a drag, each move over the strip scrolls by the real pointer's depth in the zone.
    Fill(containers[1], "X");
    Tab* x = TabTitled(containers[1], "X");
    scroll->setValue(scroll->maximum() / 2);
    const int before = scroll->value();
    std::vector<int> values;
    int step = 0;
    ASSERT_TRUE(DuringDragOf(x, [&] {
        const int width = bar->width();
        // Going right from a whole number, truncating the step alone gives the same result: 2.7
        // becomes 2 on each move.
        step = int(std::trunc(double(bar->Viewport()->width()) / width * 15 * 0.2));
        QCursor::setPos(bar->mapToGlobal(QPoint(width - 5, 12)));
        // The window system may move the pointer late. On a timeout this leaves the lambda with
        // values empty, and the final comparison fails.
        QTRY_VERIFY(bar->mapFromGlobal(QCursor::pos()).x() == width - 5);
        std::unique_ptr<QMimeData> data(x->CreateMimeData());
        TabSpacer* spacer = bar->Layout()->SpacerAt(2);
        // Enter comes first, as in a real drag. The expected values allow for no scrolling by the
        // enter itself.
        QDragEnterEvent enter(spacer->rect().center(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(spacer, &enter);
        for (int i = 0; i < 3; ++i) {
            QDragMoveEvent move(spacer->rect().center(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(spacer, &move);
            values.push_back(scroll->value());
        }
    }));
    // With a step of 0 the comparison below would pass without any scrolling.
    ASSERT_GT(step, 0);
    EXPECT_EQ(values, (std::vector<int>{before + step, before + 2 * step, before + 3 * step}));
}
