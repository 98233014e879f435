#include "app/OpenGLStartup.h"
#include "common/graphics/GpuChecks.h"
#include "common/graphics/KespRenderContext.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvRenderContext.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPointer>
#include <QSurfaceFormat>
#include <gtest/gtest.h>

#include <sstream>

using namespace kesp::ui::common;

namespace {

// As at start-up, the default format is set before the application object exists (the
// test program's main creates it after static initialisation).
const bool g_formatSet = [] {
    ApplyOpenGLApplicationSettings(false);
    return true;
}();

// One shared context for the whole program, as in the editor; released while the
// application object still exists.
class SharedContextEnvironment : public ::testing::Environment {
public:
    void TearDown() override { context.reset(); }
    std::shared_ptr<KespRenderContext> context;
};

SharedContextEnvironment* const g_environment =
    static_cast<SharedContextEnvironment*>(::testing::AddGlobalTestEnvironment(new SharedContextEnvironment));

std::shared_ptr<KespRenderContext> SharedContext()
{
    if (!g_environment->context)
        g_environment->context = KespRenderContext::Create(false);
    return g_environment->context;
}

} // namespace

TEST(RenderContext, DefaultFormatAsksForCoreProfile32)
{
    const QSurfaceFormat format = DefaultSurfaceFormat(false);
    EXPECT_EQ(format.majorVersion(), 3);
    EXPECT_EQ(format.minorVersion(), 2);
    EXPECT_EQ(format.profile(), QSurfaceFormat::CoreProfile);
    EXPECT_EQ(format.swapInterval(), 0);
    EXPECT_FALSE(format.testOption(QSurfaceFormat::DebugContext));
    EXPECT_TRUE(DefaultSurfaceFormat(true).testOption(QSurfaceFormat::DebugContext));
}

