// A new user's particle layer in the real main window: "Particles" pressed in the effects browser
// and dragged onto the shot's tree, through the window system's own drag and drop, becomes (with the
// camera the 2D shot asks for) a particle layer with an emitter feeding a particle system; once
// the playhead has moved on (the viewer's "Jump Forward by 10 Frames" keys) the viewer shows its
// plume of white particles rising from the shot's centre, with nothing added by hand.

#include "ViewerE2EFixture.h"
#include "WindowSteps.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "composition/CompositionModel.h"
#include "dazezov/DazezovPanelTreeWidget.h"
#include "dazezov/UICallbacks.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/zelk/PluginManager.h"
#include "inspector/DazezovPropertyTree.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "shell/DazezovPanelManager.h"
#include "shell/PanelTypes.h"
#include "support/BoxAnswerer.h"
#include "support/DragDriver.h"

#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

/// White pixels of the view's picture above its centre and more than an eighth of its height
/// below it (the shot is a red plane on black; the new layer's particles are white squares, no
/// textures being installed here).
std::pair<int, int> WhiteAboveAndBelow(viewer::OpenGLView* view)
{
    const QImage image = view->grabFramebuffer();
    int above = 0;
    int below = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 200 || c.green() < 200 || c.blue() < 200)
                continue;
            if (y < image.height() / 2)
                ++above;
            else if (y > image.height() / 2 + image.height() / 8)
                ++below;
        }
    return {above, below};
}

} // namespace

TEST(ParticleInsertEndToEnd, ParticlesDraggedFromTheBrowserMakeALayerThatDrawsAPlume)
{
    zdtest::TempFolder folder;
    qvtl::QvID shotId;
    const QString path = folder.Path("plume.zavpx");
    {
        Editor writer;
        const auto [shot, plane] = writer.NewRedPlaneShotProject();
        shotId = shot->ID();
        ASSERT_TRUE(writer.window->SaveProjectToFile(path));
    }
    Editor editor;
    common::PluginHost::UICallbacks callbacks;
    const auto plugins = StartEffectRuntime(editor, callbacks);
    // As start-up does: the particle engine with the (here empty) textures folder.
    editor.document->SetParticleEngine(kesp::pyxa::Pyxa::Create({L"*.png"}, std::wstring()));
    DazezovScreen* screen = nullptr;
    const ShownShot shown = LoadAndOpenShotFromTheBin(editor, path, shotId, screen);
    ASSERT_TRUE(screen && shown.model && shown.view);
    QWidget* shotPanel = screen->PanelManager().PanelByID(shotId);
    auto* tree =
        shotPanel ? shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties")) : nullptr;
    ASSERT_TRUE(tree);
    const auto shot = shown.model->Composition();
    ASSERT_EQ(shot->Layers().size(), 1u);

    // The browser's "Particles" entry, the browser brought forward by its tab.
    AbstractPanel* panel = screen->PanelManager().Panel(common::PanelTypeDazezov);
    ASSERT_TRUE(ShowPanelByItsTab(panel)) << "the effects browser's tab";
    auto* browser = panel->findChild<effects::DazezovPanelTreeWidget*>();
    ASSERT_TRUE(browser);
    common::DazezovPropertyTree* entries = browser->Tree();
    QPersistentModelIndex particles;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QModelIndexList found =
                entries->model()->match(entries->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Particles"), 1,
                                        Qt::MatchRecursive | Qt::MatchExactly);
            particles = found.value(0);
            return found.size() == 1 && entries->isVisible();
        }(),
        10000);

    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible() && tree->viewport()->height() > 60, 10000);
    const QRect row = RowRect(tree, shown.model, shot->Layers().At(0)->ID());
    ASSERT_FALSE(row.isEmpty());
    QUndoStack* undo = editor.Undo();
    const int steps = undo->count();
    {
        // The 2D shot asks for the camera a 3D layer needs; the user says yes.
        zdtest::BoxAnswerer answers(QMessageBox::Yes);
        zdtest::DropWatch watch;
        ASSERT_NO_FATAL_FAILURE(DragBrowserEntry(entries, particles, tree->viewport(), row.center()));
        EXPECT_NE(watch.Action(), Qt::IgnoreAction);
        EXPECT_EQ(answers.texts.size(), 1) << answers.texts.join("|").toStdString();
    }
    ASSERT_EQ(shot->Layers().size(), 3u) << "the plane, the camera and the particles";
    EXPECT_GT(undo->count(), steps);
    std::shared_ptr<Effect3DLayer> layer;
    for (const auto& each : shot->Layers())
        if (auto particles = std::dynamic_pointer_cast<Effect3DLayer>(each))
            layer = particles;
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->Effect()->TypeID(), kesp::pyxa::EffectGUID::Particle3DEffect);
    const auto& effect = static_cast<const kesp::pyxa::Particle3DEffect&>(*layer->Effect());
    ASSERT_EQ(effect.RootEmitterSystems().Count(), 1u);
    EXPECT_EQ(effect.RootEmitterSystems().Front()->ParticleSystems().Count(), 1u);

    // At frame 0 nothing is born yet; the viewer's keys move the playhead on by 20 frames.
    const ShownShot shownNow = WaitForShownShot(screen, shotId, QSize(100, 100));
    viewer::OpenGLView* view = shownNow.view;
    ASSERT_TRUE(view);
    ASSERT_TRUE(MovePlayheadTo(editor, view, *shown.model, 20)) << "the viewer's keys";
    // Eight-tenths of a second at 200 particles a second: some 160 white squares of 8 shot
    // pixels, rising from the centre in a cone up the picture, none below it.
    QTRY_VERIFY_WITH_TIMEOUT(WhiteAboveAndBelow(view).first > 400, 60000);
    EXPECT_EQ(WhiteAboveAndBelow(view).second, 0);
}
