// The in-place editing control of a text layer: what the input method reads from it (paragraph
// text, offsets in UTF-16 units, selection, caret rectangle), what its commits and compositions
// do to the text and the undo stack, its caret blink, and the editing signals the text tool
// passes on.

#include "ControlFixture.h"
#include "TextEditFixture.h"

#include "common/CommandProcessor.h"
#include "common/FieldChangeMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/MouseState.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/textcontrols/TextEditControl.h"
#include "viewer/textcontrols/TextResizeControl.h"
#include "viewer/tools/TextToolMode.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <chrono>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;
using TokenPtr = std::shared_ptr<ledra::TextToken>;

namespace {

// The tests call the control directly, in the place of the viewer and the input method, and then
// read the box and the undo stack. The text "ab\ncd" makes six tokens, and a caret is named by the
// token it stands after.
class TextEditControlTest : public zdtest::TextEditFixture<zdtest::ControlFixture> {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        AddText(L"ab\ncd");
        StartEditing();
    }

    // Reads the text from the tokens, one element for each, with a paragraph token as a line feed.
    // The head paragraph token is skipped, since it opens the text and breaks nothing; an empty
    // list gives an empty string.
    std::u32string Text() const
    {
        std::u32string out;
        for (TokenPtr t = box()->Tokens().Head() ? box()->Tokens().Head()->Next() : nullptr; t; t = t->Next())
            out += t->IsParagraph() ? U'\n' : t->CodePoint();
        return out;
    }

    /// The view point halfway up the caret that stands after the token.
    QPoint CaretPoint(int token) const
    {
        // GetCursorPosition gives the caret's two ends in the text's own space. Their middle is
        // taken so that a press lands well inside the line, then goes through the text matrix and
        // on to view pixels, rounded to whole ones.
        QPointF bottom;
        QPointF top;
        int direction = 0;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(document->TextData()->GetCursorPosition(box().get(), Token(token), bottom, top, direction));
        const QPointF middle = (bottom + top) / 2;
        const auto world = control->TextMatrix().TransformPoint(
            qvtl::matl::QvPoint<3, float>{float(middle.x()), float(middle.y()), 0.0f});
        return control->ObjectToView(world).toPoint();
    }

    // A fresh state with the left button pressed at the point; a drag is made from it by moving x
    // and y afterwards.
    static MouseState Press(const QPoint& at, int modifiers = 0)
    {
        MouseState mouse;
        mouse.Press(at.x(), at.y(), Qt::LeftButton, modifiers);
        return mouse;
    }
    QUndoStack& Stack() { return *document->CommandProcessor().UndoStack(); }
};

TEST_F(TextEditControlTest, TheInputMethodReadsTheCaretsParagraph)
{
    // Tokens: 0 paragraph, 1 a, 2 b, 3 paragraph, 4 c, 5 d.
    struct Case {
        const char* what;
        int cursor;
        const char* surrounding;
        int position;
        const char* before;
        const char* after;
    };
    // Positions count from the start of the caret's paragraph, not of the text: after token 5 the
    // position is 2, the length of "cd". After token 3, the break itself, the caret already
    // belongs to the second paragraph at position 0.
    const Case cases[] = {
        {"the text's start", 0, "ab", 0, "", "ab"},
        {"after a", 1, "ab", 1, "a", "b"},
        {"the second paragraph's start", 3, "cd", 0, "", "cd"},
        {"the end", 5, "cd", 2, "cd", ""},
    };
    for (const Case& c : cases) {
        box()->ClearSelection();
        box()->SetCursor(Token(c.cursor), 0);
        EXPECT_EQ(control->SurroundingText(), QString::fromUtf8(c.surrounding)) << c.what;
        EXPECT_EQ(control->CursorPosition(), c.position) << c.what;
        // With nothing selected the anchor coincides with the caret.
        EXPECT_EQ(control->AnchorPosition(), c.position) << c.what << ": no selection";
        EXPECT_EQ(control->TextBeforeCursor(), QString::fromUtf8(c.before)) << c.what;
        EXPECT_EQ(control->TextAfterCursor(), QString::fromUtf8(c.after)) << c.what;
        EXPECT_TRUE(control->CurrentSelection().isEmpty()) << c.what;
    }
    EXPECT_EQ(control->MaximumTextLength(), -1);
    EXPECT_EQ(control->AbsolutePosition(), QPointF(0, 0));

    // b, the paragraph break and c selected, the caret after c.
    box()->SetSelectionStart(Token(2));
    box()->SetSelectionEnd(Token(4));
    box()->SetCursor(Token(4), 0);
    EXPECT_EQ(control->CurrentSelection(), QStringLiteral("b\nc"));
    // The caret stands in "cd", yet the paragraph reported is the one where the selection starts.
    // The surrounding text therefore holds only a part of a selection that crosses a break.
    EXPECT_EQ(control->SurroundingText(), QStringLiteral("ab")) << "the selection's paragraph comes first";
}

