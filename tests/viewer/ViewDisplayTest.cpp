// The OpenGL view in a real panel: frames rendered on the render thread shown at the view's
// zoom and pan, zoom to fit, the wheel zoom about the cursor, resizes, timings and destruction.

#include "ViewFixture.h"

#include "common/CommandProcessor.h"
#include "common/HighResolutionTimer.h"
#include "common/KespSignals.h"
#include "common/WheelEventSteps.h"
#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "render/CanvasTarget.h"
#include "viewer/view/RenderViewOverlayWidget.h"

#include <QRegularExpression>
#include <QUndoStack>
#include <QWheelEvent>

#include <iostream>
#include <sstream>
#include <stdexcept>

using namespace kesp::ui::viewer;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

// Adds short ways to place the plane, to find it in the widget and to turn the wheel. The tests
// combine them with the fixture's Render(), which produces a canvas frame, and Frame(), which
// gives the view's picture as an image.
class ViewDisplayTest : public zdtest::ViewFixture {
protected:
    // The position counts from the canvas centre: a plane at (0, 0) shows in the middle of the
    // canvas.
    void MovePlane(float x, float y) { layer->Properties()->SetStaticValue("position", Point3{x, y, 0.0f}); }

    // Turns an offset from the centre of the 1920 x 1080 canvas into a widget point; (400, 200)
    // stands for canvas point (1360, 740). The result holds for the current zoom, so it has to be
    // asked for again after a zoom.
    QPointF PlaneAt(float x, float y) const { return WidgetPointOf(960.0 + x, 540.0 + y); }

    // The pixel delta stays empty so that the angle decides; 120 is one notch of a common wheel.
    // The event is handled before the call returns.
    void Wheel(const QPoint& at, int angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWheelEvent event(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, angle), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &event);
    }
};

} // namespace

TEST_F(ViewDisplayTest, ARenderedFrameIsShownWhereTheCanvasLies)
{
    MovePlane(400, 200);
    ShowPanel();
    // 1920 x 1080 fitted into 970 x 550 with a margin of ten pixels each way.
    EXPECT_NEAR(proxy->ActiveViewStateConst().zoom, 970.0 / 1930.0, 1e-12);
    // The tighter side decides: 970 / 1930 is about 0.5026 for the width and 550 / 1090 about
    // 0.5046 for the height, so the width wins.
    EXPECT_NEAR(proxy->ActiveViewStateConst().zoom, 0.5025, 1e-4);
    EXPECT_TRUE(proxy->ActiveViewStateConst().scaleToFit);
    Render();
    view->update();
    const QImage frame = Frame();
    EXPECT_TRUE(Near(Pixel(frame, PlaneAt(400, 200)), Qt::red)) << Pixel(frame, PlaneAt(400, 200)).name().toStdString();
    // The point opposite the plane lies inside the canvas but off the plane. Black there tells the
    // canvas apart from the view's own background colour.
    EXPECT_TRUE(Near(Pixel(frame, PlaneAt(-400, -200)), Qt::black)) << "the shot's own background";
    // At this zoom the canvas covers about 965 x 543 pixels of the 970 x 550 view, which leaves
    // narrow strips at the edges. Both probes lie in them.
    EXPECT_TRUE(Near(frame.pixelColor(2, 2), view->BackgroundColor())) << "around the canvas";
    EXPECT_TRUE(Near(frame.pixelColor(0, 275), view->BackgroundColor()));
}

TEST_F(ViewDisplayTest, AWheelStepZoomsAboutTheCanvasPointUnderTheCursor)
{
    MovePlane(400, 200);
    ShowPanel();
    Render();
    // The cursor is a little off the plane's centre but still on the plane, so a zoom that snapped
    // to the plane's centre would show up as a shift.
    const QPoint cursor = PlaneAt(400, 200).toPoint() + QPoint(7, -3);
    // The parameters are built anew at each call, because the wheel changes the zoom they are
    // derived from.
    auto under = [&] {
        auto parameters = ViewParametersOf(*proxy);
        return MapPoint(cursor.x(), cursor.y(), parameters);
    };
    const auto before = under();
    const double zoom = proxy->ActiveViewStateConst().zoom;
    Wheel(cursor, 120);
    EXPECT_GT(proxy->ActiveViewStateConst().zoom, zoom);
    EXPECT_FALSE(proxy->ActiveViewStateConst().scaleToFit) << "a wheel zoom ends the fitting";
    const auto after = under();
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);
    view->update();
    const QImage frame = Frame();
    // PlaneAt() is evaluated after the zoom and gives the plane's new place, while the cursor in
    // the next check is still the old widget point.
    EXPECT_TRUE(Near(Pixel(frame, PlaneAt(400, 200)), Qt::red));
    EXPECT_TRUE(Near(Pixel(frame, cursor), Qt::red)) << "the point under the cursor stayed put";

    // A wheel with Alt zooms about the centre: the canvas point there stays.
    const QPoint centre(view->width() / 2, view->height() / 2);
    auto parameters = ViewParametersOf(*proxy);
    const auto centreBefore = MapPoint(centre.x(), centre.y(), parameters);
    Wheel(cursor, -120, Qt::AltModifier);
    parameters = ViewParametersOf(*proxy);
    const auto centreAfter = MapPoint(centre.x(), centre.y(), parameters);
    EXPECT_NEAR(centreAfter.x, centreBefore.x, 1e-3);
    EXPECT_NEAR(centreAfter.y, centreBefore.y, 1e-3);
}

