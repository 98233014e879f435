// The composite-shot viewer panel with the shot's model: layouts and their views, the splitters,
// the active view, keys and the input method, render gating and playback messages.

#include "../ViewFixture.h"
#include "PlaybackStateMessage.h"

#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/KespSignals.h"
#include "common/ModelObserverAdaptor.h"
#include "common/RemoveMsg.h"
#include "common/TovelPlaybackData.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "render/FrameQuality.h"
#include "render/GlarnJob.h"
#include "sequence/SequenceModel.h"
#include "support/IMEControlStandIn.h"
#include "timeline/PlaybackEngine.h"
#include "viewer/CompositionViewerPanelWidget.h"
#include "viewer/playback/PlaybackWidget.h"

#include <QKeyEvent>
#include <QSplitter>

#include <cmath>
#include <limits>

using namespace kesp::ui;
using kesp::ledra::PanelRenderState;

namespace {

/// A render manager without a render thread that records the kinds of the jobs it posts.
class RecordingManager : public viewer::RenderManager {
public:
    /// With the timeline cache available; no frame is cached yet.
    RecordingManager()
        : viewer::RenderManager(nullptr, true)
    {
    }
    // Mutable because PostJob is const. It holds one entry per foreground job, in posting order,
    // so a test can compare the whole list and catch an extra render as well as a missing one.
    mutable std::vector<int> viewKinds;
    mutable int cacheRenders = 0;

    // The arguments are ignored and the answer is always empty, so the answer never tells a
    // caching request that its frames are already there.
    kesp::ledra::FrameBlockList CachedFrames(const qvtl::QvID&, const kesp::ledra::FrameBlockList&,
                                             const viewer::FrameQuality&) const override
    {
        return {};
    }

protected:
    // Notes the job and drops it without calling the base class, so nothing is rendered. True is
    // returned for every job, including those that are no ConcurrentRenderJob and leave no record.
    bool PostJob(const std::shared_ptr<viewer::GlarnJob>& job) const override
    {
        if (const auto concurrent = std::dynamic_pointer_cast<viewer::ConcurrentRenderJob>(job)) {
            if (concurrent->BackgroundRender())
                ++cacheRenders;
            else
                viewKinds.push_back(concurrent->ViewKind());
        }
        return true;
    }
};

/// Counts the active-view messages (1710) posted on the model.
class ActiveViewRecorder : public common::ModelObserverAdaptor<common::CommonModel> {
public:
    void OnMessage(const common::Message& message) override
    {
        // The type test has to come first: the static_cast is unchecked, and && keeps it from
        // running on a message that is no FieldChangeMsg.
        if (message.Type() == common::MsgFieldChange
            && static_cast<const common::FieldChangeMsg&>(message).field == 1710)
            ++count;
    }
    int count = 0;
};

using NullIMEControl = zdtest::IMEControlStandIn;

/// The panel with a render manager that only records what it is asked to render.
class RecordedPanelTest : public zdtest::ShotModelFixture {
protected:
    // BuildShot has to run before the metadata is written, since the entry under 11001 is the
    // shot's ID. The values under 11000, 11001 and 4708 make the shot the current timeline and its
    // viewer the last one activated; without them RenderViews posts nothing.
    void SetUp() override
    {
        auto context = zdtest::SharedGLContext();
        ASSERT_TRUE(kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0));
        document->SetRenderContext(context);
        BuildShot(0, 100);
        recorder = std::make_shared<RecordingManager>();
        document->SetRenderManager(recorder);
        auto& metadata = project->Metadata();
        metadata.SetIntegerValue(project->ID(), 11000, 1404);
        metadata.SetQvIDValue(project->ID(), 11001, shot->ID());
        metadata.SetIntegerValue(project->ID(), 4708, 32);
    }

    // Deleting null does nothing, so a test that never bound a panel is fine. A test that deletes
    // the panel itself must set the pointer to null, or it is deleted twice.
    void TearDown() override { delete shotPanel; }

