/*
 * Drives a label scrubber with simulated mouse and keyboard input and checks the value, signals
 * and editor that result. The table-driven part replays one drag per row and compares the final
 * value; the fixture-based part clicks to open the inline editor, then commits, rejects or cancels
 * typed text. Tests that send input first put the scrubber in a shown window and stop if it is not
 * exposed. The signal spies count only from where they are created, so moving one past a click or
 * a SetValue call changes what its count proves.
 */
#include "widgets/LabelScrubber.h"

#include "ShownWindow.h"
#include "WindowInput.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using kesp::ui::common::LabelScrubber;

namespace {

// A row needs at least one move, because the test releases the button at moves.back(), which is
// undefined for an empty vector.
struct DragCase {
    // GoogleTest finds this friend by argument-dependent lookup and prints the case name on
    // failure instead of the bytes of the struct.
    friend void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

    const char* name;
    int32_t valueType;
    double minimum;
    double maximum;
    double start;
    bool shift;
    // The offsets do not add up: {8, 0} followed by {3, 0} ends 3 pixels right of the press, not
    // 11.
    std::vector<QPoint> moves; // offsets from the press point, in order
    double expected;
};

class ScrubberDrag : public ::testing::TestWithParam<DragCase> { };

TEST_P(ScrubberDrag, ValueFollowsTheDragArithmetic)
{
    const DragCase& c = GetParam();
    auto* scrubber = new LabelScrubber(c.valueType, c.minimum, c.maximum);
    zdtest::ShownWindow shown(scrubber, QSize(120, 24));
    ASSERT_TRUE(shown.Exposed());
    // The start value has to be in place before the press, since the drag adds to it: 10 and a
    // move of 37 pixels give 47.
    scrubber->SetValue(c.start);
    QSignalSpy changed(scrubber, &LabelScrubber::SignalValueChanged);

    const QPoint press = scrubber->rect().center();
    QWindow* window = scrubber->window()->windowHandle();
    // Shift is passed with the press only; the moves below name no modifier.
    QTest::mousePress(window, Qt::LeftButton, c.shift ? Qt::ShiftModifier : Qt::NoModifier,
                      zdtest::ToWindow(scrubber, press));
    for (const QPoint& offset : c.moves)
        zdtest::Move(scrubber, press + offset);

    // Checking before the release proves that the value follows the pointer during the drag and
    // does not merely appear when the button goes up.
    EXPECT_DOUBLE_EQ(scrubber->Value().toDouble(), c.expected) << c.name;
    // The release where the pointer is changes nothing more.
    zdtest::Release(scrubber, press + c.moves.back());
    EXPECT_DOUBLE_EQ(scrubber->Value().toDouble(), c.expected);
}

// The leading {0, 1} in many rows arms the drag without changing the value. Horizontal and upward
// distance are summed: {1, -37} gives 1 + 37 = 38, so 10 becomes 48, while {20, 20} gives 20 - 20
// = 0. With range 0..20 a pixel is worth 0.2, so 50 pixels give 10. With Shift, one pixel from 0
// gives 0.2, which goes up to 10, and one pixel back from 10 gives 9.8, which goes down to 0. In
// the last row 30000000001 / 10 rounds up to 3000000001, above the signed 32-bit maximum of
// 2147483647.
const DragCase kDragCases[] = {
    // Range 0..100: one unit per pixel; up counts as right.
    {"right37", LabelScrubber::ValueTypeInt, 0, 100, 10, false, {{0, 1}, {37, 0}}, 47},
    {"right1up37", LabelScrubber::ValueTypeInt, 0, 100, 10, false, {{0, 1}, {1, -37}}, 48},
    {"right20down20", LabelScrubber::ValueTypeInt, 0, 100, 10, false, {{0, 1}, {20, 20}}, 10},
    {"clampedAtMaximum", LabelScrubber::ValueTypeInt, 0, 100, 90, false, {{0, 1}, {30, 0}}, 100},
    {"clampedAtMinimum", LabelScrubber::ValueTypeInt, 0, 100, 5, false, {{0, 1}, {-30, 0}}, 0},
    // Range 0..20: 100 pixels cover the range.
    {"scale20", LabelScrubber::ValueTypeUInt, 0, 20, 0, false, {{0, 1}, {50, 0}}, 10},
    // Shift: steps of 10, to the next multiple in the drag's direction, an exact multiple kept.
    {"shiftUp", LabelScrubber::ValueTypeUInt, 0, 20, 0, true, {{0, 1}, {1, 0}}, 10},
    {"shiftDown", LabelScrubber::ValueTypeUInt, 0, 20, 10, true, {{0, 1}, {-1, 0}}, 0},
    {"shiftExact", LabelScrubber::ValueTypeUInt, 0, 20, 0, true, {{0, 1}, {50, 0}}, 10},
    // The drag arms only within 5 pixels of the press x; then it jumps to that move's offset.
    {"farFirstMoveIgnored", LabelScrubber::ValueTypeInt, 0, 100, 10, false, {{8, 0}}, 10},
    {"armedOnReturn", LabelScrubber::ValueTypeInt, 0, 100, 10, false, {{8, 0}, {3, 0}}, 13},
    {"armedAtFiveExactly", LabelScrubber::ValueTypeInt, 0, 100, 10, false, {{5, 0}}, 15},
    // A purely vertical move at the press x changes nothing.
    {"verticalAtPressX", LabelScrubber::ValueTypeInt, 0, 100, 10, false, {{0, 1}, {0, -30}}, 10},
    // A step quotient beyond 32 bits snaps without wrapping.
    {"hugeQuotient", LabelScrubber::ValueTypeDouble, -1e12, 1e12, 3e10, true, {{0, 1}, {1, 0}}, 30000000010.0},
};

// The case name becomes part of the test name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ScrubberDrag, ::testing::ValuesIn(kDragCases),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

class ScrubberEditing : public ::testing::Test {
protected:
    // Presses and releases at the same point with no move between, which the scrubber takes as a
    // click and not as a drag. The scrubber must already be in an exposed window.
    void Open(LabelScrubber* scrubber)
    {
        const QPoint at = scrubber->rect().center();
        zdtest::Press(scrubber, at);
        zdtest::Release(scrubber, at);
    }
};

TEST_F(ScrubberEditing, AShortClickOpensTheEditorWithTheTextSelected)
{
    auto* scrubber = new LabelScrubber(LabelScrubber::ValueTypeFloat, 0, 100);
    zdtest::ShownWindow shown(scrubber, QSize(120, 24));
    ASSERT_TRUE(shown.Exposed());
    scrubber->SetValue(12.5);
    // Both spies exist before the click, so the zero counts below show that opening the editor
    // reports neither a release nor a finished edit.
    QSignalSpy released(scrubber, &LabelScrubber::SignalMouseRelease);
    QSignalSpy finished(scrubber, &LabelScrubber::SignalEditingFinished);

    Open(scrubber);

    auto* editor = qobject_cast<QLineEdit*>(scrubber->Editor());
    ASSERT_TRUE(scrubber->IsEditing());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(scrubber->ValueLabel()->isVisible());
    EXPECT_EQ(editor->text(), "12.5");
    EXPECT_EQ(editor->selectedText(), "12.5");
    EXPECT_EQ(released.count(), 0);
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(ScrubberEditing, EditorTextShowsDecimalsUpToTheLastNonZero)
{
    // Trailing zeros and a bare decimal point are dropped: a float 10 reads "10", while 3.25 keeps
    // both decimals.
    const struct {
        int32_t type;
        double value;
        const char* text;
    } rows[] = {
        {LabelScrubber::ValueTypeFloat, 10, "10"},
        {LabelScrubber::ValueTypeDouble, 3.25, "3.25"},
        {LabelScrubber::ValueTypeInt, 42, "42"},
    };
    for (const auto& row : rows) {
        auto* scrubber = new LabelScrubber(row.type, 0, 100);
        zdtest::ShownWindow shown(scrubber, QSize(120, 24));
        ASSERT_TRUE(shown.Exposed());
        scrubber->SetValue(row.value);
        Open(scrubber);
        EXPECT_EQ(qobject_cast<QLineEdit*>(scrubber->Editor())->text(), row.text);
    }
}

TEST_F(ScrubberEditing, ReturnCommitsAnInRangeValueOnce)
{
    auto* scrubber = new LabelScrubber(LabelScrubber::ValueTypeInt, 0, 100);
    zdtest::ShownWindow shown(scrubber, QSize(120, 24));
    ASSERT_TRUE(shown.Exposed());
    scrubber->SetValue(7);
    Open(scrubber);
    // Created after the click, so the counts cover only the typing and the commit.
    QSignalSpy finished(scrubber, &LabelScrubber::SignalEditingFinished);
    QSignalSpy changed(scrubber, &LabelScrubber::ValueChanged);

    QWidget* editor = scrubber->Editor();
    // The editor opens with its text selected, so typing replaces the "7" and leaves "50";
    // appended to it, the text would be "750", outside the range.
    QTest::keyClicks(editor, "50");
    QTest::keyClick(editor, Qt::Key_Return);

    EXPECT_EQ(scrubber->Value().toInt(), 50);
    // A commit leaves the start value at what it was when the edit began.
    EXPECT_EQ(scrubber->StartValue().toInt(), 7);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(scrubber->IsEditing());
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(ScrubberEditing, UnacceptedTextAndEscapeKeepTheStartValueSilently)
{
    // "70" would be in range, so in that row only Escape can be what keeps 30. The "." replaces
    // the selected "30"; behind it, it would form "30.", which is a number.
    const struct {
        const char* typed;
        Qt::Key key;
    } rows[] = {
        {"250", Qt::Key_Return}, // out of range
        {".", Qt::Key_Return}, // not a number
        {"70", Qt::Key_Escape},
    };
    for (const auto& row : rows) {
        auto* scrubber = new LabelScrubber(LabelScrubber::ValueTypeDouble, 0, 100);
        zdtest::ShownWindow shown(scrubber, QSize(120, 24));
        ASSERT_TRUE(shown.Exposed());
        scrubber->SetValue(30.0);
        Open(scrubber);
        QSignalSpy finished(scrubber, &LabelScrubber::SignalEditingFinished);
        QSignalSpy changed(scrubber, &LabelScrubber::ValueChanged);
        QWidget* editor = scrubber->Editor();
        QTest::keyClicks(editor, row.typed);
        QTest::keyClick(editor, row.key);

        EXPECT_DOUBLE_EQ(scrubber->Value().toDouble(), 30.0) << row.typed;
        EXPECT_EQ(finished.count(), 0) << row.typed;
        EXPECT_EQ(changed.count(), 0) << row.typed;
        // The editor closes even when the text is refused; it does not stay open for a correction.
        EXPECT_FALSE(scrubber->IsEditing()) << row.typed;
    }
}

TEST_F(ScrubberEditing, ADragReportsTheEndOfTheEditAndARightReleaseToo)
{
    auto* scrubber = new LabelScrubber(LabelScrubber::ValueTypeInt, 0, 100);
    zdtest::ShownWindow shown(scrubber, QSize(120, 24));
    ASSERT_TRUE(shown.Exposed());
    QSignalSpy released(scrubber, &LabelScrubber::SignalMouseRelease);
    QSignalSpy finished(scrubber, &LabelScrubber::SignalEditingFinished);
    const QPoint at = scrubber->rect().center();

    zdtest::Press(scrubber, at);
    // One pixel is within the arming distance, so the jump to 30 counts as a drag. Sent alone, a
    // first move of 30 would not arm it.
    zdtest::Move(scrubber, at + QPoint(1, 0));
    zdtest::Move(scrubber, at + QPoint(30, 0));
    zdtest::Release(scrubber, at + QPoint(30, 0));
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(finished.count(), 1);

    // A right click without movement emits both signals again, and the last check shows that it
    // opens no editor. The counts run on from the drag, hence 2.
    zdtest::Press(scrubber, at, Qt::RightButton);
    zdtest::Release(scrubber, at, Qt::RightButton);
    EXPECT_EQ(released.count(), 2);
    EXPECT_EQ(finished.count(), 2);
    EXPECT_FALSE(scrubber->IsEditing());
}

TEST_F(ScrubberEditing, SetValueConvertsWithoutRangeCheckOrSignal)
{
    LabelScrubber scrubber(LabelScrubber::ValueTypeInt, 0, 100);
    QSignalSpy changed(&scrubber, &LabelScrubber::ValueChanged);
    // 250 is kept although the maximum is 100: the limits bind drags and typed text, not this
    // setter. Text that is no number becomes 0.
    scrubber.SetValue(QVariant(QStringLiteral("250")));
    EXPECT_EQ(scrubber.Value(), QVariant(250));
    scrubber.SetValue(QVariant(QStringLiteral("abc")));
    EXPECT_EQ(scrubber.Value(), QVariant(0));
    EXPECT_EQ(changed.count(), 0);

    // For a type constant the scrubber does not know, the value ends up as the double 0.0 whatever
    // is passed in.
    LabelScrubber unknown(999, 0, 100);
    unknown.SetValue(QVariant(5));
    EXPECT_EQ(unknown.Value(), QVariant(0.0));
}

} // namespace
