#include "render/GlarnThread.h"

#include "render/GlarnJob.h"

namespace kesp::ui::viewer {

GlarnThread::GlarnThread() = default;

GlarnThread::~GlarnThread() { Stop(); }

void GlarnThread::Stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_jobs.clear();
        m_wake.wakeAll();
    }
    wait();
}

bool GlarnThread::AddJob(const std::shared_ptr<GlarnJob>& job)
{
    QMutexLocker lock(&m_mutex);
    if (!job || !m_running || m_stopping)
        return false;
    m_jobs.push_back(job);
    m_wake.wakeAll();
    return true;
}

void GlarnThread::run()
{
    QMutexLocker lock(&m_mutex);
    m_running = true;
    for (;;) {
        while (m_jobs.empty() && !m_stopping)
            m_wake.wait(&m_mutex);
        if (m_stopping)
            break;
        const std::shared_ptr<GlarnJob> job = m_jobs.front();
        m_jobs.pop_front();
        lock.unlock();
        if (job->Kind() != AbstractJob::Kind_ConcurrentRender)
            job->Execute(m_engine);
        lock.relock();
    }
    m_running = false;
}

} // namespace kesp::ui::viewer