TEST(RenderContext, CreatesAHiddenCurrentCoreContextThatReportsItsCapabilities)
{
    auto context = SharedContext();
    ASSERT_TRUE(context);
    QOpenGLContext* gl = context->Context();
    ASSERT_NE(gl, nullptr);
    ASSERT_TRUE(gl->isValid());
    EXPECT_FALSE(context->Widget()->isVisible());
    EXPECT_EQ(context->Widget()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(context->Widget()->windowFlags() & Qt::WindowTransparentForInput);

    context->MakeCurrent();
    EXPECT_EQ(QOpenGLContext::currentContext(), gl);
    EXPECT_TRUE(context->GlewInitialized());

    const QSurfaceFormat actual = gl->format();
    EXPECT_TRUE(IsUsableContextFormat(actual)) << actual.majorVersion() << "." << actual.minorVersion();
    EXPECT_EQ(actual.profile(), QSurfaceFormat::CoreProfile);
    EXPECT_TRUE(QOpenGLContext::areSharing(gl, QOpenGLContext::globalShareContext()));

    const OpenGLCapabilities caps = ReadOpenGLCapabilities();
    std::cout << "Renderer: " << caps.renderer << "\nVersion: " << caps.version << "\n";
    EXPECT_FALSE(caps.renderer.empty());
    EXPECT_GE(caps.glMajor, 3);
    EXPECT_GT(caps.glslMajor, 0);
    EXPECT_GE(caps.maxTextureSize, 4096);
    EXPECT_GE(caps.maxDrawBuffers, 2);
    std::ostringstream report;
    EXPECT_TRUE(IsOpenGLSufficient(caps, report)) << report.str();
    EXPECT_NE(report.str().find("OpenGL version: "), std::string::npos);
    EXPECT_NE(report.str().find("Bits per pixel: 32"), std::string::npos);
    EXPECT_TRUE(IsGpuSupported(caps.renderer)) << caps.renderer;
    EXPECT_EQ(KnownGpuCategory(), GpuCategory(caps.renderer));
}

TEST(RenderContext, CreateLeavesItsContextCurrentAndLoadsGlewWhenAsked)
{
    auto shared = SharedContext();
    {
        auto second = KespRenderContext::Create(true);
        ASSERT_NE(second->Context(), nullptr);
        EXPECT_EQ(QOpenGLContext::currentContext(), second->Context());
        EXPECT_TRUE(second->GlewInitialized());
        EXPECT_TRUE(QOpenGLContext::areSharing(second->Context(), shared->Context()));
        EXPECT_FALSE(second->Widget()->isVisible());
    }
    auto third = KespRenderContext::Create(false);
    EXPECT_FALSE(third->GlewInitialized());
    third->MakeCurrent();
    EXPECT_TRUE(third->GlewInitialized());
    third.reset();
    shared->MakeCurrent();
    EXPECT_EQ(QOpenGLContext::currentContext(), shared->Context());
}

TEST(RenderContext, ContextsBelow32AreNotUsable)
{
    struct Row {
        int major, minor;
        QSurfaceFormat::OpenGLContextProfile profile;
        bool usable;
    };
    const Row rows[] = {
        {3, 2, QSurfaceFormat::CoreProfile, true},           {4, 5, QSurfaceFormat::CoreProfile, true},
        {4, 5, QSurfaceFormat::CompatibilityProfile, true},  {3, 1, QSurfaceFormat::NoProfile, false},
        {3, 0, QSurfaceFormat::CompatibilityProfile, false}, {2, 1, QSurfaceFormat::NoProfile, false},
    };
    for (const Row& row : rows) {
        QSurfaceFormat format;
        format.setVersion(row.major, row.minor);
        format.setProfile(row.profile);
        EXPECT_EQ(IsUsableContextFormat(format), row.usable) << row.major << "." << row.minor;
    }
    QSurfaceFormat es;
    es.setRenderableType(QSurfaceFormat::OpenGLES);
    es.setVersion(3, 2);
    EXPECT_FALSE(IsUsableContextFormat(es));
}

TEST(RenderContext, LaterContextsShareItsObjects)
{
    auto context = SharedContext();
    context->MakeCurrent();
    QOpenGLFunctions* f = context->Context()->functions();
    GLuint texture = 0;
    f->glGenTextures(1, &texture);
    f->glBindTexture(GL_TEXTURE_2D, texture);
    f->glBindTexture(GL_TEXTURE_2D, 0);
    f->glFlush();

    QOpenGLContext other;
    other.setFormat(DefaultSurfaceFormat(false));
    other.setShareContext(context->Context());
    ASSERT_TRUE(other.create());
    EXPECT_TRUE(QOpenGLContext::areSharing(&other, context->Context()));
    QOffscreenSurface surface;
    surface.setFormat(other.format());
    surface.create();
    ASSERT_TRUE(other.makeCurrent(&surface));
    EXPECT_TRUE(other.functions()->glIsTexture(texture));
    other.doneCurrent();

    // MakeCurrent finishes whatever is current, then returns to the shared context.
    ASSERT_TRUE(other.makeCurrent(&surface));
    context->MakeCurrent();
    EXPECT_EQ(QOpenGLContext::currentContext(), context->Context());
    f->glDeleteTextures(1, &texture);
    qvtl::gl::CheckGLError();
}

TEST(RenderContext, RecordCapturesTheCurrentContextWithoutOwningIt)
{
    auto context = SharedContext();
    context->MakeCurrent();
    {
        qvtl::gl::QvRenderContext record;
        EXPECT_EQ(record.Context(), context->Context());
        EXPECT_NE(record.Surface(), nullptr);
        EXPECT_FALSE(record.Owned());
    }
    EXPECT_TRUE(context->Context()->isValid());

    auto* owned = new QOpenGLContext;
    QPointer<QOpenGLContext> watch(owned);
    {
        qvtl::gl::QvRenderContext record(nullptr, owned, true);
    }
    EXPECT_TRUE(watch.isNull());
}
