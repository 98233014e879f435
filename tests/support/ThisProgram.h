#pragma once

#include "support/TempFolder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace zdtest {

/// A test with a runtime folder of its own; child processes inherit it.
class OwnRuntimeFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.Path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_saved); }

    TempFolder m_runtime;
    QByteArray m_saved;
};

/// Starts this test program again as `child`, running only the disabled test `test`
/// ("Suite.DISABLED_Name") with each variable of `variables` (name, value) set; true once the
/// child has started.
inline bool StartThisProgram(QProcess& child, const QString& test,
                             const std::vector<std::pair<QString, QString>>& variables)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : variables)
        env.insert(name, value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + test});
    return child.waitForStarted(10000);
}

/// As above, with `variable` set to `value`.
inline bool StartThisProgram(QProcess& child, const QString& test, const QString& variable, const QString& value)
{
    return StartThisProgram(child, test, {{variable, value}});
}

/// The next line of `child` that starts with `marker`, without the marker (the test framework
/// writes lines of its own too); "no answer: " and the child's error output when no line comes
/// within `timeoutMs`.
inline QByteArray MarkedAnswer(QProcess& child, const QByteArray& marker, int timeoutMs)
{
    for (;;) {
        while (!child.canReadLine()) {
            if (!child.waitForReadyRead(timeoutMs))
                return "no answer: " + child.readAllStandardError();
        }
        const QByteArray line = child.readLine().trimmed();
        if (line.startsWith(marker))
            return line.mid(marker.size());
    }
}

} // namespace zdtest
