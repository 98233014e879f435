// The viewer panels' timeline proxies: projections against the renderer's cameras, tool modes,
// metadata, messages, engine views and their contexts, on Mesa's OpenGL under Xvfb.

#include "support/GLTestContext.h"
#include "support/QtTestEnvironment.h"
#include "support/ShotModelFixture.h"

#include "common/CommonModel.h"
#include "common/FieldChangeMsg.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "qvtl/gl/QvRenderContext.h"
#include "render/CanvasTarget.h"
#include "render/TimelineProxies.h"
#include "sequence/SequenceModel.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kesp::glarn::GlarnCamera;
using kesp::ledra::PanelRenderState;
using namespace kesp::ui::viewer;

namespace {

using Matrix4d = TimelineProxy::Matrix4d;
using Point3 = qvtl::matl::QvPoint<3, float>;

std::array<double, 4> Apply(const Matrix4d& m, double x, double y, double z)
{
    std::array<double, 4> r{};
    const double p[4] = {x, y, z, 1.0};
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 4; ++c)
            r[row] += m(row, c) * p[c];
    }
    return r;
}

void ExpectMatrixNear(const Matrix4d& a, const Matrix4d& b)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-9) << "element " << i;
}

class Messages : public kesp::ui::common::CommonModel::Observer {
public:
    explicit Messages(const std::shared_ptr<kesp::ui::common::CommonModel>& model) { SetObservedModel(model); }
    ~Messages() override { Detach(); }
    void OnMessage(const kesp::ui::common::Message& message) override
    {
        if (const auto* change = dynamic_cast<const kesp::ui::common::FieldChangeMsg*>(&message))
            changes.push_back(*change);
    }
    std::vector<kesp::ui::common::FieldChangeMsg> changes;
};

class ProxyTest : public zdtest::ShotModelFixture {
protected:
    void SetUp() override
    {
        context = zdtest::SharedGLContext();
        ASSERT_TRUE(kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0));
        document->SetRenderContext(context);
        BuildShot(10, 20);
    }
    void SetShotSize(int width, int height, kesp::ledra::PAR par, double custom = 1.0)
    {
        kesp::ledra::AudioVideoSettings settings = shot->Settings();
        settings.SetWidth(width);
        settings.SetHeight(height);
        settings.SetPixelAspectRatio(par);
        settings.SetCustomPixelAspectRatio(custom);
        shot->SetSettings(settings);
    }
    std::shared_ptr<kesp::ledra::CameraLayer> AddCamera()
    {
        auto camera = kesp::ledra::CameraLayer::Create(L"Camera", 0, 100);
        camera->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(Point3{30, -20, -700}));
        camera->SetParentComposition(shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(shot));
        shot->Layers().Insert(0, camera);
        return camera;
    }
    std::shared_ptr<kesp::ui::common::KespRenderContext> context;
};

} // namespace

// A timeline without a size gives the centring and squeeze alone; with pixel aspect 2 the eye
// origin lands on the canvas centre and eye (w, 0) on its right edge.
TEST_F(ProxyTest, FlatProjection)
{
    SetShotSize(0, 0, kesp::ledra::PAR_Square);
    auto proxy = MakeCompositionProxy(model, 0, nullptr);
    Matrix4d expected;
    EXPECT_EQ(proxy->ClipEyeMatrix(true), expected) << "0 x 0 is centred at the origin";

    SetShotSize(0, 480, kesp::ledra::PAR_Square);
    expected(1, 3) = 240.0;
    EXPECT_EQ(proxy->ClipEyeMatrix(true), expected) << "no projection for a zero width";

    SetShotSize(640, 480, kesp::ledra::PAR_Custom, 2.0);
    ASSERT_DOUBLE_EQ(proxy->PixelAspectRatio(), 2.0);
    const Matrix4d m = proxy->ClipEyeMatrix(true);
    const auto centre = Apply(m, 0, 0, 0);
    EXPECT_NEAR(centre[0], 0.0, 1e-12);
    EXPECT_NEAR(centre[1], 0.0, 1e-12);
    EXPECT_NEAR(Apply(m, 640, 0, 0)[0], 1.0, 1e-12);
    EXPECT_NEAR(Apply(m, 0, 240, 0)[1], 1.0, 1e-12);
    ExpectMatrixNear(m, GlarnCamera::FlatClipEyeMatrix(640, 480, 2.0));
}

