// New layers and layer keys in the real main window, end to end: a saved project's shot holds a
// red 3D plane that takes lights. With the shot's panel focused, Ctrl+Alt+C puts a "New Camera"
// on top, alone selected; Ctrl+Alt+L then adds a light, which changes the plane's pixels in the
// viewer; Ctrl+Shift+D slices the selected plane at the playhead into two bars of the layer
// timeline; Ctrl+M, its dialog answered, opens the new shot's panel. Ctrl+Z undoes each in one
// step.

#include "ViewerE2EFixture.h"

#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/layertimeline/LayerTimelineGpxView.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "viewer/OpenGLView.h"

#include <QTest>
#include <QUndoStack>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

/// The centre pixel of the viewer's first view, which the viewer may replace when the shot
/// changes between 2D and 3D: its red, -1 while it has none.
int CentreRed(viewer::CompositionViewerPanelWidget* viewer)
{
    if (!viewer || viewer->Views().empty())
        return -1;
    const QImage picture = viewer->Views().front()->grabFramebuffer();
    return picture.isNull() ? -1 : qRed(picture.pixel(picture.width() / 2, picture.height() / 2));
}

/// The share of the pixels within `area` of the viewer's first view whose red differs from
/// `before` by more than 20 steps; 0 while the view has none or another size.
double ChangedShare(viewer::CompositionViewerPanelWidget* viewer, const QImage& before, const QRect& area)
{
    if (!viewer || viewer->Views().empty() || area.isEmpty())
        return 0;
    const QImage now = viewer->Views().front()->grabFramebuffer();
    if (now.size() != before.size() || !now.rect().contains(area))
        return 0;
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            changed += std::abs(qRed(now.pixel(x, y)) - qRed(before.pixel(x, y))) > 20 ? 1 : 0;
    return double(changed) / (double(area.width()) * area.height());
}

