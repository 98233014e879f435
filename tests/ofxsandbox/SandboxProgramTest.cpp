// The sandbox program run for real as a child process: its command line, its standard input,
// when it creates the effect runtime's manager and when it ends. The runtime records each
// creation in a file and can be told to come back empty, cancelled or throwing.
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class SandboxProgram : public ::testing::Test {
protected:
    /// Starts the sandbox with `arguments`; `answer` steers the runtime's `Create` ("" for none).
    void Start(const QStringList& arguments, const QString& answer, const QString& platform = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZD_ZELK_CREATE_RECORD"), m_folder.Path(QStringLiteral("created.txt")));
        env.insert(QStringLiteral("OFX_PLUGIN_PATH"), m_folder.Path(QStringLiteral("no-plugins")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_folder.Path(QStringLiteral("cache")));
        if (answer.isEmpty())
            env.remove(QStringLiteral("ZD_ZELK_CREATE_ANSWER"));
        else
            env.insert(QStringLiteral("ZD_ZELK_CREATE_ANSWER"), answer);
        if (!platform.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        m_child.setProcessEnvironment(env);
        m_started.start();
        m_child.start(QStringLiteral(ZD_SANDBOX_PROGRAM), arguments);
        ASSERT_TRUE(m_child.waitForStarted(10000));
    }

    /// The lines the runtime's `Create` recorded so far ("<edition> <flags> <name>").
    QStringList Created() const
    {
        QFile file(m_folder.Path(QStringLiteral("created.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    /// Waits until `Create` has been called; the milliseconds since the child was started.
    qint64 WaitForCreate()
    {
        QElapsedTimer waited;
        waited.start();
        while (Created().isEmpty() && waited.elapsed() < 20000)
            QThread::msleep(20);
        return m_started.elapsed();
    }

    void Write(const QByteArray& text)
    {
        m_child.write(text);
        m_child.waitForBytesWritten(5000);
    }

    /// Whether the child is still running after `ms` milliseconds.
    bool StillRunningAfter(int ms) { return !m_child.waitForFinished(ms) && m_child.state() == QProcess::Running; }

    /// Waits for the end; the exit code, or -1000 when it did not end normally within 20 s.
    int ExitCode()
    {
        if (!m_child.waitForFinished(20000) || m_child.exitStatus() != QProcess::NormalExit)
            return -1000;
        return m_child.exitCode();
    }

    void TearDown() override
    {
        if (m_child.state() != QProcess::NotRunning) {
            m_child.kill();
            m_child.waitForFinished(5000);
        }
    }

    zdtest::TempFolder m_folder;
    QProcess m_child;
    QElapsedTimer m_started;
};

struct CommandLineCase {
    QStringList arguments;
    QString created; // what `Create` was handed: "<edition> <flags> <name>"
    int invalidLines;
};

class SandboxCommandLine : public SandboxProgram, public ::testing::WithParamInterface<CommandLineCase> { };

// The edition and the name reach the runtime once, half a second or more after the start; bad
// values print "Invalid argument" and keep the edition; "quit" then ends the program with 0.
TEST_P(SandboxCommandLine, HandsTheEditionAndItsNameToTheRuntimeOnce)
{
    const CommandLineCase& row = GetParam();
    Start(row.arguments, QStringLiteral("empty"));
    EXPECT_GE(WaitForCreate(), 500);
    EXPECT_TRUE(StillRunningAfter(700)) << "an empty manager leaves the sandbox waiting for \"quit\"";
    Write("quit\n");
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_EQ(Created(), QStringList{row.created});
    const QString output = QString::fromUtf8(m_child.readAllStandardOutput());
    EXPECT_EQ(output.count(QStringLiteral("Invalid argument\n")), row.invalidLines) << output.toStdString();
}

const QString kCorvel = QStringLiteral("2200 78 Corvel OFX Sandbox");
const QString kZavora = QStringLiteral("2500 78 Zavora Dazezov OFX Sandbox");
const QString kFlag = QStringLiteral("-HostEdition");

INSTANTIATE_TEST_SUITE_P(
    Arguments, SandboxCommandLine,
    ::testing::Values(CommandLineCase{{}, kCorvel, 0}, CommandLineCase{{kFlag, "2500"}, kZavora, 0},
                      CommandLineCase{{kFlag, "abc"}, kCorvel, 1}, CommandLineCase{{kFlag, "99999999999"}, kCorvel, 1},
                      CommandLineCase{{kFlag, "2500xy"}, kZavora, 0}, CommandLineCase{{kFlag, " +2500"}, kZavora, 0},
                      CommandLineCase{{kFlag, "2500", kFlag}, kZavora, 0},
                      CommandLineCase{{kFlag, "2500", kFlag, "abc"}, kZavora, 1},
                      CommandLineCase{{kFlag, "2500", kFlag, "2200"}, kCorvel, 0},
                      CommandLineCase{{"-hostedition", "2500"}, kCorvel, 0},
                      CommandLineCase{{kFlag, kFlag, "2500"}, kCorvel, 1}));

TEST_F(SandboxProgram, QuitEndsItEvenBeforeTheFirstTick)
{
    Start({}, QStringLiteral("empty"));
    Write("quit\n");
    EXPECT_EQ(ExitCode(), 0);
}

// Only the exact line "quit" ends it; other lines and the end of input are dropped.
TEST_F(SandboxProgram, OtherLinesAndTheEndOfInputDoNotEndIt)
{
    Start({}, QStringLiteral("empty"));
    Write("Quit\n quit\nquit \n");
    WaitForCreate();
    EXPECT_TRUE(StillRunningAfter(1200));
    Write("quit\n");
    EXPECT_EQ(ExitCode(), 0);

    Start({}, QStringLiteral("empty"));
    m_child.closeWriteChannel();
    EXPECT_TRUE(StillRunningAfter(1500)) << "the end of input is no \"quit\"";
}

// Input is taken as it comes, not a line at a time: a "quit" written in pieces ends it, and so
// does one left without its line end at the end of input; a long line is not cut into a "quit".
TEST_F(SandboxProgram, QuitInPiecesOrAtTheEndOfInputEndsIt)
{
    Start({}, QStringLiteral("empty"));
    Write("qu");
    EXPECT_TRUE(StillRunningAfter(300));
    Write("it\n");
    EXPECT_EQ(ExitCode(), 0);

    Start({}, QStringLiteral("empty"));
    Write("quit");
    EXPECT_TRUE(StillRunningAfter(300)) << "the line has not ended yet";
    m_child.closeWriteChannel();
    EXPECT_EQ(ExitCode(), 0);

    Start({}, QStringLiteral("empty"));
    Write(QByteArray(5000, 'x') + "quit\n");
    WaitForCreate();
    EXPECT_TRUE(StillRunningAfter(700)) << "a long line ending in \"quit\" is no \"quit\"";
    Write("quit\n");
    EXPECT_EQ(ExitCode(), 0);
}

// A line cut off halfway does not hold up the end once loading has finished.
TEST_F(SandboxProgram, ALineCutOffHalfwayDoesNotHoldUpTheEnd)
{
    Start({}, QString());
    Write("a line without its en");
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_EQ(Created().size(), 1);
}

// Lines that come in one write are each read: the "quit" behind another line still ends it.
TEST_F(SandboxProgram, QuitBehindOtherLinesOfOneWriteEndsIt)
{
    Start({}, QStringLiteral("empty"));
    Write("Quit\nnot yet\nquit\n");
    EXPECT_EQ(ExitCode(), 0);
}

// Whether its input has ended or its parent keeps it open, the sandbox ends by itself once
// loading has finished, with 0.
TEST_F(SandboxProgram, EndsByItselfOnceLoadingHasFinished)
{
    for (const bool inputClosed : {true, false}) {
        SCOPED_TRACE(inputClosed ? "input closed" : "input open");
        Start({}, QString());
        if (inputClosed)
            m_child.closeWriteChannel();
        EXPECT_EQ(ExitCode(), 0);
        EXPECT_EQ(Created().size(), 1);
        QFile::remove(m_folder.Path(QStringLiteral("created.txt")));
    }
}

TEST_F(SandboxProgram, CancelledLoadingWaitsForQuit)
{
    Start({kFlag, "2500"}, QStringLiteral("cancelled"));
    WaitForCreate();
    EXPECT_TRUE(StillRunningAfter(1500));
    Write("quit\n");
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_EQ(Created(), QStringList{kZavora});
}

TEST_F(SandboxProgram, WithoutAnOpenGLContextItSaysSoAndEndsWithZero)
{
    Start({}, QString(), QStringLiteral("minimal"));
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(m_child.readAllStandardOutput()), QStringLiteral("Failed to initialize gl context\n"));
    EXPECT_TRUE(Created().isEmpty());
}

TEST_F(SandboxProgram, AnExceptionOutOfTheRuntimeEndsItWithMinusOne)
{
    Start({}, QStringLiteral("throw"));
    EXPECT_EQ(ExitCode(), 255);
    EXPECT_EQ(Created().size(), 1);
}

} // namespace
