#include "support/QtTestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace zdtest {
namespace {

QMutex g_mutex;
std::map<QString, int>& Allowed()
{
    static std::map<QString, int> allowed;
    return allowed;
}

// Messages that come from the test machine rather than from our code.
bool IsEnvironmentNoise(const QString& text)
{
    static const char* const noise[] = {
        "XDG_RUNTIME_DIR",
        "libEGL warning",
        "MESA-LOADER",
        "propagateSizeHints",
    };
    for (const char* n : noise) {
        if (text.contains(QLatin1String(n)))
            return true;
    }
    // A window state set while the xcb plugin's record of the window's mapping trails the
    // server's (its map notify not read yet on a busy shared server): the plugin says so and
    // sets the state on the mapped window all the same.
    if (text.contains(QLatin1String("setNetWmStateOnUnmappedWindow() called on mapped window")))
        return true;
    if (!text.contains(QLatin1String("XCB error:")))
        return false;
    // A request naming a window that was destroyed before the shared X server read it (a window
    // of this program just closed, or another test program's passing under the pointer): the
    // server answers BadWindow and nothing changes.
    if (text.contains(QLatin1String("(BadWindow)")))
        return true;
    // A focus request for a window that went unviewable before the server read it: the server
    // refuses it and the focus stays where it was.
    return text.contains(QLatin1String("(BadMatch)")) && text.contains(QLatin1String("(SetInputFocus)"));
}

void Handler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    std::fprintf(stderr, "Qt: %s\n", qPrintable(text));
    if (type == QtDebugMsg || type == QtInfoMsg || IsEnvironmentNoise(text))
        return;
    {
        QMutexLocker lock(&g_mutex);
        for (auto& [fragment, count] : Allowed()) {
            if (text.contains(fragment)) {
                ++count;
                return;
            }
        }
    }
    ADD_FAILURE() << "Unexpected Qt message: " << text.toStdString();
}

} // namespace

void InstallQtMessageGuard() { qInstallMessageHandler(Handler); }

ExpectQtMessage::ExpectQtMessage(const QString& fragment)
    : m_fragment(fragment)
{
    QMutexLocker lock(&g_mutex);
    Allowed()[m_fragment] = 0;
}

ExpectQtMessage::~ExpectQtMessage()
{
    QMutexLocker lock(&g_mutex);
    Allowed().erase(m_fragment);
}

int ExpectQtMessage::Count() const
{
    QMutexLocker lock(&g_mutex);
    auto it = Allowed().find(m_fragment);
    return it == Allowed().end() ? 0 : it->second;
}

void IsolateUserFolders()
{
    // One private home per test process, so parallel test programs never share a file.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    // The user folders follow HOME, so a test may move HOME to a folder of its own.
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CACHE_HOME");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QDir(home.path()).filePath("settings"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QDir(home.path()).filePath("settings"));
}

} // namespace zdtest
