#pragma once

#include <QString>

#include <cstdint>

namespace kesp::platform {

/// The version record of the running program: the four 16-bit parts of the product version
/// the program was built with.
struct FileVersion {
    std::uint16_t Major = 0;
    std::uint16_t Minor = 0;
    std::uint16_t Patch = 0;
    std::uint16_t Tweak = 0;

    /// "major.minor.patch.tweak", each part a plain decimal number.
    QString ToText() const;

    /// The record compiled into this program.
    static FileVersion OfProgram();
};

} // namespace kesp::platform