TEST_F(TextEditControlTest, CodePointsBeyondSixteenBitsCountAsSurrogatePairs)
{
    // This needs a 32-bit wchar_t, as on Linux; a 16-bit one would cut the value to 0xF600, and
    // the check of the token's code point would stop the test.
    box()->SetText(std::wstring(L"x") + wchar_t(0x1F600) + L"y");
    ASSERT_EQ(Token(2)->CodePoint(), char32_t(0x1F600));
    box()->SetCursor(Token(2), 0);
    const QString expected = QStringLiteral("x") + QString::fromUcs4(U"\U0001F600", 1) + QStringLiteral("y");
    EXPECT_EQ(control->SurroundingText(), expected);
    // Two tokens lie before the caret but three UTF-16 units: 1 for x and 2 for the pair.
    EXPECT_EQ(control->CursorPosition(), 3) << "x and both halves of the pair";
    EXPECT_EQ(control->TextAfterCursor(), QStringLiteral("y"));
}

TEST_F(TextEditControlTest, CommitsTypeAtTheCaretAndReplaceTheirRange)
{
    box()->SetCursor(Token(5), 0);
    const int steps = Stack().count();
    control->Commit(QStringLiteral("你好"), 0, 0);
    EXPECT_EQ(Text(), U"ab\ncd你好");
    // Only that something was recorded is checked, not how many steps the two characters take.
    EXPECT_GT(Stack().count(), steps);

    // Replace "d你" (one before the caret's two) by "X".
    box()->SetCursor(Token(7), 0);
    ASSERT_EQ(control->CursorPosition(), 4);
    // The second argument is an offset from the caret and the third a length, both in units of the
    // paragraph. In "cd你好" with the caret at 4, the range starts at 4 - 3 = 1 and covers 2 units,
    // "d你", which leaves "cX好".
    control->Commit(QStringLiteral("X"), -3, 2);
    EXPECT_EQ(Text(), U"ab\ncX好");

    const std::u32string before = Text();
    control->Commit(QString(), 0, 0);
    control->Commit(QStringLiteral("\x01"), 0, 0);
    EXPECT_EQ(Text(), before) << "empty or unprintable commits change nothing";
}

TEST_F(TextEditControlTest, APreeditShowsOnceRemovesASelectionAndFinishesIntoTheText)
{
    box()->SetCursor(Token(5), 0);
    control->SetPreedit(QStringLiteral("ni"));
    EXPECT_EQ(box()->PreEdit(), L"ni");
    // The change counter is needed here, because the preedit's text would read the same whether or
    // not it was set again.
    const auto changes = box()->ChangeCount();
    control->SetPreedit(QStringLiteral("ni"));
    EXPECT_EQ(box()->ChangeCount(), changes) << "the same preedit again changes nothing";

    // Finishing types the pending composition at the caret, here after d, and clears it.
    control->FinishPreedit();
    EXPECT_EQ(Text(), U"ab\ncdni");
    EXPECT_TRUE(box()->PreEdit().empty());
    // Taken after the first finish, so the second finish and the later removal of the selection
    // are both measured from here.
    const int steps = Stack().count();
    control->FinishPreedit();
    EXPECT_EQ(Stack().count(), steps) << "nothing pending: nothing typed";

    box()->SetSelectionStart(Token(1));
    box()->SetSelectionEnd(Token(2));
    box()->SetCursor(Token(2), 0);
    control->SetPreedit(QStringLiteral("k"));
    // The pending "k" does not appear here: a composition is kept apart from the tokens until it
    // is finished.
    EXPECT_EQ(Text(), U"\ncdni") << "the selection is removed";
    ASSERT_EQ(Stack().count(), steps + 1) << "as one step";
    EXPECT_EQ(Stack().text(Stack().count() - 1), "Backspace Token");
}

