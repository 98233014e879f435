/*
 * Checks starting and shutting down the media library, and what depends on it: hardware
 * acceleration and the default backend that media assets open their files through. Both the
 * started state and the default backend are shared by the whole process, so each test shuts the
 * library down before it begins and again once it is done.
 */
#include "engines/qvmedia/QvMediaStartup.h"

#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "support/TempFolder.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace tso::media;

TEST(QvMediaStartup, StartsOnceUntilShutDown)
{
    QvMediaShutdown(); // whatever an earlier test left
    EXPECT_EQ(QvMediaStartup(nullptr), QvMediaStartup_InvalidOptions);
    EXPECT_FALSE(QvMediaIsStarted());

    const QvMediaStartupOptions options;
    EXPECT_EQ(QvMediaStartup(&options), QvMediaStartup_Ok);
    EXPECT_TRUE(QvMediaIsStarted());
    // Starts are not counted: the one shutdown below ends the library even though start was called
    // twice.
    EXPECT_EQ(QvMediaStartup(&options), QvMediaStartup_AlreadyStarted);

    QvMediaShutdown();
    EXPECT_FALSE(QvMediaIsStarted());
    QvMediaShutdown(); // a second shutdown does nothing
    EXPECT_EQ(QvMediaStartup(&options), QvMediaStartup_Ok);
    QvMediaShutdown();
}

TEST(QvMediaStartup, HardwareAccelerationIsTakenOnlyWhileStarted)
{
    QvMediaShutdown();
    EXPECT_FALSE(QvMediaIsInitialized());
    const QvMediaHardwareAcceleration settings;
    // The result is a code, not a flag: 1 is a refusal and 0 is success.
    EXPECT_EQ(QvMediaEnableOpenGLHardwareAcceleration(nullptr, &settings), 1);
    EXPECT_FALSE(QvMediaOpenGLHardwareAccelerationEnabled());
    const QvMediaStartupOptions options;
    ASSERT_EQ(QvMediaStartup(&options), QvMediaStartup_Ok);
    EXPECT_TRUE(QvMediaIsInitialized());
    EXPECT_EQ(QvMediaEnableOpenGLHardwareAcceleration(nullptr, &settings), 0);
    EXPECT_TRUE(QvMediaOpenGLHardwareAccelerationEnabled());
    QvMediaShutdown();
    EXPECT_FALSE(QvMediaOpenGLHardwareAccelerationEnabled());
}

TEST(QvMediaStartup, MediaAssetsOpenTheirFilesOnceTheLibraryIsStarted)
{
    using kesp::ledra::AbstractMediaBackend;
    QvMediaShutdown();
    // With no default backend set, the start further down installs its own.
    AbstractMediaBackend::SetDefault(nullptr);
    zdtest::TempFolder folder;
    const QString movie = folder.Path("clip.mp4");
    ASSERT_EQ(QProcess::execute("ffmpeg",
                                {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:d=1", "-c:v",
                                 "libx264", "-pix_fmt", "yuv420p", movie}),
              0);

    // An asset read from a project names only its file: without a started library nothing reads it.
    auto before = kesp::ledra::MediaAsset::Create(movie.toStdWString());
    // The same reload is made before and after the start, so the start alone accounts for the
    // different outcome.
    before->Reload(kesp::ledra::MediaAsset::ReloadOption_Reopen);
    EXPECT_TRUE(before->IsOffline());

    const QvMediaStartupOptions options;
    ASSERT_EQ(QvMediaStartup(&options), QvMediaStartup_Ok);
    auto after = kesp::ledra::MediaAsset::Create(movie.toStdWString());
    after->Reload(kesp::ledra::MediaAsset::ReloadOption_Reopen);
    EXPECT_FALSE(after->IsOffline());
    EXPECT_EQ(after->Width(), 64);

    QvMediaShutdown();
    // Shutdown takes away the backend that the start installed, but further down it leaves one
    // that was set by the caller.
    EXPECT_EQ(AbstractMediaBackend::Default(), nullptr);

    // A backend installed before the start is the one that stays.
    const auto own = std::make_shared<QvMediaBackend>();
    AbstractMediaBackend::SetDefault(own);
    ASSERT_EQ(QvMediaStartup(&options), QvMediaStartup_Ok);
    EXPECT_EQ(AbstractMediaBackend::Default(), own);
    QvMediaShutdown();
    EXPECT_EQ(AbstractMediaBackend::Default(), own);
    // Clears the shared default so that this backend does not carry over into later tests.
    AbstractMediaBackend::SetDefault(nullptr);
}
