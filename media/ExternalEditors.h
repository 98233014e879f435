#pragma once

#include <QString>

namespace kesp::ui::media {

/// The outside image editors the bin can open a still image in.
struct ExternalEditor {
    const char* uninstallEntry; ///< the key of its entry in the installed-programs list
    const char* program; ///< its program file in the install folder
};

inline constexpr ExternalEditor kDremoEditor{"Tessaro Dremo Pro", "Dremo Pro"};
inline constexpr ExternalEditor kZavoraImageEditor{"Zavora Zavora Image", "Zavora Image"};

/// The program of an installed outside editor: the "InstallLocation" of `entry` in the machine's
/// installed-programs list (its 32-bit view), followed by `program`, when that file exists; else
/// an empty string.
QString FindExternalEditor(const QString& entry, const QString& program);

/// Starts `program` on its own, with the arguments "-f" and `file` when `file` is not empty
/// (two arguments, no shell between, so spaces and quotes in the path stay part of it). True
/// when the program started.
bool OpenInExternalEditor(const QString& program, const QString& file);

} // namespace kesp::ui::media