TEST_F(TextEditControlTest, TheCaretRectangleIsAtLeastOnePixelAndInsideTheView)
{
    box()->SetCursor(Token(5), 0);
    const QRect caret = control->CursorRectangle();
    EXPECT_GE(caret.width(), 1);
    EXPECT_GE(caret.height(), 1);
    EXPECT_GE(caret.x(), 2) << "2 pixels in from the caret's corner, never left of the view";
    EXPECT_LE(caret.x(), 800 + 2);
    EXPECT_LE(caret.y(), 600 + 2);
    // Token 3 puts the caret before c, on the same line as after d, so the two rectangles can be
    // compared by x alone.
    box()->SetCursor(Token(3), 0);
    EXPECT_LT(control->CursorRectangle().x(), caret.x()) << "the second line's start lies left of its end";
}

TEST_F(TextEditControlTest, PressesDragsAndMultipleClicksPlaceTheCaretAndSelect)
{
    // Tokens: 0 paragraph, 1 a, 2 b, 3 paragraph, 4 c, 5 d.
    const QPoint afterA = CaretPoint(1);
    // Both points are worked out once and reused; the presses and drags below move the caret and
    // the selection but leave the text as it is.
    const QPoint afterD = CaretPoint(5);
    ASSERT_TRUE(control->hitTest(afterA.x(), afterA.y()));
    EXPECT_FALSE(control->hitTest(afterA.x() - 300, afterA.y())) << "far beside the text";

    EXPECT_TRUE(control->mousePress(Press(afterA)));
    EXPECT_EQ(box()->Cursor(), Token(1));
    EXPECT_FALSE(box()->HasSelection());

    EXPECT_TRUE(control->mousePress(Press(afterD, Qt::ShiftModifier)));
    EXPECT_EQ(box()->Cursor(), Token(5));
    // The caret stood after token 1, so the first token selected is the next one, 2. The selection
    // is b, the break, c and d.
    EXPECT_EQ(box()->SelectionStart(true), Token(2)) << "Shift extends from the caret";
    EXPECT_EQ(box()->SelectionEnd(true), Token(5));

    // A plain press drops the selection; a drag selects from it to the pointer.
    control->mousePress(Press(afterA));
    EXPECT_FALSE(box()->HasSelection());
    // The state keeps its press at the first point, and only the pointer's position moves on, as
    // when the button is held down.
    MouseState drag = Press(afterA);
    drag.x = afterD.x();
    drag.y = afterD.y();
    EXPECT_TRUE(control->mouseDrag(drag));
    EXPECT_EQ(box()->SelectionStart(true), Token(2));
    EXPECT_EQ(box()->SelectionEnd(true), Token(5));
    EXPECT_EQ(box()->Cursor(), Token(5));
    EXPECT_TRUE(control->mouseRelease(drag));

    // A double click selects the word, a triple click the line.
    const QPoint inCd = CaretPoint(4);
    EXPECT_TRUE(control->mouseDoubleClick(Press(inCd)));
    EXPECT_EQ(box()->SelectionStart(true), Token(4));
    EXPECT_EQ(box()->SelectionEnd(true), Token(5));
    // A plain press drops the word selected above, so what is checked next comes from the triple
    // click.
    control->mousePress(Press(afterA));
    EXPECT_TRUE(control->mouseTripleClick(Press(afterA)));
    EXPECT_EQ(box()->SelectionStart(true), Token(1)) << "the first line";
    // The selection ends at b and leaves out the break that follows, token 3.
    EXPECT_EQ(box()->SelectionEnd(true), Token(2));
    EXPECT_EQ(box()->Cursor(), Token(2));

    // Locking comes last because from here on the control takes no more presses.
    text->SetLocked(true);
    EXPECT_FALSE(control->hitTest(afterA.x(), afterA.y())) << "a locked layer is not hit";
    EXPECT_FALSE(control->mousePress(Press(afterA)));
}

