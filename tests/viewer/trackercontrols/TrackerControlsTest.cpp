// The feature and search areas, target point, path and outline of a tracking point on a layer of
// footage in the layer viewer: which controls are made, the drags as the properties record them
// and one undo step per drag.

#include <GL/glew.h>

#include "../ControlPaintFixture.h"

#include "common/CommandProcessor.h"
#include "common/SelectionChangedMsg.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "render/TimelineProxies.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/MouseState.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/trackercontrols/TrackerControls.h"
#include "viewer/trackercontrols/TrackingPathControls.h"

#include <QUndoStack>

#include <boost/variant/get.hpp>

#include <cmath>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using Point2 = qvtl::matl::QvPoint<2, float>;
using ledra::PropertyValue;

namespace {

// Every test starts from one 400 x 200 footage layer with one tracker, whose primary point has its
// feature at (20, 10), 10 x 10, inside a 50 x 50 search area. The coordinates written in the tests
// follow from these numbers, so a change in SetUp() shifts the expected values too.
class TrackerControlsTest : public zdtest::ControlPaintFixture {
protected:
    void SetUp() override
    {
        ControlPaintFixture::SetUp();
        BuildLayers(1);
        l = layers[0];
        footage = ledra::MediaAsset::Create(L"/footage/track.mov");
        footage->SetMediaInfo(true, false, 400, 200, 25.0, 100);
        project->Assets().All().PushBack(footage);
        // The layer refers to its footage by ID only, so the asset goes into the project's list
        // first.
        l->SetAssetID(footage->ID());
        tracker = ledra::Tracker::Create(l->ID(), L"Track 1", 10, 20);
        l->Trackers().PushBack(tracker);
        // The reset comes after the tracker has been added, so that the model learns of its point.
        // Controls for a point that the model does not know get no children, as the first test
        // shows with its stray point.
        model->Reset();
        point = tracker->PrimaryTrackingPoint();
        // Positions and sizes are in tracker pixels. searchPosition and featureOffset are relative
        // to featurePosition: with (0, 0) both the search area and the target stand at the
        // feature's centre, (20, 10).
        Set("featurePosition", {20, 10});
        Set("featureDimensions", {10, 10});
        Set("searchPosition", {0, 0});
        Set("searchDimensions", {50, 50});
        Set("featureOffset", {0, 0});
        layerProxy = MakeLayerProxy(model, nullptr);
        layerProxy->SetLayer(l);
        layerProxy->SetWidgetSize(800, 600);
        layerProxy->SetDevicePixelRatio(1.0);
        layerProxy->RecreateView(800, 600, 1);
        layerProxy->View()->Canvas()->Update(400, 200, 1);
        // At zoom 1 and device pixel ratio 1 a tracker pixel covers one view pixel, so rounding
        // the pointer to whole view pixels in Drag() costs at most half a tracker pixel per end.
        layerProxy->ActiveViewState().zoom = 1.0;
        layerManager = std::make_shared<ControlManager>(layerProxy);
        AddToSelection(layerProxy, 1500, l->ID(), false);
        AddToSelection(layerProxy, 2401, point->ID(), true);
    }

    void Set(const char* key, const Point2& value) { point->Properties()->SetStaticValue(key, PropertyValue(value)); }
    // Reads the value stored without key frames. boost::get throws when the variant holds another
    // type, so a property that changes its type fails the test instead of being converted.
    Point2 Get(const char* key) const { return boost::get<Point2>(point->Properties()->StaticValue(key)); }
    // Unlike Get(), this evaluates the property at a time, so it also works once key frames exist,
    // as in the Alt drag test.
    Point2 At(const char* key, int time) const
    {
        return boost::get<Point2>(point->Properties()->ValueAtTime(key, false, time));
    }

