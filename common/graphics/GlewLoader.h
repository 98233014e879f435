#pragma once

namespace kesp::ui::common {

/// Loads the OpenGL entry points for the context current on this thread. Core-profile
/// contexts need the experimental path; the GL_INVALID_ENUM some drivers leave behind
/// while GLEW probes the old extension string is cleared. False when GLEW fails.
bool InitializeGlew();

} // namespace kesp::ui::common