TEST_F(TextEditControlTest, HomeEndUpAndDownFollowTheLaidOutLines)
{
    // One paragraph wrapped in a narrow box: Home and End go to the caret line's ends, not the
    // paragraph's.
    box()->SetText(L"aaaa bbbb cccc dddd");
    box()->SetMode(ledra::TextBox::TextMode_Paragraph);
    // A box 95 units wide for 19 characters. Token 12 below is the second c: the a's are tokens 1
    // to 4, the b's 6 to 9 and the c's 11 to 14, with a space between the words.
    box()->SetMinX(-5);
    box()->SetMaxX(90);
    box()->SetMinY(-400);
    box()->SetMaxY(0);
    std::vector<std::pair<QPointF, QPointF>> lines;
    ASSERT_TRUE(document->TextData()->GetTextLines(box().get(), lines));
    ASSERT_GE(lines.size(), 2u) << "the text wraps";
    box()->SetCursor(Token(12), 0); // in "cccc"
    const auto key = [&](int code) {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
        return control->keyPress(&event);
    };
    EXPECT_TRUE(key(Qt::Key_Home));
    const TokenPtr home = box()->Cursor();
    EXPECT_NE(home, box()->Tokens().Head()) << "not the paragraph's start";
    EXPECT_TRUE(key(Qt::Key_End));
    const TokenPtr end = box()->Cursor();
    EXPECT_NE(end, box()->Tokens().Tail()) << "not the paragraph's end";
    // Counts from the head, which is 0. A token that is not in the list gives the number of
    // tokens, 20 here.
    const auto indexOf = [&](const TokenPtr& token) {
        int i = 0;
        for (TokenPtr t = box()->Tokens().Head(); t && t != token; t = t->Next())
            ++i;
        return i;
    };
    // Home and End must enclose the starting token 12, so both stayed on its line.
    EXPECT_LT(indexOf(home), 12);
    EXPECT_GE(indexOf(end), 12);
    EXPECT_TRUE(key(Qt::Key_Up));
    EXPECT_LT(indexOf(box()->Cursor()), indexOf(home)) << "on the line above";
    // The first Down returns from the line above to the starting line, and the second reaches the
    // line below it.
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_GT(indexOf(box()->Cursor()), indexOf(end)) << "on the line below";
}

TEST_F(TextEditControlTest, TheCaretBlinksHalfASecondOnAndOff)
{
    // Times are given relative to the control's own start, so the test neither waits nor depends
    // on the clock.
    const auto start = control->BlinkStart();
    using std::chrono::milliseconds;
    struct Case {
        int ms;
        bool shown;
    };
    // The period is 1000 ms, with the caret shown in its first half. The rows sit on both sides of
    // each switch; 1700 is 700 ms into the second period and so hidden.
    for (const Case& c :
         {Case{0, true}, Case{499, true}, Case{500, false}, Case{999, false}, Case{1000, true}, Case{1700, false}})
        EXPECT_EQ(control->CaretVisibleAt(start + milliseconds(c.ms)), c.shown) << c.ms;
}

