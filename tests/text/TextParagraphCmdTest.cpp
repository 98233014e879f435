// The paragraph and background commands of a text box: ids, undo texts and messages as one
// table; a drag over several paragraphs is one step undoing each to its own value; left and
// right indentation never fold into each other; the expansion's undo text says what changed;
// converting the box's mode undoes exactly.

#include "../commands/CommandFixture.h"

#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "text/commands/TextParagraphCmd.h"

#include "support/GLTestContext.h"

#include <QMouseEvent>

#include <cmath>
#include <functional>
#include <limits>

using namespace kesp::ui::common;
using kesp::ledra::KespColor;
using kesp::ledra::TextBox;
using kesp::ledra::TextToken;
using kesp::ledra::TextTokenPtr;

namespace {

// Runs real paragraph and background commands against one three-paragraph text box and checks the
// box, the undo stack and the logged messages after them. SetUp builds the box and gathers its
// paragraph tokens. Most tests push commands through the inherited fixture, then walk the undo
// stack back and forth. Whether two pushes fold depends on the command id and on whether a mouse
// release came between them, so Release() marks where one edit stops. Fields() reduces the shared
// log to the field numbers the box announced.
class TextParagraphCmdTest : public zdtest::CommandFixture {
protected:
    void SetUp() override
    {
        zdtest::SharedGLContext();
        CommandFixture::SetUp();
        document->InitializeGraphics();
        box = TextBox::Create();
        box->SetText(L"ab\ncd\nef");
        // Paragraph mode keeps the bounds it is given, while point text refits to its layout after
        // a change. The fixed -100 to 100 box below is what the bounds checks in the tests rely
        // on.
        box->SetMode(TextBox::TextMode_Paragraph);
        box->SetMinX(-100);
        box->SetMaxX(100);
        box->SetMinY(-100);
        box->SetMaxY(100);
        // Walks the token list in text order, so index 0 is the paragraph of "ab", 1 that of "cd"
        // and 2 that of "ef".
        for (auto t = box->Tokens().Head(); t; t = t->Next())
            if (t->IsParagraph())
                paragraphs.push_back(t);
    }
    /// Ends the current edit as a mouse release does.
    static void Release()
    {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers synchronously and does not take ownership, so an event on the stack
        // is enough and the edit has ended when this returns.
        QCoreApplication::sendEvent(QCoreApplication::instance(), &release);
    }
    // Keeps log order and duplicates, so a comparison also checks how often and in what sequence
    // fields were announced.
    std::vector<std::string> Fields() const
    {
        std::vector<std::string> fields;
        for (const auto& line : log.lines)
            if (line.rfind("Field 1208 ", 0) == 0)
                fields.push_back(line.substr(11));
        return fields;
    }

