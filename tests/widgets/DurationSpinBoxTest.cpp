/*
 * Exercises a spin box whose value is a number of frames and whose text is either a time code or a
 * plain frame count. Short entries are completed by fixup(), judged by validate() and turned into
 * frames at the current rate, which also sets the ten-hour maximum. Most tests call these
 * functions directly through small helpers, while one types into a shown window to take the whole
 * path. Changing the rate keeps the frame count, whereas setting rate and time together keeps the
 * time.
 */
#include "widgets/DurationSpinBox.h"

#include "ShownWindow.h"
#include "engines/ledra/core/TimeCode.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using kesp::ui::common::DurationSpinBox;
namespace ledra = kesp::ledra;

namespace {

// validate() takes both arguments by reference and may change them, so the text is a copy and the
// cursor is placed at its end.
QValidator::State Validate(const DurationSpinBox& box, QString text)
{
    int pos = text.size();
    return box.validate(text, pos);
}

QString Fixed(const DurationSpinBox& box, QString text)
{
    box.fixup(text);
    return text;
}

// Finds the first action with exactly this text, or returns null, which callers must check.
QAction* ActionNamed(DurationSpinBox& box, const QString& text)
{
    for (QAction* action : box.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

TEST(DurationCompletion, ShortEntriesBecomeFullTimeCodes)
{
    DurationSpinBox box(nullptr);
    box.SetFrameRate(30.0);
    // Fields are filled from the right, frames first, and empty ones count as zero. Too many
    // frames carry over: "1:45" is 30 + 45 = 75 frames, or 2 seconds and 15 frames. More than four
    // fields are not completed; only their separators become colons.
    const std::pair<const char*, const char*> rows[] = {
        {"1:15", "00:00:01:15"},    {"1.15", "00:00:01:15"},
        {"1;15", "00:00:01:15"},    {"1,15", "00:00:01:15"},
        {"90", "00:00:03:00"},      {"2:0:0", "00:02:00:00"},
        {"1:2:3:4", "01:02:03:04"}, {"5:", "00:00:05:00"},
        {":7", "00:00:00:07"},      {"1:45", "00:00:02:15"},
        {"::1:", "00:00:01:00"},    {"1:2:3:4:5:6", "1:2:3:4:5:6"}, // left as typed after the separators
        {"1;2;3;4;5", "1:2:3:4:5"},
    };
    for (const auto& [typed, completed] : rows)
        EXPECT_EQ(Fixed(box, typed), completed) << typed;
}

TEST(DurationCompletion, NinetyIsNinetyFramesAtTheWidgetsRate)
{
    DurationSpinBox box(nullptr);
    box.SetFrameRate(25.0);
    // 90 frames at 25 per second are 3 seconds (75 frames) and 15 left over.
    EXPECT_EQ(Fixed(box, "90"), "00:00:03:15");
    box.SetFrameRate(60.0);
    EXPECT_EQ(Fixed(box, "90"), "00:00:01:30");
}

TEST(DurationValidation, TextsAgainstTheTenHourLimit)
{
    DurationSpinBox box(nullptr);
    box.SetFrameRate(30.0);
    // Ten hours at 30 frames per second: 10 * 3600 * 30.
    ASSERT_EQ(box.maximum(), 1080000);
    QSignalSpy spy(&box, &DurationSpinBox::ValidStateChanged);
    // The limit itself is accepted and one frame more is not. "00:00:01:30" stays intermediate
    // because frames run from 0 to 29 at this rate, and intermediate text can still be completed
    // by fixup().
    const std::pair<const char*, QValidator::State> rows[] = {
        {"00:00:01:00", QValidator::Acceptable},   {"10:00:00:00", QValidator::Acceptable},
        {"10:00:00:01", QValidator::Intermediate}, {"", QValidator::Intermediate},
        {"1:15", QValidator::Intermediate},        {"00:00:01:30", QValidator::Intermediate},
    };
    for (const auto& [text, state] : rows)
        EXPECT_EQ(Validate(box, text), state) << text;
    EXPECT_EQ(spy.count(), int(std::size(rows))) << "every validation reports";

    spy.clear();
    EXPECT_EQ(Validate(box, "1a"), QValidator::Invalid);
    EXPECT_EQ(spy.count(), 0) << "a refused letter reports nothing";
}

TEST(DurationValidation, FramesFormatUsesThePlainNumber)
{
    DurationSpinBox box(nullptr);
    box.SetTimeFormat(ledra::TimeFormat_Frames);
    QSignalSpy spy(&box, &DurationSpinBox::ValidStateChanged);
    EXPECT_EQ(Validate(box, "120 Frames"), QValidator::Acceptable);
    EXPECT_EQ(Fixed(box, "1:15"), "1:15") << "no completion outside the time format";
    // Only the validation reports; completing the text does not.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
}

TEST(DurationRate, SixtyFramesAMinuteGiveTheMaximumAndHalveTheShownTime)
{
    DurationSpinBox box(nullptr);
    box.SetFrameRate(30.0);
    box.setValue(900);
    EXPECT_EQ(box.text(), "00:00:30:00");
    box.SetFrameRate(60.0);
    EXPECT_EQ(box.maximum(), 2160000);
    // The frame count is what the box keeps, so the shown time changes: 900 / 30 is 30 seconds,
    // 900 / 60 is 15.
    EXPECT_EQ(box.value(), 900);
    EXPECT_EQ(box.text(), "00:00:15:00");
    EXPECT_EQ(box.SnappingIncrement(), 60);
}

TEST(DurationRate, RateAndTimeKeepsTheTimeBeyondTheOldLimit)
{
    DurationSpinBox box(nullptr);
    box.SetFrameRate(25.0);
    // Nine and a half hours at 60 fps are more frames than ten hours at 25 fps.
    ledra::TimeCode nineAndAHalf;
    ASSERT_TRUE(ledra::TimeCode::FromString("09:30:00:00", 25.0, nineAndAHalf));
    box.SetFrameRateAndTime(60.0, nineAndAHalf);
    // That is 2,052,000 frames, above the old maximum of 10 * 3600 * 25 = 900,000. The new maximum
    // has to be in place before the value is set, or the spin box would clamp it.
    EXPECT_EQ(box.value(), 9 * 3600 * 60 + 30 * 60 * 60);
    EXPECT_EQ(box.text(), "09:30:00:00");

    ledra::TimeCode withFrames;
    ASSERT_TRUE(ledra::TimeCode::FromString("00:00:01:20", 30.0, withFrames));
    box.SetFrameRateAndTime(25.0, withFrames);
    EXPECT_EQ(box.value(), 25 + 20) << "the same seconds and frames, counted at the new rate";
}

TEST(DurationFormat, ContextMenuSwitchesAndReportsOnlyChoices)
{
    DurationSpinBox box(nullptr);
    box.SetFrameRate(30.0);
    box.setValue(45);
    QSignalSpy spy(&box, &DurationSpinBox::TimeFormatChanged);
    // With this policy Qt builds the context menu from the widget's own actions, which is where
    // ActionNamed() finds them.
    EXPECT_EQ(box.contextMenuPolicy(), Qt::ActionsContextMenu);

    QAction* frames = ActionNamed(box, "Display As Frames");
    QAction* time = ActionNamed(box, "Display As Time");
    ASSERT_TRUE(frames && time);
    EXPECT_TRUE(time->isChecked());

    frames->trigger();
    EXPECT_EQ(box.text(), "45 Frames");
    EXPECT_TRUE(frames->isChecked());
    time->trigger();
    EXPECT_EQ(box.text(), "00:00:01:15");
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).value<ledra::TimeFormat>(), ledra::TimeFormat_Frames);

    box.SetTimeFormat(ledra::TimeFormat_Frames);
    EXPECT_EQ(spy.count(), 2) << "a call is no choice";
    EXPECT_TRUE(frames->isChecked());
}

TEST(DurationTyping, LeavingTheFieldCompletesTheEntry)
{
    auto* box = new DurationSpinBox(nullptr);
    zdtest::ShownWindow window(box, QSize(160, 24));
    ASSERT_TRUE(window.Exposed());
    box->SetFrameRate(30.0);
    box->setFocus();
    // Selecting everything makes the typed characters replace the old text instead of being
    // inserted into it.
    box->selectAll();
    QTest::keyClicks(box, "1,15");
    // The entry stays as typed until Return completes it: 1 second and 15 frames at 30 fps give
    // 45. The line edit is looked up as a child because the spin box's accessor for it is
    // protected.
    EXPECT_EQ(box->findChild<QLineEdit*>()->text(), "1,15");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->value(), 45);
    EXPECT_EQ(box->text(), "00:00:01:15");
}

TEST(DurationKeys, KeysAlsoReachTheParent)
{
    DurationSpinBox box(nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &press);
    // Qt passes a key event on to the parent only while it is not accepted, so the box must leave
    // it ignored after handling it.
    EXPECT_FALSE(press.isAccepted());
}

} // namespace