    // Creates a panel without a parent, so the fixture owns it; a second call overwrites the
    // pointer, and the previous panel must be deleted first. A failed ASSERT only leaves this
    // function: the test goes on with a panel that was never made current or refreshed.
    void Bind()
    {
        shotPanel = new viewer::CompositionViewerPanelWidget(nullptr, nullptr);
        shotPanel->resize(640, 360);
        shotPanel->SetModel(model);
        shotPanel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shotPanel));
        shotPanel->SetCurrent(true);
        shotPanel->Refresh();
    }

    std::shared_ptr<RecordingManager> recorder;
    viewer::CompositionViewerPanelWidget* shotPanel = nullptr;
};

TEST_F(RecordedPanelTest, RendersOnlyForTheCurrentShotWhileTheViewerWasActivatedLast)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool renders;
    };
    // Each case after the first breaks one condition and leaves the others as they were, so an
    // empty job list can be traced to that condition.
    const Case cases[] = {
        {"viewer last", [] {}, true},
        {"4708 absent", [this] { project->Metadata().Remove(project->ID(), 4708); }, false},
        {"layer viewer last", [this] { project->Metadata().SetIntegerValue(project->ID(), 4708, 512); }, false},
        {"another timeline", [this] { project->Metadata().SetIntegerValue(project->ID(), 11000, 1200); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are restored in every round because the cases change them for good. Without
        // this, the last case would start with 4708 still at 512 and post nothing for the wrong
        // reason.
        project->Metadata().SetIntegerValue(project->ID(), 11000, 1404);
        project->Metadata().SetIntegerValue(project->ID(), 4708, 32);
        c.arrange();
        Bind();
        // Drops whatever was posted while the panel was bound and shown, so that the list holds
        // only the jobs of the RenderViews call below.
        recorder->viewKinds.clear();
        shotPanel->RenderViews();
        // A rendering panel posts exactly one job, of kind 1; a gated one posts none.
        EXPECT_EQ(recorder->viewKinds, c.renders ? std::vector<int>{1} : std::vector<int>{});
        delete shotPanel;
        shotPanel = nullptr;
    }
}

TEST_F(RecordedPanelTest, AutomaticCachingAsksForOneFrameThroughTheCameraView)
{
    Bind();
    // The count is read straight after the emit with no event loop in between, so the request has
    // to be handled within the signal call.
    emit document->Signals()->RequestTimelineAutoCache();
    EXPECT_EQ(recorder->cacheRenders, 1);

    // Without a view that looks through the shot's camera nothing is cached.
    shot->PanelState().SetLayout(2);
    shotPanel->BuildViews();
    // Layout 2 consists of an active camera view and a top view. Turning the first one to the
    // front leaves no view on the shot's camera, so FirstCameraView has nothing to return.
    shotPanel->Views()[0]->Proxy()->ActiveViewState().viewType = PanelRenderState::ViewType_Front;
    EXPECT_FALSE(shotPanel->FirstCameraView());
    emit document->Signals()->RequestTimelineAutoCache();
    // The counter is never reset, so still being 1 means that the second request added nothing.
    EXPECT_EQ(recorder->cacheRenders, 1);
}

class CompositionPanelTest : public zdtest::ViewFixture {
protected:
    // The base class goes first, because the project and the shot used below come from it.
    void SetUp() override
    {
        ViewFixture::SetUp();
        auto& metadata = project->Metadata();
        metadata.SetIntegerValue(project->ID(), 11000, 1404);
        metadata.SetQvIDValue(project->ID(), 11001, shot->ID());
        metadata.SetIntegerValue(project->ID(), 4708, 32);
    }

    void TearDown() override
    {
        // The panel goes before the base fixture is torn down, while the model and document it is
        // bound to are still in place.
        delete shotPanel;
        ViewFixture::TearDown();
    }

    void UseRecordingManager()
    {
        recorder = std::make_shared<RecordingManager>();
        document->SetRenderManager(recorder);
    }

    /// The panel bound to the shot, shown and rendering.
    void Bind(int width = 800, int height = 500)
    {
        shotPanel = new viewer::CompositionViewerPanelWidget(nullptr, nullptr);
        shotPanel->resize(width, height);
        shotPanel->SetModel(model);
        shotPanel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shotPanel));
        shotPanel->SetCurrent(true);
        shotPanel->Refresh();
    }

    // The index is not checked and must be below the number of views, so compare the size first
    // where the layout could have produced fewer.
    int ViewTypeAt(std::size_t index) const
    {
        return shotPanel->Views()[index]->Proxy()->ActiveViewStateConst().viewType;
    }

    std::shared_ptr<RecordingManager> recorder;
    viewer::CompositionViewerPanelWidget* shotPanel = nullptr;
};

