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
    static const char digits[] = "0123456789abcdef";
    const auto put = [&out](std::uint64_t value, int count) {
        for (int k = count - 1; k >= 0; --k)
            *out++ = digits[(value >> (4 * k)) & 0xF];
    };
    put(g.Data1, 8);
    *out++ = '-';
    put(g.Data2, 4);
    *out++ = '-';
    put(g.Data3, 4);
    *out++ = '-';
    put((std::uint64_t(g.Data4[0]) << 8) | g.Data4[1], 4);
    *out++ = '-';
    for (int b = 2; b < 8; ++b)
        put(g.Data4[b], 2);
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