// The composite-shot viewer projects through the view's own camera, else the active camera
// layer at the model's frame, else the default camera: the renderer's cameras of each.
TEST_F(ProxyTest, CompositionProjectionFollowsTheRenderersCameras)
{
    SetShotSize(320, 240, kesp::ledra::PAR_Square);
    auto proxy = MakeCompositionProxy(model, 0, nullptr);
    ExpectMatrixNear(proxy->ClipEyeMatrix(false), GlarnCamera::CreateDefaultCamera(320, 240, 1.0)->ClipEyeMatrix_64f());
    EXPECT_EQ(proxy->EyeMatrix(false), TimelineProxy::Matrix4f());

    auto cameraLayer = AddCamera();
    cameraLayer->Properties()->SetStaticValue("zoom", kesp::ledra::PropertyValue(350.0f));
    model->SetPlayheadFrame(12, false);
    ASSERT_EQ(proxy->ActiveCameraLayer(), cameraLayer);
    kesp::ledra::KespTime time(shot->Settings());
    time.SetFrame(12);
    const auto expected = GlarnCamera::Create(320, 240, 1.0f, cameraLayer, project, time.Milliseconds());
    ExpectMatrixNear(proxy->ClipEyeMatrix(false), expected->ClipEyeMatrix_64f());
    EXPECT_NE(proxy->ClipEyeMatrix(false), GlarnCamera::CreateDefaultCamera(320, 240, 1.0)->ClipEyeMatrix_64f());
    EXPECT_NE(proxy->EyeMatrix(false), TimelineProxy::Matrix4f());

    const auto own = GlarnCamera::CreateDefaultCamera(100, 50, 1.0);
    proxy->SetCamera(own);
    ExpectMatrixNear(proxy->ClipEyeMatrix(false), own->ClipEyeMatrix_64f());
    EXPECT_EQ(proxy->EyeMatrix(false), own->EyeMatrixView());
    ExpectMatrixNear(proxy->ClipEyeMatrix(true), GlarnCamera::FlatClipEyeMatrix(320, 240, 1.0));
}

namespace {

struct ToolRow {
    int proxyType;
    int viewType;
    bool cameraLocked;
    int code;
    bool available;
};

std::ostream& operator<<(std::ostream& out, const ToolRow& row)
{
    return out << "proxy " << row.proxyType << " view " << row.viewType << " locked " << row.cameraLocked << " code "
               << row.code;
}

class ToolModeTest : public ProxyTest, public ::testing::WithParamInterface<ToolRow> { };

} // namespace

