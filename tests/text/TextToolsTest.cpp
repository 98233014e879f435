// The text editing tools on a real text box in a real document: Backspace and Delete by grapheme
// and across paragraphs, typing in a format that has the characters, new paragraphs taking the
// caret paragraph's spacing, select all and the selected tokens and paragraphs.

#include "../commands/CommandFixture.h"

#include "common/CommandProcessor.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "text/TextTools.h"

#include "support/GLTestContext.h"

#include <QCoreApplication>
#include <QMimeData>

using namespace kesp::ui::common;
using kesp::ledra::TextBox;
using kesp::ledra::TextToken;
using kesp::ledra::TextTokenFormat;
using kesp::ledra::TextTokenPtr;

namespace {

std::shared_ptr<TextTokenFormat> DejaVu()
{
    auto format = std::make_shared<TextTokenFormat>();
    format->SetFamilyName(L"DejaVu Sans");
    format->SetFaceName(L"DejaVu Sans");
    format->SetFaceKey(L"Book");
    format->SetSize(24);
    return format;
}

class TextToolsTest : public zdtest::CommandFixture {
protected:
    void SetUp() override
    {
        zdtest::SharedGLContext();
        CommandFixture::SetUp();
        document->InitializeGraphics();
        TextTools::TypingFormat().reset();
    }
    /// A box of `text` (line feeds start paragraphs) with the caret after token `caret` (0 the
    /// head paragraph token).
    void Make(const std::u32string& text, int caret)
    {
        box = TextBox::Create(DejaVu());
        box->Tokens().Head()->SetFormat(box->GetTextFormats().front());
        for (const char32_t c : text)
            box->Tokens().Append(c == U'\n' ? TextToken::CreateParagraph(0, box->GetTextFormats().front())
                                            : TextToken::CreateCharacter(c, box->GetTextFormats().front()));
        box->SetCursor(At(caret), 0);
        Stack().clear();
    }
    TextTokenPtr At(int index) const
    {
        auto t = box->Tokens().Head();
        for (int i = 0; i < index && t; ++i)
            t = t->Next();
        return t;
    }
    std::u32string Text() const
    {
        std::u32string text;
        for (auto t = box->Tokens().Head()->Next(); t; t = t->Next())
            text += t->IsParagraph() ? U'\n' : t->CodePoint();
        return text;
    }

