/*
 * Checks, against numbers worked out by hand, the keyframes that ApplyTransform writes on a
 * destination layer and ApplyStabilize writes on the tracked layer itself, then the points that
 * two projection functions return. The fixture builds the layer, the destination and a tracker
 * afresh for each test. A test picks purpose and option bits, keys "featurePosition" with Track,
 * applies, and reads the result back through Times and At. The document's undo stack shows whether
 * an apply added a step, and undoing that step takes its keys away again.
 */
#include "editors/FeatureTrackingManager.h"

#include "common/CommandProcessor.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "tests/support/FixedMediaBackend.h"
#include "tests/support/ShotModelFixture.h"

#include <QUndoStack>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kesp::ledra;
using namespace kesp::ui::composition;
using Point2 = qvtl::matl::QvPoint2_32f;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

/// Hand-computed results of applying a track: the tracked layer "Layer" (no asset, placed at
/// (100, 50)) and a destination "Plane", at 25 frames a second (40 ms a frame).
class TrackApplyTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        BuildShot(0, 50);
        layer->Properties()->SetStaticValue("position", PropertyValue(Point3{100.0f, 50.0f, 0.0f}));
        destination = AddLayer(AssetLayer::Create(qvtl::QvID::Null(), L"Plane", 0, 50, true, false));
        // None of these coordinates occurs in the tracked layer's position, so a component read
        // back shows whether it was kept from here or computed from the track.
        destination->Properties()->SetStaticValue("position", PropertyValue(Point3{5.0f, 7.0f, 3.0f}));
        // Scale x and y start at 50 to show that an applied scale replaces them rather than
        // multiplying them. The odd z of 70 has to survive.
        destination->Properties()->SetStaticValue("scale", PropertyValue(Scale3D(50.0, 50.0, 70.0)));
        tracker = Tracker::Create(layer->ID(), L"Tracker 1", 32.0f, 8.0f);
        tracker->SetPurpose(Tracker::Transform);
        tracker->SetDestinationLayerID(destination->ID());
        layer->Trackers().PushBack(tracker);
    }

    // Takes frame numbers and stores milliseconds, so frame 2 becomes a key at 80. It adds to the
    // keys already there, so a test that tracks the same point a second time clears the list
    // first.
    static void Track(const TrackingPointPtr& point, const std::vector<std::pair<int, Point2>>& keys)
    {
        for (const auto& [frame, value] : keys)
            point->Properties()
                ->KeyFrames("featurePosition")
                .Add(KeyFrame::Create(frame * 40, PropertyValue(value), KeyFrame::TemporalLinear));
    }
    // Gives key times in milliseconds, not frames. An empty result means the property has no keys,
    // whatever static value it holds.
    static std::vector<int> Times(const std::shared_ptr<AbstractLayer>& target, const char* key)
    {
        return target->Properties()->KeyFrames(key).Locations();
    }
    // T has to be the exact type the property holds, since boost::get throws on any other: Point3
    // for "position" and "anchorPoint", float for "rotationZ", Scale3D for "scale".
    template <class T>
    static T At(const std::shared_ptr<AbstractLayer>& target, const char* key, int frame)
    {
        return boost::get<T>(target->Properties()->ValueAtTime(key, false, frame * 40));
    }
    QUndoStack& Undo() const { return *document->CommandProcessor().UndoStack(); }

    std::shared_ptr<AbstractLayer> destination;
    TrackerPtr tracker;
};

} // namespace

