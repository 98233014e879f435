#include "platform/RegistryKey.h"

#include "platform/RegistryHives.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <cctype>
#include <map>
#include <mutex>

namespace kesp::platform {
namespace {

// Limits of the system registry: a key name component and a value name.
constexpr int kMaxKeyNameChars = 255;
constexpr int kMaxValueNameChars = 16383;

// A registry name may hold characters that separate settings groups; they are stored escaped.
QString EncodeName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('%'))
            out += QLatin1String("%25");
        else if (c == QLatin1Char('/'))
            out += QLatin1String("%2F");
        else if (c == QLatin1Char('\\'))
            out += QLatin1String("%5C");
        else
            out += c;
    }
    return out;
}

QString DecodeName(const QString& stored)
{
    QString out;
    out.reserve(stored.size());
    for (int i = 0; i < stored.size(); ++i) {
        const QStringRef code = stored.midRef(i, 3);
        if (code == QLatin1String("%25")) {
            out += QLatin1Char('%');
            i += 2;
        } else if (code == QLatin1String("%2F")) {
            out += QLatin1Char('/');
            i += 2;
        } else if (code == QLatin1String("%5C")) {
            out += QLatin1Char('\\');
            i += 2;
        } else {
            out += stored.at(i);
        }
    }
    return out;
}

bool SplitKeyPath(const QString& keyPath, QStringList& parts)
{
    parts = keyPath.split(QLatin1Char('\\'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > kMaxKeyNameChars || part.contains(QChar(0)))
            return false;
    }
    return true;
}

bool IsValidValueName(const QString& name)
{
    return !name.isEmpty() && name.size() <= kMaxValueNameChars && !name.contains(QChar(0));
}

// The stored name among `candidates` that equals `name` ignoring letter case; an exact match wins.
QString FindStored(const QStringList& candidates, const QString& name)
{
    QString found;
    for (const QString& stored : candidates) {
        const QString decoded = DecodeName(stored);
        if (decoded == name)
            return stored;
        if (found.isEmpty() && decoded.compare(name, Qt::CaseInsensitive) == 0)
            found = stored;
    }
    return found;
}

// Files found unparsable, by size and modification time. Qt parses a file only once while it is
// unchanged and reports the format error to that first reader alone, so later readers ask here.
struct FileStamp {
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const FileStamp& o) const { return size == o.size && modified == o.modified; }
};

std::mutex g_corruptMutex;
std::map<QString, FileStamp> g_corruptFiles;

FileStamp StampOf(const QString& file)
{
    const QFileInfo info(file);
    return FileStamp{info.size(), info.lastModified()};
}

// Reads the whole file once so that a parse failure shows in the status.
RegistryStatus CheckReadable(QSettings& settings, const QString& file)
{
    settings.allKeys();
    const QSettings::Status status = settings.status();
    if (status == QSettings::AccessError)
        return RegistryStatus::AccessDenied;
    std::lock_guard<std::mutex> lock(g_corruptMutex);
    if (status == QSettings::FormatError) {
        g_corruptFiles[file] = StampOf(file);
        return RegistryStatus::Corrupt;
    }
    const auto it = g_corruptFiles.find(file);
    if (it != g_corruptFiles.end()) {
        if (it->second == StampOf(file))
            return RegistryStatus::Corrupt;
        g_corruptFiles.erase(it);
    }
    return RegistryStatus::Ok;
}

// A key or section name as the INI file holds it, decoded the way QSettings decodes it: "%XX"
// and "%UXXXX" are character codes, a backslash separates groups.
QString UnescapeIniKey(const QByteArray& raw)
{
    QString out;
    for (int i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c == '\\') {
            out += QLatin1Char('/');
        } else if (c == '%' && i + 5 < raw.size() && raw.at(i + 1) == 'U') {
            bool ok = false;
            const ushort code = raw.mid(i + 2, 4).toUShort(&ok, 16);
            out += ok ? QChar(code) : QChar(QLatin1Char('%'));
            i += ok ? 5 : 0;
        } else if (c == '%' && i + 2 < raw.size()) {
            bool ok = false;
            const ushort code = raw.mid(i + 1, 2).toUShort(&ok, 16);
            out += ok ? QChar(code) : QChar(QLatin1Char('%'));
            i += ok ? 2 : 0;
        } else {
            out += QLatin1Char(c);
        }
    }
    return out;
}