    std::shared_ptr<TextBox> box;
};

TEST_F(TextToolsTest, BackspaceAndDeleteTakeWholeGraphemesAndJoinParagraphs)
{
    struct Row {
        const char* what;
        std::u32string text;
        int caret;
        bool forward;
        std::u32string expected;
        int steps;
    };
    const Row rows[] = {
        {"backspace joins paragraphs", U"ab\ncd", 3, false, U"abcd", 1},
        {"backspace at the very start", U"ab", 0, false, U"ab", 0},
        {"backspace after an emoji", U"a\U0001F600", 2, false, U"a", 1},
        {"backspace after e and its accent", U"xe\u0301", 3, false, U"x", 1},
        {"backspace in a lone paragraph token", U"", 0, false, U"", 0},
        {"delete at a paragraph end", U"ab\ncd", 2, true, U"abcd", 1},
        {"delete at the end", U"ab", 2, true, U"ab", 0},
        {"delete before e and its accent", U"e\u0301y", 0, true, U"y", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Make(row.text, row.caret);
        const TextTokenPtr caret = box->Cursor();
        if (row.forward)
            TextTools::DeleteForward(model, box);
        else
            TextTools::Backspace(model, box);
        EXPECT_EQ(Text(), row.expected);
        EXPECT_EQ(Stack().count(), row.steps);
        if (row.steps == 0)
            continue;
        Stack().undo();
        EXPECT_EQ(Text(), row.text);
        EXPECT_EQ(box->Cursor(), caret);
    }
}

// Typed keys go in one step after the caret; "你" in DejaVu Sans is typed in a family that has
// it; a line feed in it starts a paragraph of the current justification and no spacing.
TEST_F(TextToolsTest, TypedTextTakesAFormatThatHasItsCharacters)
{
    Make(U"ab", 2);
    TextTools::InsertText(model, box, QStringLiteral("c"));
    TextTools::InsertText(model, box, QStringLiteral("\u4F60"));
    EXPECT_EQ(Text(), U"abc\u4F60");
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Text"));
    const auto format = At(4)->Format();
    ASSERT_TRUE(format);
    EXPECT_EQ(format->FamilyName(), L"Droid Sans Fallback");
    TextTools::InsertText(model, box, QString());
    EXPECT_EQ(Stack().count(), 1) << "an empty insert is never pushed";

    At(0)->SetSpaceBefore(5);
    TextTools::InsertText(model, box, QStringLiteral("\nz"));
    EXPECT_EQ(Text(), U"abc\u4F60\nz");
    EXPECT_TRUE(At(5)->IsParagraph());
    EXPECT_EQ(At(5)->GetJustification(), 0);
    EXPECT_EQ(At(5)->SpaceBefore(), 0.f);
}

// Enter copies the caret paragraph's indentations and spacing to the new paragraph.
TEST_F(TextToolsTest, EnterCopiesTheParagraphsSpacing)
{
    Make(U"abcd", 2);
    const auto head = At(0);
    head->SetLeftIndentation(1);
    head->SetRightIndentation(2);
    head->SetFirstLineIndentation(3);
    head->SetSpaceBefore(4);
    head->SetSpaceAfter(5);
    TextTools::InsertParagraph(model, box);
    EXPECT_EQ(Text(), U"ab\ncd");
    const auto paragraph = At(3);
    ASSERT_TRUE(paragraph->IsParagraph());
    EXPECT_EQ(paragraph->LeftIndentation(), 1.f);
    EXPECT_EQ(paragraph->RightIndentation(), 2.f);
    EXPECT_EQ(paragraph->FirstLineIndentation(), 3.f);
    EXPECT_EQ(paragraph->SpaceBefore(), 4.f);
    EXPECT_EQ(paragraph->SpaceAfter(), 5.f);
    EXPECT_EQ(box->Cursor(), paragraph);
}

// Select all, and what the panel reads of a selection.
TEST_F(TextToolsTest, SelectAllAndTheSelectedTokensAndParagraphs)
{
    Make(U"", 0);
    TextTools::SelectAll(model, box);
    EXPECT_FALSE(TextTools::HasSelection(box)) << "a lone paragraph token selects nothing";

    Make(U"ab\ncd\nef", 8);
    TextTools::SelectAll(model, box);
    EXPECT_EQ(box->Cursor(), At(0));
    EXPECT_EQ(TextTools::SelectedTokens(box).size(), 8u);

    struct Row {
        int start;
        int end;
        std::vector<int> tokens;
        std::vector<int> paragraphs;
    };
    for (const Row& row : {Row{1, 2, {1, 2}, {0}}, Row{2, 4, {2, 3, 4}, {0, 3}}, Row{3, 7, {3, 4, 5, 6, 7}, {3, 6}},
                           Row{-1, -1, {}, {3}}}) {
        SCOPED_TRACE(row.start);
        box->ClearSelection();
        box->SetCursor(At(4), 0);
        if (row.start >= 0) {
            box->SetSelectionStart(At(row.start));
            box->SetSelectionEnd(At(row.end));
        }
        std::vector<int> tokens;
        for (const auto& t : TextTools::SelectedTokens(box))
            for (int i = 0; i <= 8; ++i)
                if (At(i) == t)
                    tokens.push_back(i);
        std::vector<int> paragraphs;
        for (const auto& t : TextTools::SelectedParagraphs(box))
            for (int i = 0; i <= 8; ++i)
                if (At(i) == t)
                    paragraphs.push_back(i);
        EXPECT_EQ(tokens, row.tokens);
        EXPECT_EQ(paragraphs, row.paragraphs);
    }
}

// The typing format follows the model's current text format only when that format changes.
TEST_F(TextToolsTest, TheTypingFormatFollowsTheCurrentFormatsIdentity)
{
    Make(U"", 0);
    const auto timeline = std::dynamic_pointer_cast<TimelineModel>(std::shared_ptr<CommonModel>(model));
    ASSERT_TRUE(timeline);
    auto first = DejaVu();
    first->SetSize(30);
    timeline->SetCurrentTextFormat(first);
    TextTools::SyncTypingFormat(model, box);
    const auto made = TextTools::TypingFormat();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Size(), 30);
    first->SetSize(40); // the same format object: nothing is made again
    TextTools::SyncTypingFormat(model, box);
    EXPECT_EQ(TextTools::TypingFormat(), made);
    auto second = DejaVu();
    second->SetSize(50);
    timeline->SetCurrentTextFormat(second);
    TextTools::SyncTypingFormat(model, box);
    EXPECT_EQ(TextTools::TypingFormat()->Size(), 50);
}

} // namespace

