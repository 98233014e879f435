// The text token commands on a real text box in a real document: typing folds into one step,
// Delete and Backspace are a step each, undo restores caret and selection, tokens come back with
// the box's own formats, format attributes are set and merged, and point text refits to its
// layout's bounds after every change.

#include "../commands/CommandFixture.h"

#include "common/CommandProcessor.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "text/TextTools.h"
#include "text/commands/TextTokenCmd.h"

#include "support/GLTestContext.h"

#include <QColor>
#include <QMouseEvent>
#include <QStringList>

#include <cmath>

using namespace kesp::ui::common;
using kesp::ledra::TextBox;
using kesp::ledra::TextToken;
using kesp::ledra::TextTokenFormat;
using kesp::ledra::TextTokenPtr;

namespace {

std::shared_ptr<TextTokenFormat> DejaVu(int size = 24)
{
    auto format = std::make_shared<TextTokenFormat>();
    format->SetFamilyName(L"DejaVu Sans");
    format->SetFaceName(L"DejaVu Sans");
    format->SetFaceKey(L"Book");
    format->SetSize(size);
    return format;
}

class TextTokenCmdTest : public zdtest::CommandFixture {
protected:
    void SetUp() override
    {
        zdtest::SharedGLContext();
        CommandFixture::SetUp();
        document->InitializeGraphics();
        box = TextBox::Create(DejaVu());
        box->SetCursor(box->Tokens().Head(), 0);
    }

    /// The box's text, paragraphs after the first as line feeds.
    std::wstring Text() const
    {
        std::wstring text;
        for (auto t = box->Tokens().Head(); t; t = t->Next()) {
            if (t->IsParagraph() && t != box->Tokens().Head())
                text += L'\n';
            else if (t->IsCharacter())
                text += static_cast<wchar_t>(t->CodePoint());
        }
        return text;
    }
    /// Types one character at the caret, as one command.
    TextTokenPtr Type(wchar_t c, const TextTokenPtr& after = nullptr)
    {
        auto token = TextToken::CreateCharacter(c, box->GetTextFormats().front());
        token->SetPrevious(after ? after : box->Cursor());
        Push(new InsertTokenCmd(model, box, {token}));
        return token;
    }
    TextTokenPtr CharacterAt(int index) const
    {
        int i = -1;
        for (auto t = box->Tokens().Head(); t; t = t->Next())
            if (t->IsCharacter() && ++i == index)
                return t;
        return nullptr;
    }