TEST_P(ToolModeTest, Availability)
{
    const ToolRow row = GetParam();
    auto camera = AddCamera();
    camera->SetLocked(row.cameraLocked);
    model->SetPlayheadFrame(5, false);
    std::shared_ptr<TimelineProxy> proxy;
    if (row.proxyType == 0) {
        auto sequenceModel = kesp::ui::sequence::SequenceModel::Create(document);
        proxy = MakeSequenceProxy(sequenceModel, project->Sequence(), nullptr);
    } else if (row.proxyType == 1) {
        proxy = MakeCompositionProxy(model, 0, nullptr);
    } else {
        proxy = MakeLayerProxy(model, nullptr);
    }
    proxy->ActiveViewState().viewType = row.viewType;
    EXPECT_EQ(proxy->IsToolModeAvailable(row.code), row.available);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ToolModeTest,
    ::testing::Values(
        // Sequence: the selection, hand, text and mask tools, no camera tool.
        ToolRow{0, 0, false, 1001, true}, ToolRow{0, 0, false, 1002, true}, ToolRow{0, 0, false, 1003, true},
        ToolRow{0, 0, false, 1006, true}, ToolRow{0, 0, false, 1010, true}, ToolRow{0, 2, false, 1011, false},
        ToolRow{0, 2, false, 1013, false}, ToolRow{0, 2, false, 1016, false}, ToolRow{0, 0, false, 1017, false},
        // Composite shot, view type 0: text but no camera tool.
        ToolRow{1, 0, false, 1003, true}, ToolRow{1, 0, false, 1011, false}, ToolRow{1, 0, false, 1013, false},
        ToolRow{1, 0, false, 1016, false}, ToolRow{1, 0, false, 1004, true},
        // View type 1: text and every camera tool.
        ToolRow{1, 1, false, 1003, true}, ToolRow{1, 1, false, 1012, true}, ToolRow{1, 1, false, 1013, true},
        // View type 2: orbit, pan, dolly, rotate and zoom unless the camera is locked; no text.
        ToolRow{1, 2, false, 1003, false}, ToolRow{1, 2, false, 1011, true}, ToolRow{1, 2, false, 1012, true},
        ToolRow{1, 2, false, 1013, true}, ToolRow{1, 2, false, 1014, true}, ToolRow{1, 2, false, 1015, true},
        ToolRow{1, 2, false, 1016, true}, ToolRow{1, 2, true, 1011, false}, ToolRow{1, 2, true, 1013, false},
        ToolRow{1, 2, true, 1016, false}, ToolRow{1, 2, true, 1001, true},
        // View type 5 (orthographic): pan and zoom only, no text.
        ToolRow{1, 5, false, 1003, false}, ToolRow{1, 5, false, 1011, false}, ToolRow{1, 5, false, 1014, false},
        ToolRow{1, 5, false, 1015, false}, ToolRow{1, 5, false, 1013, true}, ToolRow{1, 5, false, 1016, true},
        ToolRow{1, 8, false, 1016, true}, ToolRow{1, 5, false, 1000, false},
        // Layer: neither text nor camera tools.
        ToolRow{2, 0, false, 1001, true}, ToolRow{2, 0, false, 1009, true}, ToolRow{2, 0, false, 1003, false},
        ToolRow{2, 2, false, 1011, false}, ToolRow{2, 2, false, 1016, false}));

// The tool mode is kept in the project's metadata: 4700 for both timeline viewers, 6100 for the
// layer viewer.
TEST_F(ProxyTest, ToolModeIsKeptInTheMetadata)
{
    auto composition = MakeCompositionProxy(model, 0, nullptr);
    auto layer = MakeLayerProxy(model, nullptr);
    auto sequence =
        MakeSequenceProxy(kesp::ui::sequence::SequenceModel::Create(document), project->Sequence(), nullptr);
    EXPECT_EQ(composition->ToolModeCode(), 1001);
    composition->SetToolModeCode(1013);
    EXPECT_EQ(project->Metadata().IntegerValue(project->ID(), 4700), 1013);
    EXPECT_FALSE(project->Metadata().HasIntegerValue(project->ID(), 6100));
    layer->SetToolModeCode(1005);
    EXPECT_EQ(project->Metadata().IntegerValue(project->ID(), 6100), 1005);
    EXPECT_EQ(project->Metadata().IntegerValue(project->ID(), 4700), 1013);
    sequence->SetToolModeCode(1003);
    EXPECT_EQ(project->Metadata().IntegerValue(project->ID(), 4700), 1003);
    EXPECT_EQ(layer->ToolModeCode(), 1005);
    EXPECT_EQ(sequence->ToolModeCode(), 1003);
}

