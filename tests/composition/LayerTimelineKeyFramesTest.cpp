// Key frames in the composite-shot panel's layer timeline, in a real window: the marks of an
// expanded layer stand at their frames with their interpolation's images, and dragging one is
// one undo step that passes over another key and brings it back.

#include "support/SentMouse.h"
#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/layertimeline/LayerTimelineGpxView.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "timeline/TimelineKeyFrameGraphicsItem.h"

#include <QApplication>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace kesp::ui::common;
using namespace kesp::ui::composition;
using namespace kesp::ledra;

namespace {

class LayerTimelineKeyFrames : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 100, [this] {
            KeyFrameList& list = layer->Properties()->KeyFrames("opacity");
            for (const auto& [ms, type] : std::vector<std::pair<int, int>>{{0, KeyFrame::TemporalLinear},
                                                                           {1000, KeyFrame::TemporalConstant},
                                                                           {2000, KeyFrame::TemporalSmooth}}) {
                keys.push_back(KeyFrame::Create(ms, PropertyValue(float(ms) / 40), type));
                list.Add(keys.back());
            }
        });
        panel = new CompositionPanelWidget(model, &host);
        auto* box = new QVBoxLayout(&host);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(panel);
        host.resize(1100, 420);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        tree = panel->findChild<TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
        timeline = panel->findChild<LayerTimelineGpxView*>(QStringLiteral("graphicsViewTimeline"));
        ASSERT_TRUE(tree && timeline);
        opacityRow = model->ItemForKey(TreeItem::MakePropertyKey(layer->ID(), "opacity"));
        ASSERT_TRUE(opacityRow);
        // The shot's own rows are listed in the tree and the layer timeline: nothing is marked by hand.
        for (auto row = opacityRow; row && row->Parent(); row = row->Parent())
            ASSERT_TRUE(row->ItemFlags() & TreeItem::ItemInTree) << row->Label().toStdString();
        // Expanding the layer in the tree opens the rows below it.
        const QModelIndex index =
            tree->FilterProxyModel()->mapFromSource(model->PropertyTreeModel().IndexFromItem(opacityRow));
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            tree->expand(up);
        QCoreApplication::processEvents();
    }
    void TearDown() override { delete panel; }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    /// Opens the rows above `layer`'s opacity row in the tree.
    void ExpandOpacityOf(const std::shared_ptr<AbstractLayer>& shown)
    {
        const auto row = model->ItemForKey(TreeItem::MakePropertyKey(shown->ID(), "opacity"));
        ASSERT_TRUE(row);
        const QModelIndex index =
            tree->FilterProxyModel()->mapFromSource(model->PropertyTreeModel().IndexFromItem(row));
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            tree->expand(up);
        QCoreApplication::processEvents();
    }
    QPoint MarkAt(const KeyFramePtr& key) const
    {
        const TimelineKeyFrameGraphicsItem* mark = timeline->KeyFrameItem(key);
        return mark ? timeline->mapFromScene(mark->mapToScene(mark->boundingRect().center())) : QPoint(-1, -1);
    }

    QWidget host;
    CompositionPanelWidget* panel = nullptr;
    TimelinePropertyTree* tree = nullptr;
    LayerTimelineGpxView* timeline = nullptr;
    std::vector<KeyFramePtr> keys;
    std::shared_ptr<TreeItem> opacityRow;
};

} // namespace

