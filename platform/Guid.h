#pragma once

#include <cstdint>
#include <string>

namespace kesp::platform {

/// The system GUID record: field order and widths as the identifier type relies on.
struct Guid {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};
};

/// Fills `out` with a fresh random (RFC 4122 version 4) identifier. False when the
/// system's random source fails.
bool CreateGuid(Guid& out);

/// Parses the 36-character 8-4-4-4-12 text form (either case, no braces). On failure
/// `out` is left unchanged and false is returned.
bool GuidFromString(const char* text, Guid& out);
bool GuidFromString(const wchar_t* text, Guid& out);

/// The 36-character text form in lower case.
std::string GuidToString(const Guid& guid);
/// Writes that text form to `out`, which has room for 36 characters; no terminating null.
void GuidToChars(const Guid& guid, char* out);
std::wstring GuidToWString(const Guid& guid);

} // namespace kesp::platform
