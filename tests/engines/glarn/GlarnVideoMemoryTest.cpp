// Linked after GlarnOpenGLInfoTest.cpp, which needs the process before any context is made.
#include "support/GLTestContext.h"

#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/glarn/GlarnVideoMemory.h"
#include "platform/DisplayAdapters.h"
#include "platform/GLRendererMemory.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <string>
#include <vector>

using kesp::glarn::GlarnOpenGLInfo;
using kesp::glarn::GlarnVideoMemory;
using qvtl::gl::QvAntialiasingMode;

namespace {

/// The renderer's video memory as Mesa's own tool reports it for the same display (its
/// "Video memory: NMB" line), read without the code under test; 0 when it reports none.
int ReportedByGlxinfo()
{
    QProcess glxinfo;
    glxinfo.start("glxinfo", {"-B"});
    if (!glxinfo.waitForFinished(60000) || glxinfo.exitCode() != 0)
        return 0;
    const QRegularExpression line(QStringLiteral("Video memory: (\\d+)MB"));
    const QRegularExpressionMatch match = line.match(QString::fromLocal8Bit(glxinfo.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

/// Makes the shared context current again when a test ends without one.
struct RestoreContext {
    ~RestoreContext() { zdtest::SharedGLContext(); }
};

} // namespace

// The size comes from the renderer query of the current context, is kept for threads without
// one, and an override replaces it until dropped.
TEST(GlarnVideoMemory, DedicatedSizeFromTheRendererQuery)
{
    RestoreContext restore;
    zdtest::SharedGLContext();
    const int expected = ReportedByGlxinfo();
    const int size = GlarnVideoMemory::DedicatedSize();
    EXPECT_EQ(size, kesp::platform::CurrentRendererVideoMemoryMB()) << "the window system's query comes first";
    if (expected > 0) {
        EXPECT_EQ(size, expected);
        EXPECT_EQ(GlarnVideoMemory::DedicatedSizeSource(), GlarnVideoMemory::Source::RendererQuery);
        EXPECT_TRUE(GlarnVideoMemory::IsDedicatedSizeKnown());
    } else {
        EXPECT_NE(GlarnVideoMemory::DedicatedSizeSource(), GlarnVideoMemory::Source::RendererQuery);
    }
    EXPECT_EQ(GlarnVideoMemory::MinimumRequiredSize(), 1024);

    // Without a current context the last answer stands.
    QOpenGLContext::currentContext()->doneCurrent();
    ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
    EXPECT_EQ(GlarnVideoMemory::DedicatedSize(), size);

    GlarnVideoMemory::SetDedicatedSizeOverride(512);
    EXPECT_EQ(GlarnVideoMemory::DedicatedSize(), 512);
    EXPECT_EQ(GlarnVideoMemory::DedicatedSizeSource(), GlarnVideoMemory::Source::Override);
    EXPECT_LT(GlarnVideoMemory::DedicatedSize(), GlarnVideoMemory::MinimumRequiredSize());
    GlarnVideoMemory::SetDedicatedSizeOverride(0);
    EXPECT_FALSE(GlarnVideoMemory::IsDedicatedSizeKnown()) << "an override of 0 stands for unknown memory";
    GlarnVideoMemory::SetDedicatedSizeOverride(-1);
    zdtest::SharedGLContext();
    EXPECT_EQ(GlarnVideoMemory::DedicatedSize(), size);
}

// The adapter names are the machine's display adapters, else the current renderer's name.
TEST(GlarnVideoMemory, AvailableGPUNames)
{
    zdtest::SharedGLContext();
    const std::vector<std::string> names = GlarnVideoMemory::AvailableGPUNames();
    ASSERT_FALSE(names.empty());
    const auto adapters = kesp::platform::DisplayAdapters();
    if (!adapters.empty()) {
        ASSERT_EQ(names.size(), adapters.size());
        for (std::size_t i = 0; i < adapters.size(); ++i)
            EXPECT_EQ(names[i], adapters[i].description);
    } else {
        EXPECT_EQ(
            names.front(),
            reinterpret_cast<const char*>(QOpenGLContext::currentContext()->functions()->glGetString(GL_RENDERER)));
    }
}

// Frame buffers, textures, reflection and shadow maps against the card's limits and a known
// video memory of 64 MB: a table of sizes with the answer worked out by hand.
TEST(GlarnVideoMemory, BufferAndTextureSupport)
{
    zdtest::SharedGLContext();
    ASSERT_TRUE(GlarnOpenGLInfo::InitializeOpenGLInfo(0));
    const int maxW = GlarnOpenGLInfo::MaxTextureWidth();
    const int maxH = GlarnOpenGLInfo::MaxTextureHeight();
    GLint maxCube = 0;
    QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &maxCube);
    ASSERT_GT(maxW, 0);
    ASSERT_GT(maxCube, 0);

    // Video memory unknown: only the card's sizes bound.
    EXPECT_TRUE(GlarnOpenGLInfo::IsBufferSupported(4, maxW, maxH, 1002));
    EXPECT_FALSE(GlarnOpenGLInfo::IsBufferSupported(0, maxW + 1, 1080, 1000));
    EXPECT_FALSE(GlarnOpenGLInfo::IsBufferSupported(0, 0, 1080, 1000));
    EXPECT_TRUE(GlarnOpenGLInfo::IsTextureSupported(maxW, maxH, 1002));
    EXPECT_FALSE(GlarnOpenGLInfo::IsTextureSupported(maxW, maxH + 1, 1000));
    EXPECT_FALSE(GlarnOpenGLInfo::IsTextureSupported(-1, 16, 1000));
    EXPECT_TRUE(GlarnOpenGLInfo::IsReflectionMapSupported(maxCube, 1002));
    EXPECT_FALSE(GlarnOpenGLInfo::IsReflectionMapSupported(maxCube + 1, 1000));
    EXPECT_TRUE(GlarnOpenGLInfo::IsShadowMapSupported(std::min(maxW, maxH)));
    EXPECT_FALSE(GlarnOpenGLInfo::IsShadowMapSupported(std::min(maxW, maxH) + 1));
    EXPECT_FALSE(GlarnOpenGLInfo::IsShadowMapSupported(0));

    // 64 MB: a frame buffer takes about six frames plus one per sample; textures half of it.
    ASSERT_TRUE(GlarnOpenGLInfo::InitializeOpenGLInfo(64));
    struct Row {
        const char* what;
        bool supported;
        bool expected;
    };
    const Row rows[] = {
        {"1080p RGBA8, no antialiasing: 6 x 7.9 MB", GlarnOpenGLInfo::IsBufferSupported(0, 1920, 1080, 1000), true},
        {"1080p RGBA8, 4x: 9 x 7.9 MB", GlarnOpenGLInfo::IsBufferSupported(1, 1920, 1080, 1000), false},
        {"720p RGBA16F, 4x: 9 x 7.0 MB", GlarnOpenGLInfo::IsBufferSupported(1, 1280, 720, 1001), true},
        {"720p RGBA32F, no antialiasing: 6 x 14.1 MB", GlarnOpenGLInfo::IsBufferSupported(0, 1280, 720, 1002), false},
        {"2048^2 RGBA8 texture: 16 MB", GlarnOpenGLInfo::IsTextureSupported(2048, 2048, 1000), true},
        {"2048^2 RGBA32F texture: 64 MB", GlarnOpenGLInfo::IsTextureSupported(2048, 2048, 1002), false},
        {"1024 reflection map RGBA8: 24 MB", GlarnOpenGLInfo::IsReflectionMapSupported(1024, 1000), true},
        {"1024 reflection map RGBA16F: 48 MB", GlarnOpenGLInfo::IsReflectionMapSupported(1024, 1001), false},
        {"2048 shadow map: 16 MB", GlarnOpenGLInfo::IsShadowMapSupported(2048), true},
        {"4096 shadow map: 64 MB", GlarnOpenGLInfo::IsShadowMapSupported(std::min(4096, maxW)), maxW < 4096},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.supported, row.expected) << row.what;
    ASSERT_TRUE(GlarnOpenGLInfo::InitializeOpenGLInfo(0));
}

// The antialiasing modes offered follow the card's sample count; coverage-sampled modes only
// with the driver's coverage sampling.
TEST(GlarnVideoMemory, SupportedAntialiasingModes)
{
    zdtest::SharedGLContext();
    ASSERT_TRUE(GlarnOpenGLInfo::InitializeOpenGLInfo(0));
    QOpenGLContext* context = QOpenGLContext::currentContext();
    GLint maxSamples = 0;
    context->functions()->glGetIntegerv(0x8D57 /* GL_MAX_SAMPLES */, &maxSamples);
    const bool coverage = context->hasExtension("GL_NV_framebuffer_multisample_coverage");
    std::vector<QvAntialiasingMode> expected{QvAntialiasingMode::None};
    for (const auto& [mode, samples] :
         std::vector<std::pair<QvAntialiasingMode, int>>{{QvAntialiasingMode::MSAA4x, 4},
                                                         {QvAntialiasingMode::MSAA8x, 8},
                                                         {QvAntialiasingMode::MSAA16x, 16},
                                                         {QvAntialiasingMode::MSAA32x, 32}})
        if (samples <= maxSamples)
            expected.push_back(mode);
    const auto modes = GlarnOpenGLInfo::GPUSupportedAntialiasingModes();
    if (!coverage) {
        EXPECT_EQ(modes, expected);
    } else {
        ASSERT_GE(modes.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), modes.begin()));
    }
    EXPECT_GE(maxSamples, 4) << "Mesa offers 4x multisampling";
}
