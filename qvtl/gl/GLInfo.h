#pragma once

#include <cstdint>

namespace qvtl::gl {

/// Reads `glGetError()` once; throws QvGLexception with the error's fixed message and code
/// when an error was pending. Needs a current context.
void ThrowGLError();
/// The exception `ThrowGLError` throws for one value read from `glGetError()`; returns for
/// GL_NO_ERROR.
void ThrowGLErrorFor(unsigned int error);

/// The check after a GL call: runs `ThrowGLError()` only when run-time error checks are on for
/// the calling thread; otherwise it does nothing (and does not call `glGetError()`).
void CheckGLError();

/// Whether run-time error checks are on for the calling thread. Without an override, each thread
/// reads the machine value "RuntimeCheckErrors" under "SOFTWARE\\Tessaro\\KtGLInfo" once, at its
/// first check: exactly 1 switches the checks on; a missing key or value, or any other value,
/// leaves them off.
bool RuntimeErrorChecking();

/// Overrides the machine switch for every thread of the process (test programs and developer
/// builds switch checks on this way).
void SetRuntimeErrorChecking(bool enabled);
/// Drops the override; threads go back to the value they read (or will read) from the registry.
void ClearRuntimeErrorCheckingOverride();

/// The machine switch as the registry gives it, read afresh (no per-thread memory): true when
/// the value is exactly 1.
bool ReadRuntimeCheckErrorsSwitch();

/// Reads GL_VERSION as an integer, one character and an integer into major and minor (both set
/// to 0 first); false when the driver gives no version string.
bool GetGLVersion(int& major, int& minor);
/// The same as `GetGLVersion` (the name the start-up checks use).
bool OpenGLVersion(int& major, int& minor);

/// Parses a version text of the form "<major><one character><minor>..."; false when no major
/// number leads the text.
bool ParseVersionText(const char* text, int& major, int& minor);

/// True when the driver offers "GL_EXT_texture_filter_anisotropic": through the indexed
/// extension list on OpenGL 3 and later, else through the legacy extension string.
bool IsAnisotropicFilteringSupported();

/// True when the indexed extension list of the current context (OpenGL 3 and later) holds
/// `name`. GLEW's own flags are not used: its experimental loader marks an extension present
/// whenever the entry points resolve.
bool HasIndexedExtension(const char* name);

/// The legacy extension-string walk: tokens separated by single blanks; true when one token is
/// exactly `name` (a longer token that merely begins with it does not count).
bool ExtensionStringHasToken(const char* extensions, const char* name);

} // namespace qvtl::gl