TEST_F(TextEditControlTest, TheTextToolReportsTheEditedControlWhileTheViewerPanelIsActive)
{
    // Holds the controls themselves, locked from the weak pointers in the signal, so they can be
    // compared with the tool's control.
    std::vector<std::shared_ptr<AbstractIMEControl>> began;
    QObject::connect(hub.get(), &kesp::ui::common::SignalSlotController::SignalTextEditingBegin,
                     [&](const IMEControlWeakPtr& weak) { began.push_back(weak.lock()); });
    QSignalSpy ended(hub.get(), &kesp::ui::common::SignalSlotController::SignalTextEditingEnd);
    QSignalSpy changed(hub.get(), &kesp::ui::common::SignalSlotController::SignalTextEditingModeChanged);
    // With 32 under this key the tool answers the mode signal below; with 3, near the end of the
    // test, it stays silent.
    project->Metadata().SetIntegerValue(project->ID(), 11002, 32);
    // Declared after the vector and the spies, so it is destroyed before them and a signal sent on
    // its way out still finds them alive.
    auto tool = std::make_unique<TextToolMode>(proxy);
    tool->Manager()->SetControlTypes(tool->DefaultControlTypes());
    tool->Manager()->RebuildAll();
    tool->Refresh();
    ASSERT_TRUE(tool->IsTextEditing());
    ASSERT_TRUE(tool->EditingControl());
    // Setting up may already have announced a control, so only the answer to the next signal is
    // counted.
    began.clear();
    emit hub->SignalTextEditingModeChanged();
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(began.at(0), tool->EditingControl());

    changed.clear();
    ended.clear();
    // After this message and a refresh the tool no longer edits. The counts below ask for at least
    // one signal, since how often it is sent is not fixed here.
    kesp::ui::common::SelectionChangedMsg nothing({}, 1000, qvtl::QvID::Null(), 0, 0);
    model->Notify(nothing);
    tool->Refresh();
    EXPECT_FALSE(tool->IsTextEditing());
    EXPECT_GE(changed.count(), 1) << "leaving editing is told";
    EXPECT_GE(ended.count(), 1);

    project->Metadata().SetIntegerValue(project->ID(), 11002, 3);
    // The layer is selected again so that the silence below is due to the changed value; with
    // nothing selected it would prove nothing.
    AddToSelection(proxy, 1506, text->ID(), false);
    tool->Refresh();
    began.clear();
    emit hub->SignalTextEditingModeChanged();
    EXPECT_TRUE(began.empty()) << "another panel active: no input method";
}

} // namespace

namespace {

// The box's edges, the layer's span and the view rebuild the resize handle; a caret move does
// not, and neither does an edge moved by the handle's own drag (which would drop the drag).
TEST_F(TextEditControlTest, EdgeChangesRebuildTheResizeHandleButNotDuringItsDrag)
{
    struct Case {
        int field;
        bool rebuilt;
    };
    // The rows run on the same control one after another, so the handle made in one row is the one
    // compared in the next.
    const Case cases[] = {{3402, true}, {3403, true}, {3005, true}, {3001, true}, {3400, false}, {3409, false}};
    for (const Case& c : cases) {
        // Holding the old handle keeps it alive, so a new one cannot get the same address and the
        // comparison of pointers is reliable.
        const auto before = control->ResizeChild();
        ASSERT_TRUE(before);
        // The message is made by hand and the box itself stays unchanged: the field number alone
        // differs between the rows.
        kesp::ui::common::FieldChangeMsg message;
        message.type = 1208;
        message.id = box()->ID();
        message.object = box();
        message.field = c.field;
        control->onFieldChange(message);
        ASSERT_TRUE(control->ResizeChild());
        EXPECT_EQ(control->ResizeChild() != before, c.rebuilt) << c.field;
        // A rebuild must replace the handle; one that merely added a handle would leave two
        // children.
        ASSERT_EQ(control->Children().size(), 1u) << c.field;
        EXPECT_EQ(control->Children().front().get(), control->ResizeChild().get()) << c.field;
    }
    const auto dragged = control->ResizeChild();
    dragged->SetPressed(true);
    kesp::ui::common::FieldChangeMsg message;
    // The same field rebuilt the handle in the first row, so it is the pressed state that keeps
    // the handle in place now.
    message.field = 3402;
    control->onFieldChange(message);
    EXPECT_EQ(control->ResizeChild(), dragged);
    dragged->SetPressed(false);
}

} // namespace
