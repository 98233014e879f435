#pragma once

#include <QString>

namespace kesp::ui::common {

/// A string value of the current user's registry key (e.g. "SOFTWARE\Org\App\GlobalOptions");
/// a null string when the key or the value is missing or longer than 259 characters.
QString UserRegistryString(const QString& keyPath, const QString& valueName);

/// A string value of the machine-wide registry key, 64-bit view first, then the 32-bit view;
/// a null string when neither has it or it is longer than 259 characters.
QString MachineRegistryString(const QString& keyPath, const QString& valueName);

} // namespace kesp::ui::common
