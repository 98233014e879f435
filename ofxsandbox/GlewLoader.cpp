// GLEW must be the only OpenGL header of this file; Qt's OpenGL headers stay out of it.
#include <GL/glew.h>

#include "ofxsandbox/GlewLoader.h"

namespace kesp::ofxsandbox {

void InitializeGlew()
{
    glewExperimental = GL_TRUE;
    glewInit();
    // Drain whatever glewInit left behind (GL_INVALID_ENUM on core profiles).
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) { }
}

} // namespace kesp::ofxsandbox
