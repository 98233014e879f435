#pragma once

#include <cstddef>
#include <cstdint>

namespace kesp::platform {

/// Another process's memory and shared-memory descriptors, for buffers a peer process names.
class ProcessMemory {
public:
    static int CurrentProcessId();
    /// The process id of a process descriptor (pidfd); 0 when it cannot be told.
    static int ProcessIdOfDescriptor(int processFd);

    /// Copies `size` bytes from `address` in the process; true when all of them were copied.
    static bool Read(int processId, std::uint64_t address, void* buffer, std::size_t size);
    /// Copies `size` bytes to `address` in the process; true when all of them were copied.
    static bool Write(int processId, std::uint64_t address, const void* buffer, std::size_t size);

    /// The process's descriptor `fd`, taken into this process (a new descriptor); -1 on failure.
    static int TakeDescriptor(int processId, int fd);
    /// The size of the file behind a descriptor; -1 when it cannot be told.
    static std::int64_t DescriptorSize(int fd);
    /// A shared mapping of the first `length` bytes of `fd`; null on failure. Access: 2 write,
    /// 4 read.
    static void* Map(int fd, std::size_t length, unsigned access);
    static void Unmap(void* address, std::size_t length);
    /// A new anonymous shared-memory file of `size` bytes; -1 on failure.
    static int CreateSharedMemory(std::size_t size);
    static void CloseDescriptor(int fd);
};

} // namespace kesp::platform