TEST_F(CompositionPanelTest, EachLayoutBuildsItsViewsInPositionOrder)
{
    struct Case {
        int layout;
        std::vector<int> types;
    };
    // Layout 4 starts with the left view, so its active view after a build is not the camera view.
    // The numbers 5, 9 and -1 stand for layouts that have no views.
    const Case cases[] = {
        {0, {PanelRenderState::ViewType_NoCamera}},
        {1, {PanelRenderState::ViewType_ActiveCamera}},
        {2, {PanelRenderState::ViewType_ActiveCamera, PanelRenderState::ViewType_Top}},
        {3,
         {PanelRenderState::ViewType_ActiveCamera, PanelRenderState::ViewType_Top, PanelRenderState::ViewType_Front}},
        {4,
         {PanelRenderState::ViewType_Left, PanelRenderState::ViewType_Top, PanelRenderState::ViewType_Front,
          PanelRenderState::ViewType_ActiveCamera}},
        {5, {}},
        {9, {}},
        {-1, {}},
    };
    Bind();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        shot->PanelState().SetLayout(c.layout);
        shotPanel->BuildViews();
        // An ASSERT, since the loop below indexes Views() by the expected count and would run past
        // the end of a shorter list.
        ASSERT_EQ(shotPanel->Views().size(), c.types.size());
        for (std::size_t i = 0; i < c.types.size(); ++i)
            EXPECT_EQ(ViewTypeAt(i), c.types[i]);
        EXPECT_EQ(shotPanel->CentralWidget() != nullptr, !c.types.empty());
        // One view is the central widget itself, and only two or more are put into a splitter.
        // With no views the central widget is null, and qobject_cast turns null into null, so the
        // line holds there too.
        EXPECT_EQ(qobject_cast<QSplitter*>(shotPanel->CentralWidget()) != nullptr, c.types.size() > 1);
        if (!c.types.empty()) {
            EXPECT_TRUE(shotPanel->Views().front()->IsActiveInLayout());
            EXPECT_EQ(shotPanel->ActiveView(), shotPanel->Views().front());
        }
    }
}

TEST_F(CompositionPanelTest, LayoutFourPlacesItsViewsInTheirCorners)
{
    shot->PanelState().SetLayout(4);
    Bind(800, 600);
    ASSERT_EQ(shotPanel->Views().size(), 4u);
    // The views get their sizes from the layout only after showing, so positions are read once the
    // first and last view have grown beyond 100 pixels.
    QTRY_VERIFY(shotPanel->Views()[0]->width() > 100 && shotPanel->Views()[3]->height() > 100);
    // Finds a view by its type instead of its index, so the test checks places on screen and not
    // the order of the list. It returns the view's centre in panel coordinates, or (0, 0) if no
    // view has the type.
    auto corner = [this](int type) {
        for (const auto& view : shotPanel->Views()) {
            if (view->Proxy()->ActiveViewStateConst().viewType == type)
                return view->mapTo(shotPanel, view->rect().center());
        }
        return QPoint();
    };
    const QPoint left = corner(PanelRenderState::ViewType_Left);
    const QPoint camera = corner(PanelRenderState::ViewType_ActiveCamera);
    const QPoint top = corner(PanelRenderState::ViewType_Top);
    const QPoint front = corner(PanelRenderState::ViewType_Front);
    // With y growing downwards, this puts left at the top left, the camera below it, top at the
    // top right and front below that. The equal x values also require the upper and lower views of
    // a column to have the same centre line.
    EXPECT_LT(left.x(), top.x());
    EXPECT_LT(left.y(), camera.y());
    EXPECT_EQ(left.x(), camera.x());
    EXPECT_LT(top.y(), front.y());
    EXPECT_EQ(top.x(), front.x());
}

