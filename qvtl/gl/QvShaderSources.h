#pragma once

#include <string>

namespace qvtl::gl {

/// The three sources of one program of the shader-program table (the geometry source empty
/// when the program has none). All sources are GLSL 4.10 text made once, before any table.
struct QvProgramSources {
    const std::string* vertex = nullptr;
    const std::string* geometry = nullptr;
    const std::string* fragment = nullptr;
};

/// The sources of program `index` (0 to 43) of `QvShaderProgramTable`.
QvProgramSources ProgramSources(int index);

/// The vertex sources by name, for drawing code that builds a program of its own.
const std::string& PositionVertexSource();
const std::string& TexturedVertexSource();

} // namespace qvtl::gl
