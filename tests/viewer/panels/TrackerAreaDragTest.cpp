// A tracking point's search area dragged with the mouse in a real layer viewer panel: the area
// the selected point shows takes the press, the search position follows the pointer, and one
// undo step restores it.

#include "support/FixedMediaBackend.h"
#include "support/GLTestContext.h"
#include "support/ShotModelFixture.h"

#include "common/CommandProcessor.h"
#include "common/application/KespDocument.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/ledra/tracking/TrackingPoint.h"
#include "render/TimelineProxies.h"
#include "viewer/LayerPanelWidget.h"
#include "viewer/OpenGLView.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/tools/ToolMode.h"
#include "viewer/trackercontrols/TrackerControls.h"

#include <QMouseEvent>
#include <QTest>
#include <QUndoStack>

#include <boost/variant/get.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace kesp::ui;
using namespace kesp::ledra;
using Point2 = qvtl::matl::QvPoint<2, float>;

namespace {

// Puts a tracked layer into a real layer viewer panel and drags the search area of its tracking
// point with synthetic mouse events. SetUp builds shot, footage, tracker and point before it
// resets the model, then binds the panel and waits until the view has its final size. The test
// selects the layer and the point, waits for the tool's control to appear, and uses that control's
// mapping to turn layer positions into view pixels. The result is read from the point's properties
// and the document's undo stack.
class TrackerAreaDragTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        auto context = zdtest::SharedGLContext();
        ASSERT_TRUE(kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0));
        document->SetRenderContext(context);
        BuildShot(0, 100);
        // Footage that opens as usable media of 400 x 200 pixels.
        plate = MediaAsset::Create(L"/footage/track.mov");
        MediaInfo info;
        info.hasVideo = true;
        info.width = 400;
        info.height = 200;
        info.frameRate = 25.0;
        info.frameCount = 100;
        plate->Open(std::make_shared<zdtest::FixedMedia>(info));
        project->Assets().All().PushBack(plate);
        layer->SetAssetID(plate->ID());
        tracker = Tracker::Create(layer->ID(), L"Track 1", 10, 20);
        layer->Trackers().PushBack(tracker);
        point = tracker->PrimaryTrackingPoint();
        point->Properties()->SetStaticValue("featurePosition", PropertyValue(Point2{0, 0}));
        point->Properties()->SetStaticValue("featureDimensions", PropertyValue(Point2{20, 20}));
        point->Properties()->SetStaticValue("searchPosition", PropertyValue(Point2{0, 0}));
        // Feature and search area share a position, but the search area is far larger. That leaves
        // plenty of room where a press can hit only the search area.
        point->Properties()->SetStaticValue("searchDimensions", PropertyValue(Point2{400, 400}));
        model->Reset();
        project->Metadata().SetIntegerValue(project->ID(), 11000, 1404);
        project->Metadata().SetQvIDValue(project->ID(), 11001, shot->ID());
        project->Metadata().SetIntegerValue(project->ID(), 4708, 512);
        panel = new viewer::LayerPanelWidget(nullptr);
        panel->resize(640, 480);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        panel->SetModel(model);
        panel->SetCurrent(true);
        panel->Refresh();
        ASSERT_EQ(panel->Views().size(), 1u);
        view = panel->Views().front();
        // Positions are mapped to pixels later, so the view must have settled: laid out wider than
        // 300, no resize pending, and the proxy working with the widget's current width. A press
        // computed from an older size would miss.
        QTRY_VERIFY_WITH_TIMEOUT(
            view->width() > 300 && !view->IsResizePending() && view->Proxy()->WidgetWidth() == view->width(), 20000);
    }

    void TearDown() override { delete panel; }

    // Null while the view has no tool mode; Search passes that on as "not there yet".
    std::shared_ptr<viewer::ControlManager> Manager() const
    {
        const auto tool = view->CurrentToolMode();
        return tool ? tool->Manager() : nullptr;
    }

    // Finds the first control of type 1051 that is a tracking area, or null. The test polls it,
    // because the control may appear some time after the selection.
    std::shared_ptr<viewer::TrackingAreaControl> Search() const
    {
        const auto manager = Manager();
        if (!manager)
            return nullptr;
        for (const auto& control : manager->ControlsOfType(1051, 0))
            if (auto area = std::dynamic_pointer_cast<viewer::TrackingAreaControl>(control))
                return area;
        return nullptr;
    }

    void Move(const QPoint& at)
    {
        // Qt describes a move with NoButton as the cause and the held buttons separately. The left
        // button has to be among the held ones for this to count as a drag.
        QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    }

    // boost::get throws if the property holds another type, so a wrong value type fails the test
    // instead of reading as zero.
    Point2 SearchPosition() const { return boost::get<Point2>(point->Properties()->StaticValue("searchPosition")); }

    std::shared_ptr<MediaAsset> plate;
    std::shared_ptr<Tracker> tracker;
    std::shared_ptr<TrackingPoint> point;
    viewer::LayerPanelWidget* panel = nullptr;
    viewer::OpenGLView* view = nullptr;
};

} // namespace

