/*
 * Copies an identifier into a platform GUID, has it written as Latin-1 characters into a stack
 * buffer, and builds or extends a string from them.
 */
#include "commands/IdentifierText.h"

#include "platform/Guid.h"

#include <cstring>

namespace kesp::ui::common {

namespace {

// Leaves no room for a terminating zero, so both callers pass the length explicitly.
constexpr int kTextSize = 36;

void WriteText(const qvtl::QvID& id, char* text)
{
    kesp::platform::Guid guid;
    guid.Data1 = id.Data1;
    guid.Data2 = id.Data2;
    guid.Data3 = id.Data3;
    std::memcpy(guid.Data4, id.Data4, sizeof guid.Data4);
    kesp::platform::GuidToChars(guid, text);
}

} // namespace

QString IdentifierText(const qvtl::QvID& id)
{
    char text[kTextSize];
    WriteText(id, text);
    return QString::fromLatin1(text, kTextSize);
}

void AppendIdentifierText(QString& text, const qvtl::QvID& id)
{
    char digits[kTextSize];
    WriteText(id, digits);
    text.append(QLatin1String(digits, kTextSize));
}

} // namespace kesp::ui::common
