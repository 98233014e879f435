// The rows a composite-shot panel shows after the shot's model is reset, whether the panel is
// opened on the shot or the shot is reset while the panel shows it: every layer has its row in
// the shot's order with its row editor in sight, its bar in the timeline, and a row the user
// expanded before a later reset comes back closed with the rows built anew.

#include "support/QtTestEnvironment.h"
#include "support/ShotModelFixture.h"

#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/layertimeline/LayerTimelineGpxView.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "inspector/TimelinePropertyTree.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kesp::ledra;
using kesp::ui::common::TimelinePropertyTree;
using kesp::ui::common::TreeItem;
using kesp::ui::composition::CompositionPanelWidget;
using kesp::ui::composition::LayerTimelineGpxView;

namespace {

struct ResetCase {
    const char* name;
    /// Reset again while the panel is shown (as a reload does), after the user expanded a row.
    bool resetWhileShown;
};

class PanelResetRowsTest : public zdtest::ShotModelFixture, public ::testing::WithParamInterface<ResetCase> {
protected:
    void SetUp() override
    {
        BuildShot(0, 100);
        for (int i = 1; i < 6; ++i)
            layers.push_back(AddLayer(
                AssetLayer::Create(qvtl::QvID::Null(), (L"Layer " + std::to_wstring(i)).c_str(), 0, 100, true, true)));
        layers.insert(layers.begin(), layer);
        model->Reset();
        panel = std::make_unique<CompositionPanelWidget>(model, nullptr);
        panel->resize(1100, 600);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        tree = panel->findChild<TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
        timeline = panel->findChild<LayerTimelineGpxView*>();
        ASSERT_TRUE(tree);
        ASSERT_TRUE(timeline);
        QApplication::processEvents();
    }
    void TearDown() override { panel.reset(); }

    /// The top rows of the tree, first to last.
    std::vector<QModelIndex> TopRows() const
    {
        std::vector<QModelIndex> rows;
        for (int row = 0; row < tree->model()->rowCount(tree->rootIndex()); ++row)
            rows.push_back(tree->model()->index(row, 0, tree->rootIndex()));
        return rows;
    }

    /// Clicks the expander of the row.
    void ClickExpander(const QModelIndex& row)
    {
        const QRect rect = tree->visualRect(row);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.left() - tree->indentation() / 2, rect.center().y()));
        QApplication::processEvents();
    }

    std::vector<std::shared_ptr<AbstractLayer>> layers;
    std::unique_ptr<CompositionPanelWidget> panel;
    TimelinePropertyTree* tree = nullptr;
    LayerTimelineGpxView* timeline = nullptr;
};

TEST_P(PanelResetRowsTest, EveryLayerHasItsRowEditorAndBar)
{
    if (GetParam().resetWhileShown) {
        const std::vector<QModelIndex> before = TopRows();
        ASSERT_FALSE(before.empty());
        ClickExpander(before.front());
        ASSERT_TRUE(tree->isExpanded(before.front()));
        model->Reset();
        QApplication::processEvents();
    }

    // The shot lists its layers top first; the tree shows them in the same order.
    const std::vector<QModelIndex> rows = TopRows();
    ASSERT_EQ(rows.size(), layers.size());
    const auto& root = model->PropertyTreeModel().RootItem();
    ASSERT_TRUE(root);
    ASSERT_EQ(root->ChildCount(), static_cast<int>(layers.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::shared_ptr<TreeItem> row = tree->ItemFromIndex(rows[i]);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->ID(), shot->Layers()[i]->ID()) << i;
        EXPECT_EQ(row->Parent(), root) << i;
        EXPECT_EQ(model->Rows().FindByID(row->ID()), row) << i;
        // Rows built anew are closed, a row the user opened before the reset too.
        EXPECT_FALSE(tree->isExpanded(rows[i])) << i;
        // Each layer row in sight has its editor over its own place.
        const QRect place = tree->visualRect(rows[i]);
        if (place.bottom() < tree->viewport()->height()) {
            QWidget* editor = tree->indexWidget(rows[i]);
            if (!editor)
                editor = tree->indexWidget(rows[i].sibling(rows[i].row(), 1));
            ASSERT_TRUE(editor) << i;
            EXPECT_TRUE(editor->isVisible()) << i;
            EXPECT_LT(std::abs(editor->geometry().center().y() - place.center().y()), place.height()) << i;
        }
        EXPECT_TRUE(timeline->BarOf(shot->Layers()[i])) << i;
    }

    // A layer row opened now shows its groups, each with its editors.
    ClickExpander(rows.front());
    ASSERT_TRUE(tree->isExpanded(rows.front()));
    EXPECT_GT(tree->model()->rowCount(rows.front()), 0);
}

INSTANTIATE_TEST_SUITE_P(Resets, PanelResetRowsTest,
                         ::testing::Values(ResetCase{"OpenedOnTheShot", false}, ResetCase{"ResetWhileShown", true}),
                         [](const ::testing::TestParamInfo<ResetCase>& info) { return std::string(info.param.name); });

} // namespace
