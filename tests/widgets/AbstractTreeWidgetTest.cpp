/*
 * Drives a tree widget with real mouse and key events and checks its rubber band, its scrolling
 * near the edges, its handling of navigation keys and Tab, and the overlay on top of it. The band
 * tests share a fixture with a 200 x 200 tree of 100 rows, whose subclass records each band
 * rectangle instead of selecting items. Mouse positions are viewport coordinates, and the expected
 * rectangles and scroll values are worked out from the tree's real sizes, as these depend on the
 * style.
 */
#include "widgets/AbstractTreeWidget.h"
#include "widgets/TreeWidgetOverlay.h"

#include "WindowInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QRubberBand>
#include <QScrollBar>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using kesp::ui::common::AbstractTreeWidget;

namespace {

/// A tree whose every press may start a rubber band; it records the band's rectangles.
class BandTree : public AbstractTreeWidget {
public:
    // Gets one entry per reported band, so last() is the band after the latest move.
    QList<QRect> bands;

protected:
    // The base class is not called, so a band changes no selection in these tests.
    void SelectInRubberBand(const QRect& rect) override { bands.append(rect); }
    bool CanStartRubberBand(const QPoint&) override { return true; }
};

class TreeBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree = std::make_unique<BandTree>();
        tree->setGeometry(300, 200, 200, 200);
        for (int i = 0; i < 100; ++i)
            tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QString("item %1").arg(i, 3, 10, QChar('0'))}));
        tree->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
        // The scroll tests mean nothing unless the rows overflow the view.
        ASSERT_GT(tree->verticalScrollBar()->maximum(), 0);
    }

    // A scroll area gets its mouse events on the viewport, not on the widget itself.
    QWidget* Viewport() const { return tree->viewport(); }

    std::unique_ptr<BandTree> tree;
};

TEST_F(TreeBase, RubberBandStaysWithinTheScrollRange)
{
    tree->verticalScrollBar()->setValue(0);
    zdtest::Press(Viewport(), QPoint(50, 60));
    ASSERT_TRUE(tree->RubberBand()->isVisible());
    zdtest::Move(Viewport(), QPoint(100, -30));
    ASSERT_FALSE(tree->bands.isEmpty());
    // The pointer is 30 pixels above the view, but with the bar at 0 there is no content up there,
    // so the band ends at 0.
    EXPECT_EQ(tree->bands.last().top(), 0);
    zdtest::Release(Viewport(), QPoint(100, -30));
    EXPECT_FALSE(tree->RubberBand()->isVisible());
    EXPECT_FALSE(tree->IsAutoScrolling());

    tree->bands.clear();
    QScrollBar* bar = tree->verticalScrollBar();
    // At the maximum nothing can scroll further down, so the press point stays at y = 60 and the
    // band's lower end is cut off.
    bar->setValue(bar->maximum());
    zdtest::Press(Viewport(), QPoint(50, 60));
    zdtest::Move(Viewport(), QPoint(100, 400));
    ASSERT_FALSE(tree->bands.isEmpty());
    // A hidden bar counts as -1, not 0. The bottom expected below is then 200 - 1 + 1 = 200 for
    // the 200 pixel high tree.
    const int h = tree->horizontalScrollBar()->isVisible() ? tree->horizontalScrollBar()->height() : -1;
    EXPECT_EQ(tree->bands.last().bottom(), (tree->height() - 1) - h);
    EXPECT_EQ(tree->bands.last().top(), 60);
    zdtest::Release(Viewport(), QPoint(100, 400));
}

TEST_F(TreeBase, TheBandsStartCornerFollowsTheContentAsItScrolls)
{
    QScrollBar* bar = tree->verticalScrollBar();
    bar->setValue(100);
    zdtest::Press(Viewport(), QPoint(50, 100));
    // Scrolls between press and move. The content goes up by 30 pixels and the band's start with
    // it, from y = 100 to 70.
    bar->setValue(130);
    zdtest::Move(Viewport(), QPoint(120, 150));
    ASSERT_FALSE(tree->bands.isEmpty());
    EXPECT_EQ(tree->bands.last().topLeft(), QPoint(50, 70));
    zdtest::Release(Viewport(), QPoint(120, 150));
}

TEST_F(TreeBase, NoBandForTheRightButtonOrInSingleSelection)
{
    zdtest::Press(Viewport(), QPoint(50, 60), Qt::RightButton);
    EXPECT_FALSE(tree->RubberBand()->isVisible());
    zdtest::Release(Viewport(), QPoint(50, 60), Qt::RightButton);

    // Within the drag distance, so that no drag of the pressed item starts.
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    zdtest::Press(Viewport(), QPoint(50, 60));
    zdtest::Move(Viewport(), QPoint(53, 62));
    EXPECT_FALSE(tree->RubberBand()->isVisible());
    EXPECT_TRUE(tree->bands.isEmpty());
    zdtest::Release(Viewport(), QPoint(53, 62));
}

