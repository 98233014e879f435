#pragma once

#include <cstdint>
#include <memory>

namespace qvtl::gl {
class QvTexture;
}

namespace kesp::ui::viewer {

/// A view's published frame, read by the GUI thread under the render thread object's result
/// mutex. Its texture is only ever swapped, never drawn into while published.
struct RenderResult {
    std::int64_t setupMs = 0;
    std::int64_t renderMs = 0;
    /// 0 sequence, 1 composite-shot, 2 layer, 3 editing view.
    std::int32_t viewKind = 0;
    std::shared_ptr<qvtl::gl::QvTexture> texture;
};

} // namespace kesp::ui::viewer