// The text of an INI value with QSettings' quotes and escapes undone, but read as one string:
// a comma is text, not a list separator, and the blanks around it stay. The bytes are UTF-8;
// a backslash before a line break continues the value on the next line.
QString UnescapeIniValue(const QByteArray& raw)
{
    QString out;
    QByteArray bytes; // written text not yet decoded
    const auto character = [&](QChar c) {
        out += QString::fromUtf8(bytes);
        bytes.clear();
        out += c;
    };
    bool quoted = false;
    for (int i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (c != '\\' || i + 1 == raw.size()) {
            bytes += c;
            continue;
        }
        const char e = raw.at(++i);
        switch (e) {
        case 'a': bytes += '\a'; break;
        case 'b': bytes += '\b'; break;
        case 'f': bytes += '\f'; break;
        case 'n': bytes += '\n'; break;
        case 'r': bytes += '\r'; break;
        case 't': bytes += '\t'; break;
        case 'v': bytes += '\v'; break;
        case '"':
        case '\'':
        case '?':
        case '\\':
        case ';':
        case ',': bytes += e; break;
        case '\n':
        case '\r':
            // A continued line; "\r\n" and "\n\r" are one break.
            if (i + 1 < raw.size() && (raw.at(i + 1) == '\n' || raw.at(i + 1) == '\r') && raw.at(i + 1) != e)
                ++i;
            break;
        case 'x': {
            int end = i + 1;
            while (end < raw.size() && end - i <= 4 && std::isxdigit(static_cast<unsigned char>(raw.at(end))))
                ++end;
            character(QChar(raw.mid(i + 1, end - i - 1).toUShort(nullptr, 16)));
            i = end - 1;
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                int end = i;
                while (end < raw.size() && end - i < 3 && raw.at(end) >= '0' && raw.at(end) <= '7')
                    ++end;
                character(QChar(raw.mid(i, end - i).toUShort(nullptr, 8)));
                i = end - 1;
            } // other escapes stand for nothing, as in QSettings
            break;
        }
    }
    return out + QString::fromUtf8(bytes);
}

bool IsIniBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The lines of an INI text as QSettings splits them: a ';' that opens a line makes it a comment,
// and one elsewhere outside quotes ends the line there; a line break after a backslash or
// inside quotes continues the line.
QList<QByteArray> IniLines(const QByteArray& data)
{
    QList<QByteArray> lines;
    const int size = data.size();
    const auto skipComment = [&](int& i) {
        while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
            ++i;
    };
    int i = 0;
    while (i < size) {
        while (i < size && IsIniBlank(data.at(i)))
            ++i;
        if (i == size)
            break;
        if (data.at(i) == ';') {
            skipComment(i);
            continue;
        }
        const int start = i;
        bool quoted = false;
        while (i < size) {
            const char c = data.at(i);
            if (c == '\\' && i + 1 < size) {
                i += 2;
                const char escaped = data.at(i - 1);
                if ((escaped == '\n' || escaped == '\r') && i < size && (data.at(i) == '\n' || data.at(i) == '\r')
                    && data.at(i) != escaped)
                    ++i;
                continue;
            }
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && (c == '\n' || c == '\r' || c == ';'))
                break;
            ++i;
        }
        lines.append(data.mid(start, i - start));
        if (i < size && data.at(i) == ';')
            skipComment(i);
    }
    return lines;
}

// The position of the first '=' outside quotes; -1 when there is none.
int IniEquals(const QByteArray& line)
{
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        if (line.at(i) == '"')
            quoted = !quoted;
        else if (line.at(i) == '=' && !quoted)
            return i;
    }
    return -1;
}

// Finds the line of `keyPath` ("group/.../name" as QSettings names it) and gives its value as
// the text written. Later lines win, as in QSettings. False when the file has no such line.
bool ReadRawIniValue(const QString& file, const QString& keyPath, QString& out)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QString section;
    bool found = false;
    for (const QByteArray& read : IniLines(in.readAll())) {
        const QByteArray line = read.trimmed();
        if (line.startsWith('[')) {
            const int end = line.indexOf(']');
            section = UnescapeIniKey(line.mid(1, end < 0 ? -1 : end - 1).trimmed());
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        const int equals = IniEquals(line);
        if (equals <= 0)
            continue;
        const QString key = UnescapeIniKey(line.left(equals).trimmed());
        if ((section.isEmpty() ? key : section + QLatin1Char('/') + key) == keyPath) {
            out = UnescapeIniValue(line.mid(equals + 1).trimmed());
            found = true;
        }
    }
    return found;
}

// A hive file as QSettings reads it here: INI text in UTF-8, so that hand-written text reads as
// written; files written before with escapes for every non-ASCII character read the same.
class HiveSettings : public QSettings {
public:
    explicit HiveSettings(const QString& file)
        : QSettings(file, QSettings::IniFormat)
    {
        setIniCodec("UTF-8");
    }
};

} // namespace

RegistryStatus RegistryKey::Open(RegistryHive hive, const QString& keyPath, RegistryAccess access, RegistryView view)
{
    return OpenOrCreate(hive, keyPath, access, view, false);
}

RegistryStatus RegistryKey::Create(RegistryHive hive, const QString& keyPath, RegistryView view)
{
    return OpenOrCreate(hive, keyPath, RegistryAccess::Write, view, true);
}

