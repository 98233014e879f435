#pragma once

#include <memory>

namespace kesp::glarn {
class Glarn;
}
namespace qvtl::gl {
class QvTexture;
}

namespace kesp::ui::viewer {

/// The four roads of a cached frame, each marked in its own colour when the engine shows its
/// encode and decode debug squares.
enum class CachedFramePath {
    HardwareEncode, ///< red
    SoftwareEncode, ///< green
    HardwareDecode, ///< blue
    SoftwareDecode, ///< yellow
};

/// Draws the path's square (16 texels at (8, 8)) on the texture when the engine shows debug
/// squares; nothing otherwise.
void DrawCachedFrameDebugMark(glarn::Glarn& engine, const std::shared_ptr<qvtl::gl::QvTexture>& texture,
                              CachedFramePath path);

} // namespace kesp::ui::viewer
