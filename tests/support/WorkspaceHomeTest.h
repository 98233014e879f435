#pragma once

#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "support/TempFolder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <gtest/gtest.h>

namespace zdtest {

/// A private home for the user's workspaces and a machine registry whose "Templates" value
/// names a folder of shipped workspaces. The home, the registry and the application's names
/// are put back after the test.
class WorkspaceHomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace kesp::platform;
        m_oldHome = qgetenv("HOME");
        m_oldOrganisation = QCoreApplication::organizationName();
        m_oldApplication = QCoreApplication::applicationName();
        QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
        QCoreApplication::setApplicationName(QStringLiteral("Zavora Dazezov"));
        qputenv("HOME", m_folder.Path("home").toUtf8());
        qputenv("ZD_MACHINE_REGISTRY_DIR", m_folder.Path("machine").toUtf8());
        QDir().mkpath(m_folder.Path("home"));
        QDir().mkpath(ShippedFolder());
        RegistryHives::SetElevatedOverride(1);
        RegistryKey key;
        ASSERT_EQ(key.Create(RegistryHive::LocalMachine, "SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths"),
                  RegistryStatus::Ok);
        ASSERT_EQ(key.WriteString("Templates", m_folder.Path("Templates")), RegistryStatus::Ok);
    }
    void TearDown() override
    {
        kesp::platform::RegistryHives::SetElevatedOverride(-1);
        qunsetenv("ZD_MACHINE_REGISTRY_DIR");
        qputenv("HOME", m_oldHome);
        QCoreApplication::setOrganizationName(m_oldOrganisation);
        QCoreApplication::setApplicationName(m_oldApplication);
    }

    /// The folder of shipped workspaces the registry names.
    QString ShippedFolder() const { return m_folder.Path("Templates/Workspaces"); }

    TempFolder m_folder;

private:
    QByteArray m_oldHome;
    QString m_oldOrganisation;
    QString m_oldApplication;
};

} // namespace zdtest
