/*
 * Checks a registry kept in hive files: RegistryKey creates, opens, reads and writes keys, while
 * RegistryHives says where each hive lies and whether the caller counts as elevated. Those
 * settings are static, so the Registry fixture points them at temporary folders before a test and
 * resets them after it. Values enter a hive through WriteString or as raw INI text written to the
 * path from HiveFile, and come back as a status plus an out string. Cases that depend on file
 * permissions run inside RunUnprivileged with folders made there.
 */
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "support/TempFolder.h"
#include "support/Unprivileged.h"
#include "support/WriteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

#include <vector>

using namespace kesp::platform;

namespace {

const QString kPaths = QStringLiteral("SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths");
const QString kGlobalOptions = QStringLiteral("SOFTWARE\\Tessaro\\Zavora Dazezov\\GlobalOptions");
const QString kGpuPreferences = QStringLiteral("SOFTWARE\\Microsoft\\DirectX\\UserGpuPreferences");

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using zdtest::WriteFile;

class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The paths name subfolders that SetUp does not make, which lets the missing-hive test
        // check that reading creates neither of them.
        RegistryHives::SetMachineFolder(m_machine.Path("machine"));
        RegistryHives::SetUserFolder(m_user.Path("user"));
        // 0 plays an ordinary user, whose writes to the machine hive get AccessDenied; 1 plays an
        // elevated one, who may write it.
        RegistryHives::SetElevatedOverride(0);
    }
    void TearDown() override
    {
        RegistryHives::SetMachineFolder(QString());
        RegistryHives::SetUserFolder(QString());
        RegistryHives::SetElevatedOverride(-1);
    }

    // Writes a machine value the way the setup program does: straight into the hive file.
    void InstallMachineValue(RegistryView view, const QString& keyPath, const QString& name, const QString& value)
    {
        // Elevation is raised just for the write and dropped at the end, so whatever the test does
        // next runs as an ordinary user. Create makes the key when it does not exist yet.
        RegistryHives::SetElevatedOverride(1);
        RegistryKey key;
        ASSERT_EQ(key.Create(RegistryHive::LocalMachine, keyPath, view), RegistryStatus::Ok);
        ASSERT_EQ(key.WriteString(name, value), RegistryStatus::Ok);
        RegistryHives::SetElevatedOverride(0);
    }

    zdtest::TempFolder m_machine;
    zdtest::TempFolder m_user;
};

TEST_F(Registry, MissingHiveFileAnswersNotFoundAndCreatesNothing)
{
    // Failed reads must not touch the output, so it starts with a marker text that is compared
    // again after both reads.
    QString out = QStringLiteral("unchanged");
    EXPECT_EQ(RegistryKey::ReadMachineString(kPaths, QStringLiteral("Plugins"), out), RegistryStatus::NotFound);
    EXPECT_EQ(RegistryKey::ReadUserString(kGlobalOptions, QStringLiteral("EnableGLDebug"), out),
              RegistryStatus::NotFound);
    RegistryKey key;
    // Open does not make a missing key even when asked for write access; Create does that.
    EXPECT_EQ(key.Open(RegistryHive::CurrentUser, kGpuPreferences, RegistryAccess::Write), RegistryStatus::NotFound);
    EXPECT_FALSE(key.IsOpen());
    EXPECT_EQ(out, QStringLiteral("unchanged"));
    EXPECT_FALSE(QFileInfo::exists(m_machine.Path("machine")));
    EXPECT_FALSE(QFileInfo::exists(m_user.Path("user")));
}

// One machine-hive layout: key64 and key32 say in which views the Paths key exists. A null value
// beside an existing key stores a value named Other instead of Plugins.
struct ViewRow {
    const char* name;
    bool key64;
    const char* value64; // nullptr: the key holds another value only
    bool key32;
    const char* value32;
    RegistryStatus status;
    const char* expected;
};

class RegistryViews : public Registry, public ::testing::WithParamInterface<ViewRow> { };

