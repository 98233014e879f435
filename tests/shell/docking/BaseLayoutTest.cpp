// The fractional box layout: how it shares space (a table over the distribution), and the same
// rules on real widgets in a shown window.

#include "shell/docking/BaseLayout.h"

#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

using kesp::ui::BaseLayout;
using Record = BaseLayout::ChainRecord;

namespace {

// An item counts as expansive exactly when its stretch is above zero. Left at its default, the
// maximum sets no practical limit. The spacing is the gap after the item, so the last item of a
// chain has none.
Record Item(double stretch, int hint, int minimum, int maximum = BaseLayout::MaximumExtent, int spacing = 0,
            bool empty = false)
{
    Record r;
    r.stretch = stretch;
    r.sizeHint = hint;
    r.minimumSize = minimum;
    r.maximumSize = maximum;
    r.expansive = stretch > 0;
    r.empty = empty;
    r.spacing = spacing;
    return r;
}

// Expected sizes and positions hold one entry for each item of the chain, empty items included.
struct DistributionRow {
    const char* name;
    std::vector<Record> chain;
    int length;
    std::vector<int> sizes;
    std::vector<int> positions;
};

} // namespace

TEST(BaseLayout, DistributesSpaceByFractionalStretch)
{
    // Shares are rounded with the error carried on: 410 at 0.25 is 102.5, rounded to 103, which
    // leaves 307. Below the minimums the largest items are cut to a common cap: of 192, the items
    // 5 and 60 keep their minimums, the other 127 is split between two as 63 each, and the odd
    // pixel goes to the first of them, giving 64 and 63. Between minimum and hint the shortfall is
    // split evenly: 200 down to 150 takes 25 from each. Unclaimed space goes before, between and
    // after: 60 left over makes three parts of 20.
    const DistributionRow rows[] = {
        {"0.25 : 0.75 shares 1 : 3", {Item(0.25, 40, 10), Item(0.75, 40, 10)}, 400, {100, 300}, {0, 100}},
        {"rounding is carried to the next item", {Item(0.25, 0, 0), Item(0.75, 0, 0)}, 410, {103, 307}, {0, 103}},
        {"three thirds", {Item(1, 0, 0), Item(1, 0, 0), Item(1, 0, 0)}, 100, {33, 34, 33}, {0, 33, 67}},
        {"stretch 0 keeps its hint", {Item(0, 80, 20), Item(1, 50, 10)}, 300, {80, 220}, {0, 80}},
        {"a maximum caps its item", {Item(1, 10, 10, 60), Item(1, 10, 10)}, 300, {60, 240}, {0, 60}},
        {"below the minimums the largest share one cap",
         {Item(1, 10, 10, BaseLayout::MaximumExtent, 3), Item(1, 50, 50, BaseLayout::MaximumExtent, 3),
          Item(1, 100, 100)},
         106,
         {10, 45, 45},
         {0, 13, 61}},
        {"below the minimums with a remainder",
         {Item(1, 40, 40), Item(1, 40, 40), Item(1, 40, 40)},
         100,
         {34, 33, 33},
         {0, 34, 67}},
        {"the remainder is taken from the cut items only",
         {Item(1, 5, 5), Item(0, 90, 90), Item(0.5, 60, 60), Item(2, 120, 120)},
         192,
         {5, 64, 60, 63},
         {0, 5, 69, 129}},
        {"between minimum and hint every item gives up alike",
         {Item(0, 100, 50), Item(0, 100, 50)},
         150,
         {75, 75},
         {0, 75}},
        {"between minimum and hint an item stops at its minimum",
         {Item(0, 100, 90), Item(0, 100, 20)},
         150,
         {90, 60},
         {0, 90}},
        {"an empty item takes no gap",
         {Item(1, 0, 0, BaseLayout::MaximumExtent, 3), Item(1, 0, 0, 0, 0, true),
          Item(1, 0, 0, BaseLayout::MaximumExtent, 3), Item(1, 0, 0)},
         96,
         {30, 0, 30, 30},
         {0, 33, 33, 66}},
        {"space nobody takes is spread around the items",
         {Item(0, 20, 20, 20), Item(0, 20, 20, 20)},
         100,
         {20, 20},
         {20, 60}},
    };
    for (const DistributionRow& row : rows) {
        // DistributeSpace writes its results into the records it is given, so each row is copied
        // and the table stays constant.
        std::vector<Record> chain = row.chain;
        BaseLayout::DistributeSpace(chain, 0, row.length);
        std::vector<int> sizes;
        std::vector<int> positions;
        for (const Record& r : chain) {
            sizes.push_back(r.size);
            positions.push_back(r.position);
        }
        EXPECT_EQ(sizes, row.sizes) << row.name;
        EXPECT_EQ(positions, row.positions) << row.name;
    }
}

TEST(BaseLayout, BelowTheMinimumsSizesAndGapsFillTheLength)
{
    // The minimums add up to 275 and the gaps to 6, so each length tried, 30 to 198, is too short.
    // Even at 30 the three larger items share 19 pixels, about 6 each, so the cap never falls to
    // the 5 of the smallest item.
    for (int length = 30; length < 200; length += 7) {
        std::vector<Record> chain = {Item(1, 5, 5, BaseLayout::MaximumExtent, 2), Item(0, 90, 90, 600, 2),
                                     Item(0.5, 60, 60, BaseLayout::MaximumExtent, 2), Item(2, 120, 120)};
        BaseLayout::DistributeSpace(chain, 0, length);
        const int sum =
            std::accumulate(chain.begin(), chain.end(), 0, [](int s, const Record& r) { return s + r.size; });
        // Three gaps of 2 lie between the four items. Pixels lost or gained in rounding would show
        // up here.
        EXPECT_EQ(sum + 6, length) << length;
        EXPECT_EQ(chain[0].size, 5) << "the smallest keeps its minimum at " << length;
        EXPECT_EQ(chain.back().position + chain.back().size, length) << length;
    }
}