TEST_F(TrackApplyTest, TwoPointsWriteFromTheReferenceFrameOn)
{
    tracker->SecondaryTrackingPoint()->SetVisible(true);
    tracker->SetTransformationOptions(Tracker::ApplyRotation | Tracker::ApplyScale);
    // The primary point rests at the origin, so the secondary position is the vector of the pair:
    // (10, 0) at frame 1 and (0, 20) at frame 2. Its length goes from 10 to 20, which is 200
    // percent, and its angle from 0 to 90 degrees. Frame 0 has no partner and gets no key.
    Track(tracker->PrimaryTrackingPoint(), {{0, {0.0f, 0.0f}}, {1, {0.0f, 0.0f}}, {2, {0.0f, 0.0f}}});
    // The secondary point is first tracked at frame 1: that is the reference frame.
    Track(tracker->SecondaryTrackingPoint(), {{1, {10.0f, 0.0f}}, {2, {0.0f, 20.0f}}});
    const int before = Undo().count();
    ApplyTransform(model, tracker);
    // Rotation and scale share one undo step, which is why the single undo at the end empties both
    // properties.
    EXPECT_EQ(before + 1, Undo().count());
    EXPECT_EQ((std::vector<int>{40, 80}), Times(destination, "rotationZ"));
    EXPECT_EQ((std::vector<int>{40, 80}), Times(destination, "scale"));
    EXPECT_TRUE(Times(destination, "position").empty());
    EXPECT_FLOAT_EQ(0.0f, At<float>(destination, "rotationZ", 1));
    // The reference frame gives 100, not the destination's own 50, while z keeps its 70.
    EXPECT_EQ(Scale3D(100.0, 100.0, 70.0), At<Scale3D>(destination, "scale", 1));
    // At frame 2 the pair turned by +90 degrees and doubled: a transform turns the other way.
    EXPECT_NEAR(-90.0f, At<float>(destination, "rotationZ", 2), 1e-4f);
    EXPECT_DOUBLE_EQ(200.0, At<Scale3D>(destination, "scale", 2).x);
    Undo().undo();
    EXPECT_TRUE(Times(destination, "rotationZ").empty());
    EXPECT_TRUE(Times(destination, "scale").empty());
}

TEST_F(TrackApplyTest, OptionBitsChooseWhatIsWritten)
{
    struct Case {
        unsigned options;
        bool position;
        bool rotation;
        bool scale;
    };
    // Position is one property with three components, so the x bit alone is enough to put keys on
    // it.
    const Case cases[] = {
        {Tracker::ApplyRotation, false, true, false},
        {Tracker::ApplyScale, false, false, true},
        {Tracker::ApplyPositionX, true, false, false},
        {Tracker::ApplyPositionX | Tracker::ApplyPositionY | Tracker::ApplyRotation | Tracker::ApplyScale, true, true,
         true},
    };
    tracker->SecondaryTrackingPoint()->SetVisible(true);
    // One common frame is enough: it is its own reference, and keys are still written there.
    Track(tracker->PrimaryTrackingPoint(), {{0, {3.0f, 4.0f}}});
    Track(tracker->SecondaryTrackingPoint(), {{0, {13.0f, 4.0f}}});
    for (const auto& c : cases) {
        tracker->SetTransformationOptions(c.options);
        ApplyTransform(model, tracker);
        EXPECT_EQ(c.position, !Times(destination, "position").empty()) << c.options;
        EXPECT_EQ(c.rotation, !Times(destination, "rotationZ").empty()) << c.options;
        EXPECT_EQ(c.scale, !Times(destination, "scale").empty()) << c.options;
        // Takes the keys of this case away. Left in place, they would make the next case find
        // properties written that its options leave out.
        Undo().undo();
    }
}

TEST_F(TrackApplyTest, XOnlyTakesTheTrackedXAndKeepsY)
{
    tracker->SetTransformationOptions(Tracker::ApplyPositionX);
    Track(tracker->PrimaryTrackingPoint(), {{2, {3.0f, 4.0f}}});
    tracker->PrimaryTrackingPoint()->Properties()->SetStaticValue("featureOffset", PropertyValue(Point2{1.0f, 1.0f}));
    ApplyTransform(model, tracker);
    // The tracked point (3, 4) plus the offset (1, 1), moved by the layer's position (100, 50).
    const Point3 position = At<Point3>(destination, "position", 2);
    EXPECT_FLOAT_EQ(104.0f, position.x);
    EXPECT_FLOAT_EQ(7.0f, position.y);
    // Unlike y, which stays at the destination's 7, z does not keep the destination's 3 but is
    // written as 0.
    EXPECT_FLOAT_EQ(0.0f, position.z);
}