// A row without a value still writes Other = x, because that is what brings the key into being.
// For Only32 the 64-bit key does not open, so the read goes on to the 32-bit view and finds
// /opt/32.
TEST_P(RegistryViews, SixtyFourBitViewFirstThenThirtyTwo)
{
    const ViewRow& row = GetParam();
    if (row.key64)
        InstallMachineValue(RegistryView::Default, kPaths, row.value64 ? "Plugins" : "Other",
                            QString::fromUtf8(row.value64 ? row.value64 : "x"));
    if (row.key32)
        InstallMachineValue(RegistryView::Registry32, kPaths, row.value32 ? "Plugins" : "Other",
                            QString::fromUtf8(row.value32 ? row.value32 : "x"));
    QString out;
    EXPECT_EQ(RegistryKey::ReadMachineString(kPaths, QStringLiteral("Plugins"), out), row.status);
    EXPECT_EQ(out, QString::fromUtf8(row.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RegistryViews,
    ::testing::Values(ViewRow{"Both", true, "/opt/64", true, "/opt/32", RegistryStatus::Ok, "/opt/64"},
                      ViewRow{"Only32", false, nullptr, true, "/opt/32", RegistryStatus::Ok, "/opt/32"},
                      // The 64-bit key opens, so its missing value is the answer; the 32-bit view is not asked.
                      ViewRow{"KeyIn64WithoutValue", true, nullptr, true, "/opt/32", RegistryStatus::NotFound, ""},
                      ViewRow{"Neither", false, nullptr, false, nullptr, RegistryStatus::NotFound, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit is checked on reading, not on writing, and counts UTF-16 units. Wide holds 258 letters
// plus a surrogate pair, 258 + 2 = 260 units, so it is refused although it has 259 characters.
TEST_F(Registry, ValueLengthLimitIs259Characters)
{
    RegistryKey key;
    ASSERT_EQ(key.Create(RegistryHive::CurrentUser, kGlobalOptions), RegistryStatus::Ok);
    ASSERT_EQ(key.WriteString("Fits", QString(259, QLatin1Char('a'))), RegistryStatus::Ok);
    ASSERT_EQ(key.WriteString("TooLong", QString(260, QLatin1Char('a'))), RegistryStatus::Ok);
    // A character outside the basic plane takes two UTF-16 units, as in the system's buffers.
    ASSERT_EQ(key.WriteString("Wide", QString(258, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600")),
              RegistryStatus::Ok);

    QString out = QStringLiteral("before");
    EXPECT_EQ(RegistryKey::ReadUserString(kGlobalOptions, "Fits", out), RegistryStatus::Ok);
    EXPECT_EQ(out.size(), 259);
    out = QStringLiteral("before");
    EXPECT_EQ(RegistryKey::ReadUserString(kGlobalOptions, "TooLong", out), RegistryStatus::MoreData);
    EXPECT_EQ(RegistryKey::ReadUserString(kGlobalOptions, "Wide", out), RegistryStatus::MoreData);
    EXPECT_EQ(out, QStringLiteral("before"));
    EXPECT_EQ(RegistryKey::ReadUserString(kGlobalOptions, "TooLong", out, 260), RegistryStatus::Ok);
}

// Without elevation Create fails even though the key exists, Open for writing fails, and so does
// WriteString on a key opened for reading. The same RegistryKey object can still be opened after
// the refused calls.
TEST_F(Registry, MachineHiveIsReadOnlyForNormalUsers)
{
    InstallMachineValue(RegistryView::Default, kPaths, "Plugins", "/opt/plugins");
    const QString file = RegistryHives::HiveFile(RegistryHive::LocalMachine, RegistryView::Default);
    const QByteArray before = FileBytes(file);

    RegistryKey key;
    EXPECT_EQ(key.Create(RegistryHive::LocalMachine, kPaths), RegistryStatus::AccessDenied);
    EXPECT_EQ(key.Open(RegistryHive::LocalMachine, kPaths, RegistryAccess::Write), RegistryStatus::AccessDenied);
    ASSERT_EQ(key.Open(RegistryHive::LocalMachine, kPaths, RegistryAccess::Read), RegistryStatus::Ok);
    EXPECT_EQ(key.WriteString("Plugins", "/tmp/evil"), RegistryStatus::AccessDenied);
    EXPECT_EQ(FileBytes(file), before);

    QString out;
    EXPECT_EQ(key.ReadString("Plugins", out), RegistryStatus::Ok);
    EXPECT_EQ(out, QStringLiteral("/opt/plugins"));
}

TEST_F(Registry, NamesIgnoreLetterCaseAndMayHoldSeparators)
{
    // The GPU preference store names each value by a program's full path.
    const QString program = QStringLiteral("/opt/Zavora 5%/bin\\x/ZavoraDazezov");
    RegistryKey key;
    ASSERT_EQ(key.Create(RegistryHive::CurrentUser, kGpuPreferences), RegistryStatus::Ok);
    ASSERT_EQ(key.WriteString(program, "GpuPreference=1"), RegistryStatus::Ok);

    // A second key object, opened by the lower-case path while the first is still open, writes
    // under the upper-case name. The first spelling must then find the new value.
    RegistryKey again;
    ASSERT_EQ(again.Open(RegistryHive::CurrentUser, kGpuPreferences.toLower(), RegistryAccess::Write),
              RegistryStatus::Ok);
    ASSERT_EQ(again.WriteString(program.toUpper(), "GpuPreference=0"), RegistryStatus::Ok);

    QString out;
    EXPECT_EQ(RegistryKey::ReadUserString(kGpuPreferences, program, out), RegistryStatus::Ok);
    EXPECT_EQ(out, QStringLiteral("GpuPreference=0"));
    // QSettings takes a slash in a key as a group separator. The stored name must not be split
    // that way, so its leading part is no value of its own.
    EXPECT_EQ(RegistryKey::ReadUserString(kGpuPreferences, QStringLiteral("/opt/Zavora 5%"), out),
              RegistryStatus::NotFound);

    // One value, one key: the second write reused the stored names.
    QSettings file(RegistryHives::HiveFile(RegistryHive::CurrentUser, RegistryView::Default), QSettings::IniFormat);
    // allKeys looks through all groups: had the second write kept its own spelling, there would be
    // two entries here and a second top-level group beside SOFTWARE.
    EXPECT_EQ(file.allKeys().size(), 1);
    EXPECT_EQ(file.childGroups(), QStringList{"SOFTWARE"});
}

TEST_F(Registry, BadNamesAreRefused)
{
    // Each path breaks one rule: it is empty, starts with a separator, ends with one, has an empty
    // part in the middle, has a part of 256 characters, or holds a NUL character.
    const QString badPaths[] = {QString(),
                                QStringLiteral("\\SOFTWARE"),
                                QStringLiteral("SOFTWARE\\"),
                                QStringLiteral("SOFTWARE\\\\Tessaro"),
                                QStringLiteral("SOFTWARE\\") + QString(256, QLatin1Char('k')),
                                QStringLiteral("SOFT") + QChar(0) + QStringLiteral("WARE")};
    for (const QString& path : badPaths) {
        RegistryKey key;
        EXPECT_EQ(key.Create(RegistryHive::CurrentUser, path), RegistryStatus::InvalidName) << path.toStdString();
        EXPECT_FALSE(key.IsOpen());
    }
    RegistryKey key;
    ASSERT_EQ(key.Create(RegistryHive::CurrentUser, kGlobalOptions), RegistryStatus::Ok);
    // Value names have rules of their own: an empty name and one of 16384 characters are refused,
    // and a NUL is caught on reading too.
    EXPECT_EQ(key.WriteString(QString(), "x"), RegistryStatus::InvalidName);
    EXPECT_EQ(key.WriteString(QString(16384, QLatin1Char('v')), "x"), RegistryStatus::InvalidName);
    QString out;
    EXPECT_EQ(key.ReadString(QStringLiteral("a") + QChar(0), out), RegistryStatus::InvalidName);
    EXPECT_EQ(RegistryKey().ReadString("EnableGLDebug", out), RegistryStatus::NotFound);
}

TEST_F(Registry, CorruptHiveIsReportedAndNeverRewritten)
{
    const QString file = RegistryHives::HiveFile(RegistryHive::CurrentUser, RegistryView::Default);
    const QByteArray garbage("[SOFTWARE\nEnableGLDebug=true\n");
    WriteFile(file, garbage);

    RegistryKey key;
    // Create is refused as well, because saving a new key into a hive that could not be parsed
    // would replace the text the user still has in it.
    EXPECT_EQ(key.Create(RegistryHive::CurrentUser, kGlobalOptions), RegistryStatus::Corrupt);
    EXPECT_EQ(key.Open(RegistryHive::CurrentUser, kGlobalOptions, RegistryAccess::Read), RegistryStatus::Corrupt);
    QString out;
    EXPECT_EQ(RegistryKey::ReadUserString(kGlobalOptions, "EnableGLDebug", out), RegistryStatus::Corrupt);
    EXPECT_EQ(FileBytes(file), garbage);
}

TEST_F(Registry, HandWrittenValuesReadAsText)
{
    // In an INI key QSettings writes a group separator as a backslash and a space as %20, so the
    // first line sets Presets under Tessaro\Zavora Dazezov\Paths. QSettings would make a list of
    // an unquoted value with a comma; RegistryKey must give the one text /srv/a,b.
    WriteFile(RegistryHives::HiveFile(RegistryHive::LocalMachine, RegistryView::Default),
              "[SOFTWARE]\nTessaro\\Zavora%20Dazezov\\Paths\\Presets=/srv/a,b\n"
              "Tessaro\\Zavora%20Dazezov\\Paths\\Quoted=\"/srv/c,d\"\n");
    QString out;
    EXPECT_EQ(RegistryKey::ReadMachineString(kPaths, "presets", out), RegistryStatus::Ok);
    EXPECT_EQ(out, QStringLiteral("/srv/a,b"));
    EXPECT_EQ(RegistryKey::ReadMachineString(kPaths, "Quoted", out), RegistryStatus::Ok);
    EXPECT_EQ(out, QStringLiteral("/srv/c,d"));
}

// Hand-written lines of the machine hive and the text each value reads as.
struct HandWrittenRow {
    const char* line; // under [SOFTWARE], "Tessaro\Zavora%20Dazezov\Paths\" + line
    const char* name;
    QString expected;
};

TEST_F(Registry, HandWrittenValuesKeepTheirBlanksAndCommas)
{
    const std::vector<HandWrittenRow> rows = {
        {"Spaced=/opt/a, b ,c", "Spaced", QStringLiteral("/opt/a, b ,c")},
        {"Padded =  x ,y  ", "Padded", QStringLiteral("x ,y")},
        {"Mixed=\"/srv/q, r\",  s", "Mixed", QStringLiteral("/srv/q, r,  s")},
        {"Escaped=a\\tb, c\\\\d", "Escaped", QStringLiteral("a\tb, c\\d")},
        {"Plain= no commas ", "Plain", QStringLiteral("no commas")},
        {"Later=one, two", "Later", QStringLiteral("one, two")},
    };
    // Later stands twice in the file, here and as the last row; the later line wins, so it reads
    // as "one, two".
    QByteArray file("[SOFTWARE]\nTessaro\\Zavora%20Dazezov\\Paths\\Later=first, line\n");
    for (const HandWrittenRow& row : rows)
        file += QByteArray("Tessaro\\Zavora%20Dazezov\\Paths\\") + row.line + '\n';
    WriteFile(RegistryHives::HiveFile(RegistryHive::LocalMachine, RegistryView::Default), file);
    for (const HandWrittenRow& row : rows) {
        QString out;
        EXPECT_EQ(RegistryKey::ReadMachineString(kPaths, row.name, out), RegistryStatus::Ok) << row.line;
        EXPECT_EQ(out, row.expected) << row.line;
    }
}

// A hive written by hand reads as Qt's settings reader reads INI text in UTF-8: comments,
// continued lines and non-ASCII text alike; only a value with commas keeps its text as written
// instead of becoming a list.
TEST_F(Registry, HandWrittenHiveReadsAsTheSettingsReaderReadsIt)
{
    const QString hive = RegistryHives::HiveFile(RegistryHive::LocalMachine, RegistryView::Default);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(hive).absolutePath()));
    WriteFile(hive, FileBytes(QStringLiteral(ZD_TEST_DATA_DIR "/hand-written-hive.ini")));
    const struct {
        const char* name;
        QString expected;
    } rows[] = {
        {"Name", QString::fromUtf8("caf\xc3\xa9 au lait")},
        {"Commented", QStringLiteral("/opt/plug-ins")},
        {"Listed", QStringLiteral("/opt/x,/opt/y")},
        {"Plugins", QStringLiteral("/opt/a, b ,c")},
        {"Continued", QStringLiteral("/opt/a,/opt/b")},
        {"ContinuedText", QStringLiteral("/opt/more")},
        {"Folders",
         QString::fromUtf8("/srv/m\xc3\xa9"
                           "dia,/srv/\xc3\xbc")},
    };
    // Qt's own reader opens the same file for comparison. It is told the codec because Qt 5 does
    // not take INI bytes as UTF-8 by default, and it wants slashes where the registry path has
    // backslashes.
    QSettings reference(hive, QSettings::IniFormat);
    reference.setIniCodec("UTF-8");
    reference.beginGroup(QStringLiteral("SOFTWARE/Tessaro/Zavora Dazezov/Paths"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString out;
        EXPECT_EQ(RegistryKey::ReadMachineString(kPaths, row.name, out), RegistryStatus::Ok);
        EXPECT_EQ(out, row.expected);
        const QVariant read = reference.value(QString::fromLatin1(row.name));
        // QSettings splits a value with commas into items and drops the blanks around them.
        // Joining the items gives back a text without blanks, such as /opt/x,/opt/y; a list like
        // "/opt/a, b ,c" cannot be compared this way and is checked against the expected text
        // alone.
        if (read.type() == QVariant::StringList && !row.expected.contains(QLatin1Char(' '))) {
            EXPECT_EQ(read.toStringList().join(QLatin1Char(',')), row.expected);
        } else if (read.type() != QVariant::StringList) {
            EXPECT_EQ(read.toString(), row.expected);
        }
    }
}

TEST_F(Registry, ValuesWrittenWithCommasAndBlanksReadBackWhole)
{
    // Unlike unquoted text typed in by hand, a value from WriteString must keep the blanks at its
    // ends, as in " lead, trail ", along with its quotes, backslashes and non-ASCII letters.
    const QStringList values = {QStringLiteral("/opt/a, b ,c"), QStringLiteral(" lead, trail "),
                                QStringLiteral("q\"uote, back\\slash"), QString::fromUtf8("caf\xc3\xa9, \xe4\xb8\xad")};
    RegistryKey key;
    ASSERT_EQ(key.Create(RegistryHive::CurrentUser, kPaths), RegistryStatus::Ok);
    for (int i = 0; i < values.size(); ++i)
        ASSERT_EQ(key.WriteString(QStringLiteral("V%1").arg(i), values[i]), RegistryStatus::Ok);
    for (int i = 0; i < values.size(); ++i) {
        QString out;
        EXPECT_EQ(RegistryKey::ReadUserString(kPaths, QStringLiteral("V%1").arg(i), out), RegistryStatus::Ok);
        EXPECT_EQ(out, values[i]);
    }
}

const char kJunk[] = "\x01\x02\xff\xfe[[[\n=\n\0\0junk";

// A hive that cannot be read answers as it is, in either hive; the machine hive never falls
// through to its 32-bit view, which here holds a value.
enum class Damage { Corrupt, Junk, Folder, Unreadable };

struct DamageRow {
    Damage damage;
    RegistryStatus status;
};

class DamagedHive : public Registry, public ::testing::WithParamInterface<DamageRow> {
protected:
    // Damages `file`; false when this process can read the file anyway (the superuser).
    bool Spoil(const QString& file)
    {
        switch (GetParam().damage) {
        // Apart from the broken header the text holds a Plugins value, so a reader that guessed
        // past the header would answer /x and not Corrupt.
        case Damage::Corrupt: WriteFile(file, "[SOFTWARE\nTessaro\\Zavora%20Dazezov\\Paths\\Plugins=/x\n"); break;
        // The bytes include NULs, so the length comes from sizeof, less the NUL that ends the
        // literal.
        case Damage::Junk: WriteFile(file, QByteArray(kJunk, sizeof kJunk - 1)); break;
        case Damage::Folder: QDir().mkpath(file); break;
        case Damage::Unreadable:
            // The content is valid, so the permissions are what makes the read fail.
            WriteFile(file, "[SOFTWARE]\nTessaro\\Zavora%20Dazezov\\Paths\\Plugins=/x\n");
            QFile::setPermissions(file, QFileDevice::WriteOwner);
            if (QFileInfo(file).isReadable())
                return false;
            break;
        }
        return true;
    }
};

// Run as a user that file permissions bind (the superuser reads an unreadable hive anyway), with
// hives of that user's own.
TEST_P(DamagedHive, MachineHiveReportsTheDamage)
{
    zdtest::RunUnprivileged([this] {
        zdtest::TempFolder machine;
        zdtest::TempFolder user;
        RegistryHives::SetMachineFolder(machine.Path("machine"));
        RegistryHives::SetUserFolder(user.Path("user"));
        // Gives the 32-bit view a good value, so a read that skipped the damaged 64-bit hive would
        // answer Ok and /opt/32-bit.
        InstallMachineValue(RegistryView::Registry32, kPaths, "Plugins", "/opt/32-bit");
        // GTEST_SKIP returns from the lambda, so the checks below do not run on a hive that is
        // still readable.
        if (!Spoil(RegistryHives::HiveFile(RegistryHive::LocalMachine, RegistryView::Default)))
            GTEST_SKIP() << "this user reads any file";
        QString out = QStringLiteral("untouched");
        EXPECT_EQ(RegistryKey::ReadMachineString(kPaths, "Plugins", out), GetParam().status);
        EXPECT_EQ(out, QStringLiteral("untouched"));
        RegistryKey key;
        EXPECT_EQ(key.Open(RegistryHive::LocalMachine, kPaths, RegistryAccess::Read), GetParam().status);
    });
}

TEST_P(DamagedHive, UserHiveReportsTheDamage)
{
    zdtest::RunUnprivileged([this] {
        zdtest::TempFolder machine;
        zdtest::TempFolder user;
        RegistryHives::SetMachineFolder(machine.Path("machine"));
        RegistryHives::SetUserFolder(user.Path("user"));
        if (!Spoil(RegistryHives::HiveFile(RegistryHive::CurrentUser, RegistryView::Default)))
            GTEST_SKIP() << "this user reads any file";
        QString out = QStringLiteral("untouched");
        EXPECT_EQ(RegistryKey::ReadUserString(kPaths, "Plugins", out), GetParam().status);
        EXPECT_EQ(out, QStringLiteral("untouched"));
    });
}

// Indexed by the enum's value, so the names must stand in the order of Damage and grow with it.
std::string DamageName(const ::testing::TestParamInfo<DamageRow>& info)
{
    static const char* const kNames[] = {"Corrupt", "Junk", "Folder", "Unreadable"};
    return kNames[int(info.param.damage)];
}

// Two kinds of failure are told apart: Corrupt for a file that can be read but not parsed,
// AccessDenied for one that cannot be opened for reading.
INSTANTIATE_TEST_SUITE_P(Kinds, DamagedHive,
                         ::testing::Values(DamageRow{Damage::Corrupt, RegistryStatus::Corrupt},
                                           DamageRow{Damage::Junk, RegistryStatus::Corrupt},
                                           DamageRow{Damage::Folder, RegistryStatus::AccessDenied},
                                           DamageRow{Damage::Unreadable, RegistryStatus::AccessDenied}),
                         DamageName);

TEST_F(Registry, UnwritableUserHiveIsAccessDenied)
{
    zdtest::RunUnprivileged([] {
        // Hives of the user who runs the case (the fixture's may belong to another).
        zdtest::TempFolder machine;
        zdtest::TempFolder user;
        RegistryHives::SetMachineFolder(machine.Path("machine"));
        RegistryHives::SetUserFolder(user.Path("user"));

        // The first write happens while everything is writable, so there is a stored "true" for
        // the refused write to leave alone.
        RegistryKey key;
        ASSERT_EQ(key.Create(RegistryHive::CurrentUser, kGlobalOptions), RegistryStatus::Ok);
        ASSERT_EQ(key.WriteString("EnableGLDebug", "true"), RegistryStatus::Ok);
        const QString file = RegistryHives::HiveFile(RegistryHive::CurrentUser, RegistryView::Default);
        const QString folder = QFileInfo(file).absolutePath();
        const auto writable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        // File and folder both lose write permission: a writable folder would still allow a new
        // file to take the place of the read-only hive.
        QFile::setPermissions(file, QFile::ReadOwner);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        if (QFileInfo(file).isWritable()) {
            // Write permission goes back to the folder on both ways out, since files in a folder
            // without it cannot be deleted.
            QFile::setPermissions(folder, writable);
            GTEST_SKIP() << "the superuser writes any file";
        }
        EXPECT_EQ(key.WriteString("EnableGLDebug", "false"), RegistryStatus::AccessDenied);
        QFile::setPermissions(folder, writable);
        QString out;
        EXPECT_EQ(RegistryKey::ReadUserString(kGlobalOptions, "EnableGLDebug", out), RegistryStatus::Ok);
        EXPECT_EQ(out, QStringLiteral("true"));
    });
}

} // namespace
