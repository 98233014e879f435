#include "engines/glarn/GlarnOpenGLInfo.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <gtest/gtest.h>

#include <algorithm>

using kesp::glarn::GlarnOpenGLInfo;

namespace {

/// A real context (Mesa under Xvfb in the test runs) asking for the renderer's 3.2 core profile.
struct CurrentContext {
    QOpenGLContext context;
    QOffscreenSurface surface;
    CurrentContext()
    {
        QSurfaceFormat format;
        format.setVersion(3, 2);
        format.setProfile(QSurfaceFormat::CoreProfile);
        context.setFormat(format);
        EXPECT_TRUE(context.create());
        surface.setFormat(context.format());
        surface.create();
        EXPECT_TRUE(context.makeCurrent(&surface));
    }
    ~CurrentContext() { context.doneCurrent(); }

    /// What the driver reports, read here without the class under test.
    std::pair<int, int> DriverLimits()
    {
        GLint texture = 0;
        GLint viewport[2] = {};
        context.functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
        context.functions()->glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
        return {std::min(texture, viewport[0]), std::min(texture, viewport[1])};
    }
};

} // namespace

// One test: the limits are process-wide, so the states before and after initialisation are
// checked in order.
TEST(GlarnOpenGLInfo, LimitsComeFromTheRealContextAndOutliveIt)
{
    ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
    EXPECT_FALSE(GlarnOpenGLInfo::IsInitialized());
    EXPECT_EQ(GlarnOpenGLInfo::MaxTextureWidth(), 0); // unknown without a context
    EXPECT_FALSE(GlarnOpenGLInfo::IsGPUBelowMinimumRequirements());
    EXPECT_FALSE(GlarnOpenGLInfo::InitializeOpenGLInfo(1024));
    EXPECT_FALSE(GlarnOpenGLInfo::IsInitialized());

    std::pair<int, int> limits;
    {
        CurrentContext current;
        limits = current.DriverLimits();
        ASSERT_GT(limits.first, 0);
        ASSERT_GT(limits.second, 0);
        // Before initialisation the current context answers.
        EXPECT_EQ(GlarnOpenGLInfo::MaxTextureWidth(), limits.first);
        EXPECT_EQ(GlarnOpenGLInfo::MaxTextureHeight(), limits.second);
        ASSERT_TRUE(GlarnOpenGLInfo::InitializeOpenGLInfo(1024));
        EXPECT_FALSE(GlarnOpenGLInfo::IsGPUBelowMinimumRequirements());
    }
    ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
    EXPECT_TRUE(GlarnOpenGLInfo::IsInitialized());
    EXPECT_EQ(GlarnOpenGLInfo::MaxTextureWidth(), limits.first);
    EXPECT_EQ(GlarnOpenGLInfo::MaxTextureHeight(), limits.second);
    EXPECT_EQ(GlarnOpenGLInfo::DedicatedVideoMemoryMB(), 1024);
    // The object the document holds answers the same.
    const GlarnOpenGLInfo info;
    EXPECT_EQ(info.MaxTextureWidth(), limits.first);
    // Without a context a second initialisation changes nothing.
    EXPECT_FALSE(GlarnOpenGLInfo::InitializeOpenGLInfo(2048));
    EXPECT_EQ(GlarnOpenGLInfo::DedicatedVideoMemoryMB(), 1024);
}
