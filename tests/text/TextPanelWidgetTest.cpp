// The Text panel's widget on a real composite shot with real text layers, a real command
// processor and the installed fonts: which text box a selection makes current, what the panel
// shows for a caret and a selection (mixed values included), the outline area, the check
// buttons, and what each change becomes on the undo stack.

#include "../commands/CommandFixture.h"
#include "TextPanelTestSupport.h"

#include "common/KespSignals.h"
#include "common/SelectionChangedMsg.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "text/TextOutlineListModel.h"
#include "text/TextOutlineListView.h"
#include "text/TextPanelOutlineWidget.h"
#include "text/TextPanelWidget.h"
#include "text/TextPanelWidgetModel.h"
#include "text/TextTools.h"
#include "text/commands/TextParagraphCmd.h"

#include "support/GLTestContext.h"
#include "support/QtTestEnvironment.h"
#include "support/SentMouse.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace kesp::ui::common;
using kesp::ledra::KespColor;
using kesp::ledra::TextBox;
using kesp::ledra::TextLayer;
using kesp::ledra::TextToken;
using kesp::ledra::TextTokenFormat;
using Row = TextPanelWidgetModel::Row;

namespace {

using zdtest::DejaVu;

// Puts a live Text panel over a composite shot holding two text layers and lets each test drive it
// from either end. From the model's side, tests send selection and field messages or place carets;
// from the panel's side, they write rows, click buttons or drag. Results are read back from the
// rows, the controls, the text tokens and the undo stack. Most tests call SelectFirst() before
// placing a caret or a selection, so that the panel already has a current text box when the caret
// arrives. Writes stay in one open edit until Release() ends it, which matters wherever undo steps
// are counted.
class TextPanelWidgetTest : public zdtest::CommandFixture {
protected:
    void SetUp() override
    {
        // The GL context is fetched first so that it already exists when
        // document->InitializeGraphics() runs below.
        zdtest::SharedGLContext();
        CommandFixture::SetUp();
        document->InitializeGraphics();
        // Both layers are in the shot before the panel is built, so the panel starts on a finished
        // shot and no insert message reaches it later.
        first = AddText(L"Hello World");
        second = AddText(L"Second");
        panel = zdtest::ShowTextPanel(model);
        rows = panel->findChild<TextPanelWidgetModel*>();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use `rows`
        // without checking it again.
        ASSERT_NE(rows, nullptr);
    }

    void TearDown() override
    {
        // The panel goes before the base fixture is torn down, while the model and the document it
        // works on still exist. `rows` belongs to the panel and dangles from here on.
        panel.reset();
        CommandFixture::TearDown();
    }

    std::shared_ptr<TextLayer> AddText(const std::wstring& text)
    {
        // The text is set and the parent composition is named before the layer joins the list, so
        // whoever handles the insert message finds a complete layer.
        auto added = TextLayer::Create(L"Text", 400, 100, 0, 250);
        added->Text()->SetText(text, DejaVu(12));
        added->SetParentComposition(composition->ID(),
                                    std::static_pointer_cast<kesp::ledra::LayerContainer>(composition));
        composition->Layers().PushBack(added);
        // The layer has just been appended, so its index is the new size minus one: with three
        // layers in the list after the push, the message carries 2.
        InsertMsg insert(1506, std::shared_ptr<kesp::ledra::AbstractLayer>(added), composition->ID(),
                         int(composition->Layers().size()) - 1);
        model->Notify(insert);
        return added;
    }

    void Select(const QHash<int, QList<qvtl::QvID>>& selection)
    {
        // The hash maps an object kind to the selected IDs. In these tests 1506 goes with text
        // layers, 1500 with the fixture's image layer and 1600 with its mask. More than one key
        // means a selection of mixed kinds.
        SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 0);
        model->Notify(message);
    }
    void SelectFirst() { Select({{1506, {first->ID()}}}); }

    /// The character tokens of the first box, in order.
    std::vector<std::shared_ptr<TextToken>> Characters() const { return zdtest::CharacterTokens(*first->Text()); }
    /// Selects characters [from, to] of the first box, as the viewer's editing would.
    void SelectCharacters(std::size_t from, std::size_t to)
    {
        // Indices count character tokens and skip paragraph tokens: in "Hello World" the space is
        // 5 and the W is 6, and in "ab\ncd" the c is 2. The tokens are collected anew on each call
        // because SetText() replaces them, and at() throws on an index past the end.
        const auto chars = Characters();
        zdtest::PlaceSelection(model, first->Text(), chars.at(from), chars.at(to));
    }
    void CaretAt(const std::shared_ptr<TextToken>& token) { zdtest::PlaceCaret(model, first->Text(), token); }
    template <class T = QWidget>
    T* Child(const char* name) const
    {
        // A missing name and a widget that is not a T both give null. The expectation prints the
        // name, which tells a renamed control apart from other failures, but it does not stop the
        // test.
        T* child = panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    /// Writes a row as a control would: the panel turns it into a command.
    void Write(int row, const QVariant& value) { rows->SetRow(row, value); }
    /// Ends an interactive edit (closes the open editing filters).
    void Release() { zdtest::ReleaseMouse(panel.get()); }

    // The fixture shares ownership of both layers with the composition, so their boxes outlive any
    // raw TextBox pointer a test compares.
    std::shared_ptr<TextLayer> first;
    std::shared_ptr<TextLayer> second;
    std::unique_ptr<TextPanelWidget> panel;
    // Borrowed from the panel's object tree, valid only while `panel` lives.
    TextPanelWidgetModel* rows = nullptr;
};

} // namespace

