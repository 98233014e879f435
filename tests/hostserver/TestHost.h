#pragma once

// The host's side of the server's protocol, as the host editor's plug-in speaks it: two named
// semaphores, two pipes and the host's process descriptor handed to the server program, which
// runs as this test's child.

#include "hostserver/WorkItem.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "support/TempFolder.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <semaphore.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zdtest {

inline int OpenPidfd(pid_t pid) { return int(syscall(SYS_pidfd_open, pid, 0)); }

/// The machine registry and program data folders of one run of the server.
class ServerInstallation {
public:
    ServerInstallation()
    {
        QDir().mkpath(RegistryFolder());
        QDir().mkpath(AppDataFolder());
        kesp::platform::RegistryHives::SetMachineFolder(RegistryFolder());
        kesp::platform::RegistryHives::SetElevatedOverride(1);
        SetPath(L"Application", m_folder.Path());
    }
    ~ServerInstallation()
    {
        kesp::platform::RegistryHives::SetMachineFolder(QString());
        kesp::platform::RegistryHives::SetElevatedOverride(-1);
    }

    QString RegistryFolder() const { return m_folder.Path(QStringLiteral("registry")); }
    QString AppDataFolder() const { return m_folder.Path(QStringLiteral("programdata")); }
    QString Path(const QString& name) const { return m_folder.Path(name); }

    void SetValue(const QString& key, const QString& name, const QString& value)
    {
        kesp::platform::RegistryKey k;
        ASSERT_EQ(k.Create(kesp::platform::RegistryHive::LocalMachine, key), kesp::platform::RegistryStatus::Ok);
        ASSERT_EQ(k.WriteString(name, value), kesp::platform::RegistryStatus::Ok);
    }
    void SetPath(const std::wstring& name, const QString& value)
    {
        SetValue(QStringLiteral("SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths"), QString::fromStdWString(name), value);
    }
    void SetGlobalOption(const QString& name, const QString& value)
    {
        SetValue(QStringLiteral("SOFTWARE\\Tessaro\\Zavora Dazezov\\GlobalOptions"), name, value);
    }
    QString GlobalOption(const QString& name) const
    {
        QString value;
        kesp::platform::RegistryKey::ReadMachineString(
            QStringLiteral("SOFTWARE\\Tessaro\\Zavora Dazezov\\GlobalOptions"), name, value);
        return value;
    }
    void EnableLogging() { SetValue(QStringLiteral("SOFTWARE\\Tessaro"), QStringLiteral("ZavoraProServerLog"), "1"); }
    void RemoveApplication()
    {
        kesp::platform::RegistryKey k;
        k.Create(kesp::platform::RegistryHive::LocalMachine,
                 QStringLiteral("SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths"));
        k.WriteString(QStringLiteral("Application"), QString());
    }

private:
    TempFolder m_folder;
};

/// One started server and the host's ends of its channels.
class TestHost {
public:
    /// Extra environment of the child (name → value).
    std::map<std::string, std::string> environment;
    /// Replaces arguments 1..5 when set (the program name stays first).
    std::vector<std::string> arguments;
    bool haveArguments = false;
    /// When positive, the server starts holding a process descriptor of its own process under
    /// this number (a host naming the server itself).
    int ownProcessFd = -1;

    explicit TestHost(const ServerInstallation& installation)
        : m_installation(installation)
    {
        const quint32 tag = QRandomGenerator::global()->generate();
        m_readyName = "zd-ready-" + std::to_string(getpid()) + "-" + std::to_string(tag);
        m_workName = "zd-work-" + std::to_string(getpid()) + "-" + std::to_string(tag);
        m_ready = sem_open(("/" + m_readyName).c_str(), O_CREAT | O_EXCL, 0600, 0);
        m_work = sem_open(("/" + m_workName).c_str(), O_CREAT | O_EXCL, 0600, 0);
        EXPECT_NE(m_ready, SEM_FAILED);
        EXPECT_NE(m_work, SEM_FAILED);
        int in[2];
        int out[2];
        EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
        m_serverIn = in[0];
        m_hostIn = in[1];
        m_hostOut = out[0];
        m_serverOut = out[1];
        m_processFd = OpenPidfd(getpid());
        EXPECT_GT(m_processFd, 0);
        m_outputFile = installation.Path(QStringLiteral("server-%1.out").arg(tag)).toStdString();
        m_errorFile = installation.Path(QStringLiteral("server-%1.err").arg(tag)).toStdString();
    }

    ~TestHost()
    {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        for (int fd : {m_serverIn, m_hostIn, m_hostOut, m_serverOut, m_processFd})
            if (fd > 0)
                close(fd);
        sem_close(m_ready);
        sem_close(m_work);
        sem_unlink(("/" + m_readyName).c_str());
        sem_unlink(("/" + m_workName).c_str());
    }

    std::string ReadyName() const { return m_readyName; }
    std::string WorkName() const { return m_workName; }
    int ServerInbound() const { return m_serverIn; }
    int ServerOutbound() const { return m_serverOut; }
    int ProcessFd() const { return m_processFd; }
    pid_t ServerPid() const { return m_pid; }
    /// The host process the server watches: another process's descriptor instead of this one's.
    void WatchProcess(int pidfd) { m_watchedFd = pidfd; }