    // Call this after the test has set its properties and key frames, since the children are made
    // from the point here.
    std::shared_ptr<Tracking2DControl> Build()
    {
        auto control = std::make_shared<Tracking2DControl>(ObjectOf(l), layerManager, point);
        layerManager->Register(control);
        return control;
    }
    // Returns the first child with this type number. The result is null both when there is none
    // and when the child is of another class than T, so a wrong pairing of number and class shows
    // up as null.
    template <class T>
    std::shared_ptr<T> Child(const std::shared_ptr<Control>& parent, int type) const
    {
        for (const auto& child : parent->Children())
            if (child->ControlType() == type)
                return std::dynamic_pointer_cast<T>(child);
        return nullptr;
    }

    /// Press at one tracker point, move the pointer to another in four steps, release.
    static void Drag(Control& control, const Point2& from, const Point2& to, int modifiers = 0)
    {
        // Both ends are converted to view coordinates before the press, so the pointer's route
        // stays fixed even though the drag moves the object that the control draws.
        const TrackerSpace space(control);
        const QPointF start = space.ToView(from), end = space.ToView(to);
        // The qualified name is needed: a plain At would find this fixture's own At(key, time) and
        // stop looking there.
        MouseState state = ControlFixture::At(int(std::lround(start.x())), int(std::lround(start.y())));
        state.modifiers = modifiers;
        // A refused press leaves only this function, not the calling test, whose later checks then
        // run against unmoved values.
        ASSERT_TRUE(control.mousePress(state));
        state.leftDown = true;
        // Each step is computed from the start, not from the step before, so rounding does not add
        // up and the last move lands on the rounded end. From view x 425 to 450 the stops are 431,
        // 438, 444 and 450.
        for (int step = 1; step <= 4; ++step) {
            // The old position has to be saved before x and y are overwritten; for the first move
            // it is the position of the press.
            state.previousX = state.x;
            state.previousY = state.y;
            state.x = int(std::lround(start.x() + (end.x() - start.x()) * step / 4));
            state.y = int(std::lround(start.y() + (end.y() - start.y()) * step / 4));
            control.mouseDrag(state);
        }
        EXPECT_TRUE(control.mouseRelease(state));
    }

    // Tests compare count() before and after a drag to see how many steps it pushed. Undoing
    // lowers the stack's index but not its count.
    QUndoStack* Stack() const { return document->CommandProcessor().UndoStack(); }

    std::shared_ptr<ledra::AssetLayer> l;
    // Kept so that a test can change the media info afterwards, as the path test does with the
    // aspect.
    std::shared_ptr<ledra::MediaAsset> footage;
    std::shared_ptr<ledra::Tracker> tracker;
    std::shared_ptr<ledra::TrackingPoint> point;
    std::shared_ptr<LayerProxy> layerProxy;
    // A manager of its own over layerProxy, apart from the inherited manager, whose draw resources
    // the paint test has to hand over.
    std::shared_ptr<ControlManager> layerManager;
};

} // namespace

TEST_F(TrackerControlsTest, APointTheModelKnowsGetsItsTargetAndBothAreasWithTheirHandles)
{
    const auto control = Build();
    EXPECT_EQ(control->ObjectKind(), 2401);
    EXPECT_EQ(control->ObjectId(), point->ID());
    // The parentheses round the vector keep the preprocessor from taking the commas of the brace
    // list as separators of macro arguments. The order counts as well: target, feature area,
    // search area.
    EXPECT_EQ(zdtest::ChildTypes(control), (std::vector<int>{1049, 1050, 1051}));
    const auto feature = Child<TrackingAreaControl>(control, 1050);
    const auto search = Child<TrackingAreaControl>(control, 1051);
    ASSERT_TRUE(feature && search);
    EXPECT_EQ(feature->Priority(), 403);
    EXPECT_EQ(search->Priority(), 503);
    // Round brackets give four copies of 1052; braces would give a list of the two numbers 4 and
    // 1052.
    EXPECT_EQ(zdtest::ChildTypes(feature), (std::vector<int>(4, 1052)));
    EXPECT_EQ(zdtest::ChildTypes(search), (std::vector<int>(4, 1053)));
    EXPECT_EQ(feature->Handles()[0]->Priority(), 304);
    EXPECT_EQ(search->Handles()[0]->Priority(), 305);
    // A handle reports the layer as its object, whereas the top control reports the tracking
    // point.
    EXPECT_EQ(feature->Handles()[0]->ObjectId(), l->ID());
    // The rebuild attaches the same three again.
    const auto offset = control->Children().front();
    control->update();
    // Compares pointers, so a rebuild that made an equal but new control would fail.
    EXPECT_EQ(control->Children().front(), offset);

    // A point the shot's model has never seen shows nothing.
    auto stray = ledra::TrackingPoint::Create(tracker->ID(), 10, 20);
    auto strayControl = std::make_shared<Tracking2DControl>(ObjectOf(l), layerManager, stray);
    EXPECT_TRUE(strayControl->Children().empty());
    // Nor does one that is gone at a rebuild.
    stray.reset();
    strayControl->update();
    EXPECT_TRUE(strayControl->Children().empty());
}

