// The controls panel's property tree and its key-frame rows scroll as one: whichever of them the
// user scrolls (the wheel over either, the rows' scroll bar dragged), both show the same row at
// the same height, and at the end of the range both show their last row whole.

#include "support/ShotModelFixture.h"
#include "support/TreeTimelineRows.h"

#include "common/application/KespApplication.h"
#include "common/rows/TreeItem.h"
#include "inspector/TimelinePropertyTree.h"
#include "shell/TimelineControlPanel.h"
#include "timeline/ControlPanelTimelineGraphicsView.h"

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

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

    zdtest::TreeTimelineRows Rows() const { return {panel.get(), tree, timeline}; }
    std::vector<std::string> Misaligned() const { return Rows().Misaligned(); }
    void ExpectLastRowWholeInBoth() const { Rows().ExpectLastRowWholeInBoth(); }
    void ScrollToEnd(const std::string& road) const { Rows().ScrollToEnd(road, panel.get()); }

    std::unique_ptr<TimelineControlPanel> panel;
    TimelinePropertyTree* tree = nullptr;
    ControlPanelTimelineGraphicsView* timeline = nullptr;
};

TEST_P(ControlPanelScroll, BothViewsShowTheSameRowsAtTheTopTheMiddleAndTheEnd)
{
    Rows().ExpectInStepAlongEveryRoad(panel.get(), 1);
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
