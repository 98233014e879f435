#include "engines/qvmedia/QvMediaStartup.h"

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
