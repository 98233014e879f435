// The renderer's one way to build a shader program: stages compiled and linked, a failure named
// by the program's owner with the driver's log, and nothing left behind by a failure.

#include <GL/glew.h>

#include "support/GLTestContext.h"

#include "engines/glarn/render/ShaderProgram.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using kesp::glarn::LinkProgram;

namespace {

constexpr const char* kVertex = R"(#version 330 core
void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }
)";
constexpr const char* kFragment = R"(#version 330 core
out vec4 result;
void main() { result = vec4(1.0); }
)";
constexpr const char* kBroken = R"(#version 330 core
out vec4 result;
void main() { result = undeclared; }
)";
// Compiles, but calls a function no stage defines.
constexpr const char* kUnmatched = R"(#version 330 core
vec4 Elsewhere();
out vec4 result;
void main() { result = Elsewhere(); }
)";

} // namespace

TEST(GlarnShaderProgram, LinksStagesOrNamesTheFailureWithTheLog)
{
    const auto context = zdtest::SharedGLContext();
    const unsigned int program = LinkProgram("Test", {{GL_VERTEX_SHADER, kVertex}, {GL_FRAGMENT_SHADER, kFragment}});
    ASSERT_NE(program, 0u);
    EXPECT_TRUE(glIsProgram(program));
    GLint attached = -1;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 0); // the shaders are gone once linked
    glDeleteProgram(program);

    const struct {
        const char* what;
        const char* fragment;
        const char* message;
    } failures[] = {
        {"does not compile", kBroken, "Test shader does not compile: "},
        {"does not link", kUnmatched, "Test shader does not link: "},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        // A failure leaves no new object: the next name handed out is the one it would have used.
        GLuint probe = glCreateShader(GL_VERTEX_SHADER);
        glDeleteShader(probe);
        try {
            LinkProgram("Test", {{GL_VERTEX_SHADER, kVertex}, {GL_FRAGMENT_SHADER, f.fragment}});
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind(f.message, 0), 0u) << message;
            EXPECT_GT(message.size(), std::string(f.message).size()) << "no log";
        }
        EXPECT_FALSE(glIsShader(probe));
        EXPECT_FALSE(glIsShader(probe + 1));
        EXPECT_FALSE(glIsProgram(probe + 2));
    }
}
