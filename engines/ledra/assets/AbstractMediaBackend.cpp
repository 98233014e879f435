/*
 * Keeps the process-wide media backend behind a mutex, so Default and SetDefault may be called
 * from different threads.
 */
#include "engines/ledra/assets/AbstractMediaBackend.h"

#include <mutex>

namespace kesp::ledra {

namespace {

std::mutex& DefaultMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<AbstractMediaBackend>& DefaultBackend()
{
    static std::shared_ptr<AbstractMediaBackend> backend;
    return backend;
}

} // namespace

std::shared_ptr<AbstractMediaBackend> AbstractMediaBackend::Default()
{
    std::lock_guard<std::mutex> lock(DefaultMutex());
    // The pointer is copied under the lock, so a caller's backend stays alive after a later
    // SetDefault.
    return DefaultBackend();
}

void AbstractMediaBackend::SetDefault(const std::shared_ptr<AbstractMediaBackend>& backend)
{
    std::lock_guard<std::mutex> lock(DefaultMutex());
    DefaultBackend() = backend;
}

} // namespace kesp::ledra
