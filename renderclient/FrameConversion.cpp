/*
 * Converts a rendered picture pixel by pixel: each source pixel becomes four floats, loses its
 * premultiplication unless the target is opaque, and is stored channel by channel at the slots its
 * channel order dictates. ConvertFrame checks layout, pointers and buffer size before the first
 * write, so a false result leaves the target buffer untouched. FloatToHalf supplies the 16-bit
 * encoding by working on the float's bits. Nothing is kept between calls.
 */
#include "renderclient/FrameConversion.h"

#include "engines/qvmedia/QvVideoCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kesp::ui::exporter {
namespace {

// Where red, green, blue and alpha go in a pixel of each order (-1: not kept).
struct Placement {
    // Slots count channels, not bytes; they are multiplied by the channel size where a pixel is
    // written.
    int r, g, b, a;
};

bool PlacementOf(int order, Placement& p)
{
    switch (order) {
    case tso::media::QvChannelOrder_BGR: p = {2, 1, 0, -1}; return true;
    case tso::media::QvChannelOrder_RGB: p = {0, 1, 2, -1}; return true;
    case tso::media::QvChannelOrder_BGRA: p = {2, 1, 0, 3}; return true;
    case tso::media::QvChannelOrder_RGBA: p = {0, 1, 2, 3}; return true;
    case tso::media::QvChannelOrder_ARGB: p = {1, 2, 3, 0}; return true;
    case tso::media::QvChannelOrder_ABGR: p = {3, 2, 1, 0}; return true;
    default: return false;
    }
}

} // namespace

std::uint16_t FloatToHalf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    // Bit 31 of the float moves to bit 15 of the half.
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    const std::uint32_t absolute = bits & 0x7FFFFFFFu;
    if (absolute >= 0x7F800000u) // infinity or NaN
        return std::uint16_t(sign | 0x7C00u | (absolute > 0x7F800000u ? 0x200u : 0u));
    // 0x477FF000 is 65520, halfway between the largest half, 65504, and 65536; the tie goes to
    // infinity.
    if (absolute >= 0x477FF000u) // rounds past the largest half
        return std::uint16_t(sign | 0x7C00u);
    // 0x38800000 is 2^-14, the smallest normal half.
    if (absolute < 0x38800000u) { // a subnormal half (or zero)
        const float magnitude = std::fabs(value) * 16777216.0f; // in units of 2^-24
        // A value just under 2^-14 may round up to 1024, which is 0x400 and thus already the
        // correct pattern of the smallest normal half.
        return std::uint16_t(sign | std::uint32_t(std::nearbyint(magnitude)));
    }
    // Moves the exponent bias from 127 to 15 and drops 13 mantissa bits: 1.0f is 0x3F800000, less
    // 0x38000000 leaves 0x07800000, shifted 0x3C00.
    std::uint32_t half = ((absolute - 0x38000000u) >> 13);
    const std::uint32_t rest = absolute & 0x1FFFu;
    // A carry out of the mantissa runs into the exponent as it should: 0x3FFF, just below 2,
    // becomes 0x4000, exactly 2.
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u)))
        ++half;
    return std::uint16_t(sign | half);
}

bool ConvertFrame(const void* source, bool floats, int width, int height, std::size_t sourceRowBytes,
                  const glarn::FrameRequest& target, int dataType)
{
    Placement place;
    if (!PlacementOf(target.channelOrder, place) || !source || !target.buffer || width <= 0 || height <= 0)
        return false;
    const int channels = tso::media::QvChannelCount(target.channelOrder);
    const int bytes = tso::media::QvChannelBytes(dataType);
    if (dataType != tso::media::QvChannelDataType_UInt8 && dataType != tso::media::QvChannelDataType_Float16
        && dataType != tso::media::QvChannelDataType_Float32)
        return false;
    // Computed in size_t so that large pictures do not overflow int; 1920 pixels of four 2-byte
    // channels make 15360 bytes.
    const std::size_t rowBytes = std::size_t(width) * channels * bytes;
    if (target.bufferSize < rowBytes * std::size_t(height))
        return false;
    auto* out = static_cast<std::uint8_t*>(target.buffer);
    for (int y = 0; y < height; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(source) + std::size_t(y) * sourceRowBytes;
        std::uint8_t* dst = out + std::size_t(y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            float c[4];
            for (int i = 0; i < 4; ++i) {
                c[i] = floats ? reinterpret_cast<const float*>(row)[std::size_t(x) * 4 + i]
                              : row[std::size_t(x) * 4 + i] / 255.0f;
            }
            // Example in 8 bits: red 64 under alpha 128 becomes 0.5 and is stored as 128.
            if (!target.opaque) {
                // Straight colour: undo the premultiplication where there is any coverage.
                if (c[3] > 0) {
                    for (int i = 0; i < 3; ++i)
                        c[i] /= c[3];
                } else {
                    // Dividing by zero alpha would put infinities or NaNs into the target.
                    c[0] = c[1] = c[2] = 0;
                }
            }
            const float values[4] = {c[0], c[1], c[2], c[3]};
            // An opaque target takes no alpha from the source, so the loop below cannot overwrite
            // the full alpha stored first.
            const int slots[4] = {place.r, place.g, place.b, target.opaque ? -1 : place.a};
            std::uint8_t* pixel = dst + std::size_t(x) * channels * bytes;
            if (target.opaque && place.a >= 0) {
                // A four-channel opaque target keeps full alpha.
                const float one = 1.0f;
                if (dataType == tso::media::QvChannelDataType_UInt8)
                    pixel[place.a] = 255;
                else if (dataType == tso::media::QvChannelDataType_Float16) {
                    const std::uint16_t h = FloatToHalf(one);
                    std::memcpy(pixel + place.a * 2, &h, 2);
                } else {
                    std::memcpy(pixel + place.a * 4, &one, 4);
                }
            }
            for (int i = 0; i < 4; ++i) {
                if (slots[i] < 0)
                    continue;
                if (dataType == tso::media::QvChannelDataType_UInt8) {
                    // Clamping keeps the value within a byte; half and float targets are not
                    // clamped and keep values above 1.
                    pixel[slots[i]] = std::uint8_t(std::lround(std::clamp(values[i], 0.0f, 1.0f) * 255.0f));
                } else if (dataType == tso::media::QvChannelDataType_Float16) {
                    const std::uint16_t h = FloatToHalf(values[i]);
                    std::memcpy(pixel + slots[i] * 2, &h, 2);
                } else {
                    std::memcpy(pixel + slots[i] * 4, &values[i], 4);
                }
            }
        }
    }
    return true;
}

} // namespace kesp::ui::exporter
