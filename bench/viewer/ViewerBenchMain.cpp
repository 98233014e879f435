// The entry point of bench_viewer: the editor's shared OpenGL context exists and is current
// before the benchmarks run, and they can hand it to their documents.
#include "ViewerBench.h"

#include "app/KespRenderContext.h"
#include "app/OpenGLStartup.h"
#include "qvtl/gl/GLInfo.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {
std::shared_ptr<kesp::ui::common::KespRenderContext> g_context;
}

std::shared_ptr<kesp::ui::common::KespRenderContext> BenchRenderContext() { return g_context; }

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
