/*
 * Converts between frame numbers, hours:minutes:seconds:frames text and a code held as separate
 * fields with a sign. All conversions count with the whole rate from NominalFrameRate, so 29.97
 * counts 30 frames to the second and no frame labels are skipped. Text is parsed and checked in
 * full before the caller's object is written, so a failed read leaves it unchanged. ToFrame undoes
 * FromFrame.
 */
#include "engines/ledra/core/TimeCode.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace kesp::ledra {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Accepts exactly four fields with optional blanks around them and a minus directly before the
// first digit. `digits` counts within the current field, so an empty field fails, and 00:00:01
// fails for having three fields.
template <typename Char>
bool Parse(const std::basic_string<Char>& text, double frameRate, bool& negative, std::int64_t fields[4])
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(static_cast<wchar_t>(text[begin])))
        ++begin;
    while (end > begin && IsBlank(static_cast<wchar_t>(text[end - 1])))
        --end;
    negative = false;
    if (begin < end && text[begin] == Char('-')) {
        negative = true;
        ++begin;
    }
    int field = 0;
    int digits = 0;
    fields[0] = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const Char c = text[i];
        if (c >= Char('0') && c <= Char('9')) {
            fields[field] = fields[field] * 10 + (c - Char('0'));
            // Testing after each digit keeps the 64-bit field from overflowing, however long the
            // digit run is.
            if (fields[field] > std::numeric_limits<int>::max())
                return false;
            ++digits;
        } else if (c == Char(':')) {
            // A fourth colon must stop here, since `fields` has four entries.
            if (digits == 0 || field == 3)
                return false;
            ++field;
            fields[field] = 0;
            digits = 0;
        } else {
            return false;
        }
    }
    if (field != 3 || digits == 0)
        return false;
    const int nominal = TimeCode::NominalFrameRate(frameRate);
    // Hours have no limit of their own. At 25 frames per second the last valid frame field is 24.
    return fields[1] < 60 && fields[2] < 60 && fields[3] < nominal;
}

} // namespace

TimeCode::TimeCode(double frameRate)
    : m_frameRate(frameRate)
{
}

int TimeCode::NominalFrameRate(double frameRate)
{
    // The negated test also catches NaN. The result is at least 1, so FromFrame can divide by it.
    if (!(frameRate >= 1.0))
        return 1;
    if (frameRate > 1000000.0)
        return 1000000;
    return static_cast<int>(std::lround(frameRate));
}

TimeCode TimeCode::FromFrame(FrameNumber frame, double frameRate)
{
    TimeCode code(frameRate);
    const std::int64_t nominal = NominalFrameRate(frameRate);
    // 64 bits are needed because the lowest int has no positive counterpart in int.
    std::int64_t remaining = frame;
    if (remaining < 0) {
        code.m_negative = true;
        remaining = -remaining;
    }
    // Peels off the smallest unit first: frame 1850 at 30 leaves 20 frames and 61 seconds, then 1
    // second and 1 minute, so 00:01:01:20.
    code.m_frames = static_cast<int>(remaining % nominal);
    remaining /= nominal;
    code.m_seconds = static_cast<int>(remaining % 60);
    remaining /= 60;
    code.m_minutes = static_cast<int>(remaining % 60);
    code.m_hours = static_cast<int>(remaining / 60);
    return code;
}

bool TimeCode::FromString(const std::string& text, double frameRate, TimeCode& timeCode)
{
    bool negative = false;
    std::int64_t fields[4] = {0, 0, 0, 0};
    if (!Parse(text, frameRate, negative, fields))
        return false;
    TimeCode code(frameRate);
    code.m_hours = static_cast<int>(fields[0]);
    code.m_minutes = static_cast<int>(fields[1]);
    code.m_seconds = static_cast<int>(fields[2]);
    code.m_frames = static_cast<int>(fields[3]);
    const std::int64_t total = ((static_cast<std::int64_t>(code.m_hours) * 60 + code.m_minutes) * 60 + code.m_seconds)
            * NominalFrameRate(frameRate)
        + code.m_frames;
    // Refuses a code whose frame number wouldn't fit, so ToFrame can narrow the total of a parsed
    // code.
    if (total > std::numeric_limits<FrameNumber>::max())
        return false;
    // Zero carries no sign, so -00:00:00:00 prints without the minus.
    code.m_negative = negative && total != 0;
    timeCode = code;
    return true;
}

bool TimeCode::FromString(const std::wstring& text, double frameRate, TimeCode& timeCode)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t c : text) {
        // Without this test the cast could turn another character into a digit: code 0x130 would
        // be cut to 0x30, which is '0'.
        if (c > 127)
            return false;
        narrow.push_back(static_cast<char>(c));
    }
    return FromString(narrow, frameRate, timeCode);
}

FrameNumber TimeCode::ToFrame() const
{
    const std::int64_t total =
        ((static_cast<std::int64_t>(m_hours) * 60 + m_minutes) * 60 + m_seconds) * NominalFrameRate(m_frameRate)
        + m_frames;
    return static_cast<FrameNumber>(m_negative ? -total : total);
}

std::string TimeCode::ToString() const
{
    char buffer[64];
    // Above 100 frames per second the frame field can reach 100 and needs a third digit; at
    // exactly 100 it ends at 99.
    const int frameDigits = NominalFrameRate(m_frameRate) > 100 ? 3 : 2;
    std::snprintf(buffer, sizeof buffer, "%s%02d:%02d:%02d:%0*d", m_negative ? "-" : "", m_hours, m_minutes, m_seconds,
                  frameDigits, m_frames);
    return buffer;
}

std::wstring TimeCode::ToWideString() const
{
    const std::string text = ToString();
    // Widening char by char is enough because the text holds just ASCII digits, colons and a
    // minus.
    return std::wstring(text.begin(), text.end());
}

} // namespace kesp::ledra
