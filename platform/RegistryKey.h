#pragma once

#include <QString>

namespace kesp::platform {

enum class RegistryHive {
    LocalMachine, ///< machine-wide; written only by an elevated process
    CurrentUser,
};

/// The machine hive keeps separate 64-bit and 32-bit views; the user hive has one.
enum class RegistryView {
    Default,
    Registry32,
};

enum class RegistryAccess {
    Read,
    Write,
};

enum class RegistryStatus {
    Ok,
    NotFound, ///< no hive file, no such key or no such value
    AccessDenied, ///< the hive cannot be written by this process
    MoreData, ///< the value is longer than the caller's buffer
    InvalidName, ///< a key path or value name the registry cannot hold
    Corrupt, ///< the hive file cannot be parsed; it is never rewritten
};

/// Longest string value, in UTF-16 units, that fits the 520-byte read buffers of the callers
/// (259 characters and the terminating zero).
constexpr int kRegistryMaxValueChars = 259;

/// An open key of the registry stand-in. Each hive (and each view of the machine hive) is an
/// INI file; a key path such as "SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths" is a settings group.
/// Key and value names compare without regard to letter case, like the system registry. Every
/// call reads the file afresh, so values written by another process are seen at once.
class RegistryKey {
public:
    RegistryKey() = default;

    /// Opens an existing key. NotFound when the hive file or the key does not exist; AccessDenied
    /// when the hive is a folder or cannot be read; Corrupt when it cannot be parsed.
    RegistryStatus Open(RegistryHive hive, const QString& keyPath, RegistryAccess access,
                        RegistryView view = RegistryView::Default);
    /// Opens a key for writing, creating it (and its parents) when it does not exist.
    RegistryStatus Create(RegistryHive hive, const QString& keyPath, RegistryView view = RegistryView::Default);

    bool IsOpen() const { return m_open; }
    void Close();

    /// Reads a string value. Values longer than `maxChars` give MoreData. On any status other
    /// than Ok, `out` is left unchanged. Text after an embedded zero character is dropped. A
    /// hand-written value reads as the text written: commas in it are text, not a list.
    RegistryStatus ReadString(const QString& valueName, QString& out, int maxChars = kRegistryMaxValueChars) const;
    /// Writes a string value; the key must have been opened for writing.
    RegistryStatus WriteString(const QString& valueName, const QString& data);

    /// Reads a string value of the machine hive: the key is opened in the 64-bit view first and,
    /// when it is not there (NotFound), in the 32-bit view. A 64-bit hive that cannot be read gives
    /// its own status (Corrupt, AccessDenied).
    static RegistryStatus ReadMachineString(const QString& keyPath, const QString& valueName, QString& out,
                                            int maxChars = kRegistryMaxValueChars);
    /// Reads a string value of the current user's hive.
    static RegistryStatus ReadUserString(const QString& keyPath, const QString& valueName, QString& out,
                                         int maxChars = kRegistryMaxValueChars);

private:
    RegistryStatus OpenOrCreate(RegistryHive hive, const QString& keyPath, RegistryAccess access, RegistryView view,
                                bool create);

    bool m_open = false;
    RegistryAccess m_access = RegistryAccess::Read;
    QString m_file;
    QString m_group; ///< the settings group of the key, as stored in the file
};

} // namespace kesp::platform
