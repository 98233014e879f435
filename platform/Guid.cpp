#include "platform/Guid.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>
#include <type_traits>

namespace kesp::platform {
namespace {

/// Characters in the 8-4-4-4-12 text form.
constexpr int kGuidTextSize = 36;

// The value of each byte as a hexadecimal digit; -1 for the bytes that are none. Built at compile
// time: identifiers are parsed during the start of the program too.
struct HexTable {
    signed char value[256] = {};
    constexpr HexTable()
    {
        for (int c = 0; c < 256; ++c)
            value[c] = -1;
        for (int d = 0; d < 10; ++d)
            value['0' + d] = static_cast<signed char>(d);
        for (int d = 0; d < 6; ++d) {
            value['a' + d] = static_cast<signed char>(10 + d);
            value['A' + d] = static_cast<signed char>(10 + d);
        }
    }
};

constexpr HexTable kHex;

int HexValue(unsigned c) { return c < 256 ? kHex.value[c] : -1; }

template <typename Char>
bool Parse(const Char* text, Guid& out)
{
    if (!text)
        return false;
    // Character by character in order, so that nothing past the end of a short text is read:
    // the 32 digits go into two halves of 16, and a dash is looked for where the form has one.
    // The loop is unrolled, so where each character goes is known when the program is built.
    std::uint64_t halves[2] = {0, 0};
    int digit = 0;
#pragma GCC unroll 36
    for (int at = 0; at < kGuidTextSize; ++at) {
        const auto c = static_cast<std::make_unsigned_t<Char>>(text[at]);
        if (at == 8 || at == 13 || at == 18 || at == 23) {
            if (c != '-')
                return false;
            continue;
        }
        const int value = HexValue(c);
        if (value < 0)
            return false;
        std::uint64_t& half = halves[digit >> 4];
        half = (half << 4) | static_cast<std::uint64_t>(value);
        ++digit;
    }
    if (text[kGuidTextSize] != 0)
        return false;
    Guid g;
    g.Data1 = static_cast<std::uint32_t>(halves[0] >> 32);
    g.Data2 = static_cast<std::uint16_t>(halves[0] >> 16);
    g.Data3 = static_cast<std::uint16_t>(halves[0]);
    for (int b = 0; b < 8; ++b)
        g.Data4[b] = static_cast<std::uint8_t>(halves[1] >> (56 - 8 * b));
    out = g;
    return true;
}

template <typename String>
String Format(const Guid& g)
{
    char text[kGuidTextSize];
    GuidToChars(g, text);
    return String(text, text + kGuidTextSize);
}

} // namespace

void GuidToChars(const Guid& g, char* out)
{
    // Two digits a byte from a table made at compile time: every row key of a panel writes one.
    struct DigitPairs {
        char text[512] = {};
        constexpr DigitPairs()
        {
            const char digits[] = "0123456789abcdef";
            for (int b = 0; b < 256; ++b) {
                text[2 * b] = digits[b >> 4];
                text[2 * b + 1] = digits[b & 0xF];
            }
        }
    };
    static constexpr DigitPairs kPairs;
    // Where the two digits of each byte go in "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx".
    static constexpr int kAt[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    const std::uint8_t bytes[16] = {
        std::uint8_t(g.Data1 >> 24),
        std::uint8_t(g.Data1 >> 16),
        std::uint8_t(g.Data1 >> 8),
        std::uint8_t(g.Data1),
        std::uint8_t(g.Data2 >> 8),
        std::uint8_t(g.Data2),
        std::uint8_t(g.Data3 >> 8),
        std::uint8_t(g.Data3),
        g.Data4[0],
        g.Data4[1],
        g.Data4[2],
        g.Data4[3],
        g.Data4[4],
        g.Data4[5],
        g.Data4[6],
        g.Data4[7],
    };
#pragma GCC unroll 16
    for (int b = 0; b < 16; ++b)
        std::memcpy(out + kAt[b], kPairs.text + 2 * bytes[b], 2);
    out[8] = out[13] = out[18] = out[23] = '-';
}

bool CreateGuid(Guid& out)
{
    std::uint8_t bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        got += std::size_t(n);
    }
    // Version 4, variant RFC 4122, as the text form shows them.
    bytes[6] = std::uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = std::uint8_t((bytes[8] & 0x3F) | 0x80);
    std::memcpy(&out.Data1, bytes, 4);
    std::memcpy(&out.Data2, bytes + 4, 2);
    out.Data3 = std::uint16_t((bytes[6] << 8) | bytes[7]);
    std::memcpy(out.Data4, bytes + 8, 8);
    return true;
}

bool GuidFromString(const char* text, Guid& out) { return Parse(text, out); }
bool GuidFromString(const wchar_t* text, Guid& out) { return Parse(text, out); }
std::string GuidToString(const Guid& guid) { return Format<std::string>(guid); }
std::wstring GuidToWString(const Guid& guid) { return Format<std::wstring>(guid); }

} // namespace kesp::platform
