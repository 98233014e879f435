#include "engines/ledra/xml/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kesp::ledra {

namespace {

constexpr int TextRoom = NumberText::Room;

QString Latin1(const char* text, int length) { return QString::fromLatin1(text, length); }

/// Lays out the significant digits `digits` (no trailing zeros unless just "0") whose point
/// sits `point` places from their start, as the 'g' form does: the exponent form when the
/// point lies 4 or more places before the first digit or more than `cutoff` places after
/// it (unless the digits are a whole number written out in full), else the plain form.
int Layout(bool negative, const char* digits, int count, int point, int cutoff, char* out)
{
    int at = 0;
    if (negative)
        out[at++] = '-';
    if (point != count && (point <= -4 || point > cutoff)) {
        out[at++] = digits[0];
        if (count > 1) {
            out[at++] = '.';
            for (int i = 1; i < count; ++i)
                out[at++] = digits[i];
        }
        const int exponent = point - 1;
        out[at++] = 'e';
        out[at++] = exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            out[at++] = '0';
        at = static_cast<int>(std::to_chars(out + at, out + TextRoom, magnitude).ptr - out);
    } else if (point <= 0) {
        out[at++] = '0';
        out[at++] = '.';
        for (int i = point; i < 0; ++i)
            out[at++] = '0';
        for (int i = 0; i < count; ++i)
            out[at++] = digits[i];
    } else {
        for (int i = 0; i < count || i < point; ++i) {
            if (i == point)
                out[at++] = '.';
            out[at++] = i < count ? digits[i] : '0';
        }
    }
    return at;
}

/// Splits the scientific text of a positive finite number ("d.ddde+XX") into its digits,
/// with trailing zeros dropped, and the place of its point.
int Digits(const char* begin, const char* end, char* digits, int& point)
{
    int count = 0;
    const char* at = begin;
    for (; at != end && *at != 'e'; ++at)
        if (*at != '.')
            digits[count++] = *at;
    int exponent = 0;
    if (at != end) {
        ++at;
        const bool negative = *at == '-';
        if (*at == '+' || *at == '-')
            ++at;
        std::from_chars(at, end, exponent);
        if (negative)
            exponent = -exponent;
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;
    point = exponent + 1;
    return count;
}

/// Whether the positive double `value` equals the decimal `digits` (`count` of them, at most
/// 18) with its point `point` places from their start, exactly.
bool ExactlyHalfway(double value, const char* digits, int count, int point)
{
    std::uint64_t whole = 0;
    for (int i = 0; i < count; ++i)
        whole = whole * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    // value == whole * 10^shift
    const int shift = point - count;
    constexpr std::uint64_t exactLimit = std::uint64_t(1) << 53;
    if (shift >= 0) {
        // whole ends in 5, so it is odd: whole * 5^shift must fit the significand.
        for (int i = 0; i < shift; ++i) {
            if (whole > exactLimit / 5)
                return false;
            whole *= 5;
        }
        if (whole > exactLimit)
            return false;
        return std::ldexp(static_cast<double>(whole), shift) == value;
    }
    // A dyadic value needs whole to hold 5^-shift as a factor; what is left times 2^shift.
    for (int i = 0; i < -shift; ++i) {
        if (whole % 5 != 0)
            return false;
        whole /= 5;
    }
    int twos = shift;
    while (whole > exactLimit && whole % 2 == 0) {
        whole /= 2;
        ++twos;
    }
    if (whole > exactLimit)
        return false;
    const double candidate = static_cast<double>(whole);
    const double scaled = std::ldexp(candidate, twos);
    // Scaled back to check that no bits were lost below the smallest subnormal.
    return scaled == value && std::ldexp(scaled, -twos) == candidate;
}

int NotFinite(double value, char* out)
{
    const char* text = std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    const int length = static_cast<int>(std::strlen(text));
    std::memcpy(out, text, static_cast<std::size_t>(length));
    return length;
}

} // namespace

int NumberText::WriteShortest(double value, char* out)
{
    if (!std::isfinite(value))
        return NotFinite(value, out);
    if (value == 0) {
        out[0] = '0';
        return 1;
    }
    const bool negative = value < 0;
    char text[TextRoom];
    const char* end = std::to_chars(text, text + TextRoom, std::fabs(value), std::chars_format::scientific).ptr;
    char digits[TextRoom];
    int point = 0;
    const int count = Digits(text, end, digits, point);
    // The plain form while it is no longer than the exponent form would be.
    int cutoff = 6;
    if (point > 0) {
        cutoff = count + 4 + (point <= 10 ? 1 : (point > 100 ? 2 : 1));
        if (count > point)
            ++cutoff;
    }
    return Layout(negative, digits, count, point, cutoff, out);
}

int NumberText::WriteSignificant(double value, int digitCount, char* out)
{
    if (!std::isfinite(value))
        return NotFinite(value, out);
    if (value == 0) {
        out[0] = '0';
        return 1;
    }
    const int precision = digitCount < 1 ? 1 : (digitCount > 17 ? 17 : digitCount);
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    char text[TextRoom];
    char digits[TextRoom];
    int point = 0;
    int count = 0;
    // One digit more, then rounded here: below 5 it falls, above it rises. At 5 the value
    // may lie exactly halfway, which the written texts round away from zero where
    // `std::to_chars` rounds to an even digit; otherwise the direct rounding decides.
    const char* end = std::to_chars(text, text + TextRoom, magnitude, std::chars_format::scientific, precision).ptr;
    count = Digits(text, end, digits, point);
    bool up = false;
    if (count == precision + 1) {
        const char next = digits[precision];
        if (next == '5' && !ExactlyHalfway(magnitude, digits, count, point)) {
            end = std::to_chars(text, text + TextRoom, magnitude, std::chars_format::scientific, precision - 1).ptr;
            count = Digits(text, end, digits, point);
        } else {
            up = next >= '5';
            count = precision;
        }
    }
    if (up) {
        int at = count - 1;
        while (at >= 0 && digits[at] == '9')
            digits[at--] = '0';
        if (at >= 0) {
            ++digits[at];
        } else {
            digits[0] = '1';
            ++point;
        }
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;
    return Layout(negative, digits, count, point, precision, out);
}

QString NumberText::Shortest(double value)
{
    char text[Room];
    return Latin1(text, WriteShortest(value, text));
}

QString NumberText::Significant(double value, int digits)
{
    char text[Room];
    return Latin1(text, WriteSignificant(value, digits, text));
}

QString NumberText::Integer(long long value)
{
    char text[24];
    const char* end = std::to_chars(text, text + sizeof text, value).ptr;
    return Latin1(text, static_cast<int>(end - text));
}

QString NumberText::Unsigned(unsigned long long value)
{
    char text[24];
    const char* end = std::to_chars(text, text + sizeof text, value).ptr;
    return Latin1(text, static_cast<int>(end - text));
}

bool NumberText::IsPlainDecimal(const char* p, const char* end)
{
    if (p < end && *p == '-')
        ++p;
    const auto digits = [&p, end] {
        const char* start = p;
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
        return p > start;
    };
    if (!digits())
        return false;
    if (p < end && *p == '.') {
        ++p;
        if (!digits())
            return false;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        if (!digits())
            return false;
    }
    return p == end;
}

} // namespace kesp::ledra
