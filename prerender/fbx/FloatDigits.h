#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace kesp::ui::media::fbx {

/// Appends `value` to `text` as `std::to_chars(..., std::chars_format::general, 17)` writes it
/// (as printf's "%.17g" in the C locale), byte for byte. A float's value has at most 24
/// significant bits, so for the magnitudes a scene holds (1e-28 to 1e17) its seventeen rounded
/// digits come from one exact 128-bit product and shift, several times faster than the general
/// conversion; other values go to `std::to_chars` itself.
/// 5^k for 0 <= k <= 44, below 2^103.
inline unsigned __int128 PowerOfFive(int k)
{
    struct Table {
        unsigned __int128 powers[45];
        Table()
        {
            powers[0] = 1;
            for (int i = 1; i < 45; ++i)
                powers[i] = powers[i - 1] * 5u;
        }
    };
    static const Table table;
    return table.powers[k];
}

/// 10^d for -30 <= d <= 17, as near as a double holds it.
inline double PowerOfTen(int d)
{
    struct Table {
        double powers[48];
        Table()
        {
            for (int i = 0; i < 48; ++i)
                powers[i] = std::pow(10.0, i - 30);
        }
    };
    static const Table table;
    return table.powers[d + 30];
}

inline void AppendFloat17(std::string& text, float value)
{
    const auto fallback = [&] {
        char buffer[40];
        const std::to_chars_result written =
            std::to_chars(buffer, buffer + sizeof buffer, double(value), std::chars_format::general, 17);
        text.append(buffer, written.ptr);
    };
    const double magnitude = std::fabs(double(value));
    if (!(magnitude > 1e-28 && magnitude < 1e17)) // zero, tiny, huge, not finite
        return fallback();
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = int((bits >> 23) & 0xFF);
    // value = mantissa x 2^exponent exactly (no float in the range above is subnormal).
    const std::uint64_t mantissa = (bits & 0x7FFFFF) | 0x800000;
    const int exponent = biased - 127 - 23;
    using Wide = unsigned __int128;
    constexpr std::uint64_t kLow = 10000000000000000ULL; // 10^16
    constexpr std::uint64_t kHigh = 100000000000000000ULL; // 10^17
    // The value's seventeen digits: value x 10^(16 - decimal) rounded to an integer, half to
    // even, where 10^decimal <= value < 10^(decimal + 1).
    const auto digitsAt = [&](int decimal, std::uint64_t& digits) {
        const int k = 16 - decimal; // 0 <= k <= 44 in the range above
        if (k < 0 || k > 44)
            return false;
        Wide product = mantissa * PowerOfFive(k);
        const int shift = exponent + k; // value x 10^k = product x 2^shift
        if (shift >= 0) {
            if (shift > 60)
                return false;
            product <<= shift;
            if (product > Wide(~std::uint64_t(0)))
                return false;
            digits = std::uint64_t(product);
            return true;
        }
        if (-shift >= 127)
            return false;
        const Wide whole = product >> -shift;
        const Wide rest = product - (whole << -shift);
        const Wide half = Wide(1) << (-shift - 1);
        if (whole > Wide(~std::uint64_t(0)) - 1)
            return false;
        digits = std::uint64_t(whole);
        if (rest > half || (rest == half && (digits & 1)))
            ++digits;
        return true;
    };
    // floor(log10(2^binary)) is the decimal exponent or one less; a look at the next power of
    // ten (as near as a double holds it) settles most, and the tries below the rest.
    const int binary = biased - 127;
    int decimal = (binary * 78913) >> 18;
    if (decimal + 1 <= 17 && magnitude >= PowerOfTen(decimal + 1))
        ++decimal;
    std::uint64_t digits = 0;
    for (int tries = 0;; ++tries) {
        if (tries > 2 || !digitsAt(decimal, digits))
            return fallback();
        if (digits < kLow)
            --decimal;
        else if (digits > kHigh)
            ++decimal;
        else
            break;
    }
    // Rounding up to 10^17 makes the number one digit longer: its exponent is one more.
    if (digits == kHigh) {
        digits = kLow;
        ++decimal;
    }
    static const char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                 "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                 "8081828384858687888990919293949596979899";
    // Two halves of the digits side by side, two digits a step: 9 + 8 digits.
    char figures[17];
    std::uint32_t high = std::uint32_t(digits / 100000000), low = std::uint32_t(digits % 100000000);
    for (int i = 15; i >= 9; i -= 2) {
        const std::uint32_t highPair = high % 100, lowPair = low % 100;
        high /= 100;
        low /= 100;
        std::memcpy(figures + i - 8, kPairs + 2 * highPair, 2);
        std::memcpy(figures + i, kPairs + 2 * lowPair, 2);
    }
    figures[0] = char('0' + high);
    int used = 17; // figures without the trailing zeros
    while (used > 1 && figures[used - 1] == '0')
        --used;
    // The text is put together here and appended once.
    char out[32];
    char* at = out;
    const auto put = [&at](const char* from, int count) {
        std::memcpy(at, from, std::size_t(count));
        at += count;
    };
    if (value < 0)
        *at++ = '-';
    if (decimal >= -4 && decimal < 17) {
        if (decimal >= 0) {
            put(figures, decimal + 1);
            if (used > decimal + 1) {
                *at++ = '.';
                put(figures + decimal + 1, used - decimal - 1);
            }
        } else {
            *at++ = '0';
            *at++ = '.';
            for (int zero = 0; zero < -decimal - 1; ++zero)
                *at++ = '0';
            put(figures, used);
        }
    } else {
        *at++ = figures[0];
        if (used > 1) {
            *at++ = '.';
            put(figures + 1, used - 1);
        }
        *at++ = 'e';
        *at++ = decimal < 0 ? '-' : '+';
        const int power = decimal < 0 ? -decimal : decimal;
        *at++ = char('0' + power / 10);
        *at++ = char('0' + power % 10);
    }
    text.append(out, std::size_t(at - out));
}

} // namespace kesp::ui::media::fbx
