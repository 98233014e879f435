/*
 * Turns the build's four version macros into a record and its dotted text, after a compile-time
 * check on the size of each part.
 */
#include "platform/FileVersion.h"

#include "platform/FileVersionRecord.h"

namespace kesp::platform {

// An empty part of the project version expands to nothing; "+ 0" makes it 0.
static_assert(ZD_VERSION_MAJOR + 0 <= 0xFFFF && ZD_VERSION_MINOR + 0 <= 0xFFFF && ZD_VERSION_PATCH + 0 <= 0xFFFF
                  && ZD_VERSION_TWEAK + 0 <= 0xFFFF,
              "each part of the product version must fit 16 bits");

QString FileVersion::ToText() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(Major).arg(Minor).arg(Patch).arg(Tweak);
}

FileVersion FileVersion::OfProgram()
{
    FileVersion v;
    // No part above 65535 gets this far, because the assertion stops the build, so these casts cut
    // no large value.
    v.Major = std::uint16_t(ZD_VERSION_MAJOR + 0);
    v.Minor = std::uint16_t(ZD_VERSION_MINOR + 0);
    v.Patch = std::uint16_t(ZD_VERSION_PATCH + 0);
    v.Tweak = std::uint16_t(ZD_VERSION_TWEAK + 0);
    return v;
}

} // namespace kesp::platform
