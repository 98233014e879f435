// Key frames in the real main window, end to end: a saved shot whose layer's opacity is keyframed
// opens in its panel, the expanded layer's opacity row shows a mark per key at the key's frame
// with its interpolation's image, and dragging the middle mark one frame is one undo step.

#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/layertimeline/LayerTimelineGpxView.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "shell/CompositionTimelinePanel.h"
#include "timeline/TimelineKeyFrameGraphicsItem.h"

#include "support/SentMouse.h"
#include "support/TempFolder.h"

#include <QTest>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

/// A 25 fps shot of 100 frames whose plane layer has opacity keys at 0, 1000 and 2000 ms
/// (linear, constant, smooth).
QString WriteKeyedProject(zdtest::TempFolder& folder, qvtl::QvID& shotId, qvtl::QvID& layerId)
{
    Editor editor;
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    settings.SetWidth(320);
    settings.SetHeight(180);
    const auto [shot, layer] = editor.AddRedPlaneShot(settings);
    KeyFrameList& list = layer->Properties()->KeyFrames("opacity");
    for (const auto& [ms, type] : std::vector<std::pair<int, int>>{
             {0, KeyFrame::TemporalLinear}, {1000, KeyFrame::TemporalConstant}, {2000, KeyFrame::TemporalSmooth}})
        list.Add(KeyFrame::Create(ms, PropertyValue(float(ms) / 40), type));
    shotId = shot->ID();
    layerId = layer->ID();
    const QString path = folder.Path("keys.zavpx");
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

} // namespace

TEST(KeyFramesEndToEnd, TheShotPanelShowsAKeyedRowsMarksAndADragOfOneFrameIsOneUndoStep)
{
    zdtest::TempFolder folder;
    qvtl::QvID shotId, layerId;
    const QString path = WriteKeyedProject(folder, shotId, layerId);

    Editor editor;
    DazezovScreen* screen = OpenFixtureShot(editor, path, shotId);
    ASSERT_TRUE(screen);
    const ShownShot shown = ShowShotInViewer(editor, screen, shotId);
    ASSERT_TRUE(shown.model);
    editor.window->resize(1900, 1060);
    QTest::qWait(200);
    const auto layer = shown.model->Composition()->Layers().GetByID(layerId);
    ASSERT_TRUE(layer);
    const KeyFrameList& list = layer->Properties()->KeyFrames("opacity");
    ASSERT_EQ(list.Count(), 3);
    std::vector<KeyFramePtr> keys(list.begin(), list.end());

    // The shot's panel as the window shows it: its tree and its layer timeline.
    CompositionTimelinePanel* shotPanel = screen->PanelManager().CompositionPanel(shotId, -100);
    ASSERT_TRUE(shotPanel && shotPanel->isVisible());
    composition::CompositionPanelWidget* panel = shotPanel->Content();
    ASSERT_TRUE(panel);
    auto* tree = panel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    auto* timeline = panel->findChild<composition::LayerTimelineGpxView*>(QStringLiteral("graphicsViewTimeline"));
    ASSERT_TRUE(tree && timeline);
    const auto row = shown.model->ItemForKey(common::TreeItem::MakePropertyKey(layerId, "opacity"));
    ASSERT_TRUE(row);

    // Expanding the layer and its group in the tree opens the opacity row and its marks.
    const QModelIndex index =
        tree->FilterProxyModel()->mapFromSource(shown.model->PropertyTreeModel().IndexFromItem(row));
    ASSERT_TRUE(index.isValid());
    ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(tree, index, RowsOutOfView::Scroll));
    const auto markAt = [&](const KeyFramePtr& key) {
        const common::TimelineKeyFrameGraphicsItem* mark = timeline->KeyFrameItem(key);
        return mark && mark->isVisible() ? timeline->mapFromScene(mark->mapToScene(mark->boundingRect().center()))
                                         : QPoint(-1, -1);
    };
    const int codes[] = {1000, 1004, 1008};
    for (int i = 0; i < 3; ++i) {
        const common::TimelineKeyFrameGraphicsItem* mark = timeline->KeyFrameItem(keys[i]);
        ASSERT_TRUE(mark) << "key " << i;
        EXPECT_EQ(markAt(keys[i]).x(), static_cast<int>(timeline->ViewXOfFrame(i * 25))) << "frame " << i * 25;
        EXPECT_EQ(mark->NormalPixmap().cacheKey(),
                  common::TimelineKeyFrameGraphicsItem::KeyFrameIcon(codes[i], 1.0).cacheKey());
    }

    // The middle mark dragged one frame on: one "Move Keyframe(s)" step that undo takes back.
    QUndoStack* undo = editor.Undo();
    const int before = undo->count();
    const QPoint from = markAt(keys[1]);
    const int oneFrame = static_cast<int>(timeline->ViewXOfFrame(26) - timeline->ViewXOfFrame(25));
    ASSERT_GT(oneFrame, 2); // more than the drag threshold
    ASSERT_NO_FATAL_FAILURE(WindowDrag(timeline->viewport(), from, from + QPoint(oneFrame, 0)));
    ASSERT_EQ(undo->count(), before + 1);
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Move Keyframe(s)"));
    EXPECT_EQ(keys[1]->Time(), 1040);
    EXPECT_EQ(markAt(keys[1]).x(), static_cast<int>(timeline->ViewXOfFrame(26)));
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(keys[1]->Time(), 1000);
    EXPECT_EQ(markAt(keys[1]).x(), static_cast<int>(timeline->ViewXOfFrame(25)));
}