TEST_F(ViewDisplayTest, ZoomToFitTable)
{
    ShowPanel();
    struct Case {
        int viewType;
        QSize size;
        double zoom;
    };
    const double before = 0.25;
    // Types 0 and 1 are fitted, 2 and 5 are not. For a view of 20 x 15 the smaller ratio would be
    // 20 / 1930, about 0.0104, which the lower limit raises to 0.015.
    const Case cases[] = {
        {0, {970, 550}, 970.0 / 1930.0},
        {1, {970, 550}, 970.0 / 1930.0},
        {0, {20, 15}, 0.015}, // never below the minimum
        {2, {970, 550}, before}, // perspective and orthographic views never fit
        {5, {970, 550}, before},
    };
    for (const Case& c : cases) {
        proxy->ActiveViewState().viewType = c.viewType;
        // The zoom is put back to 0.25 for each case, so a view that must not be fitted is
        // recognised by still having exactly this value.
        proxy->ActiveViewState().zoom = before;
        panel->resize(c.size);
        if (c.size.width() > 100)
            QTRY_COMPARE(view->size(), c.size);
        else // the view keeps its minimum size
            QTRY_VERIFY(view->width() < 100 && view->height() < 100);
        // The widget gets its new size before the view applies it. Waiting for that keeps a late
        // refit from mixing with the explicit ZoomToFit() below.
        QTRY_VERIFY(!view->IsResizePending());
        view->ZoomToFit();
        EXPECT_NEAR(proxy->ActiveViewStateConst().zoom, c.zoom, 1e-12) << c.viewType << " " << c.size.width();
    }
    // Never above the maximum: a tiny timeline in a big view.
    proxy->ActiveViewState().viewType = 0;
    // The changed settings have to be handed back through SetSettings(). With a 4 x 4 canvas the
    // fit would be the smaller of 1500 / 14 and 1000 / 14, about 71.4, which is above the limit of
    // 64.
    auto settings = shot->Settings();
    settings.SetWidth(4);
    settings.SetHeight(4);
    shot->SetSettings(settings);
    panel->resize(1500, 1000);
    QTRY_VERIFY(!view->IsResizePending());
    view->ZoomToFit();
    EXPECT_LE(proxy->ActiveViewStateConst().zoom, 64.0);
}

TEST_F(ViewDisplayTest, TheFitFlagRefitsAtEachAppliedResize)
{
    ShowPanel();
    // The spy starts after the panel is shown, so it counts only the requests that follow the
    // resize.
    QSignalSpy renders(document->Signals().get(), &kesp::ui::common::KespSignals::RequestRender);
    panel->resize(500, 400);
    QTRY_COMPARE(view->size(), QSize(500, 400));
    QTRY_VERIFY(!view->IsResizePending());
    // 500 / 1930, about 0.259, is smaller than 400 / 1090, about 0.367, so the width decides here.
    EXPECT_NEAR(proxy->ActiveViewStateConst().zoom, std::min(400.0 / 1090.0, 500.0 / 1930.0), 1e-12);
    EXPECT_EQ(proxy->Target()->Width(), 500);
    EXPECT_EQ(proxy->Target()->Height(), 400);
    EXPECT_EQ(proxy->WidgetWidth(), 500);
    EXPECT_GE(renders.count(), 1);

    // Without the flag the zoom stays.
    view->SetZoom(0.3, false);
    panel->resize(700, 400);
    QTRY_COMPARE(view->size(), QSize(700, 400));
    QTRY_VERIFY(!view->IsResizePending());
    EXPECT_EQ(proxy->ActiveViewStateConst().zoom, 0.3);
    // The target follows the view's size whether or not the zoom is refitted.
    EXPECT_EQ(proxy->Target()->Width(), 700);
}

