// GLEW comes first: the debug-output entry points are loaded through it, as in the editor.
#include <GL/glew.h>

#include "ScopedDebugContext.h"
#include "app/OpenGLStartup.h"
#include "common/graphics/GlewLoader.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace kesp::ui::common;

TEST(GLDebugOutput, DriverErrorsReachTheCallbackInADebugContext)
{
    // GLEW loads its entry points from the current context, so the context has to exist before
    // InitializeGlew.
    ScopedDebugContext context;
    ASSERT_TRUE(context.IsCurrent());
    ASSERT_TRUE(context.IsDebugContext());
    ASSERT_TRUE(InitializeGlew());
    if (!glDebugMessageCallback)
        GTEST_SKIP() << "the driver has no debug output";

    zdtest::TempFolder folder;
    const std::string path = folder.Path("out.txt").toStdString();
    // Text already buffered must go out before descriptor 1 is redirected, or it would land in the
    // file.
    std::fflush(stdout);
    const int saved = ::dup(1);
    FILE* file = std::fopen(path.c_str(), "w");
    ::dup2(::fileno(file), 1);
    // In synchronous mode the callback runs inside the GL call that caused it, so its text is
    // written while the redirection is still in place.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(reinterpret_cast<GLDEBUGPROC>(&GLDebugCallback), nullptr);
    glEnable(0xFFFF); // not a capability: the driver reports GL_INVALID_ENUM
    glFinish();
    glDebugMessageCallback(nullptr, nullptr);
    // Flushed before the descriptor is restored; otherwise the callback's text would go to the
    // real output.
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    std::fclose(file);
    // The invalid glEnable leaves an error behind, which is drained here.
    while (glGetError() != GL_NO_ERROR) { }

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("GL CALLBACK: ** GL ERROR ** type = 0x824c, severity = 0x"), std::string::npos)
        << text.str();
}
