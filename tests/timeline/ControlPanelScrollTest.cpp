// The controls panel's property tree and its key-frame rows scroll as one: whichever of them the
// user scrolls (the wheel over either, the rows' scroll bar dragged), both show the same row at
// the same height, and at the end of the range both show their last row whole.

#include "support/ShotModelFixture.h"

#include "common/application/KespApplication.h"
#include "common/rows/TreeItem.h"
#include "inspector/TimelinePropertyTree.h"
#include "shell/TimelineControlPanel.h"
#include "timeline/ControlPanelTimelineGraphicsView.h"
#include "timeline/TreeItemTrackGraphicsItem.h"

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

/// What one view shows of one row: its top in panel coordinates and whether it is whole in the
/// view's viewport.
struct RowPlace {
    int top = 0;
    bool whole = false;
};

/// Run with the editor's style sheet (its scroll bars and borders have other sizes) and without.
class ControlPanelScroll : public zdtest::ShotModelFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        QSettings().remove(QStringLiteral("ControlPanel"));
        if (GetParam())
            qApp->setStyleSheet(KespApplication::StyleSheet(QString(), false));
        BuildShot(0, 100);
        panel = std::make_unique<TimelineControlPanel>(qvtl::QvID::Generate(), nullptr, nullptr);
        panel->SetModel(model);
        SelectLayers({layer});
        if (!panel->TimelineAction()->isChecked())
            QTest::mouseClick(panel->TimelineButton(), Qt::LeftButton);
        ASSERT_TRUE(panel->TimelineAction()->isChecked());
        panel->resize(1100, 320);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        tree = panel->PropertyTree();
        timeline = panel->KeyFrameRows();
        tree->expandAll();
        QTest::qWait(300); // past the timeline's wait between two relayouts
        ASSERT_GT(tree->verticalScrollBar()->maximum(), 0) << "the rows are taller than the tree";
    }
    void TearDown() override
    {
        panel.reset();
        qApp->setStyleSheet(QString());
        QSettings().remove(QStringLiteral("ControlPanel"));
    }

    /// The tree's rows top down, as it shows them.
    std::vector<QModelIndex> TreeRows() const
    {
        std::vector<QModelIndex> rows;
        for (QModelIndex at = tree->model()->index(0, 0, tree->rootIndex()); at.isValid(); at = tree->indexBelow(at))
            rows.push_back(at);
        return rows;
    }

    RowPlace InTree(const QModelIndex& row) const
    {
        const QRect rect = tree->visualRect(row);
        return {tree->viewport()->mapTo(panel.get(), rect.topLeft()).y(),
                rect.top() >= 0 && rect.bottom() < tree->viewport()->height()};
    }

    /// The place of the row's track in the timeline; a top of -100000 when it has none shown.
    RowPlace InTimeline(const QModelIndex& row) const
    {
        const TreeItemTrackGraphicsItem* track = timeline->RowItem(tree->ItemFromIndex(row));
        if (!track || !track->isVisible())
            return {-100000, false};
        const int top = timeline->mapFromScene(track->scenePos()).y();
        const int bottom = top + static_cast<int>(track->boundingRect().height()) - 1;
        return {timeline->viewport()->mapTo(panel.get(), QPoint(0, top)).y(),
                top >= 0 && bottom < timeline->viewport()->height()};
    }

    /// Every row the tree shows in sight stands at the same height in the timeline; the
    /// mismatches as "row: tree top / timeline top".
    std::vector<std::string> Misaligned() const
    {
        QApplication::processEvents();
        std::vector<std::string> wrong;
        for (const QModelIndex& row : TreeRows()) {
            const QRect rect = tree->visualRect(row);
            if (rect.bottom() < 0 || rect.top() >= tree->viewport()->height())
                continue;
            const int inTree = InTree(row).top;
            const int inTimeline = InTimeline(row).top;
            if (inTree != inTimeline)
                wrong.push_back(row.data().toString().toStdString() + ": " + std::to_string(inTree) + " / "
                                + std::to_string(inTimeline));
        }
        return wrong;
    }

    /// The last row is whole in the tree and its track whole in the timeline, at one height.
    void ExpectLastRowWholeInBoth() const
    {
        QApplication::processEvents();
        const std::vector<QModelIndex> rows = TreeRows();
        ASSERT_FALSE(rows.empty());
        const RowPlace inTree = InTree(rows.back());
        const RowPlace track = InTimeline(rows.back());
        EXPECT_TRUE(inTree.whole) << "the tree's last row is cut off";
        EXPECT_TRUE(track.whole) << "the timeline's last row is cut off";
        EXPECT_EQ(inTree.top, track.top);
    }

    /// Notches of the wheel down (negative: up) over the middle of the viewport.
    static void Wheel(QWidget* viewport, int notches)
    {
        const QPoint middle = viewport->rect().center();
        QWheelEvent wheel(QPointF(middle), QPointF(viewport->mapToGlobal(middle)), QPoint(), QPoint(0, -120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QApplication::processEvents();
    }

    /// Drags the timeline's vertical scroll bar's handle by `dy` pixels, through the window.
    void DragScrollBar(int dy) const
    {
        QScrollBar* bar = timeline->verticalScrollBar();
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        const QPoint handle =
            bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar).center();
        QWindow* window = panel->windowHandle();
        const QPoint from = bar->mapTo(panel.get(), handle);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(window, from + QPoint(0, dy * step / 4));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, dy));
        QApplication::processEvents();
    }

    /// Scrolls to the end the user's way; `road` is one of the table's below.
    void ScrollToEnd(const std::string& road)
    {
        if (road == "scroll bar") {
            DragScrollBar(timeline->verticalScrollBar()->height());
            return;
        }
        QWidget* viewport = road == "wheel over the tree" ? tree->viewport() : timeline->viewport();
        for (int i = 0; i < 100; ++i) {
            const int was = tree->verticalScrollBar()->value();
            const int wasTimeline = timeline->verticalScrollBar()->value();
            Wheel(viewport, 1);
            if (tree->verticalScrollBar()->value() == was && timeline->verticalScrollBar()->value() == wasTimeline)
                return;
        }
    }

    std::unique_ptr<TimelineControlPanel> panel;
    TimelinePropertyTree* tree = nullptr;
    ControlPanelTimelineGraphicsView* timeline = nullptr;
};

