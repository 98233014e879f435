// Camera data read from a file onto a camera layer of the shot: settings, timing, static values
// and key frames, as one undo step.

#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QUndoStack>

using namespace kesp::ledra;
namespace tools = kesp::ui::composition::CompositionTools;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

// Holds two cameras. `target` sits in the shot with a parent, an orientation mode, a focus layer
// and keys of its own; `imported` plays the camera read from the file and is not added to the
// shot. Their values differ in each setting the test compares, so one that was not taken over
// shows up as a failure.
class CameraImportToolsTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 40);
        parent = AddLayer(PointLayer::Create(L"Rig", 0, 40));
        focus = AddLayer(PointLayer::Create(L"Focus", 0, 40));
        target = CameraLayer::Create(L"Shot Camera", 0, 40);
        // The links are stored as identifiers, so the rig and the focus layer have to exist before
        // the camera is set up.
        target->SetParentLayerID(parent->ID());
        target->SetAutoOrientation(AutoOrient_AlongMotionPath);
        target->SetFocusDistanceLayer(focus->ID());
        target->SetNearClip(1.f);
        target->SetFarClip(1000.f);
        target->SetHorizontalFilmSize(12.5222);
        target->SetVerticalFilmSize(7.4167995);
        // Keys at 10 and 20 here meet keys at 0 and 10 on the imported camera, which gives the
        // three merge cases: 0 only in the import, 10 in both, 20 only in the target.
        AnimatePosition(*target, {{10, 1.f, KeyFrame::TemporalLinear}, {20, 2.f, KeyFrame::TemporalLinear}});
        // An animated zoom that the imported static zoom meets.
        target->Properties()->KeyFrames("zoom").Add(KeyFrame::Create(0, PropertyValue(500.f), 1));
        target->Properties()->KeyFrames("zoom").Add(KeyFrame::Create(10, PropertyValue(600.f), 1));
        AddLayer(target);

        // The range 3 to 33 lies inside the target's 0 to 40, so both ends have to move for the
        // timing to count as taken over.
        imported = CameraLayer::Create(L"camera1", 3, 33);
        imported->SetDepthOfField(true);
        imported->SetNearClip(5.f);
        imported->SetFarClip(5000.f);
        imported->SetHorizontalFilmSize(24.892);
        imported->SetVerticalFilmSize(18.669);
        imported->Properties()->SetStaticValue("zoom", PropertyValue(1234.f));
        AnimatePosition(*imported, {{0, 7.f, KeyFrame::TemporalConstant}, {10, 8.f, KeyFrame::TemporalSmooth}});
    }
    // A position key reduced to plain values, used to create keys and to read them back. Being
    // copies, they do not change when the layer's keys do.
    struct Key {
        TimeMs time;
        float x;
        KeyFrame::KeyFrameTemporalType type;
    };
    static void AnimatePosition(CameraLayer& camera, std::initializer_list<Key> keys)
    {
        for (const Key& key : keys)
            camera.Properties()
                ->KeyFrames("position")
                .Add(KeyFrame::Create(key.time, PropertyValue(Point3{key.x, 0.f, 0.f}), key.type));
    }
    // Keys come in the order ForEach visits them and the test compares by index, so a key added at
    // 0 has to come ahead of those at 10 and 20. boost::get throws when a value is not a Point3.
    std::vector<Key> PositionKeys() const
    {
        std::vector<Key> keys;
        target->Properties()->KeyFrames("position").ForEach([&](const KeyFramePtr& keyFrame) {
            keys.push_back({keyFrame->Time(), boost::get<Point3>(keyFrame->Value()).x, keyFrame->TemporalType()});
        });
        return keys;
    }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }

    std::shared_ptr<AbstractLayer> parent;
    std::shared_ptr<AbstractLayer> focus;
    std::shared_ptr<CameraLayer> target;
    std::shared_ptr<CameraLayer> imported;
};