namespace {

// Copy across two paragraphs gives one line feed and this version's token data; cut and paste
// are one step each, also over a selection; another version's data, or token data that does not
// read, pastes its plain text.
TEST_F(TextToolsTest, CopyCutAndPaste)
{
    Make(U"ab\ncd", 5);
    box->SetSelectionStart(At(2));
    box->SetSelectionEnd(At(4));
    std::unique_ptr<QMimeData> copied(TextTools::CreateTokensMimeData(box));
    EXPECT_EQ(copied->text(), QStringLiteral("b\nc"));
    ASSERT_TRUE(
        copied->hasFormat(QStringLiteral("application/kesp-text-tokens-") + QCoreApplication::applicationVersion()));

    std::unique_ptr<QMimeData> cut(TextTools::CutText(model, box));
    EXPECT_EQ(Text(), U"ad");
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Cut Text"));

    // Paste the tokens back after "a".
    box->SetCursor(At(1), 0);
    TextTools::PasteText(model, box, cut.get());
    EXPECT_EQ(Text(), U"ab\ncd");
    ASSERT_EQ(Stack().count(), 2);
    EXPECT_EQ(Stack().text(1), QStringLiteral("Paste Text"));
    for (auto t = box->Tokens().Head(); t; t = t->Next())
        EXPECT_NE(std::find(box->GetTextFormats().begin(), box->GetTextFormats().end(), t->Format()),
                  box->GetTextFormats().end());

    // Plain text over a selection, one step; another version's or unreadable data: its text.
    struct Row {
        const char* what;
        QString format;
        QByteArray bytes;
    };
    for (const Row& row : {Row{"plain", QString(), QByteArray()},
                           Row{"another version", QStringLiteral("application/kesp-text-tokens-0.0.1"), "x"},
                           Row{"unreadable", TextTools::TokensMimeType(), QByteArray("\0\0\0\4ab", 6)}}) {
        SCOPED_TRACE(row.what);
        Make(U"abcd", 4);
        box->SetSelectionStart(At(2));
        box->SetSelectionEnd(At(3));
        QMimeData data;
        if (!row.format.isEmpty())
            data.setData(row.format, row.bytes);
        data.setText(QStringLiteral("XY"));
        TextTools::PasteText(model, box, &data);
        EXPECT_EQ(Text(), U"aXYd");
        ASSERT_EQ(Stack().count(), 1);
        EXPECT_EQ(Stack().text(0), QStringLiteral("Paste Text"));
        Stack().undo();
        EXPECT_EQ(Text(), U"abcd");
    }

    // Unreadable token data without plain text, or nothing at all: nothing changes, no step.
    for (const bool withTokens : {true, false}) {
        SCOPED_TRACE(withTokens ? "unreadable tokens alone" : "empty");
        Make(U"abcd", 4);
        box->SetSelectionStart(At(2));
        box->SetSelectionEnd(At(3));
        QMimeData data;
        if (withTokens)
            data.setData(TextTools::TokensMimeType(), QByteArray("\0\0\0\4ab", 6));
        TextTools::PasteText(model, box, &data);
        EXPECT_EQ(Text(), U"abcd");
        EXPECT_EQ(Stack().count(), 0);
    }
}

} // namespace