// The cases run in order on a single panel, and the order is part of the test. The image layer
// case expects the box left by the case before it, which is the first layer's; moved behind "two
// text layers" it would expect null and prove nothing about keeping.
TEST_F(TextPanelWidgetTest, TheSelectionDecidesTheCurrentTextBox)
{
    // Metadata key under which the project holds the tool mode. The mode tells the two cases with
    // both text layers apart: neither has a current box, but the groups are disabled at 1000 and
    // enabled at 1003.
    const int toolKey = 4700;
    struct Case {
        const char* name;
        QHash<int, QList<qvtl::QvID>> selection;
        int toolMode;
        const TextBox* box; // null: none; `keep`: the previous one
        bool keep;
        bool groupsEnabled;
    };
    const qvtl::QvID imageLayer = layer->ID();
    const Case cases[] = {
        {"one text layer", {{1506, {first->ID()}}}, 1000, first->Text().get(), false, true},
        {"two text layers", {{1506, {first->ID(), second->ID()}}}, 1000, nullptr, false, false},
        {"the other text layer", {{1506, {second->ID()}}}, 1000, second->Text().get(), false, true},
        {"two text layers with the Text tool", {{1506, {first->ID(), second->ID()}}}, 1003, nullptr, false, true},
        {"a text layer again", {{1506, {first->ID()}}}, 1000, first->Text().get(), false, true},
        {"an image layer keeps the box", {{1500, {imageLayer}}}, 1000, nullptr, true, true},
        {"a layer and a mask", {{1506, {first->ID()}}, {1600, {mask->ID()}}}, 1000, nullptr, false, false},
        {"nothing", {}, 1000, nullptr, false, false},
    };
    const TextBox* previous = nullptr;
    for (const Case& c : cases) {
        // The mode has to be in place before the selection message, because the panel settles both
        // the box and the enabled state while it handles that message.
        project->Metadata().SetIntegerValue(project->ID(), toolKey, c.toolMode);
        Select(c.selection);
        // Boxes are compared by address, so an equal copy of the text would not pass for the
        // layer's own box.
        const TextBox* expected = c.keep ? previous : c.box;
        EXPECT_EQ(panel->CurrentTextBox().get(), expected) << c.name;
        for (const char* group : {"groupBoxCharacter", "groupBoxParagraph", "groupBoxBackground"})
            EXPECT_EQ(Child(group)->isEnabled(), c.groupsEnabled) << c.name << " " << group;
        // Taken from the panel and not from the case, so a `keep` case is measured against what
        // was really shown before it.
        previous = panel->CurrentTextBox().get();
    }
    // Changing the selection, even to nothing, must leave no undo step.
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(TextPanelWidgetTest, ACaretShowsItsCharacterAndASelectionItsMixedValues)
{
    // "Hello World": give "World" its own size, colour, underline and outline.
    const auto chars = Characters();
    auto big = DejaVu(30, KespColor(1, 0, 0, 1, false));
    big->SetUnderline(true);
    TextTokenFormat::Outline outline;
    outline.size = 3.0f;
    outline.color = KespColor(0, 0, 1, 1, false);
    big->SetOutlines({outline});
    // The tokens get the pointer that GetOrAddFormat() returns, not the one passed in, since the
    // box may answer with a format it already holds.
    big = first->Text()->GetOrAddFormat(big);
    // Character 6 is the W, so "World" gets the new format while "Hello" and the space keep size
    // 12.
    for (std::size_t i = 6; i < chars.size(); ++i)
        chars[i]->SetFormat(big);
    SelectFirst();

    // A caret on the paragraph token before the first character shows that character.
    CaretAt(first->Text()->Tokens().Head());
    // The head token is the paragraph's, so the 12 comes from the H behind it.
    EXPECT_EQ(rows->RowValue(Row::RowSize).toInt(), 12);
    CaretAt(chars[7]);
    EXPECT_EQ(rows->RowValue(Row::RowSize).toInt(), 30);
    EXPECT_TRUE(rows->RowValue(Row::RowUnderline).toBool());
    EXPECT_TRUE(Child("listViewOutlines")->isVisibleTo(panel.get()));
    EXPECT_TRUE(Child("comboBoxStrokeOrder")->isEnabled());

    // Over "o W" size, colour, underline and outlines are mixed.
    SelectCharacters(4, 6);
    // The 30 is a leftover from the caret on chars[7] above and is not read from the W. With a
    // caret in "Hello" before the selection, the row would still say 12.
    EXPECT_EQ(rows->RowValue(Row::RowSize).toInt(), 30) << "a mixed size leaves the row as it was";
    EXPECT_TRUE(rows->RowValue(Row::RowUnderline).toBool()) << "mixed underline shows checked";
    EXPECT_TRUE(Child<QToolButton>("toolButtonUnderline")->isChecked());
    // The caret in "World" had made the list visible, so this proves that the mixed selection
    // hides it; the label checked below is shown in its place.
    EXPECT_FALSE(Child("listViewOutlines")->isVisibleTo(panel.get()));
    EXPECT_FALSE(Child("comboBoxStrokeOrder")->isEnabled());
    EXPECT_TRUE(Child("labelFontOutlineSize2")->isVisibleTo(panel.get()));
    // The selection holds letters, which keeps the case buttons enabled. The next test has the
    // opposite.
    EXPECT_TRUE(Child("toolButtonAllCaps")->isEnabled());
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(TextPanelWidgetTest, DigitsDisableTheCaseButtonsAndPointTextItsIndents)
{
    // Text and mode are set before SelectFirst(), so the load caused by the selection already sees
    // them.
    first->Text()->SetText(L"12 34", DejaVu(12));
    first->Text()->SetMode(0);
    SelectFirst();
    // Characters 0 to 4 are the whole of "12 34": four digits and a space, with no letter whose
    // case could change.
    SelectCharacters(0, 4);
    for (const char* name : {"toolButtonAllCaps", "toolButtonSmallCaps", "toolButtonTitleCase", "toolButtonLowerCase"})
        EXPECT_FALSE(Child(name)->isEnabled()) << name;
    // Point text has no vertical alignment to show, so the row holds -1, which matches no
    // alignment, rather than the value of one.
    EXPECT_EQ(rows->RowValue(Row::RowVerticalAlignment).toInt(), -1);
    EXPECT_EQ(rows->RowValue(Row::RowTopIndent).toFloat(), 0.0f);
    EXPECT_EQ(rows->RowValue(Row::RowBottomIndent).toFloat(), 0.0f);
    for (const char* name :
         {"doubleSpinBoxIndentTop", "doubleSpinBoxIndentBottom", "doubleSpinBoxIndentLeft", "doubleSpinBoxIndentRight"})
        EXPECT_FALSE(Child(name)->isEnabled()) << name;
    // The first line indent is the one indent that still applies to point text.
    EXPECT_TRUE(Child("doubleSpinBoxIndentFirstLine")->isEnabled());
    // Character 1 is the digit 2, so the buttons come back although no letter is involved: at a
    // caret the characters are not looked at.
    CaretAt(Characters().at(1));
    EXPECT_TRUE(Child("toolButtonAllCaps")->isEnabled()) << "always enabled at a caret";
}

TEST_F(TextPanelWidgetTest, BackgroundFieldsOfTheBoxUpdateTheirRowsWithoutACommand)
{
    // The box has to be current first, as the messages below are about its fields.
    SelectFirst();
    const auto box = first->Text();
    struct Case {
        int field;
        std::function<void()> change;
        int row;
        QVariant shown;
    };
    // Two rows do not simply repeat the setter's argument. The link row is the inverse of the
    // stored flag, so setting the flag to true shows false. The colour row drops the alpha: a
    // colour set with alpha 0.5 is shown as opaque green.
    const Case cases[] = {
        {3406, [&] { box->SetBackgroundEnabled(true); }, Row::RowBackgroundEnabled, true},
        {3407, [&] { box->SetBackgroundOpacity(35.0f); }, Row::RowBackgroundOpacity, 35.0f},
        {3408, [&] { box->SetBackgroundExpansionX(14.0f); }, Row::RowExpansionX, 14.0f},
        {3409, [&] { box->SetBackgroundExpansionY(9.0f); }, Row::RowExpansionY, 9.0f},
        {3410, [&] { box->SetBackgroundExpandLink(true); }, Row::RowExpansionLinked, false},
        {3411, [&] { box->SetBackgroundRoundness(44.0f); }, Row::RowBackgroundRoundness, 44.0f},
        {3412, [&] { box->SetBackgroundColor(KespColor(0, 1, 0, 0.5f, false)); }, Row::RowBackgroundColor,
         QColor(0, 255, 0)},
    };
    for (const Case& c : cases) {
        // The box is changed before the message is sent, because the message names the field but
        // carries no value; the panel has to read the new one from the box.
        c.change();
        FieldChangeMsg message;
        message.type = 1208;
        message.id = box->ID();
        // ID and object both name the current box, so the message is addressed to the text the
        // panel shows.
        message.object = box;
        message.field = c.field;
        message.marker = 0;
        model->Notify(message);
        EXPECT_EQ(rows->RowValue(c.row), c.shown) << c.field;
    }
    // A change that comes from the box must stop at the rows. If the panel took its own row update
    // for a user's edit, each case would add a step here.
    EXPECT_EQ(Stack().count(), 0);
}

TEST_F(TextPanelWidgetTest, AddedOutlinesAlternateRedAndWhite)
{
    SelectFirst();
    CaretAt(Characters().at(2));
    auto* add = Child<QToolButton>("toolButtonAddOutline");
    auto* outlines = panel->findChild<TextOutlineListModel*>();
    ASSERT_NE(outlines, nullptr);
    // The character under the caret has no outlines, so there is no stroke order to choose yet.
    EXPECT_FALSE(Child("comboBoxStrokeOrder")->isEnabled());
    const KespColor red(1, 0, 0, 1, false), white(1, 1, 1, 1, false);
    // The colour follows the number of outlines already there: red for the first and third, white
    // for the second and fourth.
    const KespColor expected[] = {red, white, red, white};
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(add, Qt::LeftButton);
        // Fatal on a wrong count, because back() on an empty list below would be undefined.
        ASSERT_EQ(outlines->rowCount(), i + 1);
        EXPECT_FLOAT_EQ(outlines->Outlines().back().size, 4.0f) << i;
        EXPECT_EQ(outlines->Outlines().back().color, expected[i]) << i;
        EXPECT_TRUE(Child("listViewOutlines")->isVisibleTo(panel.get()));
        EXPECT_TRUE(Child("comboBoxStrokeOrder")->isEnabled());
    }
    // Each row has its editor; removing every outline disables the stroke order again.
    auto* view = Child<TextOutlineListView>("listViewOutlines");
    // Removal runs from the last row to the first, so index i always exists and the rows left
    // after each click number exactly i: 3, 2, 1, 0.
    for (int i = 3; i >= 0; --i) {
        // The editor is looked up again in each pass, so no pointer to a row widget is kept across
        // a removal.
        auto* row = qobject_cast<TextPanelOutlineWidget*>(view->indexWidget(outlines->index(i)));
        ASSERT_NE(row, nullptr) << i;
        QTest::mouseClick(row->Controls().toolButtonRemoveOutline, Qt::LeftButton);
        EXPECT_EQ(outlines->rowCount(), i);
    }
    EXPECT_FALSE(Child("comboBoxStrokeOrder")->isEnabled());
    // At a caret inside a word the outlines only change the typing format.
    EXPECT_EQ(Stack().count(), 0);
    // The removals reached the typing format too, not just the list on screen.
    EXPECT_TRUE(model->CurrentTextFormat()->Outlines().empty());
}

// All case buttons share one row: all caps writes 1, lower case 4, and 0 stands for none. The
// clicks below therefore take the row through 1, 4 and 0. An exclusive Qt button group would not
// allow the last step, since a click there cannot uncheck the checked button.
TEST_F(TextPanelWidgetTest, ASecondClickOnACheckedCaseButtonWritesZero)
{
    SelectFirst();
    CaretAt(Characters().at(2));
    auto* allCaps = Child<QToolButton>("toolButtonAllCaps");
    auto* lower = Child<QToolButton>("toolButtonLowerCase");
    QTest::mouseClick(allCaps, Qt::LeftButton);
    EXPECT_EQ(rows->RowValue(Row::RowCapitalization).toInt(), 1);
    QTest::mouseClick(lower, Qt::LeftButton);
    EXPECT_EQ(rows->RowValue(Row::RowCapitalization).toInt(), 4);
    // Checking one case button has to release the other, as the shared row can hold one value
    // only.
    EXPECT_FALSE(allCaps->isChecked());
    QTest::mouseClick(lower, Qt::LeftButton);
    EXPECT_EQ(rows->RowValue(Row::RowCapitalization).toInt(), 0);
    EXPECT_FALSE(lower->isChecked());
}

TEST_F(TextPanelWidgetTest, AFontRescanKeepsFamilyAndFace)
{
    SelectFirst();
    CaretAt(Characters().at(2));
    auto* family = Child<QComboBox>("comboBoxFontFamily");
    auto* face = Child<QComboBox>("comboBoxFontStyle");
    ASSERT_EQ(family->currentText(), QStringLiteral("DejaVu Sans"));
    // The face name is read from the control instead of being spelled out, since it depends on the
    // installed font. The check that it is not empty keeps the comparison after the rescan from
    // passing on two blanks.
    const QString faceShown = face->currentText();
    EXPECT_FALSE(faceShown.isEmpty());
    emit document->Signals()->FontCacheReloaded();
    EXPECT_EQ(family->currentText(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(face->currentText(), faceShown);
    // Refilling the two combo boxes moves their current index for a moment; that must not be taken
    // for a font change by the user.
    EXPECT_EQ(Stack().count(), 0);
}

// What each edit puts on the undo stack.
TEST_F(TextPanelWidgetTest, ASizeDragOverASelectionIsOneStepUndoingEachTokensOwnFormat)
{
    const auto chars = Characters();
    // Same size as its neighbours but another colour, so the format of character 7 can be told
    // from the others once undo has brought every size back to 12.
    auto red = DejaVu(12, KespColor(1, 0, 0, 1, false));
    red = first->Text()->GetOrAddFormat(red);
    chars[7]->SetFormat(red);
    SelectFirst();
    SelectCharacters(6, 10);
    // These are 28 writes, 13 to 40, with no Release() between them, as a drag would send them.
    // They have to merge into a single step.
    for (int size = 13; size <= 40; ++size)
        Write(Row::RowSize, size);
    Release();
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Text Format"));
    for (std::size_t i = 6; i <= 10; ++i)
        EXPECT_EQ(chars[i]->Format()->Size(), 40) << i;
    // Character 5, the space right before the selection, shows that the edit stops at its edge.
    EXPECT_EQ(chars[5]->Format()->Size(), 12);
    Stack().undo();
    for (std::size_t i = 6; i <= 10; ++i)
        EXPECT_EQ(chars[i]->Format()->Size(), 12) << i;
    // The sizes alone could not show which format came back, since all of them are 12. Comparing
    // pointers proves that token 7 got its own red format again and that token 8 did not receive
    // it.
    EXPECT_EQ(chars[7]->Format(), red);
    EXPECT_NE(chars[8]->Format(), red);
}

// The size box scrubs as the inspector's number boxes do: a press on its number and a drag to
// the right raise the size of the selected characters a step a pixel, as one undo step.
TEST_F(TextPanelWidgetTest, APressDragOnTheSizeBoxsNumberScrubsTheSizeAsOneStep)
{
    SelectFirst();
    SelectCharacters(0, 4);
    auto* box = Child<QSpinBox>("spinBoxFontSize");
    ASSERT_EQ(box->value(), 12);
    // The drag goes to the line edit inside the spin box, because that is the widget under the
    // mouse when a user presses on the number.
    QLineEdit* number = box->findChild<QLineEdit*>();
    ASSERT_NE(number, nullptr);
    const QPoint start(number->width() / 2, number->height() / 2);
    // 20 pixels to the right at one step a pixel take the size from 12 to 32. The y coordinate
    // stays the same, so vertical movement plays no part.
    zdtest::SendDrag(number, start, start + QPoint(20, 0));
    EXPECT_EQ(box->value(), 32) << "one step a pixel";
    const auto chars = Characters();
    for (std::size_t i = 0; i <= 4; ++i)
        EXPECT_EQ(chars[i]->Format()->Size(), box->value()) << i;
    // The selection ends at character 4, so the space after "Hello" keeps its size.
    EXPECT_EQ(chars[5]->Format()->Size(), 12);
    ASSERT_EQ(Stack().count(), 1);
    Stack().undo();
    for (std::size_t i = 0; i <= 4; ++i)
        EXPECT_EQ(chars[i]->Format()->Size(), 12) << i;
}

TEST_F(TextPanelWidgetTest, WithoutASelectionOnlyAnEmptyLastParagraphIsTargeted)
{
    SelectFirst();
    // A caret inside "Hello" leaves no characters to change, so the edit goes to the typing
    // format, the one used for text typed next.
    CaretAt(Characters().at(2));
    const qvtl::QvID before = model->CurrentTextFormat()->ID();
    Write(Row::RowSize, 20);
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_EQ(model->CurrentTextFormat()->Size(), 20);
    // A changed typing format is a new format with a new ID, not the old one edited in place;
    // characters that share the old one are not affected.
    EXPECT_NE(model->CurrentTextFormat()->ID(), before);
    // Writing what the typing format already has makes no new format.
    const qvtl::QvID same = model->CurrentTextFormat()->ID();
    Write(Row::RowFace, rows->RowValue(Row::RowFace)); // no change reported at all
    EXPECT_EQ(model->CurrentTextFormat()->ID(), same);

    // An empty last paragraph: the command goes to its token.
    auto paragraph = TextToken::CreateParagraph(0, first->Text()->GetTextFormats().front());
    // The token is appended directly and not through a command, so the single step counted below
    // can only come from the size write. Nothing follows the token, which makes its paragraph both
    // empty and last.
    first->Text()->Tokens().Append(paragraph);
    CaretAt(paragraph);
    Write(Row::RowSize, 22);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(paragraph->Format()->Size(), 22);
}

// A text layer selected with no caret in its text (the selection tool's pick): each change
// applies to the whole text, its characters and its paragraphs, in one undo step.
TEST_F(TextPanelWidgetTest, WithNoCaretInTheTextTheWholeTextIsChanged)
{
    const auto box = first->Text();
    const auto chars = Characters();
    // A copy is resized, since the format of character 0 is shared by the other characters and
    // SetSize() on it would change them all.
    auto bigger = std::make_shared<TextTokenFormat>(*chars.at(0)->Format());
    bigger->SetSize(30);
    chars.at(6)->SetFormat(box->GetOrAddFormat(bigger));
    auto paragraph = TextToken::CreateParagraph(0, box->GetTextFormats().front());
    // Placed behind the space, the token splits the text into "Hello " and "World", so a
    // justification that reached only the first paragraph would be noticed.
    box->Tokens().InsertAfter(chars.at(5), paragraph);
    // The precondition of the whole test: no caret has been placed, so the box is not being
    // edited.
    ASSERT_FALSE(box->IsEditingMode());
    SelectFirst();
    ASSERT_EQ(panel->CurrentTextBox(), box);

    // No Release() separates the three kinds of write in this test, yet each makes its own step:
    // changes to different rows do not merge.
    Write(Row::RowSize, 20);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Text Format"));
    for (const auto& c : chars)
        EXPECT_EQ(c->Format()->Size(), 20);
    Write(Row::RowColor, QColor(255, 128, 0));
    ASSERT_EQ(Stack().count(), 2);
    for (const auto& c : chars)
        EXPECT_NEAR(c->Format()->Color().G(false), 128 / 255.0, 0.01);
    Write(Row::RowJustification, 2);
    ASSERT_EQ(Stack().count(), 3);
    EXPECT_EQ(box->Tokens().Head()->GetJustification(), 2);
    EXPECT_EQ(paragraph->GetJustification(), 2) << "every paragraph";

    // The undos run backwards through justification, colour and size.
    Stack().undo();
    Stack().undo();
    Stack().undo();
    EXPECT_EQ(chars.at(0)->Format()->Size(), 12);
    // Character 6 returns to 30 while character 0 returns to 12, so undo restores the format of
    // each token and not one value for the whole text.
    EXPECT_EQ(chars.at(6)->Format()->Size(), 30);
    EXPECT_EQ(paragraph->GetJustification(), 0);
}

TEST_F(TextPanelWidgetTest, FamilyAndFaceChanges)
{
    SelectFirst();
    SelectCharacters(0, 4);
    auto* family = Child<QComboBox>("comboBoxFontFamily");
    // The family row holds an index into the combo box, and the position of a family depends on
    // the fonts installed, so it is looked up by name.
    const int other = family->findText(QStringLiteral("DejaVu Serif"));
    ASSERT_GE(other, 0) << "fonts-dejavu-core installs DejaVu Serif";
    Write(Row::RowFamily, other);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Text Format"));
    // Fetched after the write, because the change gives the tokens another format object.
    const auto format = Characters().at(0)->Format();
    EXPECT_EQ(format->FamilyName(), L"DejaVu Serif");
    // The family's regular face, which DejaVu Serif calls "Book" (its first face is "Bold").
    auto* face = Child<QComboBox>("comboBoxFontStyle");
    EXPECT_EQ(face->currentText(), QStringLiteral("Book"));
    EXPECT_EQ(QString::fromStdWString(format->FaceKey()), QStringLiteral("Book"));
    // Character 6 lies outside the selection of 0 to 4 and keeps the old family.
    EXPECT_EQ(Characters().at(6)->Format()->FamilyName(), L"DejaVu Sans");

    // Indices 1 and 0 are written next, so the family needs at least two faces.
    ASSERT_GE(face->count(), 2);
    Write(Row::RowFace, 1);
    Write(Row::RowFace, 0);
    // One step for the family and two for the faces, although no Release() came between the
    // writes.
    EXPECT_EQ(Stack().count(), 3) << "face changes never merge";
}

TEST_F(TextPanelWidgetTest, ParagraphAndBoxRowsBuildCommandsOnlyForRealChanges)
{
    // Mode 1 is set because in mode 0 the left, right, top and bottom indents are disabled, as the
    // point text test shows.
    first->Text()->SetMode(1);
    SelectFirst();
    SelectCharacters(0, 4);
    struct Case {
        const char* name;
        int row;
        QVariant value;
        int added;
        const char* text;
    };
    // The rows differ in what counts as a change. Indents and justification drop a write of the
    // current value, while an opacity write makes a step even if the box already has that opacity.
    // The last two cases belong in this order: 0 is the justification in force until 2 replaces
    // it.
    const Case cases[] = {
        {"left indent to the current value", Row::RowLeftIndent, 0.0f, 0, nullptr},
        {"top indent to the current value", Row::RowTopIndent, first->Text()->TopIndentation(), 0, nullptr},
        {"left indent", Row::RowLeftIndent, 12.0f, 1, "Set Paragraph Left Indentation"},
        {"opacity to the current value", Row::RowBackgroundOpacity, first->Text()->BackgroundOpacity(), 1,
         "Text Background Opacity"},
        {"the checked justification", Row::RowJustification, 0, 0, nullptr},
        {"another justification", Row::RowJustification, 2, 1, "Set Paragraph Justification"},
    };
    for (const Case& c : cases) {
        // The stack grows from case to case, so each one is judged by the difference it makes.
        const int before = Stack().count();
        if (c.row == Row::RowBackgroundOpacity) {
            // The row already holds the box's value: a control writing it again reports nothing,
            // so move it away silently first.
            const QSignalBlocker block(rows);
            // The blocker ends with this block, before Write() is called; the panel has to hear
            // that second change or no command would be built.
            rows->SetRow(c.row, -1.0f);
        }
        Write(c.row, c.value);
        // Ends the edit after each case, so a step cannot merge with that of the case before.
        Release();
        EXPECT_EQ(Stack().count() - before, c.added) << c.name;
        // Without a new step the top of the stack would be the text of an earlier case, or there
        // would be no entry at all.
        if (c.text && Stack().count() > before) {
            EXPECT_EQ(Stack().text(Stack().count() - 1), QString::fromLatin1(c.text)) << c.name;
        }
    }
    // The last case also has to reach the model, which keeps the justification for later use.
    EXPECT_EQ(model->CurrentJustification(), 2);
}

TEST_F(TextPanelWidgetTest, TheLinkToggleAndALinkedExpansion)
{
    SelectFirst();
    const auto box = first->Text();
    box->SetBackgroundExpansionX(100.0f);
    box->SetBackgroundExpansionY(50.0f);
    box->SetBackgroundExpandLink(true);
    // Selecting the layer again loads the three values just set on the box into the rows.
    SelectFirst();
    // The stored flag means "not linked", so true on the box shows as an unchecked link.
    EXPECT_FALSE(rows->RowValue(Row::RowExpansionLinked).toBool());

    // The spy starts after the load, so it counts only what the write below causes.
    QSignalSpy changed(rows, &TextPanelWidgetModel::dataChanged);
    Write(Row::RowExpansionLinked, true);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_FALSE(box->BackgroundExpandUnlinked());
    // The one signal is the write itself. A second would mean that the message about the panel's
    // own command had come back and set the row again.
    EXPECT_EQ(changed.count(), 1) << "the panel does not hear its own link change";

    // Linked axes move by the same amount, not in proportion: X goes from 100 to 101, so Y goes
    // from 50 to 51. Keeping the ratio would give 50.5.
    Write(Row::RowExpansionX, 101.0f);
    Release();
    ASSERT_EQ(Stack().count(), 2) << "both axes in one step";
    EXPECT_FLOAT_EQ(box->BackgroundExpansionX(), 101.0f);
    EXPECT_FLOAT_EQ(box->BackgroundExpansionY(), 51.0f);
    // One undo has to bring back both axes, or a linked pair would be left half undone.
    Stack().undo();
    EXPECT_FLOAT_EQ(box->BackgroundExpansionX(), 100.0f);
    EXPECT_FLOAT_EQ(box->BackgroundExpansionY(), 50.0f);
}

TEST_F(TextPanelWidgetTest, AnOutlineEditOverASelectionCarriesTheWholeList)
{
    SelectFirst();
    SelectCharacters(6, 10);
    QTest::mouseClick(Child<QToolButton>("toolButtonAddOutline"), Qt::LeftButton);
    QTest::mouseClick(Child<QToolButton>("toolButtonAddOutline"), Qt::LeftButton);
    // Whether the two clicks make one step or two is left open; what counts is the text of the
    // last step and the formats below.
    ASSERT_GE(Stack().count(), 1);
    EXPECT_EQ(Stack().text(Stack().count() - 1), QStringLiteral("Set Text Format"));
    for (std::size_t i = 6; i <= 10; ++i)
        EXPECT_EQ(Characters().at(i)->Format()->Outlines().size(), 2u) << i;
    // Character 0 is outside the selection, so it gets none of the outlines.
    EXPECT_TRUE(Characters().at(0)->Format()->Outlines().empty());
}

// A selected object that is not what its kind says, or a sub-selected layer missing from its
// shot, is ignored with a warning; the box shown stays and the program goes on.
TEST_F(TextPanelWidgetTest, AnUnreadableSelectionKeepsTheCurrentBox)
{
    SelectFirst();
    ASSERT_EQ(panel->CurrentTextBox(), first->Text());
    // Set up before the selection is sent, so that it is already listening when the warning is
    // logged.
    zdtest::ExpectQtMessage expected(QStringLiteral("could not read"));
    Select({{1506, {layer->ID()}}}); // an asset layer under the text layer's kind
    EXPECT_EQ(panel->CurrentTextBox(), first->Text());
    EXPECT_TRUE(Child("groupBoxCharacter")->isEnabled());
    // Edits still reach the box afterwards.
    SelectCharacters(0, 1);
    // A command here proves that the panel still has a working box behind it, not just groups that
    // look enabled.
    Write(Row::RowSize, 30);
    EXPECT_EQ(Stack().count(), 1);
}

// The typing format gets a fresh identifier, handed to the renderer's text data, only when a
// compared field differs; another face key for the same face is no change.
TEST_F(TextPanelWidgetTest, TheTypingFormatChangesOnlyForComparedFields)
{
    SelectFirst();
    CaretAt(Characters().at(2));
    const auto typing = model->CurrentTextFormat();
    ASSERT_TRUE(typing);
    EXPECT_EQ(typing->Size(), 12);
    // The renderer's text data holds the very same object as the model, not an equal copy.
    EXPECT_EQ(document->TextData()->CurrentTextTokenFormat(), typing);

    auto otherKey = std::make_shared<TextTokenFormat>(*typing);
    otherKey->SetFaceKey(L"Another key");
    model->SetCurrentTextFormat(otherKey);
    // Moving the caret makes the panel compare the format of the character there with the typing
    // format. Only the face key differs, so the object set above stays, pointer and all.
    CaretAt(Characters().at(3));
    EXPECT_EQ(model->CurrentTextFormat(), otherKey) << "the face key takes no part";

    auto otherSize = std::make_shared<TextTokenFormat>(*typing);
    otherSize->SetSize(50);
    model->SetCurrentTextFormat(otherSize);
    // This time the size differs, 50 against the character's 12, so the typing format is replaced
    // by one with size 12 and an ID of its own.
    CaretAt(Characters().at(4));
    ASSERT_NE(model->CurrentTextFormat(), otherSize);
    EXPECT_EQ(model->CurrentTextFormat()->Size(), 12);
    EXPECT_NE(model->CurrentTextFormat()->ID(), otherSize->ID());
    // The replacement has to reach the renderer's data as well, or newly typed text would be drawn
    // from a stale format.
    EXPECT_EQ(document->TextData()->CurrentTextTokenFormat(), model->CurrentTextFormat());
}

// One case per mixed value over a two-character selection: the second character differs from
// the first in one field. A caret first shows a third character whose values differ from both,
// so a row "left as it was" keeps that third character's value. Without the difference the
// row shows the first character's value.
TEST_F(TextPanelWidgetTest, EachMixedValueShowsAsItsOwnRule)
{
    using Format = TextTokenFormat;
    struct Case {
        const char* name;
        std::function<void(Format&)> differ; // applied to the second character's format
        int row; // -1: checked by `check`
        QVariant mixed; // the row over the mixed selection
        QVariant same; // the row when both characters agree
    };
    const auto outline = [](float width) {
        return std::vector<Format::Outline>{{width, KespColor(1, 0, 0, 1, false)}};
    };
    // Mixed values follow four rules. Family and face go to -1. Size, colour, spacings, scales and
    // baseline shift keep what the caret on the third character left, so line spacing 2.0 reads
    // 200. Capitalization, script and stroke location fall to 0. Underline and strikethrough show
    // true. Outlines have no row and are checked at the end of the loop.
    const Case cases[] = {
        {"family", [](Format& f) { f.SetFamilyName(L"DejaVu Serif"); }, Row::RowFamily, -1, QVariant()},
        {"face",
         [](Format& f) {
             f.SetFaceName(L"DejaVu Sans Bold");
             f.SetFaceKey(L"Bold");
         },
         Row::RowFace, -1, QVariant()},
        {"size", [](Format& f) { f.SetSize(20); }, Row::RowSize, 30, 12},
        {"colour", [](Format& f) { f.SetColor(KespColor(1, 0, 0, 1, false)); }, Row::RowColor, QColor(Qt::blue),
         QColor(Qt::white)},
        {"character spacing", [](Format& f) { f.SetCharacterSpacing(0.05f); }, Row::RowCharacterSpacing,
         double(0.2f) * 1000.0, 0.0},
        {"line spacing", [](Format& f) { f.SetLineSpacing(1.5f); }, Row::RowLineSpacing, 200.0, 100.0},
        {"capitalization", [](Format& f) { f.SetCapitalization(Format::Capitalization_AllCaps); },
         Row::RowCapitalization, 0, 0},
        {"script", [](Format& f) { f.SetScript(Format::Script_Subscript); }, Row::RowScript, 0, 0},
        {"underline", [](Format& f) { f.SetUnderline(true); }, Row::RowUnderline, true, false},
        {"strikethrough", [](Format& f) { f.SetStrikethrough(true); }, Row::RowStrikethrough, true, false},
        {"vertical scale", [](Format& f) { f.SetVerticalScale(2.0f); }, Row::RowVerticalScale, 300.0, 100.0},
        {"horizontal scale", [](Format& f) { f.SetHorizontalScale(2.0f); }, Row::RowHorizontalScale, 300.0, 100.0},
        {"baseline shift", [](Format& f) { f.SetBaselineShift(0.5f); }, Row::RowBaselineShift, 25.0, 0.0},
        {"stroke location", [](Format& f) { f.SetStrokeLocation(Format::StrokeLocation_Under); },
         Row::RowStrokeLocation, 0, 0},
        {"outlines", [&](Format& f) { f.SetOutlines(outline(2.0f)); }, -1, QVariant(), QVariant()},
    };
    for (const Case& c : cases) {
        for (const bool differs : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (differs ? " mixed" : " same"));
            // The text is rebuilt for every pass, so no format from an earlier case is left on a
            // token. In "ab c" the a and b are selected, and chars[3] is the c.
            first->Text()->SetText(L"ab c", DejaVu(12));
            const auto chars = Characters();
            // Starting from a copy of the first character's format makes the field set by `differ`
            // the only difference. The name hides the fixture's second layer inside this loop.
            auto second = std::make_shared<Format>(*chars[0]->Format());
            if (differs)
                c.differ(*second);
            chars[1]->SetFormat(first->Text()->GetOrAddFormat(second));
            // The third character: every value unlike both.
            auto third = DejaVu(30, KespColor(0, 0, 1, 1, false));
            third->SetCharacterSpacing(0.2f);
            third->SetLineSpacing(2.0f);
            third->SetCapitalization(Format::Capitalization_SmallCaps);
            third->SetScript(Format::Script_Superscript);
            third->SetVerticalScale(3.0f);
            third->SetHorizontalScale(3.0f);
            third->SetBaselineShift(0.25f);
            third->SetStrokeLocation(Format::StrokeLocation_Centered);
            third->SetOutlines({{1.0f, KespColor(0, 1, 0, 1, false)}, {2.0f, KespColor(0, 0, 1, 1, false)}});
            chars[3]->SetFormat(first->Text()->GetOrAddFormat(third));
            SelectFirst();
            // The caret has to come before the selection: it fills the rows with the third
            // character's values, which a "left as it was" row then keeps.
            CaretAt(chars[3]);
            SelectCharacters(0, 1);
            // Family and face have no fixed index for the agreeing pass, as it depends on the
            // installed fonts; their `same` is left invalid and this comparison is skipped.
            if (c.row >= 0 && (differs || c.same.isValid())) {
                const QVariant shown = rows->RowValue(c.row);
                const QVariant expected = differs ? c.mixed : c.same;
                // Rows of type double are scaled floats, so 0.2f times 1000 comes to slightly more
                // than 200 and needs a tolerance. Other types must match exactly.
                if (expected.type() == QVariant::Double)
                    EXPECT_NEAR(shown.toDouble(), expected.toDouble(), 1e-3);
                else
                    EXPECT_EQ(shown, expected);
            }
            if (c.row == Row::RowFamily) {
                // With two families selected there is no single list of faces to choose from.
                EXPECT_EQ(Child("comboBoxFontStyle")->isEnabled(), !differs);
            }
            if (c.row == Row::RowFace && !differs) {
                EXPECT_GE(rows->RowValue(Row::RowFace).toInt(), 0);
            }
            if (c.row < 0) {
                auto* outlines = panel->findChild<TextOutlineListModel*>();
                // Both passes end at zero for different reasons: mixed outlines clear the list,
                // while equal ones show the first character's, which has none.
                EXPECT_EQ(outlines->rowCount(), differs ? 0 : 0) << "the first character has none";
                EXPECT_FALSE(Child("listViewOutlines")->isVisibleTo(panel.get()));
                if (differs) {
                    // The two outlines are those of the third character, taken over when the caret
                    // stood there.
                    EXPECT_EQ(model->CurrentTextFormat()->Outlines().size(), 2u)
                        << "the typing format keeps the outlines it had";
                }
            }
        }
    }
    EXPECT_EQ(Stack().count(), 0);
}

// Paragraph values over a selection across two paragraphs: a differing justification leaves
// no alignment button checked, a differing indentation clears its box.
TEST_F(TextPanelWidgetTest, MixedParagraphValuesClearTheirControls)
{
    first->Text()->SetText(L"ab\ncd", DejaVu(12));
    first->Text()->SetMode(1);
    std::vector<std::shared_ptr<TextToken>> paragraphs;
    // Paragraph tokens sit in the same linked list as the characters, so the whole list is walked
    // to find them.
    for (auto t = first->Text()->Tokens().Head(); t; t = t->Next())
        if (t->IsParagraph())
            paragraphs.push_back(t);
    ASSERT_EQ(paragraphs.size(), 2u);
    // Only the second paragraph is changed, and only in justification and left indent, so the
    // right indent stays equal in both and serves as the counterexample below.
    paragraphs[1]->SetJustification(TextToken::Justification_Right);
    paragraphs[1]->SetLeftIndentation(7.0f);
    SelectFirst();
    // Characters 0 to 3 run from the a to the d, across the line break.
    SelectCharacters(0, 3);
    for (const char* name :
         {"toolButtonAlignLeft", "toolButtonAlignCenter", "toolButtonAlignRight", "toolButtonAlignLeftJustify",
          "toolButtonAlignCenterJustify", "toolButtonAlignRightJustify", "toolButtonAlignJustify"})
        EXPECT_FALSE(Child<QToolButton>(name)->isChecked()) << name;
    // Left indents of 0 and 7 have no common value, so the box is empty; a 0 there would pass for
    // a real indent.
    EXPECT_TRUE(Child<QDoubleSpinBox>("doubleSpinBoxIndentLeft")->text().isEmpty());
    EXPECT_FALSE(Child<QDoubleSpinBox>("doubleSpinBoxIndentRight")->text().isEmpty());
    // The checked value clicked again makes no command; another value one.
    Write(Row::RowJustification, rows->RowValue(Row::RowJustification));
    EXPECT_EQ(Stack().count(), 0);
}

// A drag step over a selection reloads nothing but the value it changed. What the panel shows
// afterwards (every row, every control's state and text, the typing format) is what a full
// reload of the box shows, for each kind of character value and outline edit, over a selection
// where many values are mixed (two paragraphs, one with its own indentation, so its box stays
// cleared).
TEST_F(TextPanelWidgetTest, ADragStepShowsWhatAFullReloadShows)
{
    auto* outlines = panel->findChild<TextOutlineListModel*>();
    ASSERT_NE(outlines, nullptr);
    const auto addOutline = [&] { QTest::mouseClick(Child<QToolButton>("toolButtonAddOutline"), Qt::LeftButton); };
    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    // The inner lambda runs long after write() has returned, so it has to copy the row and the
    // value instead of referring to the parameters.
    const auto write = [&](int row, QVariant value) { return [=] { Write(row, value); }; };
    // Underline is written as false because the mixed selection already shows it checked; writing
    // true would change nothing and make no command.
    const Case cases[] = {
        {"size", write(Row::RowSize, 40)},
        {"colour", write(Row::RowColor, QColor(0, 255, 0))},
        {"character spacing", write(Row::RowCharacterSpacing, 125.0)},
        {"line spacing", write(Row::RowLineSpacing, 150.0)},
        {"capitalization", write(Row::RowCapitalization, 1)},
        {"script", write(Row::RowScript, 2)},
        {"underline", write(Row::RowUnderline, false)},
        {"strikethrough", write(Row::RowStrikethrough, true)},
        {"vertical scale", write(Row::RowVerticalScale, 125.0)},
        {"horizontal scale", write(Row::RowHorizontalScale, 75.0)},
        {"baseline shift", write(Row::RowBaselineShift, 25.0)},
        {"stroke location", write(Row::RowStrokeLocation, 2)},
        {"an added outline over mixed outlines", addOutline},
        {"an outline's width",
         [&] {
             addOutline();
             Release();
             // The outline is copied, widened and handed back through setData(), the way a row's
             // editor reports a change. The Release() before it keeps the width edit apart from
             // the click that added the outline.
             TextTokenFormat::Outline wider = outlines->Outlines().at(0);
             wider.size = 6.0f;
             outlines->setData(outlines->index(0), QVariant::fromValue(wider));
         }},
        {"the last outline removed",
         [&] {
             addOutline();
             Release();
             auto* view = Child<TextOutlineListView>("listViewOutlines");
             auto* row = qobject_cast<TextPanelOutlineWidget*>(view->indexWidget(outlines->index(0)));
             // A fatal failure in a lambda leaves just the lambda, so the loop still goes on to
             // its checks after this edit.
             ASSERT_NE(row, nullptr);
             QTest::mouseClick(row->Controls().toolButtonRemoveOutline, Qt::LeftButton);
         }},
    };
    // The panel's state as the user sees it, one text per named control.
    const auto shown = [&] {
        QStringList state;
        for (int row = 0; row < rows->rowCount(); ++row)
            state << QStringLiteral("row %1 %2").arg(row).arg(rows->RowValue(row).toString());
        for (QWidget* w : panel->findChildren<QWidget*>()) {
            // Unnamed widgets and Qt's own inner parts, such as the line edit of a spin box, are
            // left out; their content is covered by the named control around them.
            if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            QString text = w->objectName() + (w->isEnabled() ? " on" : " off")
                + (w->isVisibleTo(panel.get()) ? " shown" : " hidden");
            if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
                text += " " + spin->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                text += button->isChecked() ? " checked" : " unchecked";
            else if (auto* combo = qobject_cast<QComboBox*>(w))
                text += " " + QString::number(combo->currentIndex());
            state << text;
        }
        state
            << QStringLiteral("typing %1").arg(QString::fromStdString(model->CurrentTextFormat()->ID().ToStdString()));
        return state;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from fresh text, characters 0 to 4 in the first paragraph and 5 to 9
        // in the second, while the undo stack carries on from the case before.
        first->Text()->SetText(L"Hello\nWorld", DejaVu(12));
        first->Text()->SetMode(1);
        const auto chars = Characters();
        auto other = DejaVu(30, KespColor(1, 0, 0, 1, false));
        other->SetUnderline(true);
        other->SetCharacterSpacing(0.5f);
        other->SetLineSpacing(2.0f);
        other->SetCapitalization(TextTokenFormat::Capitalization_SmallCaps);
        other->SetScript(TextTokenFormat::Script_Subscript);
        other->SetVerticalScale(2.0f);
        other->SetHorizontalScale(2.0f);
        other->SetBaselineShift(0.5f);
        other->SetStrokeLocation(TextTokenFormat::StrokeLocation_Under);
        other->SetOutlines({{2.0f, KespColor(0, 0, 1, 1, false)}});
        other = first->Text()->GetOrAddFormat(other);
        // Characters 3, 5, 7 and 9 get the other format, so both paragraphs hold a mixture.
        for (std::size_t i = 3; i < chars.size(); i += 2)
            chars[i]->SetFormat(other);
        // The second paragraph's token is the one directly before chars[5], the W. Its indent of 9
        // against 0 in the first leaves the left indent mixed.
        for (auto t = first->Text()->Tokens().Head(); t; t = t->Next())
            if (t->IsParagraph() && t->Next() == chars[5])
                t->SetLeftIndentation(9.0f);
        SelectFirst();
        // Characters 1 to 8 take in part of each paragraph, and of the other format the tokens 3,
        // 5 and 7.
        SelectCharacters(1, 8);
        const int before = Stack().count();
        c.edit();
        Release();
        // Without a new step the edit did nothing, and the comparison below would pass without
        // proving anything.
        ASSERT_GT(Stack().count(), before);
        // The state has to be taken before the notification, which reloads the box and would cover
        // up a control that the step had left stale.
        const QStringList afterStep = shown();
        NotifyTextBoxField(model, first->Text(), 3400);
        EXPECT_EQ(afterStep, shown());
    }
}
