// A camera hung below a 3D plane that turns towards the active camera, copied with that plane in
// the real main window and pasted back with Ctrl+V: the plane's copy comes in still turning towards
// the camera, and the camera's copy comes in without a parent, since below its plane it would be
// placed from its own view; the camera that was copied keeps its parent.

#include "ViewerE2EFixture.h"

#include "composition/CompositionModel.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/project/Project.h"
#include "inspector/TimelinePropertyTree.h"
#include "shell/DazezovPanelManager.h"

#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

struct Ids {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID plane = qvtl::QvID::Null();
    qvtl::QvID camera = qvtl::QvID::Null();
};

/// The fixture's shot, its red plane a 3D plane facing the active camera, and on top a camera
/// parented to that plane.
QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    Editor writer;
    const auto [shot, plane] = writer.NewRedPlaneShotProject();
    plane->SetDimension(LayerDimensions_3DPlane);
    plane->SetAutoOrientation(AutoOrient_TowardsActiveCamera);
    const auto camera = CameraLayer::Create(L"Cam", 0, 50);
    camera->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    camera->SetParentLayerID(plane->ID());
    shot->Layers().Insert(0, camera);
    ids = {shot->ID(), plane->ID(), camera->ID()};
    const QString path = folder.Path("facing-plane.zavpx");
    EXPECT_TRUE(writer.window->SaveProjectToFile(path));
    return path;
}

TEST(CameraPasteEndToEnd, APastedCameraBelowAPlaneFacingTheCameraComesInWithoutItsParent)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    Editor editor;
    DazezovScreen* screen = OpenFixtureShot(editor, path, ids.shot);
    ASSERT_TRUE(screen);
    common::TimelinePropertyTree* tree = TreeOf(screen, ids.shot);
    ASSERT_TRUE(tree);
    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible(), 10000);
    const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(tree->Model());
    ASSERT_TRUE(model);
    const auto shot = model->Composition();
    ASSERT_TRUE(shot && shot->Layers().size() == 2u);

    // Both rows clicked and copied, then pasted into the same shot.
    editor.window->activateWindow();
    ClickRow(tree, model, ids.camera, Qt::NoModifier);
    ClickRow(tree, model, ids.plane, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(composition::CompositionTools::SelectedLayers(*model).size(), std::size_t(2), 5000);
    QTRY_VERIFY(tree->hasFocus());
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    QUndoStack* undo = editor.Undo();
    const int before = undo->index();
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(undo->index(), before + 1);
    EXPECT_EQ(undo->text(before), QStringLiteral("Paste Layer(s)"));
    ASSERT_EQ(shot->Layers().size(), 4u);

    std::shared_ptr<AbstractLayer> cameraCopy, planeCopy, camera;
    for (const auto& layer : shot->Layers()) {
        if (layer->ID() == ids.camera)
            camera = layer;
        else if (layer->Type() == LayerType_Camera)
            cameraCopy = layer;
        else if (layer->ID() != ids.plane)
            planeCopy = layer;
    }
    ASSERT_TRUE(camera && cameraCopy && planeCopy);
    EXPECT_EQ(planeCopy->AutoOrientation(), AutoOrient_TowardsActiveCamera);
    EXPECT_TRUE(cameraCopy->ParentLayerID().IsNull());
    EXPECT_EQ(camera->ParentLayerID(), ids.plane);

    // One Ctrl+Z takes both copies out.
    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undo->index(), before);
    EXPECT_EQ(shot->Layers().size(), 2u);
}

} // namespace
