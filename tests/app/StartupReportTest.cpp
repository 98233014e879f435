/*
 * Tests how message boxes and start-up steps are written to standard error and answered without a
 * user. Recording switches this on through environment variables, and an optional answer names the
 * button to press. The tests then compare the written text and the value Exec returns.
 */
#include "app/StartupReport.h"

#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

using kesp::ui::common::StartupReport;

namespace {

/// Records boxes on standard error for the life of the object, answering `answer`.
class Recording {
public:
    // The destructor removes both variables instead of restoring older values, so two of these
    // objects must not overlap: the end of one would switch recording off for the other.
    explicit Recording(const char* answer = nullptr)
    {
        qputenv("ZD_STARTUP_RECORD", "1");
        if (answer)
            qputenv("ZD_STARTUP_ANSWER", answer);
    }
    ~Recording()
    {
        qunsetenv("ZD_STARTUP_RECORD");
        qunsetenv("ZD_STARTUP_ANSWER");
    }
};

TEST(StartupReport, RecordedBoxesAreWrittenAndAnsweredLikeExec)
{
    {
        Recording recording;
        QMessageBox box(QMessageBox::Critical, QString(), "Line one\nLine two", QMessageBox::Ok);
        testing::internal::CaptureStderr();
        EXPECT_EQ(StartupReport::Exec(box), QMessageBox::Ok);
        // The line break inside the text is written as a backslash and an n, so that one box stays
        // on one line.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "MESSAGE: |Line one\\nLine two\n");
    }
    {
        // Standard buttons: the default one unless another is named.
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ignore | QMessageBox::Abort);
        box.setDefaultButton(QMessageBox::Ignore);
        // The answer is matched against the text the button shows, so "Exit" has to select Abort
        // below.
        box.button(QMessageBox::Abort)->setText("Exit");
        {
            // This scope ends before the next Recording begins, as both use the same variables.
            Recording recording;
            testing::internal::CaptureStderr();
            EXPECT_EQ(StartupReport::Exec(box), QMessageBox::Ignore);
            testing::internal::GetCapturedStderr();
        }
        Recording recording("Exit");
        testing::internal::CaptureStderr();
        EXPECT_EQ(StartupReport::Exec(box), QMessageBox::Abort);
        testing::internal::GetCapturedStderr();
    }
    {
        // Added buttons answer their position; without a default, the escape button.
        QMessageBox box;
        QPushButton* later = box.addButton("Later", QMessageBox::RejectRole);
        box.addButton("Now", QMessageBox::AcceptRole);
        box.setEscapeButton(later);
        {
            Recording recording;
            testing::internal::CaptureStderr();
            // "Later" was added first and so has position 0. It is chosen here as the escape
            // button, not for its position.
            EXPECT_EQ(StartupReport::Exec(box), 0);
            testing::internal::GetCapturedStderr();
        }
        Recording recording("Now");
        testing::internal::CaptureStderr();
        // The named answer overrides the escape button and gives position 1.
        EXPECT_EQ(StartupReport::Exec(box), 1);
        testing::internal::GetCapturedStderr();
    }
}

TEST(StartupReport, StepsAreWrittenOnlyWhenRecording)
{
    testing::internal::CaptureStderr();
    // No Recording exists yet, so the step must leave standard error empty.
    StartupReport::Step("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    Recording recording;
    testing::internal::CaptureStderr();
    StartupReport::Step("teardown document");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "STEP: teardown document\n");
}

} // namespace