namespace {

QKeyEvent Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers, text);
}

// The keys, in both paragraph directions: the caret after the token at the index given.
TEST_F(TextToolsTest, KeysMoveAndEdit)
{
    struct Row {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        int direction;
        std::u32string text;
        int caret;
    };
    const Row rows[] = {
        {"left", Qt::Key_Left, Qt::NoModifier, 0, U"abc def", 2},
        {"left, right to left", Qt::Key_Left, Qt::NoModifier, 1, U"abc def", 4},
        {"right", Qt::Key_Right, Qt::NoModifier, 0, U"abc def", 4},
        {"right, right to left", Qt::Key_Right, Qt::NoModifier, 1, U"abc def", 2},
        {"left, other direction", Qt::Key_Left, Qt::NoModifier, 2, U"abc def", 3},
        {"ctrl left mid-word", Qt::Key_Left, Qt::ControlModifier, 0, U"abc def", 0},
        {"ctrl+home", Qt::Key_Home, Qt::ControlModifier, 0, U"abc def", 0},
        {"ctrl+end", Qt::Key_End, Qt::ControlModifier, 0, U"abc def", 7},
        {"home to the target", Qt::Key_Home, Qt::NoModifier, 0, U"abc def", 1},
        {"down to the target", Qt::Key_Down, Qt::NoModifier, 0, U"abc def", 1},
        {"backspace", Qt::Key_Backspace, Qt::NoModifier, 0, U"ab def", 2},
        {"delete", Qt::Key_Delete, Qt::NoModifier, 0, U"abcdef", 3},
        {"enter", Qt::Key_Return, Qt::NoModifier, 0, U"abc\n def", 4},
        {"another key", Qt::Key_F5, Qt::NoModifier, 0, U"abc def", 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Make(U"abc def", 3);
        TextTools::HandleKeyPress(model, box, Key(row.key, row.modifiers), At(1), 0, row.direction);
        EXPECT_EQ(Text(), row.text);
        EXPECT_EQ(box->Cursor(), At(row.caret));
    }
}

// A printable key over a selection is one "Replace Character" step whose undo brings the
// selection back; Shift+Ctrl+Left then Shift+Ctrl+Right back to the anchor selects nothing.
TEST_F(TextToolsTest, TypingOverASelectionAndSelectingBack)
{
    Make(U"abcd", 3);
    box->SetSelectionStart(At(2));
    box->SetSelectionEnd(At(3));
    TextTools::HandleKeyPress(model, box, Key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x")), nullptr, 0, 0);
    EXPECT_EQ(Text(), U"axd");
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Replace Character"));
    Stack().undo();
    EXPECT_EQ(Text(), U"abcd");
    EXPECT_EQ(box->SelectionStart(false), At(2));
    EXPECT_EQ(box->SelectionEnd(false), At(3));

    Make(U"ab cd", 4);
    TextTools::HandleKeyPress(model, box, Key(Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier), nullptr, 0, 0);
    EXPECT_TRUE(TextTools::HasSelection(box));
    EXPECT_EQ(box->Cursor(), At(3));
    TextTools::HandleKeyPress(model, box, Key(Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier), nullptr, 0, 0);
    EXPECT_FALSE(TextTools::HasSelection(box));
    EXPECT_EQ(box->Cursor(), At(5));
}

// The selection's moving end follows the caret: every case of where the new caret stands against
// the selection and where the old one stood, and without a selection; tokens inside a cluster
// snap to its end.
TEST_F(TextToolsTest, ExtendSelectionMovesTheSelectionsMovingEnd)
{
    struct Row {
        const char* what;
        int start; // -1: no selection
        int end;
        int from;
        int to;
        int newStart; // -1: cleared
        int newEnd;
    };
    const Row rows[] = {
        {"after both ends, old caret at the end", 3, 5, 5, 7, 3, 7},
        {"after both ends, old caret there too", 3, 5, 6, 6, 3, 5},
        {"onto the end from before it", 3, 5, 2, 5, -1, -1},
        {"past the end from before it", 3, 5, 2, 7, 6, 7},
        {"inside, old caret before", 3, 5, 2, 4, 5, 5},
        {"inside, old caret after", 3, 5, 5, 4, 3, 4},
        {"inside, old caret there", 3, 5, 4, 4, 3, 5},
        {"before the start, old caret before", 3, 5, 2, 1, 2, 5},
        {"before the start, old caret there", 3, 5, 1, 1, 3, 5},
        {"just before the start from inside", 3, 5, 5, 2, -1, -1},
        {"further before the start from inside", 3, 5, 5, 1, 2, 2},
        {"no selection, backward", -1, -1, 5, 2, 3, 5},
        {"no selection, no move", -1, -1, 4, 4, -1, -1},
        {"no selection, forward", -1, -1, 2, 5, 3, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Make(U"abcdefgh", row.from);
        if (row.start >= 0) {
            box->SetSelectionStart(At(row.start));
            box->SetSelectionEnd(At(row.end));
        }
        TextTools::ExtendSelection(box, At(row.from), At(row.to));
        if (row.newStart < 0) {
            EXPECT_FALSE(TextTools::HasSelection(box));
            continue;
        }
        EXPECT_EQ(box->SelectionStart(false), At(row.newStart));
        EXPECT_EQ(box->SelectionEnd(false), At(row.newEnd));
    }

    Make(U"ae\u0301b", 1);
    TextTools::ExtendSelection(box, At(1), At(2));
    EXPECT_EQ(box->SelectionStart(false), At(2));
    EXPECT_EQ(box->SelectionEnd(false), At(3)) << "the accent goes with its e";
}

// A double click selects the word at the token (after a paragraph token: the paragraph's first
// word); without a word the caret goes after the token. A drag selects whole graphemes.
TEST_F(TextToolsTest, WordAndRangeSelection)
{
    struct Row {
        const char* what;
        int token;
        int start; // -1: cleared
        int end;
        int caret;
    };
    const Row rows[] = {
        {"paragraph token before ab", 0, 1, 2, 2}, {"inside ab", 1, 1, 2, 2},      {"inside cd", 4, 4, 5, 5},
        {"empty paragraph", 6, -1, -1, 7},         {"last paragraph", 7, 8, 9, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Make(U"ab cd\n\nxy", 0);
        TextTools::SelectWordAt(box, At(row.token));
        EXPECT_EQ(box->Cursor(), At(row.caret));
        if (row.start < 0) {
            EXPECT_FALSE(TextTools::HasSelection(box));
            continue;
        }
        EXPECT_EQ(box->SelectionStart(false), At(row.start));
        EXPECT_EQ(box->SelectionEnd(false), At(row.end));
    }
    Make(U"ab\n", 1);
    TextTools::SelectWordAt(box, At(3));
    EXPECT_FALSE(TextTools::HasSelection(box));
    EXPECT_EQ(box->Cursor(), At(3)) << "a closing paragraph token: the caret at the end";

    struct Range {
        int first;
        int last;
        int start;
        int end;
    };
    for (const Range& r : {Range{1, 2, 1, 3}, Range{1, 4, 1, 4}, Range{3, 4, 4, 4}}) {
        SCOPED_TRACE(r.first * 10 + r.last);
        Make(U"ae\u0301b", 0);
        TextTools::SelectRange(box, At(r.first), At(r.last));
        EXPECT_EQ(box->SelectionStart(false), At(r.start));
        EXPECT_EQ(box->SelectionEnd(false), At(r.end));
    }
}

} // namespace
