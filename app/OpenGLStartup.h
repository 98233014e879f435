#pragma once

#include <QSurfaceFormat>
#include <qopengl.h>

class QUrl;
class QString;

namespace kesp::ui::common {

/// OpenGL 3.2 core profile, swap interval 0, with the debug-context option when asked.
/// Made the default format before the application object exists.
QSurfaceFormat DefaultSurfaceFormat(bool debugContext);

/// The three settings made before the application object exists: contexts share one
/// namespace, desktop OpenGL, and `DefaultSurfaceFormat(debugContext)` as the default format.
void ApplyOpenGLApplicationSettings(bool debugContext);

/// Whether a created context gives what the editor's shaders need: OpenGL 3.2 or later. Some
/// drivers answer a core-profile request with an older or compatibility context.
bool IsUsableContextFormat(const QSurfaceFormat& format);

/// The developer switch "EnableGLDebug" of the user's global options: on when the value
/// exists, fits 259 characters and equals "true" ignoring case.
bool EnableGLDebug();
/// The comparison rule of the switch, for a value read from the store.
bool IsEnableGLDebugValue(const QString& value);

/// OpenGL debug-output callback: one line per driver message on standard output.
void GLDebugCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length, const GLchar* message,
                     const void* userParam);

/// The modal "Invalid OpenGL Context" message; returns once the user closed it.
void ShowInvalidContextMessage(const QUrl& supportPage);

} // namespace kesp::ui::common
