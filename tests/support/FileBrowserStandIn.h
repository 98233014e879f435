#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <mutex>

namespace zdtest {

/// A session bus of the test's own, named in the environment for its lifetime (before anything
/// asks for one), so that nothing reaches the desktop's bus.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
    /// The bus's address; empty when dbus-daemon did not start.
    QString Address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
    QByteArray m_saved;
};

/// The desktop's file browser as a session bus offers it ("org.freedesktop.FileManager1"),
/// answering on a thread of its own as another program would while the caller waits, and
/// noting what it was asked to show.
class FileBrowserStandIn {
public:
    explicit FileBrowserStandIn(const QString& busAddress);
    ~FileBrowserStandIn();
    FileBrowserStandIn(const FileBrowserStandIn&) = delete;
    FileBrowserStandIn& operator=(const FileBrowserStandIn&) = delete;

    /// True once the browser answers on the bus under its service name.
    bool Registered() const { return m_registered; }
    /// The browser gives its service name up; calls after this find no browser.
    void Leave();
    /// The URIs it was asked to show, in order.
    QStringList Shown() const;

    class Browser;

private:
    QThread m_thread;
    Browser* m_browser = nullptr;
    QDBusConnection m_service;
    bool m_registered = false;
};

/// The object the stand-in exports on the bus.
class FileBrowserStandIn::Browser : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList Shown();

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId);

private:
    std::mutex m_mutex;
    QStringList m_shown;
};

} // namespace zdtest