    std::shared_ptr<TextBox> box;
    std::vector<TextTokenPtr> paragraphs;
};

TEST_F(TextParagraphCmdTest, EachCommandsIdTextAndMessage)
{
    struct Row {
        const char* name;
        // Builds the command only when its row is reached, so old values passed to it, such as the
        // current background colour, are read after the earlier rows have run.
        std::function<AbstractCommand*()> make;
        // True once the new value is in the box. It must be false beforehand, or the check after
        // undo fails; a new row therefore needs a value different from the starting one.
        std::function<bool()> written;
        // Qt never tries to merge commands whose id is -1; equal ids of any other value make it
        // offer the new command to the previous one.
        int id;
        const char* text;
        std::vector<std::string> fields;
    };
    const auto& p = paragraphs;
    const std::vector<Row> rows = {
        {"justification",
         [&] { return new SetJustificationTokenCmd(model, box, p, 2); },
         [&] { return p[1]->GetJustification() == 2; },
         -1,
         "Set Paragraph Justification",
         {"3400"}},
        {"left",
         [&] { return new SetLeftIndentationTokenCmd(model, box, p, 5.f); },
         [&] { return p[2]->LeftIndentation() == 5.f; },
         13,
         "Set Paragraph Left Indentation",
         {"3400"}},
        {"right",
         [&] { return new SetRightIndentationTokenCmd(model, box, p, 6.f); },
         [&] { return p[0]->RightIndentation() == 6.f; },
         13,
         "Set Paragraph Right Indentation",
         {"3400"}},
        {"first line",
         [&] { return new SetFirstLineIndentationTokenCmd(model, box, p, 7.f); },
         [&] { return p[0]->FirstLineIndentation() == 7.f; },
         15,
         "Set Paragraph First Line Indentation",
         {"3400"}},
        {"before",
         [&] { return new SetSpaceBeforeParagraphTokenCmd(model, box, p, 8.f); },
         [&] { return p[0]->SpaceBefore() == 8.f; },
         16,
         "Set Paragraph First Line Indentation",
         {"3400"}},
        {"after",
         [&] { return new SetSpaceAfterParagraphTokenCmd(model, box, p, 9.f); },
         [&] { return p[0]->SpaceAfter() == 9.f; },
         17,
         "Set Paragraph First Line Indentation",
         {"3400"}},
        {"vertical",
         [&] { return new SetTextVerticalAlignmentCmd(model, box, 0, 2); },
         [&] { return box->VerticalAlignment() == 2; },
         -1,
         "Set Text Vertical Alignment",
         {"3400"}},
        {"top",
         [&] { return new SetTextTopIndentationCmd(model, box, 0.f, 4.f); },
         [&] { return box->TopIndentation() == 4.f; },
         11,
         "Set Text Top Indentation",
         {"3400"}},
        {"bottom",
         [&] { return new SetTextBottomIndentationCmd(model, box, 0.f, 3.f); },
         [&] { return box->BottomIndentation() == 3.f; },
         12,
         "Set Text Bottom Indentation",
         {"3400"}},
        {"colour",
         [&] { return new SetBackgroundColorCmd(model, box, box->BackgroundColor(), KespColor(1, 0, 0, 1, false)); },
         [&] { return box->BackgroundColor().R(false) == 1.f; },
         18,
         "Text Background Color",
         {"3412"}},
        {"opacity",
         [&] { return new SetBackgroundOpacityCmd(model, box, box->BackgroundOpacity(), 0.5f); },
         [&] { return box->BackgroundOpacity() == 0.5f; },
         23,
         "Text Background Opacity",
         {"3407"}},
        {"roundness",
         [&] { return new SetBackgroundRoundnessCmd(model, box, box->BackgroundRoundness(), 0.3f); },
         [&] { return box->BackgroundRoundness() == 0.3f; },
         20,
         "Text Background Roundness",
         {"3411"}},
        {"expansion",
         [&] { return new SetBackgroundExpansionCmd(model, box, 4.f, 4.f); },
         [&] { return box->BackgroundExpansionX() == 4.f && box->BackgroundExpansionY() == 4.f; },
         21,
         "Text Background Uniform Expansion",
         {"3409", "3408"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Keeps rows apart: left and right indentation are neighbours here and share id 13.
        Release();
        const float minX = box->MinX();
        // Cleared after the release and before the command is made, so the log holds just what
        // this row causes.
        log.lines.clear();
        AbstractCommand* command = row.make();
        // Id and text are read before the push, because Qt's undo stack deletes a command that it
        // merges into the previous one.
        EXPECT_EQ(command->id(), row.id);
        EXPECT_EQ(command->text(), QString::fromLatin1(row.text));
        Push(command);
        EXPECT_TRUE(row.written());
        EXPECT_EQ(Fields(), row.fields);
        EXPECT_EQ(box->MinX(), minX) << "paragraph text keeps its bounds";
        Stack().undo();
        EXPECT_FALSE(row.written());
        // Leaves the change applied, so the next push lands on top of this step instead of
        // discarding it.
        Stack().redo();
    }
}

// One drag over paragraphs that started apart is one step; undo gives each its own value back.
// A right-indentation step right after a left one (the same id, no release between) stays a
// step of its own and writes the right indentation.
TEST_F(TextParagraphCmdTest, ADragIsOneStepAndLeftAndRightNeverFold)
{
    // Different starting values show whether undo restores each paragraph separately; one shared
    // old value could not give 1, 2 and 3 back.
    paragraphs[0]->SetLeftIndentation(1);
    paragraphs[1]->SetLeftIndentation(2);
    paragraphs[2]->SetLeftIndentation(3);
    Stack().clear();
    for (const float v : {10.f, 20.f, 30.f})
        Push(new SetLeftIndentationTokenCmd(model, box, paragraphs, v));
    // An assertion that stops the test, since the undo calls below count on exactly this number of
    // steps.
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(paragraphs[1]->LeftIndentation(), 30.f);
    Push(new SetRightIndentationTokenCmd(model, box, paragraphs, 7.f));
    ASSERT_EQ(Stack().count(), 2);
    EXPECT_EQ(paragraphs[0]->LeftIndentation(), 30.f);
    EXPECT_EQ(paragraphs[0]->RightIndentation(), 7.f);
    Stack().undo();
    EXPECT_EQ(paragraphs[0]->RightIndentation(), 0.f);
    EXPECT_EQ(paragraphs[0]->LeftIndentation(), 30.f);
    Stack().undo();
    // The folded step has to keep the old values of its first push. Taking them from the last one
    // would give 20 here instead of 1.
    EXPECT_EQ(paragraphs[0]->LeftIndentation(), 1.f);
    EXPECT_EQ(paragraphs[1]->LeftIndentation(), 2.f);
    EXPECT_EQ(paragraphs[2]->LeftIndentation(), 3.f);

    // After a release the next drag is a new step; justification never merges.
    Stack().redo();
    Release();
    Push(new SetLeftIndentationTokenCmd(model, box, paragraphs, 40.f));
    Push(new SetJustificationTokenCmd(model, box, paragraphs, 1));
    Push(new SetJustificationTokenCmd(model, box, paragraphs, 2));
    // Of the two undone steps one was redone, so pushing 40 drops the undone right indentation:
    // the 30 step, the 40 step and two justifications make 4.
    EXPECT_EQ(Stack().count(), 4);
}

TEST_F(TextParagraphCmdTest, TheExpansionsUndoTextSaysWhatChanged)
{
    // NaN compares unequal to every number, so a NaN y counts as a change from 0 and the text
    // names the Y axis.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        // False gives the uniform text whatever the values; true lets the text depend on which
        // axes differ.
        bool unlinked;
        // y stands before x, as in the command's constructor: {true, 0, 3} changes x alone.
        float y;
        float x;
        const char* text;
    };
    for (const Row& row :
         {Row{false, 0, 3, "Text Background Uniform Expansion"}, Row{true, 0, 3, "Text Background X Expansion"},
          Row{true, 3, 0, "Text Background Y Expansion"}, Row{true, 3, 3, "Text Background Expansion"},
          Row{true, 0, 0, "Text Background Expansion"}, Row{true, nan, 0, "Text Background Y Expansion"}}) {
        SCOPED_TRACE(row.text);
        box->SetBackgroundExpandLink(row.unlinked);
        // Both axes start at 0, so a row's 0 means unchanged and its 3 means changed.
        box->SetBackgroundExpansionX(0);
        box->SetBackgroundExpansionY(0);
        // Never pushed: the text is already settled by construction, from the box's values at that
        // moment.
        SetBackgroundExpansionCmd command(model, box, row.y, row.x);
        EXPECT_EQ(command.text(), QString::fromLatin1(row.text));
    }
}

// Converting paragraph text to point text and back: undo restores mode and bounds exactly; to
// point text the bounds end refitted to the text.
TEST_F(TextParagraphCmdTest, ConvertingTheModeUndoesExactly)
{
    const SetTextParagraphModeCmd::Bounds paragraphBounds{-100, -100, 100, 100};
    // The target bounds are far larger than the text on purpose. A MaxX of 1000 would mean they
    // were kept as given, and 100 that the old ones stayed, so a value below 100 shows the refit.
    Push(new SetTextParagraphModeCmd(model, box, TextBox::TextMode_Paragraph, TextBox::TextMode_Point, paragraphBounds,
                                     {-1000, -1000, 1000, 1000}));
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Convert Text Box Mode"));
    EXPECT_EQ(box->Mode(), TextBox::TextMode_Point);
    EXPECT_LT(box->MaxX(), 100.f) << "refitted to the text";
    // The lower limit rules out bounds that collapsed to nothing.
    EXPECT_GT(box->MaxX(), 5.f);
    Stack().undo();
    EXPECT_EQ(box->Mode(), TextBox::TextMode_Paragraph);
    EXPECT_EQ(box->MinX(), -100.f);
    EXPECT_EQ(box->MinY(), -100.f);
    EXPECT_EQ(box->MaxX(), 100.f);
    EXPECT_EQ(box->MaxY(), 100.f);
}

} // namespace
