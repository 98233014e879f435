#pragma once

#include <QString>

namespace kesp::platform {

enum class KnownFolder {
    CommonAppData, ///< machine-wide program data, shared by every user
    LocalAppData, ///< the user's own program data
    UserConfig, ///< the user's configuration folder
    Documents, ///< the user's documents
    Temp, ///< temporary files
    Runtime, ///< the user's private runtime folder (sockets, locks); mode 0700
    Desktop, ///< the user's desktop
    Downloads, ///< the user's downloads (where the embedded web views save files)
    Pictures, ///< the user's pictures (XDG_PICTURES_DIR, else the home folder)
    AppLocalData, ///< this program's own data folder under LocalAppData (organisation/application)
    AppConfig, ///< this program's own folder under UserConfig (organisation/application)
    AppCache, ///< this program's own cache folder (organisation/application)
};

/// The folders the system keeps for programs, taken from the XDG base directories.
///
/// CommonAppData is "$ZD_COMMON_APPDATA_DIR" when set, else the first folder of $XDG_DATA_DIRS
/// (default /usr/local/share). Runtime is $XDG_RUNTIME_DIR, else a private folder of the user's
/// in the temporary folder. The App* folders are named after the application's organisation and
/// name as QCoreApplication holds them. Paths carry '/' separators and no trailing separator.
class KnownFolders {
public:
    /// The folder's path; empty when the system cannot give it. The folder may not exist yet,
    /// except Runtime, which is created when missing.
    static QString Path(KnownFolder folder);

    /// Test hook: a non-empty folder replaces the machine-wide program data folder.
    static void SetCommonAppDataFolder(const QString& folder);
};

} // namespace kesp::platform
