/*
 * Converts a quality to and from its key text and hashes it for use as a map key.
 */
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

bool FrameQuality::FromKeyText(const std::wstring& text, FrameQuality& quality)
{
    constexpr std::size_t kSwitches = 6;
    // One to nine digits are accepted, so the value stays below 1000000000 and cannot overflow 32
    // bits.
    if (text.size() <= kSwitches || text.size() > kSwitches + 9)
        return false;
    const std::size_t digits = text.size() - kSwitches;
    FrameQuality parsed;
    std::int32_t downsample = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        downsample = downsample * 10 + (text[i] - L'0');
    }
    parsed.downsample = downsample;
    for (std::size_t i = 0; i < kSwitches; ++i) {
        const wchar_t c = text[digits + i];
        if (c != L'0' && c != L'1')
            return false;
        parsed.switches[i] = c == L'1';
    }
    // "02111111" parses as downsample 2 but is written back as "2111111", so it is rejected and
    // each quality has one text.
    if (parsed.KeyText() != text)
        return false; // leading zeros
    quality = parsed;
    return true;
}

// Found by boost::hash through argument-dependent lookup. It must use no field that operator==
// ignores, or equal qualities could hash differently.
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