TEST_F(LayerTimelineKeyFrames, MarksStandAtTheirFramesAndADragIsOneUndoStep)
{
    const int codes[] = {1000, 1004, 1008};
    for (int i = 0; i < 3; ++i) {
        const TimelineKeyFrameGraphicsItem* mark = timeline->KeyFrameItem(keys[i]);
        ASSERT_TRUE(mark) << i;
        EXPECT_EQ(MarkAt(keys[i]).x(), static_cast<int>(timeline->ViewXOfFrame(i * 25))) << "frame " << i * 25;
        EXPECT_EQ(mark->NormalPixmap().cacheKey(),
                  TimelineKeyFrameGraphicsItem::KeyFrameIcon(codes[i], 1.0).cacheKey());
    }

    // The middle key dragged ten frames, across the way: one entry, undone and redone.
    const QPoint from = MarkAt(keys[1]);
    const int tenFrames = static_cast<int>(timeline->ViewXOfFrame(35) - timeline->ViewXOfFrame(25));
    zdtest::SendDrag(timeline->viewport(), from, from + QPoint(tenFrames, 0));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Move Keyframe(s)"));
    EXPECT_EQ(keys[1]->Time(), 1400);
    EXPECT_FLOAT_EQ(boost::get<float>(layer->Properties()->ValueAtTime("opacity", false, 1400)), 25.0f);
    Stack().undo();
    EXPECT_EQ(keys[1]->Time(), 1000);
    Stack().redo();
    EXPECT_EQ(keys[1]->Time(), 1400);
    Stack().undo();

    // Over the third key and on: it hides while covered and comes back.
    const int toThird = static_cast<int>(timeline->ViewXOfFrame(50) - timeline->ViewXOfFrame(25));
    const int past = static_cast<int>(timeline->ViewXOfFrame(55) - timeline->ViewXOfFrame(25));
    zdtest::SendMouse(timeline->viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    zdtest::SendMouse(timeline->viewport(), QEvent::MouseMove, from + QPoint(toThird, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(layer->Properties()->KeyFrames("opacity").Exists(keys[2]->ID()));
    zdtest::SendMouse(timeline->viewport(), QEvent::MouseMove, from + QPoint(past, 0), Qt::NoButton, Qt::LeftButton);
    zdtest::SendMouse(timeline->viewport(), QEvent::MouseButtonRelease, from + QPoint(past, 0), Qt::LeftButton,
                      Qt::NoButton);
    EXPECT_TRUE(layer->Properties()->KeyFrames("opacity").Exists(keys[2]->ID()));
    EXPECT_EQ(keys[1]->Time(), 2200);
    EXPECT_EQ(MarkAt(keys[2]).x(), static_cast<int>(timeline->ViewXOfFrame(50)));
    Stack().undo();
    EXPECT_EQ(keys[1]->Time(), 1000);
    EXPECT_EQ(keys[2]->Time(), 2000);
}

// The second half of a cut layer shows its key frames at their shot frames (its own times count
// from its start), the first half keeps its own, and so do they after the cut is undone and redone.
TEST_F(LayerTimelineKeyFrames, TheSecondHalfOfACutShowsItsKeysAtTheirShotFrames)
{
    const auto second = kesp::ui::composition::CompositionTools::SliceLayer(model, layer, 40);
    ASSERT_TRUE(second);
    ASSERT_EQ(Stack().count(), 1);
    QCoreApplication::processEvents();
    const KeyFrameList& copied = second->Properties()->KeyFrames("opacity");
    ASSERT_EQ(copied.Count(), 3);
    std::vector<int> times;
    for (const KeyFramePtr& key : copied)
        times.push_back(key->Time());
    EXPECT_EQ(times, (std::vector<int>{-1600, -600, 400})) << "40 frames of 40 ms earlier";
    const KeyFramePtr last = *std::prev(copied.end());
    const auto checkMarks = [&](const char* when) {
        ExpandOpacityOf(second);
        ASSERT_TRUE(timeline->KeyFrameItem(last)) << when;
        EXPECT_EQ(MarkAt(last).x(), static_cast<int>(timeline->ViewXOfFrame(50))) << when;
        EXPECT_EQ(MarkAt(keys[2]).x(), static_cast<int>(timeline->ViewXOfFrame(50))) << when;
        EXPECT_EQ(keys[2]->Time(), 2000) << when;
    };
    checkMarks("after the cut");
    Stack().undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(shot->Layers().size(), 1u);
    EXPECT_EQ(layer->EndFrame(), 100);
    Stack().redo();
    QCoreApplication::processEvents();
    ASSERT_EQ(shot->Layers().size(), 2u);
    EXPECT_EQ(last->Time(), 400);
    checkMarks("after the redo");
}