TEST_F(ViewDisplayTest, AZeroSizeChangesNothing)
{
    ShowPanel();
    QSignalSpy renders(document->Signals().get(), &kesp::ui::common::KespSignals::RequestRender);
    const int targetWidth = proxy->Target()->Width();
    // The event is made by hand, so the view is told of a zero width while its real size stays as
    // it was. One zero side is enough for the event to be ignored.
    QResizeEvent zero(QSize(0, 40), view->size());
    QCoreApplication::sendEvent(view, &zero);
    // Applying a resize can be deferred, so the test gives it time to happen before checking that
    // it did not.
    QTest::qWait(50);
    EXPECT_EQ(renders.count(), 0);
    EXPECT_EQ(proxy->Target()->Width(), targetWidth);
    EXPECT_FALSE(view->IsResizePending());
}

TEST_F(ViewDisplayTest, LaterResizesWaitWhileAButtonIsHeldAndShowTheBackgroundMeanwhile)
{
    ShowPanel();
    Render();
    // The held button is what postpones the resize; the press has to come before the panel changes
    // size.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    panel->resize(600, 420);
    QTRY_COMPARE(view->size(), QSize(600, 420));
    EXPECT_TRUE(view->IsResizePending());
    QTest::qWait(300);
    EXPECT_TRUE(view->IsResizePending()) << "re-armed while the button is held";
    // Until the resize is applied, the proxy goes on with the old width of 970 although the widget
    // is already 600 wide.
    EXPECT_EQ(proxy->WidgetWidth(), 970) << "not applied yet";
    const QImage meanwhile = Frame();
    // (300, 210) is the middle of the 600 x 420 view, where the canvas would be seen if it were
    // painted.
    EXPECT_TRUE(Near(meanwhile.pixelColor(300, 210), view->BackgroundColor())) << "background only";
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    // The release does not have to apply the resize at once, so the test waits for the pending
    // state to end.
    QTRY_VERIFY(!view->IsResizePending());
    EXPECT_EQ(proxy->WidgetWidth(), 600);
    EXPECT_EQ(proxy->Target()->Width(), 600);
}

TEST_F(ViewDisplayTest, TheOtherViewerBeingCurrentPaintsNoCanvas)
{
    ShowPanel();
    Render();
    // The project's metadata value under 4708 decides whether this view paints its canvas: with
    // 512 it does not, with 32 it does.
    project->Metadata().SetIntegerValue(project->ID(), 4708, 512);
    view->update();
    QImage frame = Frame();
    EXPECT_FALSE(Near(Pixel(frame, PlaneAt(0, 0)), Qt::red)) << "the layer viewer is current";
    project->Metadata().SetIntegerValue(project->ID(), 4708, 32);
    // A repaint is enough to bring the canvas back; the test renders no new frame in between.
    view->update();
    frame = Frame();
    EXPECT_TRUE(Near(Pixel(frame, PlaneAt(0, 0)), Qt::red));
}

TEST_F(ViewDisplayTest, EditingViewerModeShowsTheEditingResultOrBlack)
{
    ShowPanel();
    proxy->SetEditingViewerMode(1001);
    view->update();
    const QImage frame = Frame();
    // (485, 275) is the middle of the 970 x 550 view. The corner is black too, so in this mode the
    // whole view is cleared to black and not to its usual background colour.
    EXPECT_TRUE(Near(frame.pixelColor(485, 275), Qt::black)) << "no editing result of this size";
    EXPECT_TRUE(Near(frame.pixelColor(2, 2), Qt::black));
}

TEST_F(ViewDisplayTest, DestroyingAFlatViewAnnouncesAnEmptyViewOnce)
{
    ShowPanel();
    int empty = 0;
    QObject::connect(document->Signals().get(), &kesp::ui::common::KespSignals::ActiveViewChanged,
                     [&](const kesp::glarn::GlarnViewPtr& shown) { empty += shown ? 0 : 1; });
    delete panel;
    // The pointer belongs to the fixture, so it is cleared to keep later code from using or
    // deleting the panel again.
    panel = nullptr;
    EXPECT_EQ(empty, 1);
}

TEST(HighResolutionTimer, ReadingBeforeStartRaises)
{
    kesp::ui::common::HighResolutionTimer timer;
    // The first pass reads seconds, the second milliseconds, so each reader is shown to raise by
    // itself.
    for (int reading = 0; reading < 2; ++reading) {
        try {
            if (reading == 0)
                (void)timer.ElapsedSeconds();
            else
                (void)timer.ElapsedMilliseconds();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Timer has not been started");
        }
    }
    timer.Start();
    QTest::qWait(20);
    // The bounds are one millisecond below the wait, which leaves room for rounding and the
    // timer's grain.
    EXPECT_GE(timer.ElapsedMilliseconds(), 19);
    EXPECT_GE(timer.ElapsedSeconds(), 0.019);
}

