/*
 * Moves the test thread between the shared GL context and a second context that shares its
 * objects, and checks what each move costs and leaves behind. A QvRenderContext record ties a
 * surface to a context and may own the context; a QvRenderContextSwitch makes a record current for
 * a scope and then goes back. The tests begin with SharedGLContext() and rely on its context being
 * current afterwards, so those that leave another state call it again at the end. Counters are
 * compared with a copy taken beforehand.
 */
#include "support/GLTestContext.h"

#include "qvtl/gl/QvRenderContext.h"
#include "qvtl/gl/QvRenderContextSwitch.h"

#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

using namespace qvtl::gl;

namespace {

// A second context sharing objects with the editor's shared one, as the render thread has.
struct SecondContext {
    // The share context has to be set before create(), since it takes effect there. The surface
    // takes the format the created context really has, and the record is made last because it
    // receives both.
    SecondContext()
    {
        auto shared = zdtest::SharedGLContext();
        context = new QOpenGLContext;
        context->setFormat(shared->Context()->format());
        context->setShareContext(shared->Context());
        EXPECT_TRUE(context->create());
        surface.setFormat(context->format());
        surface.create();
        record = std::make_shared<QvRenderContext>(&surface, context, true);
    }
    // The context is released if still current, then deleted by its record while the surface is
    // still alive.
    ~SecondContext()
    {
        if (QOpenGLContext::currentContext() == context)
            context->doneCurrent();
        record.reset();
    }
    // Owned by the record once that exists, so it must not be deleted here.
    QOpenGLContext* context = nullptr;
    QOffscreenSurface surface;
    std::shared_ptr<QvRenderContext> record;
};

// A separate record for the shared context that does not own it, so dropping the record leaves the
// context alive.
std::shared_ptr<QvRenderContext> SharedRecord()
{
    auto shared = zdtest::SharedGLContext();
    return std::make_shared<QvRenderContext>(shared->Context()->surface(), shared->Context(), false);
}

// Puts the real function back on any way out of the scope, a failed assertion included, so later
// tests do not inherit the replacement.
class RestoreMakeCurrent {
public:
    ~RestoreMakeCurrent() { QvRenderContext::SetMakeCurrentFunctionForTesting(nullptr); }
};

} // namespace

TEST(RenderContextSwitch, EmptyOrAlreadyCurrentRecordsNeitherFlushNorSwitch)
{
    auto shared = zdtest::SharedGLContext();
    const QvRenderContextCounters before = ThreadRenderContextCounters();
    // Four cases that need no switch: a record without a context, a null pointer, the current
    // record, and another record of the current context. The last shows that contexts are
    // compared, not records.
    MakeCurrentIfNeeded(std::make_shared<QvRenderContext>(nullptr, nullptr, false));
    MakeCurrentIfNeeded(nullptr);
    MakeCurrentIfNeeded(QvRenderContext::Current());
    MakeCurrentIfNeeded(SharedRecord());
    EXPECT_EQ(QOpenGLContext::currentContext(), shared->Context());
    EXPECT_EQ(ThreadRenderContextCounters().flushes, before.flushes);
    EXPECT_EQ(ThreadRenderContextCounters().makeCurrentAttempts, before.makeCurrentAttempts);
}

TEST(RenderContextSwitch, GuardSwitchesOnceAndRestoresAlsoOnExceptions)
{
    auto shared = zdtest::SharedGLContext();
    SecondContext second;
    const QvRenderContextCounters before = ThreadRenderContextCounters();
    {
        QvRenderContextSwitch guard(second.record);
        EXPECT_EQ(QOpenGLContext::currentContext(), second.context);
        EXPECT_EQ(ThreadRenderContextCounters().flushes, before.flushes + 1);
        EXPECT_EQ(ThreadRenderContextCounters().makeCurrentAttempts, before.makeCurrentAttempts + 1);
    }
    EXPECT_EQ(QOpenGLContext::currentContext(), shared->Context());
    // Unwinding destroys the guard before the handler is entered, so the shared context must be
    // back by then.
    try {
        QvRenderContextSwitch guard(second.record);
        EXPECT_EQ(QOpenGLContext::currentContext(), second.context);
        throw std::runtime_error("leaving");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QOpenGLContext::currentContext(), shared->Context());
    {
        // An empty target keeps the current context.
        QvRenderContextSwitch guard(std::make_shared<QvRenderContext>());
        EXPECT_EQ(QOpenGLContext::currentContext(), shared->Context());
    }
}

