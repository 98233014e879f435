/*
 * Checks how the speed and duration boxes of SpeedDurationDialog follow each other, what its
 * finish signal reports and when the state of its link button is stored. An `Opened` record
 * describes the dialog's input, and a table of steps sets one box at a time and reads both. The
 * link state is a user preference that outlives the dialog, so tests either store it before
 * opening, rely on it never having been stored, or open a second dialog to see what the first one
 * left.
 */
#include "dialogs/SpeedDurationDialog.h"

#include "app/UserPrefTestFixture.h"
#include "common/application/KespDocument.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace kesp::ui::common;

namespace {

// The defaults describe a single item at normal speed with 100 frames. Tests fill the fields by
// position, so their order matters. `speed` is a factor, 1.0 for 100 %, unlike the percentages in
// Step.
struct Opened {
    bool single = true;
    bool durationOnly = false;
    bool useSourceFrames = false;
    double speed = 1.0;
    int duration = 100;
    int sourceFrames = 0;
};

/// One step of a table: set the speed (percent) or the duration (frames), then read both.
struct Step {
    // Selects the box that `value` goes into; the two fields after `value` are the expected
    // contents of both boxes.
    char box; // 's' speed, 'd' duration
    double value;
    double speedPercent;
    int duration;
};

struct LinkCase {
    const char* name;
    Opened opened;
    // The preference stored before the dialog opens, and thus the state its link button must start
    // in.
    bool linked;
    std::vector<Step> steps;
};

class SpeedDurationDialogTest : public zdtest::UserPrefTest {
protected:
    std::unique_ptr<SpeedDurationDialog> Open(const Opened& o)
    {
        auto dialog = std::make_unique<SpeedDurationDialog>(document, o.single, o.durationOnly, o.useSourceFrames,
                                                            o.speed, o.duration, o.sourceFrames, 25.0, nullptr);
        // The unique_ptr is the owner; a dialog deleting itself on close would be destroyed twice.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        return dialog;
    }
    static QDoubleSpinBox* Speed(QWidget* d) { return d->findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxSpeed")); }
    static QSpinBox* Duration(QWidget* d) { return d->findChild<QSpinBox*>(QStringLiteral("spinBoxDuration")); }
    static QToolButton* Button(QWidget* d, const char* name)
    {
        return d->findChild<QToolButton*>(QString::fromLatin1(name));
    }

    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
};

TEST_F(SpeedDurationDialogTest, LinkedBoxesKeepTheSourceFramesAndUnlinkedBoxesStayApart)
{
    // In the first case the source length stays 100 frames: 300 % gives 33.3, shown as 33, and 40
    // frames then give 100 / 40 = 250 %. Computing from the rounded 33 frames would give 247.5 %.
    // The second case counts 120 source frames instead of the duration of 100, so 60 frames mean
    // 200 %.
    const std::vector<LinkCase> cases = {
        {"100 frames at 100 %", {}, true, {{'s', 200, 200, 50}, {'s', 300, 300, 33}, {'d', 40, 250, 40}}},
        {"120 source frames", {true, false, true, 1.0, 100, 120}, true, {{'d', 60, 200, 60}, {'s', 50, 50, 240}}},
        {"unlinked", {}, false, {{'s', 200, 200, 100}, {'d', 40, 200, 40}}},
        // Halves round away from zero: 100 / 0.8 = 125, 100 / 1.6 = 62.5 -> 63.
        {"halves", {}, true, {{'s', 160, 160, 63}, {'s', 80, 80, 125}}},
        // 0 % leaves the duration, 0 frames leaves the speed (neither division has a result).
        {"zero", {}, true, {{'s', 0, 0, 100}, {'s', 50, 50, 200}, {'d', 0, 50, 0}}},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before Open(), as the button is expected to have the stored state from the
        // start.
        zdtest::UserPrefTest::Store(QStringLiteral("SpeedDurationDialogLinked"), c.linked);
        auto dialog = Open(c.opened);
        ASSERT_EQ(Button(dialog.get(), "toolButtonLinked")->isChecked(), c.linked);
        // The steps share one dialog, so each builds on the values the step before it left.
        for (const Step& step : c.steps) {
            if (step.box == 's')
                Speed(dialog.get())->setValue(step.value);
            else
                Duration(dialog.get())->setValue(static_cast<int>(step.value));
            EXPECT_DOUBLE_EQ(Speed(dialog.get())->value(), step.speedPercent) << step.box << step.value;
            EXPECT_EQ(Duration(dialog.get())->value(), step.duration) << step.box << step.value;
        }
    }
}

TEST_F(SpeedDurationDialogTest, TypedSpeedUpdatesTheDurationAndOkReportsBoth)
{
    auto dialog = Open({});
    QSignalSpy finished(dialog.get(), &SpeedDurationDialog::SignalFinished);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_TRUE(Button(dialog.get(), "toolButtonLinked")->isChecked()) << "the link starts on while never stored";
    // Typing goes to the line edit inside the spin box, which exercises the path of a user's keys
    // instead of setValue().
    QLineEdit* edit = Speed(dialog.get())->findChild<QLineEdit*>();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("200"));
    // Checked before Return is pressed: the duration follows the typing itself, 100 / 2 = 50.
    EXPECT_EQ(Duration(dialog.get())->value(), 50);
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_COMPARE(finished.count(), 1);
    // The signal carries the speed as a factor, so 200 % arrives as 2.0, followed by the duration
    // in frames.
    EXPECT_DOUBLE_EQ(finished.at(0).at(0).toDouble(), 2.0);
    EXPECT_EQ(finished.at(0).at(1).toInt(), 50);
    EXPECT_TRUE(QSettings().value(QStringLiteral("Options/SpeedDurationDialogLinked")).toBool());
}

TEST_F(SpeedDurationDialogTest, DifferentSpeedsDisableTheLinkAndReportZero)
{
    // Several items with speed 0.0 stand for speeds that differ; the box then shows a text, and 0
    // is also what OK reports.
    auto dialog = Open({false, false, false, 0.0, 100, 0});
    QDoubleSpinBox* speed = Speed(dialog.get());
    EXPECT_EQ(speed->text(), QStringLiteral("Different speeds"));
    QToolButton* link = Button(dialog.get(), "toolButtonLinked");
    EXPECT_FALSE(link->isChecked());
    EXPECT_FALSE(link->isEnabled());
    Duration(dialog.get())->setValue(40);
    EXPECT_EQ(speed->value(), 0.0) << "the link is off";
    QSignalSpy finished(dialog.get(), &SpeedDurationDialog::SignalFinished);
    Button(dialog.get(), "toolButtonOK")->click();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toDouble(), 0.0);
    EXPECT_EQ(finished.at(0).at(1).toInt(), 40);
}

