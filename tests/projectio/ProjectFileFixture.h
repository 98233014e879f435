#pragma once

#include "app/UserPrefTestFixture.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace projectiotest {

/// Private preferences and home, an installation whose content folders (environment maps,
/// textures, objects) live in a temporary folder, and a folder for the test's files.
class ProjectFileTest : public zdtest::UserPrefTest {
protected:
    void SetUp() override
    {
        UserPrefTest::SetUp();
        using namespace kesp::platform;
        RegistryHives::SetMachineFolder(m_install.Path("machine"));
        RegistryHives::SetElevatedOverride(1);
        RegistryKey key;
        ASSERT_EQ(key.Create(RegistryHive::LocalMachine, QStringLiteral("SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths")),
                  RegistryStatus::Ok);
        for (const char* name : {"EnvironmentMaps", "Textures", "Objects"}) {
            const QString folder = m_install.Path(QStringLiteral("content/") + name);
            QDir().mkpath(folder);
            ASSERT_EQ(key.WriteString(QLatin1String(name), folder), RegistryStatus::Ok);
        }
    }
    void TearDown() override
    {
        kesp::platform::RegistryHives::SetMachineFolder(QString());
        kesp::platform::RegistryHives::SetElevatedOverride(-1);
        UserPrefTest::TearDown();
    }

    QString Content(const QString& folder) const { return m_install.Path(QStringLiteral("content/") + folder); }
    QString File(const QString& name) const { return m_files.Path(name); }
    QString Folder() const { return m_files.Path(); }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private:
    // A load that ends at once closes its progress dialog before the X server has mapped it, and
    // with no window manager Qt's focus request for it then fails with this error.
    zdtest::ExpectQtMessage m_unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};
    zdtest::TempFolder m_install;
    zdtest::TempFolder m_files;
};

} // namespace projectiotest
