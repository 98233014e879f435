#pragma once

// The shared OpenGL context of a GUI test program: the editor's own hidden context
// (KespRenderContext) on Mesa under Xvfb, with GLEW loaded and GL error checks on.
// Only for test programs that link kesp_ui. Includes no GL header, so a test may use GLEW or
// Qt's OpenGL classes after it.

#include "common/graphics/KespRenderContext.h"
#include "qvtl/gl/GLInfo.h"

#include <gtest/gtest.h>

#include <memory>

namespace kesp::ui::common {
void ApplyOpenGLApplicationSettings(bool debugContext);
} // namespace kesp::ui::common

namespace zdtest {

// As at start-up, the default format is set before the application object exists.
inline const bool g_glFormatSet = [] {
    kesp::ui::common::ApplyOpenGLApplicationSettings(false);
    return true;
}();

// Released while the application object still exists.
class GLContextEnvironment : public ::testing::Environment {
public:
    void TearDown() override { context.reset(); }
    std::shared_ptr<kesp::ui::common::KespRenderContext> context;
};

inline GLContextEnvironment* const g_glEnvironment =
    static_cast<GLContextEnvironment*>(::testing::AddGlobalTestEnvironment(new GLContextEnvironment));

/// Makes the shared context current (creating it on first use) and switches the GL error
/// checks on for the whole program. Drawing code binds a vertex array of its own.
inline std::shared_ptr<kesp::ui::common::KespRenderContext> SharedGLContext()
{
    qvtl::gl::SetRuntimeErrorChecking(true);
    if (!g_glEnvironment->context)
        g_glEnvironment->context = kesp::ui::common::KespRenderContext::Create(true);
    g_glEnvironment->context->MakeCurrent();
    return g_glEnvironment->context;
}

} // namespace zdtest
