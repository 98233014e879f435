// Effects dragged quickly from the effects browser's own rows in the real main window: one move
// from the entry onto the target, the real pointer already there as a fast hand leaves it. Onto
// the layer's row in the shot's panel, onto its bar in the layer timeline and onto it in the
// viewer, each drop puts "Gaussian Blur" into the layer as one undo step.

#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

#include "composition/layertimeline/LayerBarGpxItem.h"
#include "composition/layertimeline/LayerTimelineGpxView.h"
#include "dazezov/DazezovPanelTreeWidget.h"
#include "dazezov/UICallbacks.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/zelk/BuiltInEffects.h"
#include "inspector/DazezovPropertyTree.h"
#include "shell/PanelTypes.h"
#include "support/TempFolder.h"

#include <QUndoStack>

#include <functional>

using namespace kesp::ui;
using namespace kesp::ledra;

TEST(EffectDragsEndToEnd, AQuickDragFromTheBrowserPutsTheEffectIntoTheLayerOnItsRowItsBarAndInTheViewer)
{
    zdtest::TempFolder folder;
    qvtl::QvID shotId, layerId;
    const QString path = folder.Path("drags.zavpx");
    {
        Editor writer;
        const auto [shot, layer] = writer.NewRedPlaneShotProject();
        shotId = shot->ID();
        layerId = layer->ID();
        ASSERT_TRUE(writer.window->SaveProjectToFile(path));
    }
    Editor editor;
    common::PluginHost::UICallbacks callbacks;
    const auto plugins = StartEffectRuntime(editor, callbacks);
    DazezovScreen* screen = nullptr;
    const ShownShot shown = LoadAndShowShot(editor, path, shotId, screen);
    ASSERT_TRUE(screen && shown.view && shown.model);
    editor.window->resize(1900, 1060);
    QWidget* shotPanel = screen->PanelManager().PanelByID(shotId);
    ASSERT_TRUE(shotPanel);
    auto* tree = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    auto* timeline = shotPanel->findChild<composition::LayerTimelineGpxView*>(QStringLiteral("graphicsViewTimeline"));
    ASSERT_TRUE(tree && timeline);
    const auto layer = shown.model->Composition()->Layers().GetByID(layerId);
    ASSERT_TRUE(layer);

    // The browser's "Gaussian Blur" entry, its folder opened.
    AbstractPanel* panel = screen->PanelManager().Panel(common::PanelTypeDazezov);
    auto* browser = panel ? panel->findChild<effects::DazezovPanelTreeWidget*>() : nullptr;
    ASSERT_TRUE(browser);
    common::DazezovPropertyTree* entries = browser->Tree();
    // The browser's entry, its folders opened; looked up again before each drag, since the
    // browser may have built its list anew meanwhile.
    QPersistentModelIndex blur;
    const auto showBlur = [&] {
        QAbstractItemModel* model = entries->model();
        const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("Gaussian Blur"),
                                                   1, Qt::MatchRecursive | Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        blur = found.front();
        QTRY_VERIFY_WITH_TIMEOUT(entries->isVisible(), 10000);
        ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(entries, blur, RowsOutOfView::Scroll));
    };
    ASSERT_NO_FATAL_FAILURE(showBlur());
    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible() && !RowRect(tree, shown.model, layerId).isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(timeline->BarOf(layer) != nullptr, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(shown.view->width() > 300 && shown.view->height() > 200, 10000);

    const auto onRow = [&] { return RowRect(tree, shown.model, layerId).center(); };
    const auto onBar = [&] {
        const composition::LayerBarGpxItem* bar = timeline->BarOf(layer);
        const int top = timeline->mapFromScene(bar->scenePos()).y();
        return QPoint(static_cast<int>(timeline->ViewXOfFrame(20)),
                      top + composition::LayerBarGpxItem::HandleHeight / 2);
    };
    const auto onPlane = [&] { return shown.view->rect().center(); };
    const struct {
        const char* what;
        QWidget* target;
        std::function<QPoint()> at;
    } targets[] = {
        {"the layer's row", tree->viewport(), onRow},
        {"the layer's bar", timeline->viewport(), onBar},
        {"the plane in the viewer", shown.view, onPlane},
    };
    QUndoStack* undo = editor.Undo();
    for (const auto& target : targets) {
        SCOPED_TRACE(target.what);
        const int steps = undo->index();
        // The browser's tab clicked: a new effect brings the controls panel forward over it.
        ASSERT_TRUE(ShowPanelByItsTab(panel));
        ASSERT_NO_FATAL_FAILURE(showBlur());
        QuickBrowserDrag(entries, blur, target.target, target.at());
        ASSERT_EQ(layer->Dazezov().size(), 1u) << "the effect went into the layer";
        EXPECT_EQ(layer->Dazezov().At(0)->PluginID(), kesp::zelk::BuiltInEffects::GaussianBlurID);
        ASSERT_EQ(undo->index(), steps + 1) << "one undo step";
        EXPECT_EQ(undo->text(steps), QStringLiteral("Insert Effect(s)"));
        ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
        EXPECT_TRUE(layer->Dazezov().IsEmpty());
    }
}