TEST_F(TrackerControlsTest, TheAreasAreHitInsideTheirRectangles)
{
    const auto control = Build();
    const auto feature = Child<TrackingAreaControl>(control, 1050);
    const auto search = Child<TrackingAreaControl>(control, 1051);
    // One space serves both areas, because they belong to the same point on the same layer.
    const TrackerSpace space(*feature);
    struct Case {
        Point2 at;
        bool inFeature, inSearch;
    };
    // The feature is 10 x 10 about (20, 10), the search 50 x 50 about it.
    for (const Case& c : {Case{{20, 10}, true, true}, Case{{23, 13}, true, true}, Case{{30, 10}, false, true},
                          Case{{20, 40}, false, false}, Case{{50, 10}, false, false}}) {
        // The feature spans (15, 5) to (25, 15) and the search area (-5, -15) to (45, 35). Each
        // case lies at least 2 pixels from an edge, so rounding cannot move it across.
        const QPointF v = space.ToView(c.at);
        EXPECT_EQ(feature->hitTest(int(std::lround(v.x())), int(std::lround(v.y()))), c.inFeature)
            << c.at.x << ", " << c.at.y;
        EXPECT_EQ(search->hitTest(int(std::lround(v.x())), int(std::lround(v.y()))), c.inSearch)
            << c.at.x << ", " << c.at.y;
    }
}

TEST_F(TrackerControlsTest, AFeatureAreaKeepsItsMinimumSize)
{
    struct Case {
        Point2 in, out;
    };
    // In these rows no side ends below 1 and the longer one not below 3: 2 x 1 becomes 3 x 1, and
    // 0.2 x 0.4 becomes 1 x 3 because its height is the longer side. A size that meets both limits
    // comes back unchanged.
    for (const Case& c : {Case{{0.5f, 5}, {1, 5}}, Case{{2, 1}, {3, 1}}, Case{{1, 2}, {1, 3}},
                          Case{{0.2f, 0.4f}, {1, 3}}, Case{{5, 0.5f}, {5, 1}}, Case{{4, 4}, {4, 4}}}) {
        const Point2 got = LimitFeatureSize(c.in);
        EXPECT_EQ(got.x, c.out.x) << c.in.x << " x " << c.in.y;
        EXPECT_EQ(got.y, c.out.y) << c.in.x << " x " << c.in.y;
    }
}

