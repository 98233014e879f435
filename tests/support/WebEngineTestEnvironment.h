#pragma once

#include "common/settings/ConfigFile.h"
#include "platform/KnownFolders.h"
#include "support/TempFolder.h"
#include "support/WriteFile.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace zdtest {

/// The web engine's switches for a headless test machine: no GPU (Xvfb has none) and the test
/// server's own certificate accepted. Set before the first web view starts the engine.
inline void PrepareWebEngineForTests()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const char* flag : {"--disable-gpu", "--ignore-certificate-errors"}) {
        if (!flags.contains(flag))
            flags += QByteArray(flags.isEmpty() ? "" : " ") + flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

/// The maker's web service named in a developer "config.ini" of a private machine-wide folder.
class MakerService {
public:
    explicit MakerService(const QByteArray& origin)
    {
        kesp::platform::KnownFolders::SetCommonAppDataFolder(m_common.Path());
        zdtest::WriteFile(kesp::ui::common::CommonAppDataFolder() + "/config.ini",
                          "[webservice]\nurl=" + origin + "\n");
        EXPECT_TRUE(kesp::ui::common::ConfigFileExists());
    }
    ~MakerService() { kesp::platform::KnownFolders::SetCommonAppDataFolder(QString()); }

private:
    zdtest::TempFolder m_common;
};

} // namespace zdtest

/// The first line of every test that starts the web engine.
#define ZD_PREPARE_WEB_ENGINE() zdtest::PrepareWebEngineForTests()
