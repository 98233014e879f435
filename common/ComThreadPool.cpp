#include "common/ComThreadPool.h"

#include "platform/ComInit.h"

#include <QDebug>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kesp::ui::common {
namespace {

std::mutex g_hookMutex;
std::function<unsigned()> g_concurrencyHook;

unsigned ReportedConcurrency()
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return g_concurrencyHook ? g_concurrencyHook() : std::thread::hardware_concurrency();
}

struct Job {
    std::function<int()> run;
    std::promise<int> result;
};

} // namespace

struct ComThreadPool::Private {
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wakeUp;
    bool stop = false;
    std::deque<Job> jobs;
    std::size_t threadCount = DefaultThreadCount(ReportedConcurrency());
};

ComThreadPool::ComThreadPool()
    : d(std::make_unique<Private>())
{
}

ComThreadPool::~ComThreadPool()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stop = true;
    }
    d->wakeUp.notify_all();
    for (std::thread& thread : d->threads) {
        if (thread.joinable())
            thread.join();
    }
}

void ComThreadPool::SetThreadCount(std::size_t count) { d->threadCount = count; }

std::size_t ComThreadPool::ThreadCount() const { return d->threadCount; }

std::size_t ComThreadPool::StartedThreads() const { return d->threads.size(); }

std::size_t ComThreadPool::DefaultThreadCount(unsigned reported) { return reported == 0 ? 4 : reported; }

void ComThreadPool::SetHardwareConcurrencyHook(std::function<unsigned()> hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_concurrencyHook = std::move(hook);
}

std::future<int> ComThreadPool::Enqueue(std::function<int()> job)
{
    if (!job)
        return {};
    if (d->threads.empty()) {
        const std::size_t count = std::max<std::size_t>(d->threadCount, 1);
        d->threads.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            d->threads.emplace_back([this] { WorkerLoop(); });
    }
    std::future<int> future;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->jobs.push_back(Job{std::move(job), {}});
        future = d->jobs.back().result.get_future();
    }
    d->wakeUp.notify_one();
    return future;
}

void ComThreadPool::WorkerLoop()
{
    const bool com = platform::ComInit::Initialize();
    if (!com)
        qWarning() << "A worker thread could not initialize COM; it fails the jobs it takes";
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(d->mutex);
            d->wakeUp.wait(lock, [this] { return d->stop || !d->jobs.empty(); });
            if (d->jobs.empty())
                break;
            job = std::move(d->jobs.front());
            d->jobs.pop_front();
        }
        if (!com) {
            job.result.set_exception(std::make_exception_ptr(std::runtime_error("COM not initialized")));
            continue;
        }
        try {
            job.result.set_value(job.run());
        } catch (...) {
            job.result.set_exception(std::current_exception());
        }
    }
    if (com)
        platform::ComInit::Uninitialize();
}

ComThreadPool& ComThreadPool::Instance()
{
    static ComThreadPool pool;
    return pool;
}

} // namespace kesp::ui::common
