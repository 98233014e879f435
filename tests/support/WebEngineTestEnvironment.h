#pragma once

#include "app/ConfigFile.h"
#include "platform/KnownFolders.h"
#include "support/TempFolder.h"
#include "support/WriteFile.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace zdtest {

/// Whether this build runs under AddressSanitizer, under which the web engine (Chromium in the
/// test's own process) does not run.
constexpr bool kAddressSanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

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

#define ZD_SKIP_WITHOUT_WEB_ENGINE()                                                                                   \
    do {                                                                                                               \
        if (zdtest::kAddressSanitizer)                                                                                 \
            GTEST_SKIP() << "The web engine (Chromium) does not run under AddressSanitizer.";                          \
        zdtest::PrepareWebEngineForTests();                                                                            \
    } while (false)