TEST_F(SpeedDurationDialogTest, DifferentDurationsShowTheirText)
{
    // The same convention for the duration: 0 with several items means that they differ.
    auto dialog = Open({false, false, false, 1.0, 0, 0});
    EXPECT_EQ(Duration(dialog.get())->text(), QStringLiteral("Different durations"));
    EXPECT_FALSE(Button(dialog.get(), "toolButtonLinked")->isEnabled());
}

TEST_F(SpeedDurationDialogTest, DurationOnlyStoresTheLinkOffForTheNextDialog)
{
    {
        auto dialog = Open({true, true, false, 1.0, 100, 0});
        EXPECT_TRUE(Speed(dialog.get())->isHidden());
        EXPECT_TRUE(Button(dialog.get(), "toolButtonLinked")->isHidden());
        Duration(dialog.get())->setValue(60);
        QSignalSpy finished(dialog.get(), &SpeedDurationDialog::SignalFinished);
        Button(dialog.get(), "toolButtonOK")->click();
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(1).toInt(), 60);
    }
    ASSERT_TRUE(IsStored(QStringLiteral("SpeedDurationDialogLinked")));
    // A link that was never stored starts on, so an unchecked button here shows that the first
    // dialog stored it as off.
    auto next = Open({});
    EXPECT_FALSE(Button(next.get(), "toolButtonLinked")->isChecked());
}

TEST_F(SpeedDurationDialogTest, CancelStoresAndEmitsNothing)
{
    auto dialog = Open({});
    QSignalSpy finished(dialog.get(), &SpeedDurationDialog::SignalFinished);
    Speed(dialog.get())->setValue(300);
    Button(dialog.get(), "toolButtonCancel")->click();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(IsStored(QStringLiteral("SpeedDurationDialogLinked")));
}

TEST_F(SpeedDurationDialogTest, AGoneDocumentStoresAndEmitsNothing)
{
    auto dialog = Open({});
    // Drops the fixture's pointer while the dialog is open; the dialog must not keep the document
    // alive itself.
    document.reset();
    QSignalSpy finished(dialog.get(), &SpeedDurationDialog::SignalFinished);
    Button(dialog.get(), "toolButtonOK")->click();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(IsStored(QStringLiteral("SpeedDurationDialogLinked")));
}

} // namespace
