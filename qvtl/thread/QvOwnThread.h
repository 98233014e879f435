#pragma once

#include <future>
#include <system_error>

namespace qvtl::thread {

/// Starts `job()` on a thread of its own. When no thread can be started the job runs here,
/// before this returns. Either way the future tells when the job is done.
template <class Job>
std::future<void> StartOnOwnThread(const Job& job)
{
    try {
        return std::async(std::launch::async, job);
    } catch (const std::system_error&) {
        job();
        std::promise<void> done;
        done.set_value();
        return done.get_future();
    }
}

} // namespace qvtl::thread