TEST(WheelEventSteps, StepsAndRemainders)
{
    struct Case {
        QPoint pixel;
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        int remainderBefore;
        int steps;
        int remainderAfter;
    };
    // Angles come in eighths of a degree and a step takes 15 degrees. 64 is 8 degrees: with
    // nothing carried over it is only kept, with 8 carried over it makes 16, one step and a
    // remainder of 1. A pixel delta needs 2 for a step, so 3 gives one step and leaves 1. However
    // large the turn, a call yields at most one step either way, as the 240 case shows.
    const Case cases[] = {
        {{}, {0, 120}, Qt::NoModifier, 0, 1, 0}, // one notch: 15 degrees
        {{}, {0, -120}, Qt::NoModifier, 0, -1, 0},
        {{}, {0, 240}, Qt::NoModifier, 0, 1, 0}, // two notches still one step
        {{}, {0, 64}, Qt::NoModifier, 0, 0, 8}, // 8 degrees kept
        {{}, {0, 64}, Qt::NoModifier, 8, 1, 1}, // 16 degrees
        {{}, {120, 0}, Qt::AltModifier, 0, 1, 0}, // Alt: horizontal
        {{}, {0, 120}, Qt::AltModifier, 0, 0, 0},
        {{0, 3}, {0, 120}, Qt::NoModifier, 0, 1, 1}, // a pixel delta wins
        {{0, 1}, {}, Qt::NoModifier, 0, 0, 1},
        {{0, 1}, {}, Qt::NoModifier, 1, 1, 0},
    };
    for (const Case& c : cases) {
        QWheelEvent event(QPointF(), QPointF(), c.pixel, c.angle, Qt::NoButton, c.modifiers, Qt::NoScrollPhase, false);
        // The remainder is both input and output of the function, so each case works on its own
        // copy and the table stays constant.
        int remainder = c.remainderBefore;
        EXPECT_EQ(kesp::ui::common::WheelEventSteps(remainder, event), c.steps) << c.angle.y() << " " << c.pixel.y();
        EXPECT_EQ(remainder, c.remainderAfter) << c.angle.y() << " " << c.pixel.y();
    }
}

TEST_F(ViewDisplayTest, TheCaretRedrawsOnlyOnceThePlugInsHaveLoaded)
{
    ShowPanel();
    plugins->SetLoading(true);
    // The flag is cleared first, so that a dirty proxy afterwards can only come from the timer
    // handler.
    proxy->SetDirty(false);
    // The handler is called by name through the meta-object system. The call returns false if no
    // such invokable method exists, hence the assertion. In the same thread it runs directly, so
    // the flag can be checked on the next line.
    ASSERT_TRUE(QMetaObject::invokeMethod(view, "OnCaretTimer"));
    EXPECT_FALSE(proxy->IsDirty()) << "still loading";
    plugins->SetLoading(false);
    ASSERT_TRUE(QMetaObject::invokeMethod(view, "OnCaretTimer"));
    EXPECT_TRUE(proxy->IsDirty());
}

TEST_F(ViewDisplayTest, PrintRenderTimingsWritesOneLinePerNormalPaint)
{
    kesp::ui::common::KespUserPref::SetValue("Options", "PrintRenderTimings", true);
    ShowPanel();
    Render();
    std::ostringstream captured;
    // Standard output goes into a local stream for the paints. No assertion that leaves the test
    // may stand before the old buffer is restored, or std::cout would keep pointing at a destroyed
    // buffer.
    std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
    (void)Frame();
    (void)Frame();
    view->SetPaintingEnabled(false);
    (void)Frame(); // background only: nothing
    view->SetPaintingEnabled(true);
    proxy->SetEditingViewerMode(1001);
    (void)Frame(); // editing mode: nothing
    std::cout.rdbuf(saved);
    // The preference is stored outside the fixture, so it is switched off again before the
    // assertions can end the test.
    kesp::ui::common::KespUserPref::SetValue("Options", "PrintRenderTimings", false);
    const QStringList lines = QString::fromStdString(captured.str()).split('\n', Qt::SkipEmptyParts);
    // The two lines come from the first two frames; the background-only frame and the one in
    // editing mode add none. A line such as "12 (-3) / 16" fits the pattern below.
    ASSERT_EQ(lines.size(), 2) << captured.str();
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains(QRegularExpression("^-?\\d+ \\(-?\\d+\\) / \\d+$"))) << line.toStdString();
}

