/*
 * Records which surface and context a thread has current, and switches between such records. A
 * scoped switch captures the current pair, goes to its target through MakeCurrentIfNeeded, and
 * takes the same route back in its destructor. MakeCurrentIfNeeded skips needless switches and
 * finishes the work of the context being left; MakeCurrent does the retrying.
 */
#include "qvtl/gl/QvRenderContext.h"

#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvRenderContextSwitch.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>

#include <mutex>
#include <stdexcept>
#include <string>

namespace qvtl::gl {
namespace {

std::mutex g_hookMutex;
QvRenderContext::MakeCurrentFunction g_makeCurrent;

bool CallMakeCurrent(QOpenGLContext* context, QSurface* surface)
{
    QvRenderContext::MakeCurrentFunction hook;
    {
        // The hook is copied under the lock and called outside it, so a slow switch blocks no
        // other thread and a hook may itself replace the hook.
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_makeCurrent;
    }
    return hook ? hook(context, surface) : context->makeCurrent(surface);
}

} // namespace

QvRenderContextCounters& ThreadRenderContextCounters()
{
    // Each thread has its own counters, so they need no lock; the reference is valid until that
    // thread ends.
    thread_local QvRenderContextCounters counters;
    return counters;
}

QvRenderContext::QvRenderContext()
{
    m_context = QOpenGLContext::currentContext();
    m_surface = m_context ? m_context->surface() : nullptr;
}

QvRenderContext::QvRenderContext(QSurface* surface, QOpenGLContext* context, bool owned)
    : m_surface(surface)
    , m_context(context)
    , m_owned(owned)
{
}

QvRenderContext::~QvRenderContext()
{
    if (m_owned)
        delete m_context;
}

std::shared_ptr<QvRenderContext> QvRenderContext::Current() { return std::make_shared<QvRenderContext>(); }

void QvRenderContext::SetMakeCurrentFunctionForTesting(MakeCurrentFunction function)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_makeCurrent = std::move(function);
}

void QvRenderContext::MakeCurrent() const
{
    // MakeCurrentIfNeeded turns away records without a context, so through it only a record with a
    // context but no surface gets here.
    if (!m_surface || !m_context) {
        if (QOpenGLContext* current = QOpenGLContext::currentContext())
            current->doneCurrent();
        return;
    }
    // The waits grow from 1 to 30 ms, so a complete failure sleeps for at least about 465 ms (1 +
    // 2 + ... + 30).
    for (int attempt = 1; attempt <= 30; ++attempt) {
        ++ThreadRenderContextCounters().makeCurrentAttempts;
        const bool done = CallMakeCurrent(m_context, m_surface);
        QThread::msleep(static_cast<unsigned long>(attempt));
        if (done)
            return;
    }
    // The platform gives no system error code for a failed switch.
    throw std::runtime_error("Unable to set current GL context (" + std::to_string(0) + ")");
}

void MakeCurrentIfNeeded(const std::shared_ptr<QvRenderContext>& record)
{
    if (!record || !record->Context())
        return;
    QOpenGLContext* current = QOpenGLContext::currentContext();
    // The surface is compared too, because the same context on another surface still needs a
    // switch.
    if (current == record->Context() && current->surface() == record->Surface())
        return;
    try {
        // This must precede the switch, since GL calls and error reads act on the current context.
        // An error thrown here ends in the catch below, and the switch is not made.
        if (current) {
            ++ThreadRenderContextCounters().flushes;
            QOpenGLFunctions* f = current->functions();
            f->glFlush();
            CheckGLError();
            f->glFinish();
            CheckGLError();
        }
        record->MakeCurrent();
    } catch (...) {
        // Callers go on in the context they had.
    }
}

QvRenderContextSwitch::QvRenderContextSwitch(std::shared_ptr<QvRenderContext> target)
    : m_target(std::move(target))
    , m_previous(QvRenderContext::Current())
{
    MakeCurrentIfNeeded(m_target);
}

QvRenderContextSwitch::~QvRenderContextSwitch()
{
    // Failures are swallowed inside, so this cannot throw while an exception unwinds. The records
    // are released afterwards, because dropping the last reference to an owning one deletes its
    // context.
    MakeCurrentIfNeeded(m_previous);
    m_previous.reset();
    m_target.reset();
}

} // namespace qvtl::gl