// Field changes go out on the timeline's object (1200 sequence, 1404 composite shot) and on the
// proxy itself (2204, field 1712, the project's identifier).
TEST_F(ProxyTest, Messages)
{
    auto composition = MakeCompositionProxy(model, 0, nullptr);
    Messages shotMessages(model);
    composition->NotifyTimelineFieldChanged(5013);
    composition->NotifyProxyChanged();
    ASSERT_EQ(shotMessages.changes.size(), 2u);
    EXPECT_EQ(shotMessages.changes[0].type, 1404);
    EXPECT_EQ(shotMessages.changes[0].id, shot->ID());
    EXPECT_EQ(shotMessages.changes[0].field, 5013);
    EXPECT_EQ(shotMessages.changes[1].type, 2204);
    EXPECT_EQ(shotMessages.changes[1].id, project->ID());
    EXPECT_EQ(shotMessages.changes[1].field, 1712);
    EXPECT_EQ(boost::any_cast<std::shared_ptr<TimelineProxy>>(shotMessages.changes[1].object), composition);

    auto sequenceModel = kesp::ui::sequence::SequenceModel::Create(document);
    sequenceModel->SetDispatchMode(kesp::ui::common::CommonModel::DispatchBroadcast);
    auto sequence = MakeSequenceProxy(sequenceModel, project->Sequence(), nullptr);
    Messages sequenceMessages(sequenceModel);
    sequence->NotifyTimelineFieldChanged(4500);
    ASSERT_EQ(sequenceMessages.changes.size(), 1u);
    EXPECT_EQ(sequenceMessages.changes[0].type, 1200);
    EXPECT_EQ(sequenceMessages.changes[0].id, project->Sequence()->ID());
    EXPECT_EQ(sequenceMessages.changes[0].field, 4500);
}

// The layer viewer's view is the layer's size, at most 8192 a side; its frame relative to the
// layer counts from the layer's start and ends before its end.
TEST_F(ProxyTest, LayerViewSizeAndRelativeFrame)
{
    auto solid = kesp::ledra::SolidAsset::Create(L"Big", kesp::ledra::KespColor(1, 0, 0, 1, false), 10000, 6000, 1.0);
    project->Assets().All().PushBack(solid);
    auto big = kesp::ledra::AssetLayer::Create(solid->ID(), L"Big", 10, 20, true, true);
    big->SetParentComposition(shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(shot));
    shot->Layers().PushBack(big);

    auto proxy = MakeLayerProxy(model, nullptr);
    EXPECT_EQ(proxy->Width(), 1);
    EXPECT_EQ(proxy->LayerRelativeFrame(), -1);
    EXPECT_FALSE(proxy->View());
    shot->LayerPanelState().ViewState(shot->LayerPanelState().ViewStateForPosition(0, 0)).renderOptions.downsample = 4;
    proxy->SetDirty(false);
    proxy->SetLayer(big);
    EXPECT_EQ(proxy->Width(), 10000);
    const int max = std::min(kesp::glarn::GlarnOpenGLInfo::MaxTextureWidth(), 8192);
    ASSERT_GE(max, 6000) << "a driver below 6000 texels cannot show this case";
    EXPECT_EQ(proxy->CanvasWidth(), static_cast<unsigned>(max));
    EXPECT_EQ(proxy->CanvasHeight(), 6000u);
    ASSERT_TRUE(proxy->View());
    EXPECT_EQ(proxy->View()->DownsampleValue(), 4);
    EXPECT_TRUE(proxy->IsDirty());

    struct Row {
        int frame;
        int relative;
    };
    for (const Row& row : {Row{9, -1}, Row{10, 0}, Row{15, 5}, Row{19, 9}, Row{20, -1}, Row{0, -1}}) {
        model->SetPlayheadFrame(row.frame, false);
        EXPECT_EQ(proxy->LayerRelativeFrame(), row.relative) << "frame " << row.frame;
    }
    const auto view = proxy->View();
    proxy->SetLayer(nullptr);
    EXPECT_EQ(proxy->View(), view) << "clearing the layer keeps the view";
    EXPECT_EQ(proxy->LayerRelativeFrame(), -1);
    EXPECT_EQ(proxy->Width(), 1);
}