TEST_F(CompositionPanelTest, AThreeDimensionalShotStoredInTheFlatLayoutShowsTheActiveCamera)
{
    auto camera = kesp::ledra::CameraLayer::Create(L"Camera", 0, 100);
    camera->SetParentComposition(shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(shot));
    shot->Layers().PushBack(camera);
    // The camera was pushed straight into the layer list without an InsertMsg, so the model is
    // reset before the panel binds to it.
    model->Reset();
    shot->PanelState().SetLayout(0);
    Bind();
    ASSERT_EQ(shotPanel->Views().size(), 1u);
    EXPECT_EQ(ViewTypeAt(0), PanelRenderState::ViewType_ActiveCamera);
    // The panel does not merely show another view: it writes the corrected layout back into the
    // shot's stored state, 0 becoming 1.
    EXPECT_EQ(shot->PanelState().Layout(), 1);
}

TEST_F(CompositionPanelTest, CameraLayersSwitchBetweenTheFlatAndTheCameraLayout)
{
    Bind();
    // The cast to AbstractLayer matters: boost::any hands out its content only under the exact
    // stored type, so a pointer to CameraLayer would not be found by a receiver asking for a
    // pointer to AbstractLayer.
    const boost::any object =
        std::static_pointer_cast<kesp::ledra::AbstractLayer>(kesp::ledra::CameraLayer::Create(L"Camera", 0, 100));
    const boost::any droppedObject =
        std::static_pointer_cast<kesp::ledra::AbstractLayer>(kesp::ledra::CameraLayer::Create(L"Dropped", 0, 100));

    // A drop onto the viewer keeps the layout.
    model->SetViewerEdit(true);
    common::InsertMsg dropped(1502, droppedObject, shot->ID(), 1);
    model->Notify(dropped);
    EXPECT_EQ(shot->PanelState().Layout(), 0);
    // The flag has to be off again before the next message, which differs from the dropped one
    // only in its layer and must now change the layout.
    model->SetViewerEdit(false);

    common::InsertMsg inserted(1502, object, shot->ID(), 1);
    model->Notify(inserted);
    EXPECT_EQ(shot->PanelState().Layout(), 1);
    EXPECT_EQ(ViewTypeAt(0), PanelRenderState::ViewType_ActiveCamera);

    // The shot holds no camera layer, so removing one goes back to the flat layout from any layout.
    shot->PanelState().SetLayout(3);
    shotPanel->BuildViews();
    common::RemoveMsg removed(1502, object, shot->ID(), 1, 0);
    // The message alone rebuilds the views: the three of layout 3 become one without a BuildViews
    // call from the test.
    model->Notify(removed);
    EXPECT_EQ(shot->PanelState().Layout(), 0);
    EXPECT_EQ(shotPanel->Views().size(), 1u);
}

