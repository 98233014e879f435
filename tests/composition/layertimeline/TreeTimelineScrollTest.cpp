// The composite-shot panel's layer tree and layer timeline scroll as one: whichever of them the
// user scrolls (the wheel over either, the timeline's scroll bar dragged), both show the same row
// at the same height, and at the end of the range both show their last row whole. Rows opened or
// closed at the end keep the two in step without a jump.

#include "ShotPanelFixture.h"
#include "support/TreeTimelineRows.h"

#include "common/application/KespApplication.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "inspector/TimelinePropertyTree.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kesp::ledra;
using kesp::ui::common::TimelinePropertyTree;
using kesp::ui::common::TreeItem;

namespace {

/// Run with the editor's style sheet (its scroll bars and bars have other sizes) and without.
class TreeTimelineScroll : public zdtest::ShotPanelFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        if (GetParam())
            qApp->setStyleSheet(kesp::ui::common::KespApplication::StyleSheet(QString(), false));
        BuildShot(0, 100);
        for (int i = 1; i < 24; ++i)
            AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Layer " + std::to_wstring(i), 0, 100, true, true));
        ShowPanel(1100, 380);
        tree = panel->findChild<TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
        ASSERT_TRUE(tree);
        QTest::qWait(300); // past the timeline's wait between two relayouts
        ASSERT_GT(tree->verticalScrollBar()->maximum(), 0) << "the rows are taller than the tree";
    }
    void TearDown() override
    {
        ShotPanelFixture::TearDown();
        qApp->setStyleSheet(QString());
    }

    zdtest::TreeTimelineRows Rows() const { return {panel, tree, timeline}; }
    std::vector<QModelIndex> TreeRows() const { return Rows().TreeRows(); }
    zdtest::RowPlace InTree(const QModelIndex& row) const { return Rows().InTree(row); }
    zdtest::RowPlace InTimeline(const QModelIndex& row) const { return Rows().InTimeline(row); }
    std::vector<std::string> Misaligned() const { return Rows().Misaligned(); }
    std::vector<std::string> MisalignedNow() const { return Rows().MisalignedNow(); }
    void ExpectLastRowWholeInBoth() const { Rows().ExpectLastRowWholeInBoth(); }
    void ScrollToEnd(const std::string& road) { Rows().ScrollToEnd(road, &host); }

    /// Clicks the expander of the tree's row.
    void ClickExpander(const QModelIndex& row)
    {
        const QRect rect = tree->visualRect(row);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.left() - tree->indentation() / 2, rect.center().y()));
        QApplication::processEvents();
    }

    TimelinePropertyTree* tree = nullptr;
};

TEST_P(TreeTimelineScroll, BothViewsShowTheSameRowsAtTheTopTheMiddleAndTheEnd)
{
    Rows().ExpectInStepAlongEveryRoad(&host, 2);
}

TEST_P(TreeTimelineScroll, ARowOpenedOrClosedAtTheEndKeepsBothViewsInStep)
{
    ScrollToEnd("scroll bar");
    ExpectLastRowWholeInBoth();
    const std::vector<QModelIndex> before = TreeRows();
    const QModelIndex last = before.back();
    ASSERT_TRUE(tree->model()->hasChildren(last)) << "the last layer has rows to open";
    const int lastTop = InTree(last).top;

    ClickExpander(last);
    ASSERT_TRUE(tree->isExpanded(last));
    QApplication::processEvents();
    EXPECT_GT(TreeRows().size(), before.size());
    EXPECT_EQ(InTree(last).top, lastTop) << "opening the row moved it";
    EXPECT_EQ(InTimeline(last).top, lastTop) << "opening the row moved its track";
    EXPECT_EQ(Misaligned(), std::vector<std::string>()) << "after opening";

    // The rows opened are reached in both views.
    ScrollToEnd("wheel over the tree");
    EXPECT_EQ(Misaligned(), std::vector<std::string>()) << "at the new end";
    ExpectLastRowWholeInBoth();

    // Closed again at the end of the longer range: both views come back to the shorter end together.
    ClickExpander(last);
    ASSERT_FALSE(tree->isExpanded(last));
    QApplication::processEvents();
    EXPECT_EQ(Misaligned(), std::vector<std::string>()) << "after closing";
    ExpectLastRowWholeInBoth();
    EXPECT_EQ(tree->verticalScrollBar()->value(), timeline->verticalScrollBar()->value());
}

// In a panel tall enough for every layer's row nothing scrolls; rows opened past its height
// give both views the same range at once, and both reach the last row.
TEST_P(TreeTimelineScroll, RowsOpenedPastThePanelsHeightScrollBothViewsToTheirEnd)
{
    host.resize(1100, 900);
    QTRY_COMPARE_WITH_TIMEOUT(tree->verticalScrollBar()->maximum(), 0, 5000);
    EXPECT_EQ(timeline->verticalScrollBar()->maximum(), 0);
    const QPersistentModelIndex last = TreeRows().back();
    ClickExpander(last);
    ASSERT_TRUE(tree->isExpanded(last));
    for (const QModelIndex& row : TreeRows()) {
        if (tree->verticalScrollBar()->maximum() > 0)
            break;
        if (tree->model()->hasChildren(row) && !tree->isExpanded(row))
            ClickExpander(row);
    }
    QApplication::processEvents();
    ASSERT_GT(tree->verticalScrollBar()->maximum(), 0) << "the open rows overflow the panel";
    EXPECT_EQ(timeline->verticalScrollBar()->maximum(), tree->verticalScrollBar()->maximum());
    EXPECT_EQ(Misaligned(), std::vector<std::string>()) << "after opening";

    ScrollToEnd("scroll bar");
    EXPECT_EQ(Misaligned(), std::vector<std::string>()) << "at the end";
    ExpectLastRowWholeInBoth();
}

// Rows opened one right after the other (the timeline lays out again at once only so often):
// whenever the tree is painted, the timeline's tracks already stand beside the tree's rows.
TEST_P(TreeTimelineScroll, RowsOpenedInQuickSuccessionAreNeverPaintedOutOfStep)
{
    struct PaintWatch : QObject {
        std::function<std::vector<std::string>()> misaligned;
        QWidget* viewport = nullptr;
        int paints = 0;
        std::vector<std::string> outOfStep;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched != viewport || event->type() != QEvent::Paint)
                return false;
            ++paints;
            for (const std::string& row : misaligned())
                outOfStep.push_back(std::to_string(paints) + ") " + row);
            return false;
        }
    } watch;
    watch.misaligned = [this] { return MisalignedNow(); };
    watch.viewport = tree->viewport();
    const QPersistentModelIndex first = TreeRows().at(0);
    const QPersistentModelIndex second = TreeRows().at(1);
    qApp->installEventFilter(&watch);
    ClickExpander(first);
    ClickExpander(second);
    ASSERT_TRUE(tree->isExpanded(first));
    ASSERT_TRUE(tree->isExpanded(second));
    QTest::qWait(400);
    qApp->removeEventFilter(&watch);
    EXPECT_GT(watch.paints, 0);
    EXPECT_EQ(watch.outOfStep, std::vector<std::string>());
    EXPECT_EQ(Misaligned(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Styles, TreeTimelineScroll, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Styled" : "Plain"; });

} // namespace
