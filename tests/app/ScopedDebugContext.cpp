/*
 * Binds a debug-format context to an offscreen surface and notes in one flag whether that worked.
 */
#include "ScopedDebugContext.h"

#include "app/OpenGLStartup.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

struct ScopedDebugContext::Data {
    QOpenGLContext context;
    QOffscreenSurface surface;
    // Stays false if create() or makeCurrent() fails.
    bool current = false;
};

ScopedDebugContext::ScopedDebugContext()
    : m_data(std::make_unique<Data>())
{
    m_data->context.setFormat(kesp::ui::common::DefaultSurfaceFormat(true));
    if (!m_data->context.create())
        return;
    // Uses the format the context really got, so that the two stay compatible.
    m_data->surface.setFormat(m_data->context.format());
    m_data->surface.create();
    m_data->current = m_data->context.makeCurrent(&m_data->surface);
}

ScopedDebugContext::~ScopedDebugContext()
{
    // Unbinds before the members are destroyed.
    if (m_data->current)
        m_data->context.doneCurrent();
}

bool ScopedDebugContext::IsCurrent() const { return m_data->current; }

bool ScopedDebugContext::IsDebugContext() const
{
    return m_data->context.format().testOption(QSurfaceFormat::DebugContext);
}
