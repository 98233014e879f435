#pragma once

#include <QString>

namespace kesp::ui::common {

/// The machine-wide program data folder ("<common data>/Tessaro/Zavora Dazezov"); empty when
/// the system cannot give the common data folder.
QString CommonAppDataFolder();
/// Whether the developer configuration file "config.ini" exists in that folder.
bool ConfigFileExists();
/// A value of "config.ini"; empty when the file or the key is missing.
QString ConfigValue(const QString& key);

} // namespace kesp::ui::common