TEST_F(CameraImportToolsTest, TargetTakesTheCameraAndLeavesItsLinksInOneStep)
{
    tools::ImportCameraData(model, imported, target);
    // Fatal, because the next line dereferences the first command. A count of 1 also shows that
    // SetUp left no entry behind.
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().command(0)->text(), QStringLiteral("Import 3D Camera Data (.fbx)"));
    EXPECT_EQ(target->ParentLayerID(), qvtl::QvID::Null());
    EXPECT_EQ(target->AutoOrientation(), AutoOrient_None);
    EXPECT_EQ(target->FocusDistanceLayerID(), qvtl::QvID::Null());
    EXPECT_TRUE(target->HasDepthOfField());
    EXPECT_FLOAT_EQ(target->NearClip(), 5.f);
    EXPECT_FLOAT_EQ(target->FarClip(), 5000.f);
    // The lens comes with the film gate it is given for.
    EXPECT_DOUBLE_EQ(target->HorizontalFilmSize(), 24.892);
    EXPECT_DOUBLE_EQ(target->VerticalFilmSize(), 18.669);
    // The range moves but the keys are not shifted with it: the start goes from 0 to 3, while the
    // imported keys are expected at 0 and 10 below.
    EXPECT_EQ(target->StartFrame(), 3);
    EXPECT_EQ(target->EndFrame(), 33);
    EXPECT_EQ(target->Name(), std::wstring(L"Shot Camera"));
    // The camera is changed in place: the same object is still the last layer, where SetUp put it,
    // and it keeps its own name.
    EXPECT_EQ(shot->Layers().At(shot->Layers().size() - 1), target);

    // 0 new with the imported type, 10 the imported value with the old interpolation, 20 kept.
    const auto keys = PositionKeys();
    // Fatal, because the loop below uses the index on `expected`, which has three rows.
    ASSERT_EQ(keys.size(), 3u);
    struct Row {
        TimeMs time;
        float x;
        KeyFrame::KeyFrameTemporalType type;
    };
    const Row expected[] = {
        {0, 7.f, KeyFrame::TemporalConstant}, {10, 8.f, KeyFrame::TemporalLinear}, {20, 2.f, KeyFrame::TemporalLinear}};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].time, expected[i].time);
        EXPECT_FLOAT_EQ(keys[i].x, expected[i].x);
        EXPECT_EQ(keys[i].type, expected[i].type);
    }
    // A static value onto an animated property: the value is set, the keys stay.
    EXPECT_FLOAT_EQ(boost::get<float>(target->Properties()->StaticValue("zoom")), 1234.f);
    EXPECT_EQ(target->Properties()->KeyFrames("zoom").Count(), 2);
    // The imported camera is only read.
    EXPECT_EQ(imported->Properties()->KeyFrames("position").Count(), 2);

    // One undo has to bring back everything the import touched, so the values below are those
    // SetUp gave the target.
    Stack().undo();
    EXPECT_EQ(target->ParentLayerID(), parent->ID());
    EXPECT_EQ(target->AutoOrientation(), AutoOrient_AlongMotionPath);
    EXPECT_EQ(target->FocusDistanceLayerID(), focus->ID());
    EXPECT_FALSE(target->HasDepthOfField());
    EXPECT_FLOAT_EQ(target->NearClip(), 1.f);
    EXPECT_FLOAT_EQ(target->FarClip(), 1000.f);
    EXPECT_DOUBLE_EQ(target->HorizontalFilmSize(), 12.5222);
    EXPECT_DOUBLE_EQ(target->VerticalFilmSize(), 7.4167995);
    EXPECT_EQ(target->StartFrame(), 0);
    EXPECT_EQ(target->EndFrame(), 40);
    const auto restored = PositionKeys();
    // The key added at 0 is gone, and the one at 10 has its old x of 1 again instead of the
    // imported 8.
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[0].time, 10);
    EXPECT_FLOAT_EQ(restored[0].x, 1.f);
    EXPECT_EQ(restored[1].time, 20);
}

} // namespace
