// The entry point of bench_viewer: the editor's shared OpenGL context exists and is current
// before the benchmarks run, and they can hand it to their documents.
#include "ViewerBench.h"

#include "app/OpenGLStartup.h"
#include "common/application/KespDocument.h"
#include "common/graphics/KespRenderContext.h"
#include "composition/CompositionModel.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "qvtl/gl/GLInfo.h"
#include "render/TimelineProxies.h"
#include "viewer/controls/ControlManager.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {
// Null until main creates the context, and released by main before it returns. Documents receive
// it through BenchRenderContext, so MakeBenchShot has to be called while the benchmarks run.
std::shared_ptr<kesp::ui::common::KespRenderContext> g_context;
}

std::shared_ptr<kesp::ui::common::KespRenderContext> BenchRenderContext() { return g_context; }

// The project is returned without being set on the document, and the shot has no layers yet.
// Callers add their layers first and then call SetProject.
BenchShot MakeBenchShot(int planeWidth, int planeHeight)
{
    using namespace kesp::ledra;
    BenchShot made;
    made.document = std::make_shared<kesp::ui::common::KespDocument>();
    made.document->SetRenderContext(BenchRenderContext());
    kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0);
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    settings.SetWidth(1920);
    settings.SetHeight(1080);
    made.project = Project::Create(settings);
    made.shot = CompositionAsset::Create(L"Shot", settings);
    made.project->Assets().All().PushBack(made.shot);
    made.plane = SolidAsset::Create(L"Plane", KespColor(1, 0, 0, 1, false), planeWidth, planeHeight, 1.0);
    made.project->Assets().All().PushBack(made.plane);
    return made;
}

// `base` is declared first in the struct, so it is ready when `document` and `shot` copy their
// pointers from it; both names refer to the same objects.
BenchLayerScene::BenchLayerScene(int planeWidth, int planeHeight)
    : base(MakeBenchShot(planeWidth, planeHeight))
    , document(base.document)
    , shot(base.shot)
{
    using namespace kesp::ledra;
    layer = AssetLayer::Create(base.plane->ID(), L"Layer", 0, 100, true, true);
    // The layer knows its parent from here on, but the shot doesn't list it until Show.
    layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
}

// Meant to be called once per scene, since each call pushes the layer again. The layer and project
// are in place before the model is created and reset.
void BenchLayerScene::Show()
{
    using namespace kesp::ui::viewer;
    shot->Layers().PushBack(layer);
    document->SetProject(base.project);
    model = kesp::ui::composition::CompositionModel::Create(document, shot);
    model->Reset();
    proxy = MakeCompositionProxy(model, 0, nullptr);
    // Widget and view have the same size and the pixel ratio is 1, so one widget pixel is one view
    // pixel.
    proxy->SetWidgetSize(1920, 1080);
    proxy->SetDevicePixelRatio(1.0);
    proxy->RecreateView(1920, 1080, 1);
    proxy->View()->Canvas()->Update(1920, 1080, 1);
    // Set after the view is recreated and before the manager is made, so the manager starts from
    // zoom 1.
    proxy->ActiveViewState().zoom = 1.0;
    manager = std::make_shared<ControlManager>(proxy);
}

int main(int argc, char** argv)
{
    // Qt takes up application-wide OpenGL settings when the application object is built, so this
    // has to come before QApplication.
    kesp::ui::common::ApplyOpenGLApplicationSettings(false);
    QApplication app(argc, argv);
    g_context = kesp::ui::common::KespRenderContext::Create(true);
    g_context->MakeCurrent();
    // Keeps the cost of the runtime error checks out of the timings.
    qvtl::gl::SetRuntimeErrorChecking(false);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    // A benchmark may have left another context current. The global is released here, while `app`
    // is still alive; left to static destruction it would outlive the application.
    g_context->MakeCurrent();
    g_context.reset();
    return 0;
}
