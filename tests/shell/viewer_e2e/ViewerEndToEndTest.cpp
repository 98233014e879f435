// The viewer in the real main window, end to end: a saved project is opened, the viewer shows its
// composite shot, a click selects the layer, dragging its X arrow and its rotation handle makes
// two undo entries that undo back, and playback starts and stops.

#include "ViewerE2EFixture.h"

#include "composition/CompositionModel.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/zelk/PluginManager.h"
#include "render/RenderManager.h"
#include "render/TimelineProxy.h"
#include "shell/CompositionTimelinePanel.h"
#include "shell/CurrentTimeline.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/ViewerPanel.h"
#include "timeline/AudioMetersWidget.h"
#include "timeline/PlaybackEngine.h"
#include "viewer/CompositionViewerPanelWidget.h"
#include "viewer/OpenGLView.h"
#include "viewer/actions/ViewerActions.h"
#include "viewer/controls/ArrowControl.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/RotationHandleControl.h"
#include "viewer/playback/PlaybackWidget.h"
#include "viewer/tools/ToolMode.h"
#include "viewer/view/RenderViewOverlayWidget.h"

#include "support/GLTestContext.h"

#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>

using namespace kesp::ui;
using namespace kesp::ledra;
using Point3 = qvtl::matl::QvPoint<3, float>;