TEST_F(TrackApplyTest, StabilizeOfAWidePixelMediaLayerDoublesTheAnchorX)
{
    MediaInfo info;
    info.hasVideo = true;
    info.frameRate = 25.0;
    info.frameCount = 50;
    info.pixelAspectRatio = 2.0;
    auto media = MediaAsset::Create(L"/clips/wide.mov");
    media->Open(std::make_shared<zdtest::FixedMedia>(info));
    // The layer names its media by ID, so the asset has to be in the project's list for the pixel
    // aspect ratio to be found.
    project->Assets().All().PushBack(media);
    layer->SetAssetID(media->ID());
    tracker->SetPurpose(Tracker::Stabilize);
    Track(tracker->PrimaryTrackingPoint(), {{1, {3.0f, 4.0f}}});
    tracker->PrimaryTrackingPoint()->Properties()->SetStaticValue("featureOffset", PropertyValue(Point2{1.0f, 2.0f}));
    layer->Properties()->SetStaticValue("anchorPoint", PropertyValue(Point3{0.0f, 0.0f, 9.0f}));
    ApplyStabilize(model, tracker);
    const Point3 anchor = At<Point3>(layer, "anchorPoint", 1);
    // Feature plus offset is (3 + 1, 4 + 2) = (4, 6). Only x is multiplied by the pixel aspect
    // ratio, 4 * 2 = 8. The layer's position (100, 50) plays no part, because the anchor lies in
    // the layer's own space, and z stays at 9.
    EXPECT_FLOAT_EQ(8.0f, anchor.x);
    EXPECT_FLOAT_EQ(6.0f, anchor.y);
    EXPECT_FLOAT_EQ(9.0f, anchor.z);
}

TEST_F(TrackApplyTest, DegeneratePairsGiveScale100)
{
    tracker->SecondaryTrackingPoint()->SetVisible(true);
    tracker->SetTransformationOptions(Tracker::ApplyScale);
    // Stabilize with the points coinciding at frame 1.
    tracker->SetPurpose(Tracker::Stabilize);
    Track(tracker->PrimaryTrackingPoint(), {{0, {0.0f, 0.0f}}, {1, {5.0f, 5.0f}}});
    // The pair is 10 apart at frame 0 and 0 apart at frame 1, so a ratio of the two distances
    // would divide by zero one way round.
    Track(tracker->SecondaryTrackingPoint(), {{0, {10.0f, 0.0f}}, {1, {5.0f, 5.0f}}});
    ApplyStabilize(model, tracker);
    EXPECT_DOUBLE_EQ(100.0, At<Scale3D>(layer, "scale", 1).x);
    // Transform with the points coinciding at the reference frame.
    tracker->SetPurpose(Tracker::Transform);
    // Only the secondary point is keyed again; the primary keeps (0, 0) and (5, 5). The pair is
    // now 0 apart at the reference frame and 20 apart at frame 1, so no ratio to the reference
    // exists and both frames read 100.
    tracker->SecondaryTrackingPoint()->Properties()->KeyFrames("featurePosition").Clear();
    Track(tracker->SecondaryTrackingPoint(), {{0, {0.0f, 0.0f}}, {1, {25.0f, 5.0f}}});
    ApplyTransform(model, tracker);
    EXPECT_DOUBLE_EQ(100.0, At<Scale3D>(destination, "scale", 0).x);
    EXPECT_DOUBLE_EQ(100.0, At<Scale3D>(destination, "scale", 1).y);
}

