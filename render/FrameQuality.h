#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kesp::ui::viewer {

/// The quality part of a timeline-cache key: the render downsampling and the six on/off
/// switches of a quality profile (2D effects, lights, shadows, reflections, motion blur, depth
/// of field), in that order.
struct FrameQuality {
    std::int32_t downsample = 2;
    std::array<bool, 6> switches{true, true, true, true, true, true};

    bool operator==(const FrameQuality& other) const
    {
        return downsample == other.downsample && switches == other.switches;
    }
    bool operator!=(const FrameQuality& other) const { return !(*this == other); }

    /// The downsample value in decimal followed by each switch as 0 or 1.
    std::wstring KeyText() const;
    /// The quality whose key text this is; false (and `quality` untouched) for any other text.
    static bool FromKeyText(const std::wstring& text, FrameQuality& quality);
};

std::size_t hash_value(const FrameQuality& quality);

} // namespace kesp::ui::viewer
