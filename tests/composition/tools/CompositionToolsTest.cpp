// Parent, target and dimension edits of several layers: one undo step each, cycles refused
// with one message, and 3D layers in a shot without a camera only after the user agrees.

#include "support/BoxAnswerer.h"
#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "composition/tools/CompositionTools.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QUndoStack>
#include <QWindow>

using namespace kesp::ui;
using namespace kesp::ledra;
using composition::CompositionTools::SetLayerDimensions;
using composition::CompositionTools::SetLayerParents;
using composition::CompositionTools::SetTargetLayer;

namespace {

const QString ParentCycle =
    QStringLiteral("At least one parent layer could not be set as this would have led to a cyclical dependency.");
const QString TargetCycle =
    QStringLiteral("At least one target layer could not be set as this would have led to a cyclical dependency.");
const QString CameraQuestion =
    QStringLiteral("Composite shots cannot contain 3D layers without a camera. \n\nDo you want to add a camera?");

/// The shot's first layer `layer` and two more, `second` and `third`, all 2D and unparented.
class CompositionToolsTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 100, [this] {
            for (std::shared_ptr<AssetLayer>* each : {&second, &third}) {
                *each = AssetLayer::Create(qvtl::QvID::Null(), L"More", 0, 100, true, true);
                (*each)->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
                shot->Layers().PushBack(*each);
            }
        });
    }

    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
    static std::shared_ptr<AbstractLayer> L(const std::shared_ptr<AssetLayer>& layer) { return layer; }
    int Cameras() const
    {
        int count = 0;
        for (const LayerPtr& each : shot->Layers())
            count += each->Type() == LayerType_Camera ? 1 : 0;
        return count;
    }

    std::shared_ptr<AssetLayer> second, third;
};

} // namespace

TEST_F(CompositionToolsTest, ParentsAreSetAsOneStepAndUndoneTogether)
{
    SetLayerParents(model, {L(second), L(third)}, layer->ID());
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Layer Parent(s)"));
    EXPECT_EQ(second->ParentLayerID(), layer->ID());
    EXPECT_EQ(third->ParentLayerID(), layer->ID());
    Stack().undo();
    EXPECT_TRUE(second->ParentLayerID().IsNull());
    EXPECT_TRUE(third->ParentLayerID().IsNull());
    Stack().redo();

    // Cleared with a null parent; an identifier of no layer changes nothing.
    SetLayerParents(model, {L(second)}, qvtl::QvID::Generate());
    EXPECT_EQ(Stack().count(), 1);
    SetLayerParents(model, {L(second)}, qvtl::QvID::Null());
    EXPECT_EQ(Stack().count(), 2);
    EXPECT_TRUE(second->ParentLayerID().IsNull());
}

TEST_F(CompositionToolsTest, ACyclicParentIsRefusedWithOneMessageAndTheRestIsSet)
{
    SetLayerParents(model, {L(second)}, layer->ID());
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    // `layer` under `second` would close the loop layer -> second -> layer; itself as its own
    // parent too. Only `third` takes the parent.
    SetLayerParents(model, {L(layer), L(second), L(third)}, second->ID());
    EXPECT_EQ(boxes.texts, QStringList{ParentCycle});
    EXPECT_TRUE(layer->ParentLayerID().IsNull());
    EXPECT_EQ(second->ParentLayerID(), layer->ID());
    EXPECT_EQ(third->ParentLayerID(), second->ID());
    EXPECT_EQ(Stack().count(), 2);

    // Nothing possible at all: the message, and no undo step.
    SetLayerParents(model, {L(layer)}, third->ID());
    EXPECT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(Stack().count(), 2);
}

TEST_F(CompositionToolsTest, TargetsTurnLayersTowardsALayerAndRefuseLoops)
{
    second->Properties()->SetStaticValue("rotationZ", PropertyValue(30.0f));
    SetTargetLayer(model, {L(second), L(third)}, layer->ID());
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Target Layer"));
    for (const auto& each : {second, third}) {
        EXPECT_EQ(each->AutoOrientationLayerID(), layer->ID());
        // The alignment stays; the layer's own rotation goes back to its default.
        EXPECT_EQ(each->AutoOrientation(), AutoOrient_None);
        EXPECT_EQ(boost::get<float>(each->Properties()->StaticValue("rotationZ")), 0.0f);
    }

    // A layer is never its own target (passed over without a word); a loop is refused once.
    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    SetTargetLayer(model, {L(layer)}, second->ID());
    SetTargetLayer(model, {L(layer)}, layer->ID());
    EXPECT_EQ(boxes.texts, (QStringList{TargetCycle}));
    EXPECT_TRUE(layer->AutoOrientationLayerID().IsNull());
    EXPECT_EQ(Stack().count(), 1);

    // Clearing the target leaves the rotation as it is.
    second->Properties()->SetStaticValue("rotationZ", PropertyValue(45.0f));
    SetTargetLayer(model, {L(second)}, qvtl::QvID::Null());
    EXPECT_TRUE(second->AutoOrientationLayerID().IsNull());
    EXPECT_EQ(boost::get<float>(second->Properties()->StaticValue("rotationZ")), 45.0f);
    Stack().undo();
    EXPECT_EQ(second->AutoOrientationLayerID(), layer->ID());
}