TEST_F(TrackerControlsTest, DraggingAFeatureCornerResizesAboutTheCentreAndGrowsTheSearchArea)
{
    const auto control = Build();
    const auto feature = Child<TrackingAreaControl>(control, 1050);
    const auto handle = feature->Handles()[2];
    ASSERT_TRUE(handle);
    // Corner 2 is (+, +): (25, 15). Dragging it to (50, 40) makes the feature 60 x 60, more
    // than the 50 x 50 search area holds.
    const int before = Stack()->count();
    Drag(*handle, Point2{25, 15}, Point2{50, 40});
    const Point2 size = Get("featureDimensions");
    // The centre stays at (20, 10), so the new half width is 50 - 20 = 30 and the full width 60;
    // the height follows from 40 - 10 in the same way.
    EXPECT_NEAR(size.x, 60.0f, 0.6f);
    EXPECT_NEAR(size.y, 60.0f, 0.6f);
    EXPECT_NEAR(Get("featurePosition").x, 20.0f, 1e-4f) << "about the centre";
    const Point2 search = Get("searchDimensions");
    // Only a lower bound is checked, since growing rounds up to whole pixels and may end slightly
    // above the feature's size.
    EXPECT_GE(search.x, size.x);
    EXPECT_GE(search.y, size.y);
    EXPECT_EQ(search.x, std::ceil(search.x)) << "a grown search area has whole pixels";
    EXPECT_EQ(Stack()->count(), before + 1) << "one step for the drag";
    // Going back to the earlier index undoes whatever the drag pushed. Both sizes must return,
    // which shows that the growth of the search area was recorded together with the resize.
    Stack()->setIndex(before);
    EXPECT_EQ(Get("featureDimensions").x, 10.0f);
    EXPECT_EQ(Get("searchDimensions").x, 50.0f);
}

TEST_F(TrackerControlsTest, ASearchDragStopsOnWholePixelsAtTheFeature)
{
    const auto control = Build();
    const auto search = Child<TrackingAreaControl>(control, 1051);
    const int before = Stack()->count();
    // From inside the search area but outside the feature, far to the right: with half sizes
    // 25 and 5 the search centre may stand at most 20 from the feature's.
    Drag(*search, Point2{35, 10}, Point2{135, 10.4f});
    const Point2 position = Get("searchPosition");
    // The pointer travels 100 pixels but the area stops at 20. Its centre is then at x = 40 and it
    // spans 15 to 65, so its left edge meets the feature's left edge at 15 and the feature is
    // still inside.
    EXPECT_EQ(position.x, 20.0f);
    EXPECT_EQ(position.y, std::round(position.y));
    EXPECT_EQ(Get("featurePosition").x, 20.0f) << "the feature stays";
    EXPECT_EQ(Stack()->count(), before + 1);
    Stack()->undo();
    EXPECT_EQ(Get("searchPosition").x, 0.0f);
}

TEST_F(TrackerControlsTest, AnAltDragOfTheFeatureKeepsTheTargetWithAConstantKeyFrame)
{
    // A reference to the property's own key frames, so the Exists() call after the drag sees what
    // the drag added.
    auto& offsets = point->Properties()->KeyFrames("featureOffset");
    // Both keys hold the same value, so the offset between them is (0, 0) and the target starts at
    // the feature's centre.
    offsets.Add(ledra::KeyFrame::Create(1000, PropertyValue(Point2{0, 0}), ledra::KeyFrame::TemporalLinear));
    offsets.Add(ledra::KeyFrame::Create(3000, PropertyValue(Point2{0, 0}), ledra::KeyFrame::TemporalLinear));
    const auto control = Build();
    const auto feature = Child<TrackingAreaControl>(control, 1050);
    const int time = feature->Animation()->currentTime();
    // The current time must not have a key yet, or finding one after the drag would prove nothing.
    ASSERT_FALSE(offsets.Exists(time));
    const Point2 target{At("featurePosition", time).x + At("featureOffset", time).x,
                        At("featurePosition", time).y + At("featureOffset", time).y};
    Drag(*feature, Point2{20, 10}, Point2{30, 14}, Qt::AltModifier);
    EXPECT_NEAR(At("featurePosition", time).x, 30.0f, 0.6f);
    // The tolerance is much tighter than for the position: wherever the pointer's rounding puts
    // the feature, the offset has to make up for exactly that move. For a move of (10, 4) it
    // becomes (-10, -4).
    EXPECT_NEAR(At("featurePosition", time).x + At("featureOffset", time).x, target.x, 1e-3f);
    EXPECT_NEAR(At("featurePosition", time).y + At("featureOffset", time).y, target.y, 1e-3f);
    ASSERT_TRUE(offsets.Exists(time));
    // The assertion above guarantees that this loop meets at least one key at the current time, so
    // the type check does run.
    for (const auto& key : offsets.KeyFrames())
        if (key->Time() == time) {
            EXPECT_EQ(key->TemporalType(), ledra::KeyFrame::TemporalConstant);
        }

    // Without Alt the target moves with the feature.
    Drag(*feature, Point2{30, 10}, Point2{40, 10});
    EXPECT_NEAR(At("featureOffset", time).x, -10.0f, 0.6f);
}

