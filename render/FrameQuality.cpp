#include "render/FrameQuality.h"

#include <boost/container_hash/hash.hpp>

namespace kesp::ui::viewer {

std::wstring FrameQuality::KeyText() const
{
    std::wstring text = std::to_wstring(downsample);
    for (const bool on : switches)
        text += on ? L'1' : L'0';
    return text;
}

std::size_t hash_value(const FrameQuality& quality)
{
    std::size_t seed = 0;
    boost::hash_combine(seed, quality.downsample);
    std::size_t profile = 0;
    for (const bool on : quality.switches)
        boost::hash_combine(profile, on);
    boost::hash_combine(seed, profile);
    return seed;
}

} // namespace kesp::ui::viewer
