#include "platform/ProcessMemory.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace kesp::platform {

int ProcessMemory::CurrentProcessId() { return int(getpid()); }

int ProcessMemory::ProcessIdOfDescriptor(int processFd)
{
    QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(processFd));
    if (!info.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : info.readAll().split('\n')) {
        if (line.startsWith("Pid:")) {
            bool ok = false;
            const int pid = line.mid(4).trimmed().toInt(&ok);
            return ok && pid > 0 ? pid : 0;
        }
    }
    return 0;
}

bool ProcessMemory::Read(int processId, std::uint64_t address, void* buffer, std::size_t size)
{
    iovec local{buffer, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return process_vm_readv(pid_t(processId), &local, 1, &remote, 1, 0) == ssize_t(size);
}

bool ProcessMemory::Write(int processId, std::uint64_t address, const void* buffer, std::size_t size)
{
    iovec local{const_cast<void*>(buffer), size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return process_vm_writev(pid_t(processId), &local, 1, &remote, 1, 0) == ssize_t(size);
}

int ProcessMemory::TakeDescriptor(int processId, int fd)
{
    const int processFd = int(syscall(SYS_pidfd_open, pid_t(processId), 0));
    if (processFd < 0)
        return -1;
    const int taken = int(syscall(SYS_pidfd_getfd, processFd, fd, 0));
    close(processFd);
    return taken;
}

std::int64_t ProcessMemory::DescriptorSize(int fd)
{
    struct stat info { };
    if (fstat(fd, &info) != 0)
        return -1;
    return std::int64_t(info.st_size);
}

void* ProcessMemory::Map(int fd, std::size_t length, unsigned access)
{
    int protection = 0;
    if (access & 4)
        protection |= PROT_READ;
    if (access & 2)
        protection |= PROT_READ | PROT_WRITE;
    // A peer's buffer is mapped to be read or filled whole: its pages are entered in one go
    // rather than by a fault on each page's first touch.
    void* view = mmap(nullptr, length, protection, MAP_SHARED | MAP_POPULATE, fd, 0);
    return view == MAP_FAILED ? nullptr : view;
}

void ProcessMemory::Unmap(void* address, std::size_t length)
{
    if (address)
        munmap(address, length);
}

int ProcessMemory::CreateSharedMemory(std::size_t size)
{
    const int fd = memfd_create("zd-shared", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    if (ftruncate(fd, off_t(size)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void ProcessMemory::CloseDescriptor(int fd)
{
    if (fd >= 0)
        close(fd);
}

} // namespace kesp::platform
