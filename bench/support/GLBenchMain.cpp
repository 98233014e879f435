// The entry point of the benchmark programs that draw (bench_glarn, bench_render): the editor's
// shared OpenGL context is made current before the benchmarks run, as on the render thread.
#include "app/OpenGLStartup.h"
#include "common/graphics/KespRenderContext.h"
#include "qvtl/gl/GLInfo.h"

#include <QApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    kesp::ui::common::ApplyOpenGLApplicationSettings(false);
    QApplication app(argc, argv);
    auto context = kesp::ui::common::KespRenderContext::Create(true);
    context->MakeCurrent();
    qvtl::gl::SetRuntimeErrorChecking(false);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    context->MakeCurrent();
    return 0;
}
