/*
 * Keeps a list of fixed-size canvases and uses their shared pointer counts to tell free ones from
 * those in use. There is no call to give a canvas back; the mutex guards the list.
 */
#include "engines/glarn/view/GlarnCanvasCache.h"

#include <algorithm>

namespace kesp::glarn {

std::shared_ptr<GlarnCanvas> GlarnCanvasCache::Take(int bitDepth)
{
    // Canvases keep 1000 for a code they do not know; looking one up by that code reuses it.
    if (bitDepth != 1001 && bitDepth != 1002)
        bitDepth = 1000;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& canvas : m_canvases) {
        // A count of 1 means the list is the sole holder. The returned copy raises it to 2 before
        // the lock is released, so two callers of Take cannot get the same canvas.
        if (canvas.use_count() == 1 && canvas->BitDepth() == bitDepth) {
            // Resets the size and downsample the previous holder may have left.
            canvas->Update(kWidth, kHeight, 1);
            return canvas;
        }
    }
    auto canvas = GlarnCanvas::Create(kWidth, kHeight, bitDepth);
    if (canvas)
        m_canvases.push_back(canvas);
    return canvas;
}

void GlarnCanvasCache::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Canvases still held stay listed, so they can be reused once released.
    m_canvases.erase(std::remove_if(m_canvases.begin(), m_canvases.end(),
                                    [](const std::shared_ptr<GlarnCanvas>& c) { return c.use_count() == 1; }),
                     m_canvases.end());
}

int GlarnCanvasCache::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_canvases.size());
}

} // namespace kesp::glarn