TEST_F(TreeBase, AutoScrollStepFollowsTheDistanceIntoTheEdgeZone)
{
    QScrollBar* bar = tree->verticalScrollBar();
    const struct {
        int y;
        // The upper zone is 40 pixels deep and the distance is y - 40: -20 for y = 20 and -50 for
        // y = -10, above the tree. In the middle it is 0 and nothing scrolls.
        int distance; // signed distance into the edge zone
    } rows[] = {{-10, -50}, {20, -20}, {100, 0}};
    for (const auto& row : rows) {
        // Each row starts from the same value, since the step before has moved the bar.
        bar->setValue(500);
        const int before = bar->value();
        tree->AutoScrollStep(QPoint(100, row.y));
        const double ratio = double(Viewport()->height()) / tree->height();
        // The whole sum is cut to an integer, not the step alone. With a ratio of 0.99 and a
        // distance of -20 the sum is 500 - 5.94 = 494.06, so 494; cutting the step first would
        // give 495.
        EXPECT_EQ(bar->value(), static_cast<int>(before + ratio * row.distance * 0.3)) << row.y;
    }
    bar->setValue(500);
    const int h = tree->horizontalScrollBar()->isVisible() ? tree->horizontalScrollBar()->height() : -1;
    // The top of the lower zone, 40 pixels above the bottom edge or above the horizontal bar if it
    // shows. The pointer goes 30 pixels into it, which scrolls down.
    const int lower = tree->height() - 40 - h;
    tree->AutoScrollStep(QPoint(100, lower + 30));
    EXPECT_EQ(bar->value(), static_cast<int>(500 + double(Viewport()->height()) / tree->height() * 30 * 0.3));
}

TEST_F(TreeBase, HoldingTheBandAboveTheTopScrollsUpEveryTick)
{
    QScrollBar* bar = tree->verticalScrollBar();
    bar->setValue(300);
    zdtest::Press(Viewport(), QPoint(50, 100));
    zdtest::Move(Viewport(), QPoint(60, -10));
    EXPECT_TRUE(tree->IsAutoScrolling());
    // No more mouse events are sent while this waits. One step at y = -10 is at most 50 x 0.3 =
    // 15, so getting from 300 below 280 takes at least two.
    QTRY_VERIFY(bar->value() < 280);
    // Back in the middle, outside both zones, the scrolling has to stop although the button is
    // still held.
    zdtest::Move(Viewport(), QPoint(60, 100));
    EXPECT_FALSE(tree->IsAutoScrolling());
    zdtest::Release(Viewport(), QPoint(60, 100));
}

TEST_F(TreeBase, NavigationKeysAreLeftToTheParent)
{
    // A row with neighbours on both sides, so that each of the keys would move the current item if
    // the tree handled it.
    tree->setCurrentItem(tree->topLevelItem(3));
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown}) {
        QTest::keyClick(tree.get(), key);
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(3)) << key;
    }
    QTest::keyClick(tree.get(), Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A must not select all 100 rows; only the current one stays selected.
    EXPECT_EQ(tree->selectedItems().size(), 1);
}

TEST(TreeTabOrder, TabWalksTheRowEditorsOnly)
{
    auto tree = std::make_unique<AbstractTreeWidget>();
    tree->setGeometry(300, 200, 260, 200);
    // Keeps the rows in the order of insertion, which is the Tab order expected below.
    tree->setSortingEnabled(false);
    for (int i = 0; i < 5; ++i)
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i)}));
    auto* first = new QLineEdit;
    auto* readOnly = new QLineEdit;
    readOnly->setReadOnly(true);
    auto* spin = new QSpinBox;
    auto* last = new QLineEdit;
    // Rows 0, 2 and 3 get editors that can be used, row 1 a read-only one that Tab has to skip,
    // and row 4 none. The tree takes ownership of the widgets.
    tree->setItemWidget(tree->topLevelItem(0), 0, first);
    tree->setItemWidget(tree->topLevelItem(1), 0, readOnly);
    tree->setItemWidget(tree->topLevelItem(2), 0, spin);
    tree->setItemWidget(tree->topLevelItem(3), 0, last);
    tree->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
    // Without an active window there is no focus widget and the key clicks would have no target.
    QApplication::setActiveWindow(tree.get());
    first->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), first);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(spin->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(last->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(first->hasFocus()) << "wraps to the first editor";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(last->hasFocus());
}

TEST(TreeTabOrder, WithoutEditorsTabKeepsTheFocus)
{
    auto tree = std::make_unique<AbstractTreeWidget>();
    tree->setGeometry(300, 200, 200, 200);
    tree->addTopLevelItem(new QTreeWidgetItem(QStringList{"only"}));
    tree->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
    QApplication::setActiveWindow(tree.get());
    tree->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), tree.get());
    // With no editor to go to, Tab must not leave the tree either.
    QTest::keyClick(tree.get(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tree.get());
}

TEST(TreeOverlay, CoversTheTreeAndLetsTheMouseThrough)
{
    auto tree = std::make_unique<AbstractTreeWidget>();
    tree->resize(220, 180);
    tree->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
    EXPECT_EQ(tree->Overlay()->size(), QSize(220, 180));
    EXPECT_TRUE(tree->Overlay()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(tree->Overlay()->property("accept-drop").toBool());
    tree->resize(240, 150);
    // Polls, because the overlay may take on the new size only once the events have been
    // processed.
    QTRY_COMPARE(tree->Overlay()->size(), QSize(240, 150));
}

} // namespace