TEST_F(ViewDisplayTest, ResettingTheActiveCameraViewResetsAMovedCameraAsOneEntry)
{
    auto camera = kesp::ledra::CameraLayer::Create(L"Camera", 0, 100);
    camera->SetParentComposition(shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(shot));
    // The camera goes straight into the shot's layers, so the model is reset before the panel is
    // shown and the proxy is asked for its active camera.
    shot->Layers().Insert(0, camera);
    model->Reset();
    ShowPanel();
    ASSERT_EQ(proxy->ActiveCameraLayer(), camera);
    QUndoStack* stack = document->CommandProcessor().UndoStack();
    auto* button = view->Overlay()->CameraButton();

    // A camera at its defaults: nothing to undo.
    emit button->ResetView(kesp::ledra::PanelRenderState::ViewType_ActiveCamera);
    EXPECT_EQ(stack->count(), 0);
    EXPECT_EQ(proxy->ActiveViewStateConst().viewType, 1);

    // Setting the property directly leaves no undo entry, so the single entry counted below comes
    // from the reset. The zoom of 3 is far from the fitted value, which makes the refit visible.
    camera->Properties()->SetStaticValue("rotationY", kesp::ledra::PropertyValue(30.0f));
    proxy->ActiveViewState().zoom = 3.0;
    emit button->ResetView(kesp::ledra::PanelRenderState::ViewType_ActiveCamera);
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), QStringLiteral("Reset Camera"));
    EXPECT_TRUE(camera->Properties()->IsDefault("rotationY"));
    EXPECT_NEAR(proxy->ActiveViewStateConst().zoom, 970.0 / 1930.0, 1e-12) << "the reset view is fitted";

    // Another view type resets no camera.
    camera->Properties()->SetStaticValue("rotationY", kesp::ledra::PropertyValue(30.0f));
    // The camera has been turned again, so a reset that wrongly reached it would add a second
    // entry.
    emit button->ResetView(kesp::ledra::PanelRenderState::ViewType_NoCamera);
    EXPECT_EQ(stack->count(), 1);
}

TEST(PrepareViewState, KeepsAPositionsStateAndGivesItThePausedDownsample)
{
    using kesp::ledra::PanelRenderState;
    using kesp::ui::common::KespUserPref;
    // The paused modes 0, 1 and 2 give downsampling by 4, 2 and 1, and mode 3 gives 1 as well.
    const struct {
        int mode;
        int downsample;
    } cases[] = {{0, 4}, {1, 2}, {2, 1}, {3, 1}};
    for (const auto& c : cases) {
        KespUserPref::SetValue("Options/Profiles", "PausedDownsampleMode", c.mode);
        // The playback mode stays at 0 while the paused mode varies, so reading the wrong
        // preference could not yield the differing results.
        KespUserPref::SetValue("Options/Profiles", "PlaybackDownsampleMode", 0);
        PanelRenderState state;
        PrepareViewState(state, 1, PanelRenderState::ViewType_Perspective, 0);
        // std::as_const makes sure that the look-up cannot change the state it inspects, so the
        // identifier found was put there by PrepareViewState().
        const auto id = std::as_const(state).ViewStateForPosition(0, 1);
        ASSERT_FALSE(id.IsNull());
        EXPECT_EQ(state.ViewState(id).viewType, 2);
        EXPECT_EQ(state.ViewState(id).renderOptions.downsample, c.downsample) << c.mode;
        // A position that has a state keeps its view type.
        PrepareViewState(state, 1, PanelRenderState::ViewType_Front, 0);
        // The second call asks for the front view, yet the same identifier and type 2, the
        // perspective view of the first call, have to remain.
        EXPECT_EQ(std::as_const(state).ViewStateForPosition(0, 1), id);
        EXPECT_EQ(state.ViewState(id).viewType, 2);
    }
    // Preferences outlive the test, so the paused mode is left at 2, which means no downsampling.
    KespUserPref::SetValue("Options/Profiles", "PausedDownsampleMode", 2);
}

TEST_F(ViewDisplayTest, AnIdleViewDoesNotKeepPainting)
{
    ShowPanel();
    Render();
    // The first wait lets the paints caused by showing and rendering die down before the count is
    // taken.
    QTest::qWait(300);
    const int frames = view->FrameCount();
    QTest::qWait(500);
    // Two further paints are tolerated, since a stray update may still arrive. A view that kept
    // triggering itself would add far more than that in half a second.
    EXPECT_LE(view->FrameCount(), frames + 2) << "the overlay's update must not paint the view again and again";
}