namespace {

/// A shown top-level window with a horizontal BaseLayout; closed at the end of the test.
class BaseLayoutWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        // Belongs to the window, so resetting the window also destroys it and leaves this pointer
        // dangling.
        m_layout = new BaseLayout(m_window.get());
    }
    void TearDown() override { m_window.reset(); }

    // The index -1 appends, so children stand in the order of the calls. The minimum is set before
    // insertion because the layout caches sizes and does not notice a later change of it by
    // itself.
    QWidget* AddChild(double stretch, int minimumWidth = 0)
    {
        auto* child = new QWidget;
        child->setMinimumWidth(minimumWidth);
        m_layout->InsertWidget(-1, child, stretch);
        return child;
    }

    void Show(int width, int height)
    {
        m_window->resize(width, height);
        m_window->show();
        // A fatal assertion leaves this helper alone; the calling test goes on after it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    std::unique_ptr<QWidget> m_window;
    BaseLayout* m_layout = nullptr;
};

} // namespace

TEST_F(BaseLayoutWindowTest, RealWidgetsShareTheWindowByStretch)
{
    m_layout->SetSpacing(4);
    m_layout->SetMargins(2, 3, 2, 1);
    QWidget* quarter = AddChild(0.25);
    QWidget* hidden = AddChild(1.0);
    // Hidden explicitly, so showing the window does not bring it up. If it were counted, its
    // stretch of 1.0 would take half of the space and add a second gap.
    hidden->hide();
    QWidget* rest = AddChild(0.75);
    Show(408, 60);
    // Inner width 404, one gap of 4 between the two visible widgets: 400 shared 1 : 3.
    EXPECT_EQ(quarter->geometry(), QRect(2, 3, 100, 56));
    // The left edge is the margin 2 plus 100 plus the gap 4. The height is 60 less the margins 3
    // and 1.
    EXPECT_EQ(rest->geometry(), QRect(106, 3, 300, 56));
}

TEST_F(BaseLayoutWindowTest, SizesAreCachedUntilTheLayoutChanges)
{
    QWidget* first = AddChild(1.0, 40);
    AddChild(1.0, 60);
    EXPECT_EQ(m_layout->minimumSize().width(), 100);
    first->setMinimumWidth(140);
    EXPECT_EQ(m_layout->minimumSize().width(), 100) << "a child's new minimum alone leaves the cache";
    // Changing a stretch marks the layout dirty, so the next query measures again: 140 plus 60
    // gives 200.
    m_layout->SetStretch(0, 2.0);
    EXPECT_EQ(m_layout->minimumSize().width(), 200);
    EXPECT_EQ(m_layout->count(), 2);
    // An index out of range gives null, both when looking and when taking.
    EXPECT_EQ(m_layout->itemAt(2), nullptr);
    EXPECT_EQ(m_layout->takeAt(-1), nullptr);
}

TEST_F(BaseLayoutWindowTest, UnchangedGeometryReturnsAtOnce)
{
    QWidget* child = AddChild(1.0);
    Show(200, 40);
    const QRect rect = m_layout->geometry();
    ASSERT_EQ(child->geometry().width(), 200);
    // Moves the child by hand as a marker: if the layout ran again, it would overwrite this
    // geometry.
    child->setGeometry(5, 5, 10, 10);
    m_layout->setGeometry(rect);
    EXPECT_EQ(child->geometry(), QRect(5, 5, 10, 10)) << "nothing was laid out again";
    // A lone item fills the window at any positive stretch, so this call matters for marking the
    // layout dirty.
    m_layout->SetStretch(0, 0.5);
    m_layout->setGeometry(rect);
    EXPECT_EQ(child->geometry(), QRect(0, 0, 200, 40)) << "a dirty layout lays out again";
}

TEST_F(BaseLayoutWindowTest, MaximumSizeStaysWithinQtsLimit)
{
    EXPECT_LE(m_layout->maximumSize().width(), BaseLayout::MaximumExtent);
    EXPECT_LE(m_layout->maximumSize().height(), BaseLayout::MaximumExtent);
    // Each child may grow to the limit, so a plain sum would be three times the limit plus 20 of
    // margins. The result has to be capped along the layout and across it, in both orientations.
    for (int i = 0; i < 3; ++i)
        AddChild(1.0);
    m_layout->SetMargins(10, 10, 10, 10);
    const QSize maximum = m_layout->maximumSize();
    EXPECT_EQ(maximum, QSize(BaseLayout::MaximumExtent, BaseLayout::MaximumExtent));
    m_layout->SetOrientation(2);
    EXPECT_EQ(m_layout->maximumSize(), QSize(BaseLayout::MaximumExtent, BaseLayout::MaximumExtent));
}

TEST_F(BaseLayoutWindowTest, DeletingAllItemsDeletesTheWidgetsLater)
{
    // The guarded pointer turns null when the widget is destroyed, so it can be asked after the
    // deletion.
    QPointer<QWidget> child = AddChild(1.0);
    m_layout->DeleteAllItems();
    EXPECT_EQ(m_layout->count(), 0);
    EXPECT_FALSE(child.isNull()) << "deleted later, not at once";
    // No event loop runs at this point, so the pending deletions have to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(child.isNull());
}
