/*
 * Checks crash reporting by letting a forked child process crash for real and reading the report
 * it leaves behind. The parent clears the report folder, waits for the child and matches the text
 * of the single new report. Application names and settings are in place before the fork, so parent
 * and child look in the same folder and at the same user setting.
 */
#include "app/CrashReporting.h"
#include "ScopedApplicationNames.h"
#include "platform/CrashHandler.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <memory>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kesp::ui::common;

namespace {

// Volatile both as a pointer and in what it points to, so the compiler can neither assume the
// value nor drop the store that has to crash.
volatile int* volatile g_null = nullptr;

// Gives an empty string when the file cannot be opened, so the caller's text checks fail instead.
QString ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Sets up crash reporting in a child process that then dereferences a null pointer;
// returns the child's report.
QString CrashChildAndReadReport(const std::vector<std::string>& adapters)
{
    // Reports of earlier tests would spoil the count of exactly one below.
    QDir(CrashReportFolder()).removeRecursively();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Keeps the intended crash from leaving a core file.
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // The child must not return into the test runner, so it leaves through _exit: 90 means
        // that the setup failed, 91 that the store did not crash.
        if (!SetUpCrashReporting(adapters))
            ::_exit(90);
        *g_null = 1;
        ::_exit(91);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Fails if the child exited by itself, and then prints its exit code. The handler must
    // therefore let the signal end the process after writing the report.
    EXPECT_TRUE(WIFSIGNALED(status)) << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const QStringList reports = QDir(CrashReportFolder()).entryList({"crash-*.txt"}, QDir::Files);
    EXPECT_EQ(reports.size(), 1);
    return reports.isEmpty() ? QString() : ReadAll(CrashReportFolder() + "/" + reports.first());
}

class CrashReporting : public ::testing::Test {
protected:
    void SetUp() override { m_names = std::make_unique<ScopedApplicationNames>(); }
    // Runs while m_names still exists, so QSettings() opens the same store that the test wrote to.
    void TearDown() override { QSettings().remove("BugSplat"); }

    std::unique_ptr<ScopedApplicationNames> m_names;
};

} // namespace

TEST_F(CrashReporting, UnsupportedAdaptersOnlyMeanNoReporter)
{
    EXPECT_FALSE(SetUpCrashReporting({"NVIDIA GeForce GTX 980", "Intel(R) HD Graphics 4000"}));
    EXPECT_FALSE(SetUpCrashReporting({}));
    // A refused setup must leave no handler behind in this process.
    EXPECT_FALSE(kesp::platform::CrashHandler::Installed());
}

TEST_F(CrashReporting, ReportCarriesVersionAdapterUserAndMachineDescription)
{
    // Stored before the fork, so that the child finds it.
    QSettings().setValue("BugSplat/UserID", "user-1234");
    // The report is expected to name the second adapter, so the choice depends on support and not
    // on order.
    const QString report = CrashChildAndReadReport({"Intel(R) UHD Graphics 630", "NVIDIA GeForce GTX 1080"});
    EXPECT_TRUE(report.contains("Application: Corvel\n"));
    EXPECT_TRUE(report.contains("Version: 5.0.2.0\n"));
    EXPECT_TRUE(report.contains("Identifier: NVIDIA GeForce GTX 1080\n"));
    EXPECT_TRUE(report.contains("User: user-1234\n"));
    EXPECT_TRUE(report.contains("Signal: 11 (SIGSEGV)"));

    const QRegularExpressionMatch info = QRegularExpression("System information: (.*)\n").match(report);
    ASSERT_TRUE(info.hasMatch());
    const QString description = ReadAll(info.captured(1));
    QFile::remove(info.captured(1)); // the crashed child could not remove it
    EXPECT_TRUE(description.startsWith("NVIDIA GeForce GTX 1080\n" + QSysInfo::prettyProductName() + "\n"))
        << description.toStdString();
}

TEST_F(CrashReporting, UserNameIsEmptyWithoutTheSetting)
{
    const QString report = CrashChildAndReadReport({"llvmpipe (LLVM 15.0.6, 256 bits)"});
    EXPECT_TRUE(report.contains("User: \n")) << report.toStdString();
    const QRegularExpressionMatch info = QRegularExpression("System information: (.*)\n").match(report);
    // Only cleans up, so a report without this line is no failure here.
    if (info.hasMatch())
        QFile::remove(info.captured(1));
}

TEST_F(CrashReporting, EachProcessGetsItsOwnSystemInfoFile)
{
    // Both use the same template, and Qt replaces the XXXXXX with a unique part when each file is
    // opened.
    QTemporaryFile first(QDir::tempPath() + "/SystemInfo.XXXXXX.txt");
    QTemporaryFile second(QDir::tempPath() + "/SystemInfo.XXXXXX.txt");
    ASSERT_TRUE(WriteSystemInfo("Radeon RX Vega M GH Graphics", first));
    ASSERT_TRUE(WriteSystemInfo("Radeon RX Vega M GH Graphics", second));
    EXPECT_NE(first.fileName(), second.fileName());
    EXPECT_TRUE(ReadAll(first.fileName()).startsWith("Radeon RX Vega M GH Graphics\n"));

    // The folder does not exist, so the file cannot be created and the function must report that.
    QTemporaryFile impossible("/nonexistent-folder-zd/SystemInfo.XXXXXX.txt");
    EXPECT_FALSE(WriteSystemInfo("x", impossible));
}