void RegistryKey::Close()
{
    m_open = false;
    m_file.clear();
    m_group.clear();
}

RegistryStatus RegistryKey::OpenOrCreate(RegistryHive hive, const QString& keyPath, RegistryAccess access,
                                         RegistryView view, bool create)
{
    Close();
    QStringList parts;
    if (!SplitKeyPath(keyPath, parts))
        return RegistryStatus::InvalidName;
    if (access == RegistryAccess::Write && hive == RegistryHive::LocalMachine && !RegistryHives::IsElevated())
        return RegistryStatus::AccessDenied;

    const QString file = RegistryHives::HiveFile(hive, view);
    const QFileInfo info(file);
    if (!info.exists()) {
        if (!create)
            return RegistryStatus::NotFound;
        if (!QDir().mkpath(info.absolutePath()))
            return RegistryStatus::AccessDenied;
    } else if (info.isDir() || !info.isReadable()) {
        return RegistryStatus::AccessDenied;
    }

    HiveSettings settings(file);
    const RegistryStatus readable = CheckReadable(settings, file);
    if (readable != RegistryStatus::Ok)
        return readable;
    if (access == RegistryAccess::Write && !settings.isWritable())
        return RegistryStatus::AccessDenied;

    QStringList stored;
    bool missing = false;
    for (const QString& part : parts) {
        const QString match = missing ? QString() : FindStored(settings.childGroups(), part);
        if (match.isEmpty()) {
            if (!create)
                return RegistryStatus::NotFound;
            missing = true;
            stored << EncodeName(part);
            continue;
        }
        stored << match;
        settings.beginGroup(match);
    }

    m_open = true;
    m_access = access;
    m_file = file;
    m_group = stored.join(QLatin1Char('/'));
    return RegistryStatus::Ok;
}

RegistryStatus RegistryKey::ReadString(const QString& valueName, QString& out, int maxChars) const
{
    if (!m_open)
        return RegistryStatus::NotFound;
    if (!IsValidValueName(valueName))
        return RegistryStatus::InvalidName;

    HiveSettings settings(m_file);
    const RegistryStatus readable = CheckReadable(settings, m_file);
    if (readable != RegistryStatus::Ok)
        return readable;
    settings.beginGroup(m_group);
    const QString stored = FindStored(settings.childKeys(), valueName);
    if (stored.isEmpty())
        return RegistryStatus::NotFound;

    const QVariant value = settings.value(stored);
    QString text;
    if (value.type() == QVariant::StringList) {
        // An unquoted comma in a hand-written file, which QSettings reads as a list.
        if (!ReadRawIniValue(m_file, m_group + QLatin1Char('/') + stored, text))
            text = value.toStringList().join(QLatin1Char(','));
    } else if (value.canConvert<QString>())
        text = value.toString();
    else
        return RegistryStatus::NotFound;

    const int zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    if (text.size() > maxChars)
        return RegistryStatus::MoreData;
    out = text;
    return RegistryStatus::Ok;
}

RegistryStatus RegistryKey::WriteString(const QString& valueName, const QString& data)
{
    if (!m_open)
        return RegistryStatus::NotFound;
    if (m_access != RegistryAccess::Write)
        return RegistryStatus::AccessDenied;
    if (!IsValidValueName(valueName))
        return RegistryStatus::InvalidName;

    HiveSettings settings(m_file);
    const RegistryStatus readable = CheckReadable(settings, m_file);
    if (readable != RegistryStatus::Ok)
        return readable;
    if (!settings.isWritable())
        return RegistryStatus::AccessDenied;
    settings.beginGroup(m_group);
    QString stored = FindStored(settings.childKeys(), valueName);
    if (stored.isEmpty())
        stored = EncodeName(valueName);
    settings.setValue(stored, data);
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError ? RegistryStatus::Ok : RegistryStatus::AccessDenied;
}

RegistryStatus RegistryKey::ReadMachineString(const QString& keyPath, const QString& valueName, QString& out,
                                              int maxChars)
{
    RegistryKey key;
    RegistryStatus status = key.Open(RegistryHive::LocalMachine, keyPath, RegistryAccess::Read);
    if (status == RegistryStatus::NotFound) // only a missing key looks in the 32-bit view
        status = key.Open(RegistryHive::LocalMachine, keyPath, RegistryAccess::Read, RegistryView::Registry32);
    if (status != RegistryStatus::Ok)
        return status;
    return key.ReadString(valueName, out, maxChars);
}

RegistryStatus RegistryKey::ReadUserString(const QString& keyPath, const QString& valueName, QString& out, int maxChars)
{
    RegistryKey key;
    const RegistryStatus status = key.Open(RegistryHive::CurrentUser, keyPath, RegistryAccess::Read);
    if (status != RegistryStatus::Ok)
        return status;
    return key.ReadString(valueName, out, maxChars);
}

} // namespace kesp::platform