TEST_F(CompositionPanelTest, SplittersSplitEquallyAtZeroAndKeepADraggedPosition)
{
    // Zero stands for an equal split, and a stored position that is not finite has to give the
    // same result. The value is set before Bind, so that the splitter is built from it.
    for (const double stored :
         {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(stored);
        shot->PanelState().SetLayout(2);
        shot->PanelState().SetLayoutSplitterPosition(2, 0, stored);
        Bind(800, 500);
        auto* splitter = qobject_cast<QSplitter*>(shotPanel->CentralWidget());
        ASSERT_TRUE(splitter);
        // Until the window is laid out the sizes mean nothing, so the test waits for nearly the
        // full 800 pixels.
        QTRY_VERIFY(splitter->width() > 700);
        const auto sizes = splitter->sizes();
        EXPECT_LE(std::abs(sizes[0] - sizes[1]), 4);
        delete shotPanel;
        shotPanel = nullptr;
    }

    // The loop above left infinity in the shot, so the drag starts again from a plain equal split.
    shot->PanelState().SetLayoutSplitterPosition(2, 0, 0.0);
    Bind(800, 500);
    auto* splitter = qobject_cast<QSplitter*>(shotPanel->CentralWidget());
    ASSERT_TRUE(splitter);
    // QSplitter numbers its handles by the widget to their right, and handle 0 is always hidden,
    // so 1 is the one between the two views.
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint start = handle->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, start, handle->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    // The handle starts near 400 of 800 pixels and ends near 200, about a quarter of the width.
    // That lies well inside the 0.1 to 0.45 accepted below and clearly away from the equal split.
    const QPoint end = start - QPoint(200, 0);
    QMouseEvent move(QEvent::MouseMove, end, handle->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, end, handle->mapToGlobal(end), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
    const double stored = shot->PanelState().LayoutSplitterPosition(2, 0);
    ASSERT_GT(stored, 0.1);
    ASSERT_LT(stored, 0.45);
    const int dragged = splitter->sizes()[0];

    shotPanel->BuildViews();
    // The build makes a new splitter, so the pointer must be fetched again; the old one must not
    // be used after BuildViews.
    splitter = qobject_cast<QSplitter*>(shotPanel->CentralWidget());
    ASSERT_TRUE(splitter);
    QTRY_VERIFY(splitter->width() > 700);
    EXPECT_LE(std::abs(splitter->sizes()[0] - dragged), 8);
}

TEST_F(CompositionPanelTest, EveryBuildActivatesTheFirstViewAndAnnouncesIt)
{
    shot->PanelState().SetLayout(3);
    ActiveViewRecorder recorder;
    // The recorder listens before Bind, so the announcement made by the first build is counted.
    // Binding, showing and refreshing together must give exactly one.
    recorder.SetModel(model);
    Bind();
    EXPECT_EQ(recorder.count, 1);
    // Another view becomes active; the next build goes back to the first.
    for (const auto& view : shotPanel->Views())
        view->SetActiveInLayout(view == shotPanel->Views()[2]);
    shotPanel->BuildViews();
    // The count rises by one for the build alone: the SetActiveInLayout calls above announce
    // nothing themselves.
    EXPECT_EQ(recorder.count, 2);
    EXPECT_TRUE(shotPanel->Views()[0]->IsActiveInLayout());
    EXPECT_FALSE(shotPanel->Views()[1]->IsActiveInLayout());
    EXPECT_EQ(shot->PanelState().ActivePositionInLayout(3), 0u);
    EXPECT_EQ(shotPanel->ActiveProxy(), shotPanel->Views()[0]->Proxy());
}

TEST_F(CompositionPanelTest, KeysGoToTheActiveViewElseTheFirst)
{
    shot->PanelState().SetLayout(2);
    Bind();
    auto send = [this](const QString& text) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
        QCoreApplication::sendEvent(shotPanel, &key);
    };
    const auto& views = shotPanel->Views();
    // The active flags are set one by one, so the first view has to be switched off by hand before
    // the second is switched on; otherwise two views would be active at once.
    views[0]->SetActiveInLayout(false);
    views[1]->SetActiveInLayout(true);
    send(QStringLiteral("a"));
    EXPECT_EQ(views[1]->TypedText(), QStringLiteral("a"));
    EXPECT_TRUE(views[0]->TypedText().isEmpty());
    views[1]->SetActiveInLayout(false);
    send(QStringLiteral("b"));
    EXPECT_EQ(views[0]->TypedText(), QStringLiteral("b")) << views[1]->TypedText().toStdString();

    // Without views only the widget sees the key.
    shot->PanelState().SetLayout(5);
    shotPanel->BuildViews();
    send(QStringLiteral("c"));
    EXPECT_TRUE(shotPanel->Views().empty());
}

TEST_F(CompositionPanelTest, TheInputMethodIsOnOnlyWhileATextBoxIsEditedAndNotPaused)
{
    Bind();
    EXPECT_FALSE(shotPanel->inputMethodQuery(Qt::ImEnabled).toBool());
    // Begin takes a weak pointer, so the test has to keep the control alive for as long as the
    // edit lasts.
    auto control = std::make_shared<NullIMEControl>();
    shotPanel->Begin(std::weak_ptr<viewer::AbstractIMEControl>(control));
    EXPECT_TRUE(shotPanel->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_EQ(shotPanel->inputMethodQuery(Qt::ImFont).value<QFont>(), shotPanel->font());
    shotPanel->Pause();
    EXPECT_FALSE(shotPanel->inputMethodQuery(Qt::ImEnabled).toBool());
    // Pausing keeps the control, so Resume turns the input method on again without a new Begin;
    // only End finishes the edit.
    shotPanel->Resume();
    EXPECT_TRUE(shotPanel->inputMethodQuery(Qt::ImEnabled).toBool());
    shotPanel->End();
    EXPECT_FALSE(shotPanel->inputMethodQuery(Qt::ImEnabled).toBool());
}

TEST_F(CompositionPanelTest, TheInputMethodsQueriesAreAnsweredByTheEditedControlInPanelPixels)
{
    // The answers deliberately do not fit together: the cursor at 5 is the end of "Hello", yet the
    // text before it is "Hel". A panel that worked out one answer from another, instead of asking
    // the control for each, would fail.
    struct Answering : zdtest::IMEControlStandIn {
        QRect CursorRectangle() const override { return QRect(30, 40, 1, 20); }
        int CursorPosition() const override { return 5; }
        QString SurroundingText() const override { return QStringLiteral("Hello"); }
        QString CurrentSelection() const override { return QStringLiteral("l\nl"); }
        int AnchorPosition() const override { return 3; }
        QString TextBeforeCursor() const override { return QStringLiteral("Hel"); }
        QString TextAfterCursor() const override { return QStringLiteral("lo"); }
        int limit = -1;
        int MaximumTextLength() const override { return limit; }
    };
    Bind();
    const auto views = shotPanel->Views();
    ASSERT_FALSE(views.empty());
    auto control = std::make_shared<Answering>();
    EXPECT_FALSE(shotPanel->inputMethodQuery(Qt::ImSurroundingText).toString() == "Hello") << "not editing";
    shotPanel->Begin(std::weak_ptr<viewer::AbstractIMEControl>(control));
    EXPECT_EQ(shotPanel->inputMethodQuery(Qt::ImSurroundingText).toString(), "Hello");
    EXPECT_EQ(shotPanel->inputMethodQuery(Qt::ImCursorPosition).toInt(), 5);
    EXPECT_EQ(shotPanel->inputMethodQuery(Qt::ImCurrentSelection).toString(), "l\nl");
    EXPECT_EQ(shotPanel->inputMethodQuery(Qt::ImAnchorPosition).toInt(), 3);
    EXPECT_EQ(shotPanel->inputMethodQuery(Qt::ImTextBeforeCursor).toString(), "Hel");
    EXPECT_EQ(shotPanel->inputMethodQuery(Qt::ImTextAfterCursor).toString(), "lo");
    EXPECT_FALSE(shotPanel->inputMethodQuery(Qt::ImMaximumTextLength).isValid()) << "no limit";
    // The limit changes in the middle of the edit without a new Begin, so it has to be read at
    // each query. At -1 the query gives an invalid QVariant, not the number.
    control->limit = 12;
    EXPECT_EQ(shotPanel->inputMethodQuery(Qt::ImMaximumTextLength).toInt(), 12);
    // The expected view is chosen as for key presses: the first active one, else the first in the
    // list.
    QWidget* view = nullptr;
    for (const auto& each : views) {
        if (each && each->IsActiveInLayout() && !view)
            view = each;
    }
    if (!view)
        view = views.front();
    // Going through global coordinates gives the offset however deeply the view is nested. With an
    // offset of (2, 3), the rectangle at (30, 40) would be expected at (32, 43), its size still 1
    // x 20.
    const QPoint offset = shotPanel->mapFromGlobal(view->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(shotPanel->inputMethodQuery(Qt::ImCursorRectangle).toRect(), QRect(30, 40, 1, 20).translated(offset))
        << "moved by the view's place in the panel";
    shotPanel->End();
}

TEST_F(CompositionPanelTest, PlaybackErrorsShowOnTheActiveViewsAndClearOnSuccess)
{
    shot->PanelState().SetLayout(2);
    Bind();
    const auto engine = shotPanel->Playback()->Engine();
    ASSERT_TRUE(engine);
    const auto& views = shotPanel->Views();
    emit engine->Error(QStringLiteral("The project is no longer open."));
    EXPECT_EQ(views[0]->OverlayMessage(), QStringLiteral("The project is no longer open."));
    // After a build only the first view is active, so the second must stay without a message.
    EXPECT_TRUE(views[1]->OverlayMessage().isEmpty());
    emit engine->Success();
    EXPECT_TRUE(views[0]->OverlayMessage().isEmpty());
}

TEST_F(CompositionPanelTest, PlaybackStatesReachTheActiveViewOnly)
{
    shot->PanelState().SetLayout(2);
    Bind();
    auto data = std::make_shared<timeline::TovelPlaybackData>();
    // The message shares the data object, so changing data->state below changes what the next
    // Notify delivers, without building a new message. State 1 counts as playing, state 2 does
    // not.
    auto message = zdtest::PlaybackStateMessage(data);
    data->state = 1;
    model->Notify(message);
    EXPECT_TRUE(shotPanel->Views()[0]->IsPlaying());
    EXPECT_FALSE(shotPanel->Views()[1]->IsPlaying());
    data->state = 2;
    model->Notify(message);
    EXPECT_FALSE(shotPanel->Views()[0]->IsPlaying());

    // The payload is now an int in place of the playback data. The failed cast must not be
    // swallowed: the exception has to come out through Notify.
    message.object = 5;
    EXPECT_THROW(model->Notify(message), boost::bad_any_cast);
}

TEST_F(CompositionPanelTest, AModelOtherThanAShotIsRefused)
{
    shotPanel = new viewer::CompositionViewerPanelWidget(nullptr, nullptr);
    const auto sequence = kesp::ui::sequence::SequenceModel::Create(document);
    // A try block instead of EXPECT_THROW, because the text of the exception is checked too. If
    // nothing is thrown, FAIL ends the test at once.
    try {
        shotPanel->SetModel(sequence);
        FAIL() << "a sequence model was bound";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "unsupported model type");
    }
    EXPECT_TRUE(shotPanel->Views().empty());
}

TEST_F(CompositionPanelTest, UnbindingRemovesTheViews)
{
    shot->PanelState().SetLayout(2);
    Bind();
    // QPointer turns null when its widget is destroyed. No event loop runs between SetModel and
    // the check, so the central widget has to be deleted directly and not by a pending
    // deleteLater.
    QPointer<QWidget> central = shotPanel->CentralWidget();
    shotPanel->SetModel(nullptr);
    EXPECT_TRUE(shotPanel->Views().empty());
    EXPECT_TRUE(central.isNull());
    EXPECT_FALSE(shotPanel->Responder());
}

TEST_F(CompositionPanelTest, TheBoundPanelRendersTheShotIntoItsView)
{
    Bind(640, 360);
    viewer::OpenGLView* view = shotPanel->Views().front();
    QTRY_VERIFY_WITH_TIMEOUT(view->FrameCount() > 0, 20000);
    // A spy records only what is emitted after its construction, so it has to exist before
    // RenderViews asks for the frame.
    QSignalSpy completed(renderManager.get(), &viewer::RenderManager::RenderCompleted);
    shotPanel->RenderViews();
    ASSERT_TRUE(completed.wait(20000));
    // The red plane at the centre of the shot, which the view shows centred.
    const auto centreIsRed = [view] {
        const QImage frame = view->grabFramebuffer();
        return Near(Pixel(frame, QPointF(frame.width() / 2.0, frame.height() / 2.0)), QColor(255, 0, 0));
    };
    // A completed render does not mean that the view has already drawn it, so the centre pixel is
    // polled for up to 20 seconds instead of being read once.
    QTRY_VERIFY_WITH_TIMEOUT(centreIsRed(), 20000);
}

} // namespace