TEST_F(TrackApplyTest, NothingTrackedWritesNothing)
{
    // 15 sets all four option bits, so it is the lack of tracked positions, not the options, that
    // keeps both calls from pushing an undo step.
    tracker->SetTransformationOptions(15);
    const int before = Undo().count();
    ApplyTransform(model, tracker);
    ApplyStabilize(model, tracker);
    EXPECT_EQ(before, Undo().count());
}

TEST(ProjectToViewportTest, IdentityAndPointsBehindTheEye)
{
    qvtl::matl::QvMatrix<4, 4, float> identity;
    const Point3 centre = ProjectToViewport(1920, 1080, identity, {0.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(960.0f, centre.x);
    EXPECT_FLOAT_EQ(540.0f, centre.y);
    // Depth is mapped from -1..1 to 0..1, so 0 lands on 0.5.
    EXPECT_FLOAT_EQ(0.5f, centre.z);
    // w = -1 for every point: (0.5, 0.25, 0) / -1 = (-0.5, -0.25, 0), then times -1e6.
    qvtl::matl::QvMatrix<4, 4, float> flipped;
    flipped(3, 3) = -1.0f;
    const Point3 behind = ProjectToViewport(2, 2, flipped, {0.5f, 0.25f, 0.0f});
    // On a 2 by 2 viewport the mapping just adds 1: -0.5 * -1e6 + 1 = 500001, and likewise 250001
    // for y, which is not flipped. The large factor throws a point behind the eye far outside the
    // picture.
    EXPECT_NEAR(500001.0f, behind.x, 1.0f);
    EXPECT_NEAR(250001.0f, behind.y, 1.0f);
}

TEST_F(TrackApplyTest, ProjectToCompositionWithoutACameraKeepsThePoint)
{
    const Point3 point{12.0f, -3.0f, 7.0f};
    const Point3 projected = ProjectToComposition(model, shot, 4.5, point);
    // Exact comparison on purpose: without a camera the point comes back untouched, z included.
    EXPECT_EQ(point.x, projected.x);
    EXPECT_EQ(point.y, projected.y);
    EXPECT_EQ(point.z, projected.z);
}

TEST_F(TrackApplyTest, ATrackedThreeDPlaneDrivesAFlatLayerWhereTheCameraSeesThePoint)
{
    // The tracked layer a 3D plane 400 pixels behind the shot's plane, seen by a camera at
    // (20, -10, 800) looking along -z with a zoom of 800 (one world unit a pixel at that distance).
    layer->SetDimension(LayerDimensions_3DPlane);
    layer->Properties()->SetStaticValue("position", PropertyValue(Point3{100.0f, 50.0f, -400.0f}));
    auto camera = CameraLayer::Create(L"Camera", 0, 50);
    camera->Properties()->SetStaticValue("zoom", PropertyValue(800.0f));
    camera->Properties()->SetStaticValue("position", PropertyValue(Point3{20.0f, -10.0f, 800.0f}));
    AddLayer(camera);
    tracker->SetTransformationOptions(Tracker::ApplyPositionX | Tracker::ApplyPositionY);
    Track(tracker->PrimaryTrackingPoint(), {{3, {3.0f, 4.0f}}});
    ApplyTransform(model, tracker);

    // The pinhole view of the tracked point: world (103, 54, -400), in the eye's space
    // (83, 64, -1200), on the picture zoom x (x, y) / depth from the shot's centre.
    const double depth = 1200.0;
    const Point3 position = At<Point3>(destination, "position", 3);
    // The expected values are about 55.33 and 42.67. Without the perspective division by 1200 they
    // would be far off, well beyond the tolerance of half a pixel.
    EXPECT_NEAR(800.0 * 83.0 / depth, position.x, 0.5);
    EXPECT_NEAR(800.0 * 64.0 / depth, position.y, 0.5);
    EXPECT_FLOAT_EQ(0.0f, position.z);
}
