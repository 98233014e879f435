#pragma once

#include "engines/glarn/Glarn.h"
#include "engines/glarn/render/FrameRequest.h"
#include "engines/ledra/assets/CompositionAsset.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

namespace zdtest {

/// The shot's frame as the engine renders it for the caller at `width` x `height`, over black:
/// RGB rows top-down; empty when the render failed. The engine's context must be current.
inline QByteArray RenderedFrame(kesp::glarn::Glarn& engine, const std::shared_ptr<kesp::ledra::CompositionAsset>& shot,
                                int frame, int width, int height)
{
    kesp::glarn::FrameRequest request;
    request.width = width;
    request.height = height;
    request.options.backgroundColor = {0, 0, 0, 1};
    QByteArray rgb;
    request.deliver = [&rgb](const void* data, int shownWidth, int shownHeight, int rowBytes) {
        rgb.resize(shownWidth * shownHeight * 3);
        for (int y = 0; y < shownHeight; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(data) + std::size_t(y) * rowBytes;
            for (int x = 0; x < shownWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    rgb[(y * shownWidth + x) * 3 + c] = char(row[x * 4 + c]);
        }
    };
    if (engine.RenderFrame(shot, frame, request, nullptr) != 0)
        return QByteArray();
    return rgb;
}

} // namespace zdtest
