#pragma once

#include "platform/RegistryKey.h"

#include "support/WorkspaceHomeTest.h"

#include <QDir>

namespace zdtest {

/// A private home and an empty export preset folder named by the machine registry, so that
/// presets and the export queue file are written inside the test's own folder.
class PresetFolderTest : public WorkspaceHomeTest {
protected:
    void SetUp() override
    {
        WorkspaceHomeTest::SetUp();
        kesp::platform::RegistryKey key;
        ASSERT_EQ(key.Create(kesp::platform::RegistryHive::LocalMachine, "SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths"),
                  kesp::platform::RegistryStatus::Ok);
        ASSERT_EQ(key.WriteString("ExportPresets", PresetFolder()), kesp::platform::RegistryStatus::Ok);
        ASSERT_TRUE(QDir().mkpath(PresetFolder()));
    }

    QString PresetFolder() const { return m_folder.Path("ExportPresets"); }
};

} // namespace zdtest
