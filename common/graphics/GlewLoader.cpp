// GLEW must be the first OpenGL header of this file; Qt's OpenGL headers stay out of it.
#include <GL/glew.h>

#include "common/graphics/GlewLoader.h"

namespace kesp::ui::common {

bool InitializeGlew()
{
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    // Drain whatever glewInit left behind (GL_INVALID_ENUM on core profiles).
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) { }
    return result == GLEW_OK;
}

} // namespace kesp::ui::common