TEST(RenderContextSwitch, ATextureWrittenInOneContextReadsCompleteInTheOther)
{
    auto shared = zdtest::SharedGLContext();
    SecondContext second;
    const int size = 64;
    std::vector<std::uint32_t> pixels(size * size);
    // Scatters the values so that missing or shifted pixels show: i = 1 gives 0xFF9E3779. The top
    // byte is forced to 0xFF.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    GLuint texture = 0;
    {
        QvRenderContextSwitch guard(second.record);
        QOpenGLFunctions* f = second.context->functions();
        f->glGenTextures(1, &texture);
        f->glBindTexture(GL_TEXTURE_2D, texture);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        f->glBindTexture(GL_TEXTURE_2D, 0);
        // No explicit flush: leaving the context finishes its work.
    }
    ASSERT_EQ(QOpenGLContext::currentContext(), shared->Context());
    QOpenGLFunctions* f = shared->Context()->functions();
    // Textures are shared between the two contexts but framebuffer objects are not, so this one is
    // made in the context that reads. Attaching the texture lets glReadPixels fetch its pixels.
    GLuint frameBuffer = 0;
    f->glGenFramebuffers(1, &frameBuffer);
    f->glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<std::uint32_t> back(pixels.size());
    f->glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    f->glDeleteFramebuffers(1, &frameBuffer);
    f->glDeleteTextures(1, &texture);
    EXPECT_EQ(back, pixels);
    CheckGLError();
}

TEST(RenderContextSwitch, OwningRecordsDeleteTheirContextOthersDoNot)
{
    auto shared = zdtest::SharedGLContext();
    {
        auto record = QvRenderContext::Current();
        EXPECT_EQ(record->Context(), shared->Context());
        EXPECT_FALSE(record->Owned());
    }
    EXPECT_TRUE(shared->Context()->isValid());
    // A QPointer turns null when its object is deleted, so it can be asked after the record is
    // gone.
    QPointer<QOpenGLContext> watch;
    {
        SecondContext second;
        watch = second.context;
        EXPECT_TRUE(second.record->Owned());
    }
    EXPECT_TRUE(watch.isNull());
}

TEST(RenderContextSwitch, MakeCurrentRetriesThirtyTimesThenReportsTheFailure)
{
    zdtest::SharedGLContext();
    RestoreMakeCurrent restore;
    SecondContext second;
    int calls = 0;
    // Stands in for the real call and fails each time, so the count gives the number of tries.
    QvRenderContext::SetMakeCurrentFunctionForTesting([&](QOpenGLContext*, QSurface*) {
        ++calls;
        return false;
    });
    QElapsedTimer timer;
    timer.start();
    try {
        second.record->MakeCurrent();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to set current GL context (0)");
    }
    EXPECT_EQ(calls, 30);
    // The thirty tries must take at least 465 ms together, which is 1 + 2 + ... + 30. Just a lower
    // bound is checked, as a wait may last longer than asked.
    EXPECT_GE(timer.elapsed(), 465);

    // MakeCurrentIfNeeded swallows the failure and the shared context stays current.
    auto shared = zdtest::SharedGLContext();
    MakeCurrentIfNeeded(second.record);
    EXPECT_EQ(QOpenGLContext::currentContext(), shared->Context());

    // A switch that succeeds at once still waits 1 ms.
    calls = 0;
    QvRenderContext::SetMakeCurrentFunctionForTesting(nullptr);
    timer.restart();
    second.record->MakeCurrent();
    // Nanoseconds are used because elapsed() counts whole milliseconds, too coarse for a limit of
    // 1 ms.
    EXPECT_GE(timer.nsecsElapsed(), 1000000);
    EXPECT_EQ(QOpenGLContext::currentContext(), second.context);
    zdtest::SharedGLContext();
}

TEST(RenderContextSwitch, ARecordWithoutSurfaceReleasesTheCurrentContext)
{
    zdtest::SharedGLContext();
    // Called directly, an empty record leaves no context current, whereas MakeCurrentIfNeeded
    // ignores such a record.
    QvRenderContext(nullptr, nullptr, false).MakeCurrent();
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    zdtest::SharedGLContext();
}