TEST_F(CompositionToolsTest, ThreeDimensionalLayersWithoutACameraNeedTheUsersConsent)
{
    {
        zdtest::BoxAnswerer boxes(QMessageBox::No);
        SetLayerDimensions(model, {L(layer), L(second)}, LayerDimensions_3DPlane);
        EXPECT_EQ(boxes.texts, QStringList{CameraQuestion});
    }
    EXPECT_EQ(layer->Dimension(), LayerDimensions_2D);
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_EQ(Cameras(), 0);

    {
        zdtest::BoxAnswerer boxes(QMessageBox::Yes);
        SetLayerDimensions(model, {L(layer), L(second)}, LayerDimensions_3DPlane);
        EXPECT_EQ(boxes.texts.size(), 1);
    }
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Layer Dimension(s)"));
    EXPECT_EQ(layer->Dimension(), LayerDimensions_3DPlane);
    EXPECT_EQ(second->Dimension(), LayerDimensions_3DPlane);
    EXPECT_EQ(Cameras(), 1);
    // The new camera shows the layers at depth 0 as the flat view did: a point at (10, 5, 0)
    // lands 10 pixels right of and 5 above the frame's centre.
    {
        std::shared_ptr<CameraLayer> camera;
        for (const LayerPtr& each : shot->Layers())
            if (each->Type() == LayerType_Camera)
                camera = std::static_pointer_cast<CameraLayer>(each);
        ASSERT_TRUE(camera);
        const int w = shot->Width();
        const int h = shot->Height();
        const auto view = kesp::glarn::GlarnCamera::Create(w, h, 1.0f, camera, project, 0);
        const qvtl::matl::QvPoint<3, float> p{10, 5, 0};
        EXPECT_TRUE(view->IsInFrontNearClipPlane(p));
        kesp::glarn::GlarnCamera::Matrix4d clip = view->ClipEyeMatrix_64f();
        kesp::glarn::GlarnCamera::Matrix4d eye;
        for (int i = 0; i < 16; ++i)
            eye[i] = view->EyeMatrixView()[i];
        clip *= eye;
        const auto q = clip.TransformPoint(qvtl::matl::QvPoint<3, double>{p.x, p.y, p.z});
        EXPECT_NEAR(q.x * w / 2, 10, 1e-3);
        EXPECT_NEAR(q.y * h / 2, 5, 1e-3);
        // The camera stands on the viewer's side (+z) and looks along -z: a point brought
        // towards it by half its distance shows twice as far from the centre.
        const float zoom = boost::get<float>(camera->Properties()->StaticValue("zoom"));
        EXPECT_NEAR(view->Position().z, zoom, 1e-3);
        const auto nearer = clip.TransformPoint(qvtl::matl::QvPoint<3, double>{p.x, p.y, zoom * 0.5});
        EXPECT_NEAR(nearer.x * w / 2, 20, 1e-3);
        EXPECT_NEAR(nearer.y * h / 2, 10, 1e-3);
    }

    // With the camera there, no question; back to 2D never asks.
    {
        zdtest::BoxAnswerer boxes(QMessageBox::No);
        SetLayerDimensions(model, {L(third)}, LayerDimensions_3DPlane);
        SetLayerDimensions(model, {L(layer)}, LayerDimensions_2D);
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
    EXPECT_EQ(third->Dimension(), LayerDimensions_3DPlane);
    EXPECT_EQ(layer->Dimension(), LayerDimensions_2D);
    EXPECT_EQ(Stack().count(), 3);

    Stack().undo();
    Stack().undo();
    Stack().undo();
    EXPECT_EQ(Cameras(), 0);
    EXPECT_EQ(layer->Dimension(), LayerDimensions_2D);
    EXPECT_EQ(second->Dimension(), LayerDimensions_2D);
}