    /// Starts the server with the standard arguments (or `arguments`).
    void Start()
    {
        std::vector<std::string> args = {ZD_HOST_SERVER};
        if (haveArguments) {
            args.insert(args.end(), arguments.begin(), arguments.end());
        } else {
            args.push_back(m_readyName);
            args.push_back(m_workName);
            args.push_back(std::to_string(m_serverIn));
            args.push_back(std::to_string(m_serverOut));
            args.push_back(std::to_string(m_watchedFd > 0 ? m_watchedFd : m_processFd));
        }
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const auto eq = entry.find('=');
            if (eq != std::string::npos)
                env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        env["ZD_MACHINE_REGISTRY_DIR"] = m_installation.RegistryFolder().toStdString();
        env["ZD_COMMON_APPDATA_DIR"] = m_installation.AppDataFolder().toStdString();
        for (const auto& [name, value] : environment)
            env[name] = value;
        std::vector<std::string> envText;
        for (const auto& [name, value] : env)
            envText.push_back(name + "=" + value);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const int output = open(m_outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(output, 0);
        const int errors = open(m_errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(errors, 0);
        const int kept[] = {m_serverIn, m_serverOut, m_watchedFd > 0 ? m_watchedFd : m_processFd};
        m_pid = fork();
        if (m_pid == 0) {
            for (int fd : kept)
                fcntl(fd, F_SETFD, 0);
            // The process keeps its identifier through the exec: the descriptor names the server.
            if (ownProcessFd > 0)
                dup2(OpenPidfd(getpid()), ownProcessFd);
            dup2(output, 1);
            dup2(errors, 2);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(output);
        close(errors);
        ASSERT_GT(m_pid, 0);
        // Under Yama the server may reach this process's memory and descriptors only by leave.
        prctl(PR_SET_PTRACER, m_pid, 0, 0, 0);
    }

    /// Starts the server, waits for ready and ends it with a Shutdown item: true when it ended
    /// with 0.
    bool StartAndShutDown()
    {
        Start();
        if (!WaitReady())
            return false;
        const std::int32_t shutdown = std::int32_t(kesp::hostserver::WorkItemType::Shutdown);
        Send(QByteArray(reinterpret_cast<const char*>(&shutdown), 4));
        return Exited(30000) && ExitStatus() == 0;
    }

    /// Waits until the server signals ready (true), or ends first or takes too long (false).
    bool WaitReady(int seconds = 120)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < seconds * 1000) {
            if (sem_trywait(m_ready) == 0)
                return true;
            if (Exited(0))
                return sem_trywait(m_ready) == 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    /// Whether the ready event has (still) been signalled.
    bool ReadyPosted() { return sem_trywait(m_ready) == 0; }

    /// Writes bytes into the inbound pipe and signals the work event.
    void Send(const QByteArray& bytes, bool signal = true)
    {
        ASSERT_EQ(write(m_hostIn, bytes.constData(), size_t(bytes.size())), bytes.size());
        if (signal)
            sem_post(m_work);
    }
    void Signal() { sem_post(m_work); }
    void CloseInbound()
    {
        close(m_hostIn);
        m_hostIn = -1;
    }

    /// Reads exactly `size` reply bytes, or fewer when none come within the time.
    QByteArray Receive(int size, int milliseconds = 60000)
    {
        QByteArray reply;
        QElapsedTimer timer;
        timer.start();
        while (reply.size() < size && timer.elapsed() < milliseconds) {
            pollfd entry{m_hostOut, POLLIN, 0};
            if (poll(&entry, 1, 20) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = read(m_hostOut, buffer, std::min<size_t>(sizeof buffer, size_t(size - reply.size())));
            if (got <= 0)
                break;
            reply.append(buffer, int(got));
        }
        return reply;
    }
    /// Bytes that arrive within the time (none expected).
    int PendingReplyBytes(int milliseconds)
    {
        pollfd entry{m_hostOut, POLLIN, 0};
        if (poll(&entry, 1, milliseconds) <= 0)
            return 0;
        int count = 0;
        ioctl(m_hostOut, FIONREAD, &count);
        return count;
    }

    /// True when the server has ended within the time; its exit status is then `ExitStatus`.
    bool Exited(int milliseconds)
    {
        if (m_reaped)
            return true;
        QElapsedTimer timer;
        timer.start();
        do {
            int status = 0;
            const pid_t done = waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                m_reaped = true;
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (timer.elapsed() < milliseconds);
        return false;
    }
    int ExitStatus() const { return m_status; }

    /// What the server wrote to standard output.
    QStringList OutputLines() const { return LinesOf(m_outputFile); }
    /// What the server wrote to standard error.
    QStringList ErrorLines() const { return LinesOf(m_errorFile); }

private:
    static QStringList LinesOf(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    const ServerInstallation& m_installation;
    std::string m_readyName;
    std::string m_workName;
    sem_t* m_ready = SEM_FAILED;
    sem_t* m_work = SEM_FAILED;
    int m_serverIn = -1;
    int m_hostIn = -1;
    int m_hostOut = -1;
    int m_serverOut = -1;
    int m_processFd = -1;
    int m_watchedFd = -1;
    std::string m_outputFile;
    std::string m_errorFile;
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = -1;
};

/// A buffer of this (the host's) process, named by a token: shared memory or plain memory.
class HostBuffer {
public:
    /// Shared memory of `fileSize` bytes (at least `offset` + `size`), the data `offset` in.
    static HostBuffer Shared(int size, int offset = 0, int fileSize = -1)
    {
        HostBuffer buffer;
        buffer.m_fd = memfd_create("zd-test-frame", MFD_CLOEXEC);
        buffer.m_length = std::size_t(fileSize >= 0 ? fileSize : offset + size);
        EXPECT_EQ(ftruncate(buffer.m_fd, off_t(buffer.m_length)), 0);
        buffer.m_view = static_cast<unsigned char*>(mmap(nullptr, std::max<std::size_t>(buffer.m_length, 1),
                                                         PROT_READ | PROT_WRITE, MAP_SHARED, buffer.m_fd, 0));
        buffer.m_token.handle = std::uint64_t(buffer.m_fd);
        buffer.m_token.size = size;
        buffer.m_token.capacity = int(buffer.m_length);
        buffer.m_token.offset = offset;
        buffer.m_token.kind = 1;
        buffer.m_token.processId = getpid();
        buffer.m_data = buffer.m_view + offset;
        return buffer;
    }
    /// Plain memory of this process.
    static HostBuffer Heap(int size)
    {
        HostBuffer buffer;
        buffer.m_heap.assign(std::size_t(std::max(size, 0)), 0);
        buffer.m_data = buffer.m_heap.data();
        buffer.m_token.base = reinterpret_cast<std::uint64_t>(buffer.m_data);
        buffer.m_token.size = size;
        buffer.m_token.capacity = size;
        buffer.m_token.kind = 0;
        buffer.m_token.processId = getpid();
        return buffer;
    }
    HostBuffer() = default;
    HostBuffer(HostBuffer&& other) noexcept { *this = std::move(other); }
    HostBuffer& operator=(HostBuffer&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        std::swap(m_view, other.m_view);
        std::swap(m_length, other.m_length);
        m_heap.swap(other.m_heap);
        m_token = other.m_token;
        m_data = m_heap.empty() ? m_view + m_token.offset : m_heap.data();
        return *this;
    }
    ~HostBuffer()
    {
        if (m_view)
            munmap(m_view, std::max<std::size_t>(m_length, 1));
        if (m_fd >= 0)
            close(m_fd);
    }

    _zvmemorytoken& Token() { return m_token; }
    unsigned char* Data() { return m_data; }

private:
    int m_fd = -1;
    unsigned char* m_view = nullptr;
    std::size_t m_length = 0;
    std::vector<unsigned char> m_heap;
    unsigned char* m_data = nullptr;
    _zvmemorytoken m_token{};
};

/// The path field of an item: the path's units, NUL-terminated when shorter than the field.
inline void PutPath(char16_t (&field)[kesp::hostserver::kPathUnits], const QString& path)
{
    const int units = std::min<int>(path.size(), kesp::hostserver::kPathUnits);
    std::memcpy(field, path.utf16(), size_t(units) * 2);
}

template <typename Item>
QByteArray ItemBytes(const Item& item)
{
    return QByteArray(reinterpret_cast<const char*>(&item), sizeof item);
}

/// Item bytes: a type and its payload.
inline QByteArray PathItemBytes(kesp::hostserver::WorkItemType type, const QString& path)
{
    kesp::hostserver::PathItem item{};
    item.type = std::int32_t(type);
    PutPath(item.path, path);
    return ItemBytes(item);
}

inline QByteArray TypeBytes(std::int32_t type) { return QByteArray(reinterpret_cast<const char*>(&type), 4); }

inline QByteArray VideoFrameBytes(const QString& path, std::int32_t frame, std::int32_t width, std::int32_t height,
                                  const _zvmemorytoken& token = {})
{
    kesp::hostserver::VideoFrameItem item{};
    item.type = std::int32_t(kesp::hostserver::WorkItemType::VideoFrame);
    PutPath(item.path, path);
    item.frame = frame;
    item.width = width;
    item.height = height;
    item.token = token;
    return ItemBytes(item);
}

inline QByteArray AudioSamplesBytes(const QString& path, std::int64_t first, std::int32_t count,
                                    const _zvmemorytoken& token = {})
{
    kesp::hostserver::AudioSamplesItem item{};
    item.type = std::int32_t(kesp::hostserver::WorkItemType::AudioSamples);
    PutPath(item.path, path);
    item.firstSample = first;
    item.count = count;
    item.token = token;
    return ItemBytes(item);
}

inline std::int32_t Field(const QByteArray& reply, int offset)
{
    std::int32_t value = 0;
    if (reply.size() >= offset + 4)
        std::memcpy(&value, reply.constData() + offset, 4);
    return value;
}

} // namespace zdtest
