/*
 * Wraps dlopen, dlsym and dlclose around one handle that a single object owns; a null handle means
 * that nothing is open. Opening first drops the old handle, and a move empties its source, so each
 * handle is closed by one object only. Addresses from `Symbol` are usable only while the library
 * stays loaded.
 */
#include "platform/SharedLibrary.h"

#include <QFile>

#include <dlfcn.h>

#include <utility>

namespace kesp::platform {

namespace {

QString LastError()
{
    // dlerror clears the message it returns, so a second call would give null.
    const char* text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

} // namespace

SharedLibrary::~SharedLibrary() { Close(); }

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
    , m_error(std::move(other.m_error))
{
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept
{
    if (this != &other) {
        Close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

bool SharedLibrary::Open(const QString& path)
{
    Close();
    dlerror();
    m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    m_error = m_handle ? QString() : LastError();
    return m_handle != nullptr;
}

void* SharedLibrary::Symbol(const char* name)
{
    if (!m_handle) {
        m_error = QStringLiteral("no library is open");
        return nullptr;
    }
    // Drops a message left by an earlier call, which a null address would otherwise take for its
    // own.
    dlerror();
    void* address = dlsym(m_handle, name);
    // A symbol may be null by right; only dlerror tells a missing one.
    const char* failure = address ? nullptr : dlerror();
    m_error = failure ? QString::fromLocal8Bit(failure) : QString();
    return address;
}

void SharedLibrary::Close()
{
    if (!m_handle)
        return;
    if (dlclose(m_handle) != 0)
        m_error = LastError();
    m_handle = nullptr;
}

} // namespace kesp::platform
