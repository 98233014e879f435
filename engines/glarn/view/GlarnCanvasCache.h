#pragma once

#include "engines/glarn/view/GlarnCanvas.h"

#include <memory>
#include <mutex>
#include <vector>

namespace kesp::glarn {

/// Canvases of 1920 x 1088 kept for reuse by small renders such as clip previews: `Take` hands
/// out one nobody else holds (making one when none is free), and a canvas comes back when its
/// last holder lets it go.
class GlarnCanvasCache {
public:
    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1088;

    /// A canvas of the cache's size at that bit depth; needs a current context.
    std::shared_ptr<GlarnCanvas> Take(int bitDepth = 1000);
    /// Drops every canvas nobody holds.
    void Clear();
    int Count() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<GlarnCanvas>> m_canvases;
};

} // namespace kesp::glarn