TEST_F(TrackerAreaDragTest, DraggingTheSearchAreaMovesItAndOneUndoRestoresIt)
{
    // The layer comes first, because the panel picks the layer it shows from the selection; the
    // point then joins it.
    viewer::AddToSelection(view->Proxy(), 1500, layer->ID(), false);
    viewer::AddToSelection(view->Proxy(), 2401, point->ID(), true);
    QTRY_VERIFY_WITH_TIMEOUT(Search() != nullptr, 20000);
    const auto search = Search();
    const viewer::TrackerSpace space(*search);
    // Inside the search area, outside the feature.
    const QPointF from = space.ToView(Point2{100, 0});
    const QPointF ten = space.ToView(Point2{110, 0});
    const double ratio = view->devicePixelRatioF();
    // ToView works in device pixels and mouse events in logical ones, hence the division by the
    // ratio. If ten units span 8 device pixels at ratio 2, this gives 0.4 view pixels per unit.
    const double pixelsPerUnit = (ten.x() - from.x()) / 10.0 / ratio;
    // Guards the divisions below against a zero, negative or tiny scale.
    ASSERT_GT(pixelsPerUnit, 0.05);
    const QPoint press(int(std::lround(from.x() / ratio)), int(std::lround(from.y() / ratio)));
    ASSERT_TRUE(view->rect().contains(press + QPoint(20, 0)));
    QUndoStack* stack = document->CommandProcessor().UndoStack();
    // Only the difference counts, so commands already on the stack do no harm.
    const int before = stack->count();

    // Twenty view pixels to the right, in four moves: well within the room the search area has.
    const int dx = 20;
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, press);
    // Sends offsets 5, 10, 15 and 20; the release then comes at the last of these, adding no
    // movement.
    for (int i = 1; i <= 4; ++i)
        Move(press + QPoint(dx * i / 4, 0));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, press + QPoint(dx, 0));

    // One view pixel in layer units, for rounding to whole pixels, plus half a unit. At 0.5 pixels
    // per unit the area should move 20 / 0.5 = 40, give or take 2.5.
    const double tolerance = 1.0 / pixelsPerUnit + 0.5;
    EXPECT_NEAR(SearchPosition().x, dx / pixelsPerUnit, tolerance);
    EXPECT_NEAR(SearchPosition().y, 0.0f, tolerance);
    EXPECT_EQ(boost::get<Point2>(point->Properties()->StaticValue("featurePosition")).x, 0.0f)
        << "the press went to the search area, not the feature";
    // The four moves must merge into one command. Asserted, because otherwise the undo below would
    // take back something else or only part of the drag.
    ASSERT_EQ(stack->count(), before + 1);
    stack->undo();
    EXPECT_EQ(SearchPosition().x, 0.0f);
}
