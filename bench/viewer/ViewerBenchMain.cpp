// The entry point of bench_viewer: the editor's shared OpenGL context exists and is current
// before the benchmarks run, and they can hand it to their documents.
#include "ViewerBench.h"

#include "app/KespDocument.h"
#include "app/KespRenderContext.h"
#include "app/OpenGLStartup.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/project/Project.h"
#include "qvtl/gl/GLInfo.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {
std::shared_ptr<kesp::ui::common::KespRenderContext> g_context;
}

std::shared_ptr<kesp::ui::common::KespRenderContext> BenchRenderContext() { return g_context; }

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

int main(int argc, char** argv)
{
    kesp::ui::common::ApplyOpenGLApplicationSettings(false);
    QApplication app(argc, argv);
    g_context = kesp::ui::common::KespRenderContext::Create(true);
    g_context->MakeCurrent();
    qvtl::gl::SetRuntimeErrorChecking(false);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    g_context->MakeCurrent();
    g_context.reset();
    return 0;
}
