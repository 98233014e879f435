/*
 * Runs a real GlarnThread behind a RenderManager and checks which jobs run, in what order and on
 * which thread. Each job writes its number and current thread to a shared journal under the mutex,
 * then releases a semaphore that the test waits on. Jobs are refused before the two set-up calls
 * on the thread and again after Stop.
 */
#include "support/GLTestContext.h"

#include "engines/ledra/media/MediaPath.h"
#include "render/GlarnJob.h"
#include "render/GlarnThread.h"
#include "render/RenderManager.h"

#include <QCoreApplication>
#include <QImage>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kesp::ui::viewer;

namespace {

/// Records where and in which order jobs ran.
struct Journal {
    QMutex mutex;
    std::vector<std::pair<int, QThread*>> runs;
    QSemaphore done;
};

class RecordingJob : public GenericJob {
public:
    RecordingJob(Journal& journal, int number)
        : m_journal(journal)
        , m_number(number)
    {
    }
    void Run(const std::shared_ptr<kesp::glarn::Glarn>&) override
    {
        {
            QMutexLocker lock(&m_journal.mutex);
            m_journal.runs.emplace_back(m_number, QThread::currentThread());
        }
        // Released after the entry is written, so five acquired permits mean five complete
        // entries.
        m_journal.done.release();
    }

private:
    Journal& m_journal;
    int m_number;
};

} // namespace

TEST(GlarnThread, RunsJobsInPostingOrderOnTheRenderThread)
{
    Journal journal;
    auto thread = std::make_shared<GlarnThread>(zdtest::SharedGLContext(), nullptr, false);
    const RenderManager manager(thread);
    EXPECT_FALSE(manager.AddJob(std::make_shared<RecordingJob>(journal, 0))) << "no render thread runs yet";

    thread->SetOfflineMediaImage(QImage());
    thread->SetPluginManager(nullptr);
    EXPECT_TRUE(manager.AddJob(std::make_shared<RecordingJob>(journal, 1)));
    for (int i = 2; i <= 5; ++i)
        EXPECT_TRUE(manager.AddJob(std::make_shared<RecordingJob>(journal, i)));
    manager.RemovePixelData(kesp::ledra::MediaPath::CreateFilePath(L"/media/clip.mp4"));
    manager.RemoveModel3DAsset(qvtl::QvID::Generate(), 3);
    // Waits ten seconds at most. Job 0 was refused and releases nothing, so the five permits
    // belong to jobs 1 to 5.
    ASSERT_TRUE(journal.done.tryAcquire(5, 10000));

    QMutexLocker lock(&journal.mutex);
    ASSERT_EQ(journal.runs.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(journal.runs[i].first, i + 1);
        EXPECT_EQ(journal.runs[i].second, journal.runs[0].second);
        // Equal threads alone would also fit jobs run directly inside AddJob, so the application's
        // thread is ruled out as well.
        EXPECT_NE(journal.runs[i].second, QCoreApplication::instance()->thread());
    }
    lock.unlock();

    thread->Stop();
    EXPECT_FALSE(manager.AddJob(std::make_shared<RecordingJob>(journal, 6))) << "a stopped thread drops jobs";
    EXPECT_FALSE(RenderManager().AddJob(std::make_shared<RemoveAllJob>())) << "a manager without a thread drops jobs";
}
