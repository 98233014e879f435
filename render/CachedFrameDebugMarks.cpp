/*
 * Marks a cached frame's texture with a coloured square naming its path, if the engine asks for
 * it.
 */
#include "render/CachedFrameDebugMarks.h"

#include "engines/glarn/Glarn.h"

#include <array>

namespace kesp::ui::viewer {

void DrawCachedFrameDebugMark(glarn::Glarn& engine, const std::shared_ptr<qvtl::gl::QvTexture>& texture,
                              CachedFramePath path)
{
    if (!engine.ShowEncodeDecodeDebugSquares())
        return;
    // Indexed by CachedFramePath, so the order must match the enum: SoftwareDecode is 3, yellow.
    static const std::array<float, 4> kColours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    engine.RenderDebugSquare({8, 8}, 16, kColours[static_cast<int>(path)], texture);
}

} // namespace kesp::ui::viewer