TEST(NewLayersEndToEnd, PanelKeysAddCameraAndLightSliceAndMakeAShotEachUndoneInOneStep)
{
    zdtest::TempFolder folder;
    LitPlaneIds ids;
    const QString path = WriteLitPlaneProject(folder, QStringLiteral("newlayers.zavpx"), ids);
    Editor editor;
    DazezovScreen* screen = OpenFixtureShot(editor, path, ids.shot);
    ASSERT_TRUE(screen);
    const ShownShot shown = ShowShotInViewer(editor, screen, ids.shot);
    ASSERT_TRUE(shown.view && shown.model);
    viewer::OpenGLView* view = shown.view;
    const auto& model = shown.model;
    const auto shot = model->Composition();
    QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
    ASSERT_TRUE(shotPanel);
    auto* tree = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    auto* timeline = shotPanel->findChild<composition::LayerTimelineGpxView*>();
    ASSERT_TRUE(tree && timeline);

    QTRY_VERIFY_WITH_TIMEOUT(view->width() > 100 && view->height() > 100, 10000);
    QTest::qWait(500); // the docks settle the view's size
    QTRY_VERIFY_WITH_TIMEOUT(CentreRed(shown.viewer) > 250, 60000);

    // Focus in the panel: click the plane's row.
    editor.window->activateWindow();
    QRect row;
    QTRY_VERIFY_WITH_TIMEOUT((row = RowRect(tree, model, ids.plane)).isValid(), 10000);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.left() + 40, row.center().y()));
    QTRY_VERIFY(tree->hasFocus());
    QUndoStack* undo = editor.Undo();
    const int before = undo->index();

    // Ctrl+Alt+C: "New Camera" on top, alone selected, one step.
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(shot->Layers().size(), 2u);
    const auto camera = shot->Layers().At(0);
    EXPECT_EQ(camera->Type(), LayerType_Camera);
    EXPECT_EQ(QString::fromStdWString(camera->Name()), QStringLiteral("New Camera"));
    EXPECT_EQ(model->Selection().size(), 1);
    EXPECT_EQ(model->Selection().value(common::TypeAssetLayer + 2), QList<qvtl::QvID>{camera->ID()});
    EXPECT_EQ(undo->index(), before + 1);

    // The camera shows the plane as it was: plain red, unlit.
    QTRY_VERIFY_WITH_TIMEOUT(CentreRed(shown.viewer) > 250, 30000);
    QTest::qWait(300);
    EXPECT_GT(CentreRed(shown.viewer), 250);
    const ViewMapping m = ReadMapping(shown.viewer->Views().front()->grabFramebuffer());
    ASSERT_GT(m.scale, 0.2);
    const QImage unlit = shown.viewer->Views().front()->grabFramebuffer();
    // The plane's inside, 10 shot pixels in from its edges.
    const QRect planeArea = QRectF(m.ToView(-90, 40), m.ToView(90, -40)).toRect();
    EXPECT_GT(qRed(unlit.pixel(planeArea.topLeft())), 250);
    EXPECT_GT(qRed(unlit.pixel(planeArea.bottomRight())), 250);

    // Ctrl+Alt+L: the shot is 3D, so no question; the light changes the plane's pixels.
    QTRY_VERIFY(tree->hasFocus());
    QTest::keyClick(tree, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(shot->Layers().size(), 3u);
    EXPECT_EQ(shot->Layers().At(0)->Type(), LayerType_Light);
    EXPECT_EQ(undo->index(), before + 2);
    EXPECT_EQ(undo->text(before + 1), QStringLiteral("Insert Layer(s)"));
    // The new point light stands in front of the frame's centre, towards the camera, so it
    // lights the plane nearly head-on (n.l above 0.95 even at its corners): the plane stays as red
    // as it was unlit instead of going dark, as a light in its own plane would leave it.
    QTest::qWait(1000);
    QTRY_VERIFY_WITH_TIMEOUT(ChangedShare(shown.viewer, unlit, planeArea) < 0.05, 30000);
    {
        const QImage lit = shown.viewer->Views().front()->grabFramebuffer();
        for (const QPoint& p : {planeArea.topLeft(), planeArea.bottomRight(), planeArea.center()})
            EXPECT_GT(qRed(lit.pixel(p)), 230) << p.x() << "," << p.y();
    }

    // Ctrl+Z twice: the light, then the camera, goes; the plane is plain again.
    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shot->Layers().size(), 2u);
    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(shot->Layers().size(), 1u);
    EXPECT_EQ(undo->index(), before);
    QTRY_VERIFY_WITH_TIMEOUT(CentreRed(shown.viewer) > 250, 30000);

    // Ctrl+Shift+D on the selected plane at frame 20: two bars; Ctrl+Z one again.
    const auto plane = shot->Layers().At(0);
    // The playhead moved by the viewer's keys, then the plane's row clicked, which selects it and
    // gives the tree the keys back.
    // The viewer's view as it is now: the camera's coming and going made its views anew.
    auto* viewerPanel = dynamic_cast<ViewerPanel*>(screen->PanelManager().Panel(common::PanelTypeViewer));
    ASSERT_TRUE(viewerPanel);
    ASSERT_TRUE(MovePlayheadTo(editor, ShotInViewer(viewerPanel).view, *model, 20)) << "the viewer's keys";
    QApplication::setActiveWindow(editor.window.get());
    ClickRow(tree, model, ids.plane);
    QTRY_VERIFY(tree->hasFocus());
    ASSERT_EQ(model->SelectionLayers().size(), std::size_t(1));
    QTest::keyClick(tree, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(shot->Layers().size(), 2u);
    EXPECT_EQ(plane->EndFrame(), 20);
    EXPECT_EQ(shot->Layers().At(1)->StartFrame(), 20);
    QTRY_VERIFY_WITH_TIMEOUT(timeline->BarOf(shot->Layers().At(0)) && timeline->BarOf(shot->Layers().At(1)), 10000);
    EXPECT_EQ(undo->index(), before + 1);
    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(shot->Layers().size(), 1u);
    EXPECT_EQ(undo->index(), before);

    // Ctrl+M, the dialog accepted: the new shot's panel opens; Ctrl+Z takes the step back.
    QApplication::setActiveWindow(editor.window.get());
    ClickRow(tree, model, ids.plane);
    QTRY_VERIFY(tree->hasFocus());
    ASSERT_EQ(model->SelectionLayers().size(), std::size_t(1));
    const std::size_t assets = editor.Project()->Assets().All().size();
    QString title;
    AcceptNextDialog(title);
    QTest::keyClick(tree, Qt::Key_M, Qt::ControlModifier);
    ASSERT_EQ(editor.Project()->Assets().All().size(), assets + 1);
    ASSERT_EQ(shot->Layers().size(), 1u);
    const auto nested = std::dynamic_pointer_cast<AssetLayer>(shot->Layers().At(0));
    ASSERT_TRUE(nested);
    EXPECT_NE(nested->ID(), ids.plane);
    QTRY_VERIFY_WITH_TIMEOUT(screen->PanelManager().PanelByID(nested->AssetID()) != nullptr, 10000);
    EXPECT_EQ(undo->index(), before + 1);
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(shot->Layers().At(0)->ID(), ids.plane);
    EXPECT_EQ(editor.Project()->Assets().All().size(), assets);
}

} // namespace
