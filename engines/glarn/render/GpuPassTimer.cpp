/*
 * One query object, made once and reused, times each span; without timer queries its name stays 0
 * and the calls do nothing.
 */
#include <GL/glew.h>

#include "engines/glarn/render/GpuPassTimer.h"

namespace kesp::glarn {

bool GpuPassTimer::Available() { return GLEW_VERSION_3_3 || GLEW_ARB_timer_query; }

GpuPassTimer::GpuPassTimer()
{
    if (Available())
        glGenQueries(1, &m_query);
}

GpuPassTimer::~GpuPassTimer()
{
    if (m_query) {
        if (m_open)
            glEndQuery(GL_TIME_ELAPSED);
        glDeleteQueries(1, &m_query);
    }
}

void GpuPassTimer::Begin()
{
    // A repeated Begin is ignored, so the span still runs from the first.
    if (!m_query || m_open)
        return;
    glBeginQuery(GL_TIME_ELAPSED, m_query);
    m_open = true;
}

double GpuPassTimer::End()
{
    if (!m_open)
        return 0.0;
    glEndQuery(GL_TIME_ELAPSED);
    m_open = false;
    GLuint64 nanoseconds = 0;
    glGetQueryObjectui64v(m_query, GL_QUERY_RESULT, &nanoseconds);
    // Nanoseconds to milliseconds: 2500000 gives 2.5.
    return static_cast<double>(nanoseconds) / 1.0e6;
}

} // namespace kesp::glarn