// The engine view is made with the record's camera when there is one, camera-less otherwise, and
// carries the active view's render options; a failure keeps the caller's context current.
TEST_F(ProxyTest, RecreateView)
{
    SetShotSize(320, 240, kesp::ledra::PAR_Square);
    auto proxy = MakeCompositionProxy(model, 0, nullptr);
    PanelRenderState::RenderOptions& options = proxy->ActiveViewState().renderOptions;
    options.downsample = 2;
    options.bitDepth = 1001;
    options.twoDEffects = false;
    options.backgroundColor = kesp::ledra::KespColor(0.25f, 0.5f, 0.75f, 1.0f, false);
    const auto camera = GlarnCamera::CreateDefaultCamera(320, 240, 1.0);
    proxy->SetCamera(camera);
    proxy->RecreateView(320, 240, 2);
    ASSERT_TRUE(proxy->View());
    EXPECT_EQ(proxy->View()->ViewCamera(), camera);
    EXPECT_EQ(proxy->View()->Options().bitDepth, 1001);
    EXPECT_FALSE(proxy->View()->Options().twoDEffects);
    EXPECT_TRUE(proxy->View()->Options().shadows);
    EXPECT_FLOAT_EQ(proxy->View()->Options().backgroundColor[2], 0.75f);
    EXPECT_EQ(proxy->RenderContext()->Context(), context->Context());

    proxy->SetCamera(nullptr);
    proxy->RecreateView(200, 100, 1);
    ASSERT_TRUE(proxy->View());
    EXPECT_FALSE(proxy->View()->ViewCamera());
    EXPECT_EQ(proxy->CanvasWidth(), 200u);

    // The caller's own context is current again after success and after failure.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext own;
    own.setShareContext(context->Context());
    ASSERT_TRUE(own.create());
    ASSERT_TRUE(own.makeCurrent(&surface));
    proxy->RecreateView(64, 64, 1);
    EXPECT_EQ(QOpenGLContext::currentContext(), &own);
    EXPECT_THROW(proxy->RecreateView(0, 64, 1), std::runtime_error);
    EXPECT_EQ(QOpenGLContext::currentContext(), &own);
    EXPECT_FALSE(proxy->View());
    EXPECT_EQ(proxy->CanvasWidth(), 64u) << "the previous size stays";
    own.doneCurrent();
    context->MakeCurrent();
}

// A proxy whose context cannot be made current drops its view without throwing.
TEST_F(ProxyTest, DestructionWithoutItsContext)
{
    auto proxy = MakeCompositionProxy(model, 0, nullptr);
    proxy->RecreateView(64, 64, 1);
    std::weak_ptr<kesp::glarn::GlarnView> view = proxy->View();
    qvtl::gl::QvRenderContext::SetMakeCurrentFunctionForTesting([](QOpenGLContext*, QSurface*) { return false; });
    {
        zdtest::ExpectQtMessage expected("render context could not be made current");
        EXPECT_NO_THROW(proxy.reset());
    }
    qvtl::gl::QvRenderContext::SetMakeCurrentFunctionForTesting(nullptr);
    EXPECT_TRUE(view.expired());
    context->MakeCurrent();
}

// The proxy follows its widget's window: the ratio is read at once and again on a screen change;
// setting the same widget again keeps the one connection.
TEST_F(ProxyTest, FollowsTheWidgetsWindow)
{
    QWidget widget;
    widget.resize(100, 100);
    widget.winId();
    auto proxy = MakeCompositionProxy(model, 0, &widget);
    EXPECT_EQ(proxy->Widget(), &widget);
    EXPECT_DOUBLE_EQ(proxy->DevicePixelRatio(), widget.windowHandle()->devicePixelRatio());
    proxy->SetWidget(&widget);
    EXPECT_EQ(proxy->Widget(), &widget);
    QWidget other;
    other.winId();
    proxy->SetWidget(&other);
    EXPECT_EQ(proxy->Widget(), &other);
    // A screen change of the followed window reads the ratio again; the old window is no longer
    // followed (its change is ignored).
    emit other.windowHandle()->screenChanged(other.windowHandle()->screen());
    emit widget.windowHandle()->screenChanged(widget.windowHandle()->screen());
    EXPECT_DOUBLE_EQ(proxy->DevicePixelRatio(), other.windowHandle()->devicePixelRatio());
}

// A composite-shot proxy whose asset is not found refuses the panel state.
TEST_F(ProxyTest, MissingShotThrowsBadWeakPtr)
{
    auto proxy = MakeCompositionProxy(kesp::ui::sequence::SequenceModel::Create(document), 0, nullptr);
    EXPECT_THROW(proxy->PanelState(), std::bad_weak_ptr);
    EXPECT_THROW(proxy->Is3D(), std::bad_weak_ptr);
}
