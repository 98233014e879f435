#pragma once

#include <atomic>
#include <memory>

namespace kesp::ledra {

/// The plain values of a model object, shared by its copies until one of them changes
/// (copy on write). Copying a holder shares the block; `Mutable` gives the holder a block
/// of its own first when another holder still shares it.
///
/// Threads: holders on different threads may share a block; each thread reads and changes
/// only its own holders. A block is written only while its holder is its one owner, which
/// no other thread can become without copying from that holder on the owning thread.
template <typename T>
class SharedData {
public:
    SharedData()
        : m_data(std::make_shared<T>())
    {
    }

    const T& operator*() const { return *m_data; }
    const T* operator->() const { return m_data.get(); }

    T& Mutable()
    {
        if (m_data.use_count() > 1)
            m_data = std::make_shared<T>(*m_data);
        else
            std::atomic_thread_fence(std::memory_order_acquire); // after another thread let go of the block
        return *m_data;
    }

    /// True while both holders share one block (neither changed since one was copied from the other).
    bool SharesWith(const SharedData& other) const { return m_data == other.m_data; }

private:
    std::shared_ptr<T> m_data;
};

} // namespace kesp::ledra