TEST_F(TrackerControlsTest, TheTargetIsDraggedAndAClickLeavesItAlone)
{
    // Puts the target at (20 + 4, 10 + 2) = (24, 12), where the drag further down takes hold of
    // it.
    Set("featureOffset", {4, 2});
    const auto control = Build();
    const auto offset = Child<TrackingOffsetControl>(control, 1049);
    ASSERT_TRUE(offset);
    const int before = Stack()->count();
    const QPointF at = offset->OffsetViewPoint();
    MouseState state = ControlFixture::At(int(std::lround(at.x())), int(std::lround(at.y())));
    // A press and release without a move between them must neither push an undo step nor write a
    // rounded position back.
    ASSERT_TRUE(offset->mousePress(state));
    EXPECT_TRUE(offset->mouseRelease(state));
    EXPECT_EQ(Stack()->count(), before);
    EXPECT_EQ(Get("featureOffset").x, 4.0f);

    // Ten pixels to the right turn the offset's x from 4 into 14; y keeps its 2.
    Drag(*offset, Point2{24, 12}, Point2{34, 12});
    EXPECT_NEAR(Get("featureOffset").x, 14.0f, 0.6f);
    EXPECT_NEAR(Get("featureOffset").y, 2.0f, 0.6f);
    EXPECT_EQ(Stack()->count(), before + 1);
    Stack()->undo();
    EXPECT_EQ(Get("featureOffset").x, 4.0f);
}

TEST_F(TrackerControlsTest, ThePathHasACrossPerKeyFrameAndASegmentBetweenNeighbours)
{
    struct Case {
        int keys;
        std::size_t segmentPoints, crossPoints;
    };
    // Segments take two points for each pair of neighbouring keys and crosses four points for each
    // key. Three keys therefore give 2 x 2 = 4 and 3 x 4 = 12, while a single key has a cross but
    // no segment.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 4}, Case{3, 4, 12}}) {
        auto& positions = point->Properties()->KeyFrames("featurePosition");
        // The property is shared by all the rows, so the keys of the row before have to go first.
        positions.Clear();
        for (int i = 0; i < c.keys; ++i)
            positions.Add(ledra::KeyFrame::Create(i * 1000, PropertyValue(Point2{float(10 * i), 0}),
                                                  ledra::KeyFrame::TemporalLinear));
        TrackingPathControl path(ObjectOf(l), layerManager, point);
        const auto built = path.BuildPath();
        EXPECT_EQ(built.segments.size(), c.segmentPoints) << c.keys;
        EXPECT_EQ(built.crosses.size(), c.crossPoints) << c.keys;
    }
    // The crosses are 6 tracker pixels wide at aspect 1 and half that at aspect 2, where the view
    // shows a tracker pixel twice as wide: square on screen either way.
    TrackingPathControl path(ObjectOf(l), layerManager, point);
    // Measures view pixels per tracker pixel along one direction, from a step of 10. The space is
    // made anew in each call, so a later call picks up the changed aspect.
    const auto scaleOf = [&](const Point2& step) {
        const QPointF a = TrackerSpace(path).ToView(Point2{0, 0}), b = TrackerSpace(path).ToView(step);
        return std::hypot(b.x() - a.x(), b.y() - a.y()) / 10.0;
    };
    const double scale = scaleOf(Point2{10, 0});
    // The three keys of the loop's last row are still set, so there are crosses to measure.
    const auto square = path.BuildPath();
    EXPECT_NEAR(square.crosses[1].x() - square.crosses[0].x(), 6 * scale, 1e-3);
    // Only the last argument, the aspect, differs from SetUp(). The same path object has to follow
    // it at its next BuildPath().
    footage->SetMediaInfo(true, false, 400, 200, 25.0, 100, 2.0);
    const double wideX = scaleOf(Point2{10, 0}), wideY = scaleOf(Point2{0, 10});
    const auto wide = path.BuildPath();
    // The first two points are the ends of one stroke, which runs diagonally. At aspect 2 its 3
    // tracker pixels of width look as long as its 6 of height.
    EXPECT_NEAR(wide.crosses[1].x() - wide.crosses[0].x(), 3 * wideX, 1e-3);
    EXPECT_NEAR(std::fabs(wide.crosses[1].y() - wide.crosses[0].y()), 6 * wideY, 1e-3) << "the height stays";
}