const char* const kRoads[] = {"wheel over the tree", "wheel over the timeline", "scroll bar"};

TEST_P(ControlPanelScroll, BothViewsShowTheSameRowsAtTheTopTheMiddleAndTheEnd)
{
    for (const char* road : kRoads) {
        SCOPED_TRACE(road);
        tree->verticalScrollBar()->setValue(0);
        timeline->verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        EXPECT_EQ(Misaligned(), std::vector<std::string>()) << "at the top";

        if (std::string(road) == "scroll bar")
            DragScrollBar(timeline->verticalScrollBar()->height() / 4);
        else
            Wheel(std::string(road) == "wheel over the tree" ? tree->viewport() : timeline->viewport(), 1);
        EXPECT_GT(tree->verticalScrollBar()->value(), 0);
        EXPECT_LT(tree->verticalScrollBar()->value(), tree->verticalScrollBar()->maximum());
        EXPECT_EQ(Misaligned(), std::vector<std::string>()) << "in the middle";

        ScrollToEnd(road);
        EXPECT_EQ(Misaligned(), std::vector<std::string>()) << "at the end";
        ExpectLastRowWholeInBoth();
        EXPECT_EQ(tree->verticalScrollBar()->value(), timeline->verticalScrollBar()->value());

        // Back up by the wheel, over the other view: the two come back together.
        Wheel(std::string(road) == "wheel over the tree" ? timeline->viewport() : tree->viewport(), -1);
        EXPECT_EQ(Misaligned(), std::vector<std::string>()) << "a notch up from the end";
    }
}

// A taller panel shortens the range; both views keep one range and reach their last rows.
TEST_P(ControlPanelScroll, AfterAResizeAtTheEndBothViewsStillEndOnTheirLastRow)
{
    ScrollToEnd("scroll bar");
    ExpectLastRowWholeInBoth();
    panel->resize(1100, 360);
    QTest::qWait(300);
    ASSERT_GT(tree->verticalScrollBar()->maximum(), 0) << "the rows are still taller than the tree";
    EXPECT_EQ(timeline->verticalScrollBar()->maximum(), tree->verticalScrollBar()->maximum());
    ScrollToEnd("wheel over the timeline");
    EXPECT_EQ(Misaligned(), std::vector<std::string>()) << "at the end";
    ExpectLastRowWholeInBoth();
}

// With the timeline side hidden the tree has no track to line up with: it fills its whole room
// again, and lines up once more when the timeline side comes back.
TEST_P(ControlPanelScroll, WithTheTimelineHiddenTheTreeFillsItsRoomAndLinesUpWhenItComesBack)
{
    QWidget* header = panel->findChild<QWidget*>(QStringLiteral("widgetTreeHeader"));
    ASSERT_TRUE(header);
    QWidget* column = tree->parentWidget();
    QTest::mouseClick(panel->TimelineButton(), Qt::LeftButton);
    ASSERT_FALSE(panel->TimelineAction()->isChecked());
    QApplication::processEvents();
    EXPECT_EQ(tree->geometry().top(), header->geometry().bottom() + 1) << "a gap above the tree";
    EXPECT_EQ(tree->geometry().bottom(), column->height() - 1) << "a gap below the tree";

    QTest::mouseClick(panel->TimelineButton(), Qt::LeftButton);
    ASSERT_TRUE(panel->TimelineAction()->isChecked());
    QTest::qWait(300);
    ScrollToEnd("wheel over the tree");
    EXPECT_EQ(Misaligned(), std::vector<std::string>()) << "at the end";
    ExpectLastRowWholeInBoth();
}

INSTANTIATE_TEST_SUITE_P(Styles, ControlPanelScroll, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Styled" : "Plain"; });

} // namespace