    std::shared_ptr<TextBox> box;
};

// "abc" key by key is one "Insert Text" step; undo leaves the caret after the token before "a",
// redo after "c". Typing elsewhere starts a new step, and so does every key with merging off.
TEST_F(TextTokenCmdTest, TypingFoldsIntoOneInsertStep)
{
    for (const wchar_t c : std::wstring(L"abc"))
        Type(c);
    EXPECT_EQ(Text(), L"abc");
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Text"));
    const TextTokenPtr c = CharacterAt(2);
    Stack().undo();
    EXPECT_EQ(Text(), L"");
    EXPECT_EQ(box->Cursor(), box->Tokens().Head());
    Stack().redo();
    EXPECT_EQ(Text(), L"abc");
    EXPECT_EQ(box->Cursor(), c);

    // Elsewhere: after "a".
    Type(L'x', CharacterAt(0));
    EXPECT_EQ(Text(), L"axbc");
    EXPECT_EQ(Stack().count(), 2);

    Processor().SetMergeEnabled(false);
    auto token = Type(L'y');
    EXPECT_EQ(Stack().count(), 3);
    EXPECT_EQ(Stack().command(2)->id(), -1);
    Processor().SetMergeEnabled(true);
    EXPECT_EQ(Text(), L"axybc");
    EXPECT_EQ(box->Cursor(), token);
}

// Three Backspaces are three "Backspace Token" steps; each undo puts its character back with the
// caret where it stood before that key and nothing selected.
TEST_F(TextTokenCmdTest, EachBackspaceIsAStepThatRestoresTheCaret)
{
    box->SetText(L"abcd", box->GetTextFormats().front());
    box->SetCursor(CharacterAt(3), 0);
    Stack().clear();
    std::vector<TextTokenPtr> carets;
    for (int i = 0; i < 3; ++i) {
        const TextTokenPtr caret = box->Cursor();
        carets.push_back(caret);
        Push(new BackspaceTokenCmd(model, box, {caret}, caret));
    }
    EXPECT_EQ(Text(), L"a");
    ASSERT_EQ(Stack().count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Stack().text(i), QStringLiteral("Backspace Token"));
    EXPECT_EQ(box->Cursor(), CharacterAt(0));
    const std::wstring expected[] = {L"ab", L"abc", L"abcd"};
    for (int i = 0; i < 3; ++i) {
        Stack().undo();
        EXPECT_EQ(Text(), expected[i]);
        EXPECT_EQ(box->Cursor(), carets[std::size_t(2 - i)]);
        EXPECT_FALSE(box->SelectionStart(false));
        EXPECT_FALSE(box->SelectionEnd(false));
    }
}

// Deleting a selection: undo restores that selection and the caret; the run deleted right after
// the paragraph token comes back there, the paragraph token taking its first character's format.
TEST_F(TextTokenCmdTest, DeletingASelectionComesBackSelected)
{
    auto bold = DejaVu(40);
    box->SetText(L"abcd", box->GetTextFormats().front());
    const auto big = box->GetOrAddFormat(bold);
    CharacterAt(0)->SetFormat(big);
    const TextTokenPtr a = CharacterAt(0);
    const TextTokenPtr b = CharacterAt(1);
    box->SetSelectionStart(a);
    box->SetSelectionEnd(b);
    box->SetCursor(b, 0);
    Stack().clear();
    Push(new DeleteTokenCmd(model, box, {a, b}, b));
    EXPECT_EQ(Text(), L"cd");
    EXPECT_EQ(box->Cursor(), box->Tokens().Head());
    EXPECT_FALSE(box->SelectionStart(false));
    EXPECT_EQ(Stack().text(0), QStringLiteral("Delete Text"));
    EXPECT_EQ(Stack().command(0)->id(), -1) << "a delete with its caret is a step of its own";
    Stack().undo();
    EXPECT_EQ(Text(), L"abcd");
    EXPECT_EQ(box->SelectionStart(false), a);
    EXPECT_EQ(box->SelectionEnd(false), b);
    EXPECT_EQ(box->Cursor(), b);
    EXPECT_EQ(box->Tokens().Head()->Format(), big);
    EXPECT_EQ(box->Tokens().Head()->StoredFormat(), big) << "the paragraph token retakes the format";
}

// Tokens from elsewhere (another box, the clipboard) end on the receiving box's own formats; an
// insert without tokens changes nothing.
TEST_F(TextTokenCmdTest, InsertedTokensTakeTheBoxsOwnFormats)
{
    const auto foreign = DejaVu(30); // equal to none of the box's formats yet
    auto token = TextToken::CreateCharacter(L'Q', foreign);
    token->SetPrevious(box->Cursor());
    Push(new InsertTokenCmd(model, box, {token}));
    ASSERT_TRUE(token->Format());
    EXPECT_NE(std::find(box->GetTextFormats().begin(), box->GetTextFormats().end(), token->Format()),
              box->GetTextFormats().end());
    const auto before = Text();
    Push(new InsertTokenCmd(model, box, {}));
    EXPECT_EQ(Text(), before);
}

// Every attribute code sets its field and no other; values that do not convert give 0, false or
// no outlines; code 0 takes exactly three strings.
TEST_F(TextTokenCmdTest, FormatCodesSetTheirAttribute)
{
    using Outlines = std::vector<TextTokenFormat::Outline>;
    TextTokenFormat::Outline outline;
    outline.size = 2;
    struct Row {
        int code;
        QVariant value;
        std::function<bool(const TextTokenFormat&)> holds;
    };
    const std::vector<Row> rows = {
        {0, QStringList{"DejaVu Serif", "DejaVu Serif", "Book"},
         [](const TextTokenFormat& f) { return f.FamilyName() == L"DejaVu Serif" && f.FaceKey() == L"Book"; }},
        {0, QStringList{"DejaVu Serif"}, [](const TextTokenFormat& f) { return f.FamilyName() == L"DejaVu Sans"; }},
        {1, 40, [](const TextTokenFormat& f) { return f.Size() == 40; }},
        {1, QStringLiteral("big"), [](const TextTokenFormat& f) { return f.Size() == 0; }},
        {2, QColor(255, 0, 0, 128),
         [](const TextTokenFormat& f) {
             return f.Color().R(false) == 1.0f && std::abs(f.Color().A() - 0.502f) < 0.01f;
         }},
        {3, QVariant::fromValue(Outlines{outline}),
         [](const TextTokenFormat& f) { return f.Outlines().size() == 1 && f.Outlines()[0].size == 2; }},
        {3, 7, [](const TextTokenFormat& f) { return f.Outlines().empty(); }},
        {4, 0.25, [](const TextTokenFormat& f) { return f.CharacterSpacing() == 0.25f; }},
        {5, 1.5, [](const TextTokenFormat& f) { return f.LineSpacing() == 1.5f; }},
        {6, 2, [](const TextTokenFormat& f) { return f.Capitalization() == 2; }},
        {7, 1, [](const TextTokenFormat& f) { return f.Script() == 1; }},
        {8, true, [](const TextTokenFormat& f) { return f.Underline(); }},
        {9, true, [](const TextTokenFormat& f) { return f.Strikethrough(); }},
        {10, 2.0, [](const TextTokenFormat& f) { return f.VerticalScale() == 2.0f; }},
        {11, 1.5, [](const TextTokenFormat& f) { return f.HorizontalScale() == 1.5f; }},
        {12, 0.5, [](const TextTokenFormat& f) { return f.BaselineShift() == 0.5f; }},
        {13, 1, [](const TextTokenFormat& f) { return f.GetStrokeLocation() == 1; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        auto own = TextBox::Create(DejaVu());
        own->SetText(L"ab", own->GetTextFormats().front());
        const auto token = own->Tokens().Head()->Next();
        const auto before = token->Format();
        TextTools::SetTokenFormatField(own, token, row.code, row.value);
        ASSERT_TRUE(token->Format());
        EXPECT_TRUE(row.holds(*token->Format()));
        EXPECT_EQ(token->Next()->Format(), before) << "other tokens keep theirs";
    }
}

// Undo gives every token its old format object back, even one the box no longer lists; drags
// fold into one "Set Text Format" step while their edit lasts; the plain command never merges.
TEST_F(TextTokenCmdTest, FormatStepsUndoToTheOldObjectsAndMergeWhileTheEditLasts)
{
    box->SetText(L"ab", box->GetTextFormats().front());
    const std::vector<TextTokenPtr> tokens{CharacterAt(0), CharacterAt(1)};
    const auto old = tokens[0]->Format();
    Stack().clear();
    Push(new MergeFormatTokenCmd(model, box, tokens, {old, old}, 1, 30));
    Push(new MergeFormatTokenCmd(model, box, tokens, {tokens[0]->Format(), tokens[1]->Format()}, 1, 36));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Text Format"));
    EXPECT_EQ(tokens[0]->Format()->Size(), 36);
    box->RemoveUnusedFormats();
    Stack().undo();
    EXPECT_EQ(tokens[0]->Format(), old);
    EXPECT_EQ(tokens[1]->Format(), old);
    Stack().redo();
    EXPECT_EQ(tokens[1]->Format()->Size(), 36);

    // A release ends the edit: the next drag is a new step.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &release);
    Push(new MergeFormatTokenCmd(model, box, tokens, {tokens[0]->Format(), tokens[1]->Format()}, 1, 40));
    EXPECT_EQ(Stack().count(), 2);
    Push(new SetFormatTokenCmd(model, box, tokens, {tokens[0]->Format(), tokens[1]->Format()}, 1, 44));
    Push(new SetFormatTokenCmd(model, box, tokens, {tokens[0]->Format(), tokens[1]->Format()}, 1, 48));
    EXPECT_EQ(Stack().count(), 4);
}

// Point text refits to its layout's bounds after a change and tells the views (1208 / 3400);
// paragraph text keeps its bounds.
TEST_F(TextTokenCmdTest, PointTextRefitsToItsLayout)
{
    box->SetMinX(-1000);
    box->SetMaxX(1000);
    log.lines.clear();
    for (const wchar_t c : std::wstring(L"Hi"))
        Type(c);
    QPointF min;
    QPointF max;
    ASSERT_TRUE(document->TextData()->GetTextBoundingBox(box.get(), min, max));
    EXPECT_FLOAT_EQ(box->MinX(), float(min.x()));
    EXPECT_FLOAT_EQ(box->MaxX(), float(max.x()));
    EXPECT_FLOAT_EQ(box->MinY(), float(min.y()));
    EXPECT_FLOAT_EQ(box->MaxY(), float(max.y()));
    EXPECT_GT(box->MaxX(), 20.0f);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), std::string("Field 1208 3400")), 2);

    box->SetMode(TextBox::TextMode_Paragraph);
    box->SetMinX(-300);
    box->SetMaxX(300);
    Type(L'!');
    EXPECT_EQ(box->MinX(), -300.0f);
    EXPECT_EQ(box->MaxX(), 300.0f);
}

} // namespace