TEST_F(TrackerControlsTest, TheOutlineIsHitInsideItsRectanglesOnly)
{
    Set("searchPosition", {30, 0});
    Set("searchDimensions", {20, 20});
    Tracking2DOutlineControl outline(ObjectOf(l), layerManager, point);
    const TrackerSpace space(outline);
    struct Case {
        Point2 at;
        bool hit;
    };
    // The feature 10 x 10 about (20, 10); the search 20 x 20 about (50, 10).
    for (const Case& c : {Case{{20, 10}, true}, Case{{24, 14}, true}, Case{{50, 10}, true}, Case{{58, 18}, true},
                          Case{{32, 10}, false}, Case{{20, 20}, false}, Case{{65, 10}, false}}) {
        const QPointF v = space.ToView(c.at);
        EXPECT_EQ(outline.hitTest(int(std::lround(v.x())), int(std::lround(v.y()))), c.hit) << c.at.x << ", " << c.at.y;
    }
}

TEST_F(TrackerControlsTest, TheAreasAreDrawnRedAndGreenAroundThePicturePoints)
{
    PaintInto(800, 600);
    // These have to be in place before the first paintGL() below.
    layerManager->SetDrawResources(manager->DrawResources());
    const auto control = Build();
    const auto feature = Child<TrackingAreaControl>(control, 1050);
    const auto search = Child<TrackingAreaControl>(control, 1051);
    feature->paintGL();
    search->paintGL();
    // At zoom 1 the 400 x 200 picture stands unscaled in the middle of the 800 x 600 view, one
    // view pixel per tracker pixel from its centre, y upwards: the feature spans (15, 5) to
    // (25, 15), the search area (-5, -15) to (45, 35).
    const auto red = [](const Rgba& p) { return p[3] > 60 && p[0] > 200 && p[1] > 90 && p[1] < 170; };
    // The two tests exclude each other: this one wants the first channel below 170, the red one
    // wants it above 200. An area drawn in the other's colour therefore fails.
    const auto green = [](const Rgba& p) { return p[3] > 60 && p[1] > 200 && p[0] > 90 && p[0] < 170; };
    const auto view = [](float x, float y) { return QPointF(400 + x, 300 - y); };
    // The middles of the four edges, away from the corners where the handles stand. The point (20,
    // 5) on the lower edge is looked for at view (420, 295).
    for (const QPointF& p : {view(20, 5), view(20, 15), view(15, 10), view(25, 10)})
        EXPECT_TRUE(Near(p.x(), p.y(), red)) << p.x() << ", " << p.y();
    for (const QPointF& p : {view(20, -15), view(20, 35), view(-5, 10), view(45, 10)})
        EXPECT_TRUE(Near(p.x(), p.y(), green)) << p.x() << ", " << p.y();
    // The alpha limit is lower than for the edges, so even a faint fill fails. The target has its
    // place here too, but only the two areas are painted.
    EXPECT_FALSE(Near(400 + 20, 300 - 10, [](const Rgba& p) { return p[3] > 30; })) << "nothing inside";
}