namespace {

/// A project file with a 640 x 360 composite shot of 50 frames holding a red 200 x 100 plane.
QString WriteProjectFixture(zdtest::TempFolder& folder, qvtl::QvID& shotId, qvtl::QvID& layerId)
{
    Editor editor;
    const auto [shot, layer] = editor.NewRedPlaneShotProject();
    shotId = shot->ID();
    layerId = layer->ID();
    const QString path = folder.Path("viewer.zavpx");
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

template <class T>
std::shared_ptr<T> ControlOf(viewer::OpenGLView* view, int type, int axis)
{
    const auto& tool = view->CurrentToolMode();
    if (!tool || !tool->Manager())
        return nullptr;
    for (const auto& control : tool->Manager()->ControlsOfType(type, 0)) {
        auto typed = std::dynamic_pointer_cast<T>(control);
        if (typed && typed->Axis() == axis)
            return typed;
    }
    return nullptr;
}

/// The fixture project written, then opened in a real main window with its shot's panel.
struct OpenedShot {
    zdtest::TempFolder folder;
    qvtl::QvID shotId = qvtl::QvID::Null();
    qvtl::QvID layerId = qvtl::QvID::Null();
    QString path = WriteProjectFixture(folder, shotId, layerId);
    Editor editor;
    DazezovScreen* screen = OpenFixtureShot(editor, path, shotId);
};

TEST(ViewerEndToEnd, OpenSeeSelectDragUndoPlayAndStop)
{
    OpenedShot opened;
    ASSERT_TRUE(opened.screen);
    Editor& editor = opened.editor;
    DazezovScreen* screen = opened.screen;
    const qvtl::QvID shotId = opened.shotId;
    const ShownShot shown = ShowShotInViewer(editor, screen, shotId);
    ASSERT_TRUE(shown.view && shown.model);
    viewer::CompositionViewerPanelWidget* shotViewer = shown.viewer;
    viewer::OpenGLView* view = shown.view;
    const auto& model = shown.model;
    const auto layer = std::dynamic_pointer_cast<AssetLayer>(model->Composition()->Layers().GetByID(opened.layerId));
    ASSERT_TRUE(layer);

    // The shot shows: the red plane at the centre of the view.
    QTRY_VERIFY_WITH_TIMEOUT(view->width() > 100 && view->height() > 100, 10000);
    QTest::qWait(500); // the docks settle the view's size
    const QPoint centre(view->width() / 2, view->height() / 2);
    QTRY_VERIFY_WITH_TIMEOUT(view->grabFramebuffer().pixelColor(centre).red() > 200
                                 && view->grabFramebuffer().pixelColor(centre).green() < 60,
                             60000);

    // A click on the plane selects its layer.
    ASSERT_TRUE(UserClick(view, centre)) << "the click reaches the view";
    QTRY_COMPARE(model->SelectionLayers().size(), std::size_t(1));
    EXPECT_EQ(*model->SelectionLayers().begin(), std::static_pointer_cast<AbstractLayer>(layer));

    // The X arrow moves the layer along X; the rotation handle turns it: two undo entries.
    QUndoStack* undo = editor.Undo();
    const int before = undo->count();
    auto position = [&layer] { return boost::get<Point3>(layer->Properties()->StaticValue("position")); };
    auto rotation = [&layer] { return boost::get<float>(layer->Properties()->StaticValue("rotationZ")); };
    const Point3 startPosition = position();
    const float startRotation = rotation();

    std::shared_ptr<viewer::ArrowControl> arrow;
    QTRY_VERIFY_WITH_TIMEOUT((arrow = ControlOf<viewer::ArrowControl>(view, 1007, 0)) != nullptr, 10000);
    const QPointF cone =
        arrow->ObjectToView(arrow->PointAlongAxis(arrow->ObjectPosition(), arrow->AxisVector(), 35.0f));
    const QPoint coneAt(int(std::lround(cone.x())), int(std::lround(cone.y())));
    ASSERT_TRUE(UserDrag(view, coneAt, coneAt + QPoint(40, 0), 8)) << "the press on the cone reaches the view";
    EXPECT_GT(position().x - startPosition.x, 10.0f);
    EXPECT_NEAR(position().y, startPosition.y, 1e-3);
    EXPECT_EQ(undo->count(), before + 1);

    std::shared_ptr<viewer::RotationHandleControl> handle;
    QTRY_VERIFY_WITH_TIMEOUT((handle = ControlOf<viewer::RotationHandleControl>(view, 1004, 2)) != nullptr, 10000);
    const QPointF handleAt = handle->ObjectToView(handle->HandlePosition());
    const QPointF pivot = handle->ObjectToView(handle->ObjectPosition());
    const double radius = std::hypot(handleAt.x() - pivot.x(), handleAt.y() - pivot.y());
    // A quarter turn around the pivot, in small steps, clockwise on screen (the view's y points
    // down, so a growing angle turns clockwise).
    const QPoint from(int(std::lround(handleAt.x())), int(std::lround(handleAt.y())));
    std::vector<QPoint> arc{from};
    const double start = std::atan2(handleAt.y() - pivot.y(), handleAt.x() - pivot.x());
    for (int i = 1; i <= 9; ++i) {
        const double angle = start + (M_PI / 2) * i / 9;
        arc.emplace_back(int(std::lround(pivot.x() + radius * std::cos(angle))),
                         int(std::lround(pivot.y() + radius * std::sin(angle))));
    }
    ASSERT_TRUE(UserDragAlong(view, arc)) << "the press on the handle reaches the view";
    // A positive rotation turns clockwise on screen: the clockwise drag adds about 90 degrees.
    EXPECT_GT(rotation() - startRotation, 45.0f);
    EXPECT_LT(rotation() - startRotation, 135.0f);
    EXPECT_EQ(undo->count(), before + 2);

    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(position(), startPosition);
    EXPECT_EQ(rotation(), startRotation);

    // Play, then stop: the engine runs and the render manager plays along.
    viewer::PlaybackWidget* bar = shotViewer->Playback();
    ASSERT_TRUE(bar->Engine());
    auto* play = bar->findChild<QToolButton*>(QStringLiteral("toolButtonPlay"));
    ASSERT_TRUE(play && play->isVisible());
    ASSERT_TRUE(UserClick(play, play->rect().center())) << "the transport bar's Play button";
    QTRY_VERIFY_WITH_TIMEOUT(bar->Engine()->IsPlaying(), 5000);
    EXPECT_TRUE(editor.document->RenderManager()->IsPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(model->PlayheadFrame() > 0, 10000);
    // The transport bar's meter hears of the run from the playback library and polls it.
    auto* meter = bar->findChild<common::AudioMetersWidget*>(QStringLiteral("audioMeterIcon"));
    ASSERT_TRUE(meter);
    auto* polling = meter->findChild<QTimer*>();
    ASSERT_TRUE(polling);
    QTRY_VERIFY_WITH_TIMEOUT(polling->isActive(), 5000);
    ASSERT_TRUE(UserClick(play, play->rect().center())) << "the same button pauses";
    QTRY_VERIFY_WITH_TIMEOUT(!bar->Engine()->IsPlaying(), 5000);
    EXPECT_FALSE(editor.document->RenderManager()->IsPlaying());
    EXPECT_FALSE(view->IsPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!polling->isActive(), 5000);
}

TEST(ViewerEndToEnd, TheTransportKeysPlayStopAndMoveThePlayheadFromTheViewerAndTheShotPanel)
{
    OpenedShot opened;
    ASSERT_TRUE(opened.screen);
    Editor& editor = opened.editor;
    DazezovScreen* screen = opened.screen;
    const qvtl::QvID& shotId = opened.shotId;
    auto* shotPanel = dynamic_cast<CompositionTimelinePanel*>(screen->PanelManager().PanelByID(shotId));
    ASSERT_TRUE(shotPanel);
    auto* viewerPanel = dynamic_cast<ViewerPanel*>(screen->PanelManager().Panel(common::PanelTypeViewer));
    ASSERT_TRUE(viewerPanel);
    const ShownShot shown = ShowShotInViewer(editor, screen, shotId);
    ASSERT_TRUE(shown.view && shown.model);
    viewer::CompositionViewerPanelWidget* shotViewer = shown.viewer;
    viewer::OpenGLView* view = shown.view;
    const auto& model = shown.model;
    viewer::PlaybackWidget* bar = shotViewer->Playback();
    ASSERT_TRUE(bar->Engine());
    QWidget* shotTimeline = shotPanel->Content()->TimelineViews().front();

    const struct {
        const char* name;
        AbstractPanel* panel;
        QWidget* clicked;
    } rows[] = {
        {"viewer", viewerPanel, view},
        {"composite-shot panel", shotPanel, shotTimeline},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The panel brought forward by its tab and clicked into low on the right of its view,
        // clear of the plane and the bars: the keys then go where that click put the focus, a
        // widget of the panel.
        QWidget* focus = nullptr;
        const auto clickIntoPanel = [&] {
            QApplication::setActiveWindow(editor.window.get());
            ASSERT_TRUE(ShowPanelByItsTab(row.panel));
            const QPoint at(row.clicked->width() * 7 / 8, row.clicked->height() * 7 / 8);
            QWidget* under = row.clicked->childAt(at);
            QWidget* target = under ? under : row.clicked;
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(row.clicked, at));
            ASSERT_TRUE(QTest::qWaitFor([&] {
                focus = QApplication::focusWidget();
                return focus && row.panel->isAncestorOf(focus);
            })) << "the click gave the panel the focus";
        };
        ASSERT_NO_FATAL_FAILURE(clickIntoPanel());

        // End and Home move the playhead as the viewer's command does, which its key End gives
        // in the viewer; the panel is clicked into again after.
        QTest::keyClick(focus, Qt::Key_End);
        const int end = model->PlayheadFrame();
        EXPECT_GT(end, 0);
        ASSERT_TRUE(MovePlayheadTo(editor, view, *model, 10)) << "the viewer's keys";
        QTest::keyClick(view, Qt::Key_End);
        EXPECT_EQ(model->PlayheadFrame(), end);
        ASSERT_NO_FATAL_FAILURE(clickIntoPanel());
        ASSERT_GT(model->PlayheadFrame(), 0) << "the click left the playhead where it was";
        QTest::keyClick(focus, Qt::Key_Home);
        EXPECT_EQ(model->PlayheadFrame(), 0);

        // Space plays, Space again stops.
        QTest::keyClick(focus, Qt::Key_Space);
        EXPECT_TRUE(bar->Engine()->IsPlaying());
        QTest::keyClick(focus, Qt::Key_Space);
        EXPECT_FALSE(bar->Engine()->IsPlaying());
    }
}

} // namespace
