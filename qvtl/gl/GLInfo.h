#pragma once

namespace qvtl::gl {

/// Switches the error check of `CheckGLError` on or off for the whole process (on by default).
void SetRuntimeErrorChecking(bool enabled);
bool RuntimeErrorChecking();

/// After a GL call: throws QvGLexception for the first pending GL error (all pending errors
/// are drained) when runtime error checking is on. Needs a current context.
void CheckGLError();

/// Parses GL_VERSION as an integer major, one separator character and an integer minor;
/// false when the driver gives no version string.
bool OpenGLVersion(int& major, int& minor);

/// Parses a version text of the form "<major><one character><minor>..."; false when no major
/// number leads the text.
bool ParseVersionText(const char* text, int& major, int& minor);

} // namespace qvtl::gl
