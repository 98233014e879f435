#pragma once

#include <initializer_list>
#include <utility>

namespace kesp::glarn {

/// Compiles each (shader type, source) stage and links them into a new program, which the caller
/// owns. Throws std::runtime_error naming `what` ("<what> shader does not compile: <log>" or
/// "<what> shader does not link: <log>") and leaves no shader or program behind when a stage
/// does not compile or the program does not link. Needs a current context.
unsigned int LinkProgram(const char* what, std::initializer_list<std::pair<unsigned int, const char*>> stages);

} // namespace kesp::glarn
