#pragma once

#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QString>
#include <gtest/gtest.h>

namespace zdtest {

/// Names `folder` as the installation's path called `value` ("Translations", "Templates"…) in a
/// machine registry of a temporary folder, under the program's own names. The registry and the
/// application's names are put back when it goes.
class InstalledPaths {
public:
    InstalledPaths(const QString& value, const QString& folder)
        : m_organisation(QCoreApplication::organizationName())
        , m_application(QCoreApplication::applicationName())
    {
        using namespace kesp::platform;
        QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
        QCoreApplication::setApplicationName(QStringLiteral("Zavora Dazezov"));
        RegistryHives::SetMachineFolder(m_machine.Path(QStringLiteral("machine")));
        RegistryHives::SetElevatedOverride(1);
        RegistryKey key;
        EXPECT_EQ(key.Create(RegistryHive::LocalMachine, QStringLiteral("SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths")),
                  RegistryStatus::Ok);
        EXPECT_EQ(key.WriteString(value, folder), RegistryStatus::Ok);
    }
    ~InstalledPaths()
    {
        kesp::platform::RegistryHives::SetMachineFolder(QString());
        kesp::platform::RegistryHives::SetElevatedOverride(-1);
        QCoreApplication::setOrganizationName(m_organisation);
        QCoreApplication::setApplicationName(m_application);
    }
    InstalledPaths(const InstalledPaths&) = delete;
    InstalledPaths& operator=(const InstalledPaths&) = delete;

private:
    QString m_organisation;
    QString m_application;
    TempFolder m_machine;
};

} // namespace zdtest
