#pragma once

namespace kesp::ofxsandbox {

/// Loads the OpenGL entry points for the context current on this thread (one must be);
/// the result is not examined.
void InitializeGlew();

} // namespace kesp::ofxsandbox
