/*
 * Exercises a text box whose content is a linked list of paragraph and character tokens that point
 * to formats kept by the box. Boxes are built through the setters, then written to XML and read
 * back, copied, edited token by token, pasted from one to another and read from damaged XML.
 * SampleBox and MakeFormat feed most layout and format cases with distinctive values, so that a
 * field lost on the way shows as a difference. The undo cases rely on a removed token keeping its
 * links and on tokens going back in the right order.
 */
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/observe/ChangeObserver.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlParseException.h"

#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kesp::ledra;
using zdtest::ParseXml;
using zdtest::SerializedText;

namespace {

// Each call makes a new object, so two calls with the same arguments give formats that are equal
// by value but differ as pointers. Tests of format sharing depend on that difference.
// GetOrAddFormatReturnsTheBoxsOwnEqualFormat repeats these field values in its call to TextFormat,
// so the two have to change together.
TextTokenFormatPtr MakeFormat(int size, bool underline = false)
{
    TextTokenFormat::Outline outline;
    outline.size = 2.5f;
    outline.color = KespColor(0.25f, 0.5f, 0.75f, 1.0f, false);
    return std::make_shared<TextTokenFormat>(
        L"DejaVu Sans", L"DejaVu Sans Bold", L"Bold", size, KespColor(0.1f, 0.2f, 0.3f, 0.4f, false),
        std::vector<TextTokenFormat::Outline>{outline}, 0.05f, 1.5f, TextTokenFormat::Capitalization_SmallCaps,
        TextTokenFormat::Script_Superscript, underline, true, 1.25f, 0.75f, 0.1f, TextTokenFormat::StrokeLocation_Over);
}

// The list comes out as a paragraph, the characters H, i, space, é and the emoji, a second
// paragraph, then the six letters of "Second". Other tests index into this order and compare the
// text literally, so a change to the string has to be carried over to them.
std::shared_ptr<TextBox> SampleBox()
{
    auto box = TextBox::Create(MakeFormat(24));
    box->SetText(L"Hi \u00e9\U0001F600\nSecond", MakeFormat(24));
    // A second format on the last character, and paragraph layout on the second paragraph.
    box->Tokens().Tail()->SetFormat(box->GetOrAddFormat(MakeFormat(36, true)));
    // The loop runs over a snapshot of shared pointers, not over the live list.
    auto tokens = box->Tokens().ToVector();
    for (auto& token : tokens) {
        // The head paragraph is left with its default layout, so the box holds one plain and one
        // customised paragraph, and a reader that mixed them up would be noticed.
        if (token->IsParagraph() && token != box->Tokens().Head()) {
            token->SetJustification(TextToken::Justification_Justify);
            token->SetLeftIndentation(3.5f);
            token->SetFirstLineIndentation(-1.0f);
            token->SetSpaceAfter(12.0f);
        }
    }
    box->SetMode(TextBox::TextMode_Paragraph);
    // The ends are fractions on both sides of zero, and ReadBackKeepsTextFormatsAndLayout checks
    // the width they give: 220.25 - (-100.5) = 320.75.
    box->SetMinX(-100.5f);
    box->SetMaxX(220.25f);
    box->SetMinY(-40.0f);
    box->SetMaxY(60.0f);
    box->SetVerticalAlignment(TextBox::TextAlignment_Center);
    box->SetTopIndentation(4.0f);
    box->SetBottomIndentation(2.0f);
    box->SetBackgroundEnabled(true);
    box->SetBackgroundColor(KespColor(0.9f, 0.8f, 0.7f, 1.0f, false));
    box->SetBackgroundOpacity(0.5f);
    box->SetBackgroundRoundness(8.0f);
    box->SetBackgroundExpansionX(10.0f);
    box->SetBackgroundExpansionY(5.0f);
    box->SetBackgroundExpandLink(true);
    return box;
}

// Paragraph tokens are skipped, so an index counts characters only. For SampleBox, 0 is H, 1 is i
// and 3 is é, whereas in Tokens() the same characters sit one place later because of the head
// paragraph.
std::vector<TextTokenPtr> CharactersOf(const TextBox& box)
{
    std::vector<TextTokenPtr> characters;
    box.Tokens().ForEach([&](const TextTokenPtr& token) {
        if (token->IsCharacter())
            characters.push_back(token);
    });
    return characters;
}

// Both steps are stored as functions, so formats and boxes can share one parameter type, and the
// objects are built when the test body runs rather than when the suite is registered. The name
// becomes part of the test's name, where GoogleTest accepts only letters, digits and underscores.
struct RoundTripCase {
    const char* name;
    std::function<QString()> serialize;
    std::function<QString(const XmlNode&)> reserialize;
};

class TextRoundTrip : public ::testing::TestWithParam<RoundTripCase> { };

// Comparing the two texts covers each written field without naming it: a value that is written but
// not read falls back to something else in the second text. This works only where the value
// differs from the default, so a new field needs a distinctive value in MakeFormat or SampleBox.
TEST_P(TextRoundTrip, SerializeReadSerializeGivesTheSameText)
{
    const QString first = GetParam().serialize();
    XmlDocument document = ParseXml(first);
    const QString second = GetParam().reserialize(document.RootElementNode());
    EXPECT_EQ(first.toStdString(), second.toStdString());
}

// The empty box runs the same trip with default values, which SampleBox mostly overrides.
INSTANTIATE_TEST_SUITE_P(
    Classes, TextRoundTrip,
    ::testing::Values(RoundTripCase{
                          "TextTokenFormat", [] { return SerializedText(*MakeFormat(30)); },
                          [](const XmlNode& node) { return SerializedText(*TextTokenFormat::CreateFromXml(node)); }},
                      RoundTripCase{"TextBox", [] { return SerializedText(*SampleBox()); },
                                    [](const XmlNode& node) { return SerializedText(*TextBox::CreateFromXml(node)); }},
                      RoundTripCase{"EmptyTextBox", [] { return SerializedText(*TextBox::Create()); },
                                    [](const XmlNode& node) { return SerializedText(*TextBox::CreateFromXml(node)); }}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// The cursor names the token that the caret stands after. Even an empty box has such a token, its
// head paragraph, so the cursor is not null here.
TEST(TextBox, NewBoxHoldsOneParagraphWithTheCaretAfterIt)
{
    auto box = TextBox::Create();
    ASSERT_EQ(box->Tokens().Count(), 1);
    EXPECT_TRUE(box->Tokens().Head()->IsParagraph());
    EXPECT_EQ(box->Cursor(), box->Tokens().Head());
    // The head paragraph adds no newline to the text; only paragraphs after it do.
    EXPECT_EQ(box->Text(), L"");
    EXPECT_EQ(box->GetTextFormats().size(), 1u);
    EXPECT_FALSE(box->SelectionStart(false));
}

// The round trip above compares text with text; this case checks the values themselves, so an
// error made alike in both writes does not pass.
TEST(TextBox, ReadBackKeepsTextFormatsAndLayout)
{
    auto box = SampleBox();
    XmlDocument document = ParseXml(SerializedText(*box));
    auto read = TextBox::CreateFromXml(document.RootElementNode());
    EXPECT_EQ(read->ID(), box->ID());
    EXPECT_EQ(read->Text(), L"Hi \u00e9\U0001F600\nSecond");
    EXPECT_EQ(read->Mode(), TextBox::TextMode_Paragraph);
    EXPECT_FLOAT_EQ(read->Width(), 320.75f);
    EXPECT_TRUE(read->BackgroundExpandUnlinked());
    const auto characters = CharactersOf(*read);
    ASSERT_FALSE(characters.empty());
    // Only the last character was given the 36 point underlined format, so the last and first
    // characters together show that each token finds its own format again, not just the first in
    // the list.
    EXPECT_EQ(characters.back()->Format()->Size(), 36);
    EXPECT_TRUE(characters.back()->Format()->Underline());
    EXPECT_EQ(characters.front()->Format()->Size(), 24);
    ASSERT_EQ(characters.front()->Format()->Outlines().size(), 1u);
    EXPECT_FLOAT_EQ(characters.front()->Format()->Outlines()[0].size, 2.5f);
}

// A copy must share neither tokens nor format objects with its source, otherwise an edit to one
// box would show in the other.
TEST(TextBox, CopyHasFreshIdentifiersAndIndependentTokens)
{
    auto box = SampleBox();
    auto copy = box->Copy();
    EXPECT_NE(copy->ID(), box->ID());
    EXPECT_EQ(copy->Text(), box->Text());
    ASSERT_EQ(copy->GetTextFormats().size(), box->GetTextFormats().size());
    // Formats are compared index by index, so the copy has to keep them in the same order.
    // Identifier and pointer must differ while the field values agree.
    for (std::size_t i = 0; i < copy->GetTextFormats().size(); ++i) {
        EXPECT_NE(copy->GetTextFormats()[i]->ID(), box->GetTextFormats()[i]->ID());
        EXPECT_NE(copy->GetTextFormats()[i], box->GetTextFormats()[i]);
        EXPECT_TRUE(copy->GetTextFormats()[i]->IsSameFormat(*box->GetTextFormats()[i]));
    }
    // Every token of the copy uses one of the copy's own formats.
    copy->Tokens().ForEach([&](const TextTokenPtr& token) {
        // The search compares pointers. A token still pointing to the source's format would be
        // equal by value but would not be found here.
        const auto& formats = copy->GetTextFormats();
        EXPECT_NE(std::find(formats.begin(), formats.end(), token->StoredFormat()), formats.end());
    });
    // Dropping the final "d" from the copy must leave the source's text whole; the two texts would
    // still be equal if the boxes shared a list.
    copy->Tokens().Remove(copy->Tokens().Tail());
    EXPECT_NE(copy->Text(), box->Text());
    EXPECT_FLOAT_EQ(copy->BackgroundOpacity(), 0.5f);
}

// Lookup goes by value, and the result is the object already in the box. Callers therefore have to
// use the returned pointer and not the one they passed in.
TEST(TextBox, GetOrAddFormatReturnsTheBoxsOwnEqualFormat)
{
    auto box = TextBox::Create(MakeFormat(12));
    const auto own = box->GetTextFormats().front();
    const auto equal = MakeFormat(12);
    EXPECT_EQ(box->GetOrAddFormat(equal), own);
    EXPECT_EQ(box->GetTextFormats().size(), 1u);
    const auto other = MakeFormat(13);
    // With no equal format present, the box takes in the very object it was given rather than a
    // copy, so the pointers match and the list grows to two.
    EXPECT_EQ(box->GetOrAddFormat(other), other);
    EXPECT_EQ(box->GetTextFormats().size(), 2u);
    // TextFormat takes loose fields instead of a format object, yet it has to find the same entry.
    // All arguments match MakeFormat(13), including false for underline.
    const auto made =
        box->TextFormat(L"DejaVu Sans", L"DejaVu Sans Bold", L"Bold", 13, other->Color(), other->Outlines(), 0.05f,
                        1.5f, TextTokenFormat::Capitalization_SmallCaps, TextTokenFormat::Script_Superscript, false,
                        true, 1.25f, 0.75f, 0.1f, TextTokenFormat::StrokeLocation_Over);
    EXPECT_EQ(made, other);
}

// The identifier differs while IsSameFormat still holds, so identifiers take no part in that
// comparison. Changing the copy's size must not reach the source.
TEST(TextBox, FormatCopyHasAFreshIdentifierAndTheSameFields)
{
    const auto format = MakeFormat(20, true);
    const auto copy = format->Copy();
    EXPECT_NE(copy->ID(), format->ID());
    EXPECT_NE(copy, format);
    EXPECT_TRUE(copy->IsSameFormat(*format));
    copy->SetSize(21);
    EXPECT_FALSE(copy->IsSameFormat(*format));
    EXPECT_EQ(format->Size(), 20);
}

// With the bound named below, 11 * 1e-5 is about 0.00011. A difference of 0.00001 falls under it
// and counts as equal, while 0.001 is well over it.
TEST(TextBox, OutlinesCompareWithRelativeTolerance)
{
    TextTokenFormat::Outline a;
    a.size = 10.0f;
    TextTokenFormat::Outline b = a;
    b.size = 10.00001f; // below 1e-5 relative to 11
    EXPECT_EQ(a, b);
    b.size = 10.001f;
    EXPECT_NE(a, b);
}

// The list is P, a, b. Setting the format of a also sets that of P, since a directly follows it;
// setting the format of b leaves P at size 40.
TEST(TextBox, ParagraphTakesTheFormatOfTheCharacterAfterIt)
{
    auto box = TextBox::Create(MakeFormat(12));
    box->SetText(L"ab", MakeFormat(12));
    const auto head = box->Tokens().Head();
    const auto first = head->Next();
    const auto bigger = box->GetOrAddFormat(MakeFormat(40));
    first->SetFormat(bigger);
    EXPECT_EQ(head->Format(), bigger);
    EXPECT_EQ(head->StoredFormat(), bigger);
    // Only a character right after the paragraph passes its format on.
    first->Next()->SetFormat(box->GetOrAddFormat(MakeFormat(50)));
    EXPECT_EQ(head->StoredFormat(), bigger);
}

// Removing b, c and d front to back relinks the rest each time: once b is gone, c follows a, and
// once c is gone, d follows a. All three therefore remember a as their previous token, which is
// what makes the order of the undo matter.
TEST(TextBox, RemovedTokenKeepsItsLinksAndGoesBackInPlace)
{
    auto box = TextBox::Create();
    box->SetText(L"abcde");
    auto tokens = box->Tokens().ToVector(); // P a b c d e
    const std::vector<TextTokenPtr> run{tokens[2], tokens[3], tokens[4]};
    for (const auto& token : run)
        box->Tokens().Remove(token);
    EXPECT_EQ(box->Text(), L"ae");
    for (const auto& token : run)
        EXPECT_EQ(token->Previous(), tokens[1]); // every removed token names the token before the run
    // The last token removed still points forward to e, the token that followed the run.
    EXPECT_EQ(run.back()->Next(), tokens[5]);
    // Put back from the last to the first after each one's previous token (delete undo).
    for (auto it = run.rbegin(); it != run.rend(); ++it)
        box->Tokens().InsertAfter((*it)->Previous(), *it);
    // Going backwards, d lands after a, then c after a, then b after a, which gives a b c d e.
    // Going forwards, each token would push the earlier ones back and give a d c b e.
    EXPECT_EQ(box->Text(), L"abcde");
    EXPECT_EQ(box->Tokens().Tail(), tokens[5]);
}

// Backspace removes tokens from the end towards the front, so the undo starts with the token
// removed last. Restoring c before b would give "acb".
TEST(TextBox, BackspaceRunGoesBackBeforeItsNextToken)
{
    auto box = TextBox::Create();
    box->SetText(L"abc");
    auto tokens = box->Tokens().ToVector(); // P a b c
    // Backspace twice at the end: c, then b.
    box->Tokens().Remove(tokens[3]);
    box->Tokens().Remove(tokens[2]);
    EXPECT_EQ(box->Text(), L"a");
    // Undo in reverse: b goes back before its next (c, not in the list: append), then c.
    for (const auto& token : {tokens[2], tokens[3]}) {
        // A next token that is not in the list cannot serve as a position, hence the membership
        // test. Both tokens take the append branch here: b because c is still out, c because
        // nothing followed it.
        if (token->Next() && box->Tokens().Contains(token->Next()))
            box->Tokens().InsertBefore(token->Next(), token);
        else
            box->Tokens().Append(token);
    }
    EXPECT_EQ(box->Text(), L"abc");
    EXPECT_EQ(box->Tokens().Tail(), tokens[3]);
}

// The null arguments mark the two ends of the list: InsertBefore with null puts the token at the
// tail, InsertAfter with null puts it at the head.
TEST(TextBox, InsertAtTheHeadAndAfterTheTail)
{
    auto box = TextBox::Create();
    const auto format = box->GetTextFormats().front();
    box->Tokens().Append(TextToken::CreateCharacter(U'z', format));
    box->Tokens().InsertAfter(box->Tokens().Head(), TextToken::CreateCharacter(U'y', format));
    box->Tokens().InsertBefore(nullptr, TextToken::CreateCharacter(U'!', format));
    EXPECT_EQ(box->Text(), L"yz!");
    const auto newHead = TextToken::Create(TextToken::Paragraph);
    // The old head is now the second paragraph, so it contributes the newline that the text gains.
    box->Tokens().InsertAfter(nullptr, newHead);
    EXPECT_EQ(box->Tokens().Head(), newHead);
    EXPECT_EQ(box->Text(), L"\nyz!");
}

// Each change must give exactly one notification. A token reports to the box only while it is in
// the list, and taking it out is itself a change that counts.
TEST(TextBox, TokenChangesReachTheBoxObserverOnlyWhileInTheList)
{
    auto box = TextBox::Create();
    box->SetText(L"ab");
    int notifications = 0;
    // The observer is added after SetText, so filling the box does not enter the count.
    box->Observer()->AddObserver([&](const NotificationData&) { ++notifications; });
    const auto token = box->Tokens().Tail();
    token->SetCodePoint(U'c');
    EXPECT_EQ(notifications, 1);
    box->Tokens().Remove(token);
    EXPECT_EQ(notifications, 2);
    token->SetCodePoint(U'd');
    EXPECT_EQ(notifications, 2);
    box->SetBackgroundOpacity(0.25f);
    EXPECT_EQ(notifications, 3);
}

// The selection is set backwards, from c to a. With false the start comes back as it was set; with
// true the two ends are ordered by their place in the list.
TEST(TextBox, SelectionOrderedFlagSortsTheEnds)
{
    auto box = TextBox::Create();
    box->SetText(L"abcd");
    auto tokens = box->Tokens().ToVector();
    box->SetSelectionStart(tokens[3]);
    box->SetSelectionEnd(tokens[1]);
    EXPECT_EQ(box->SelectionStart(false), tokens[3]);
    EXPECT_EQ(box->SelectionStart(true), tokens[1]);
    EXPECT_EQ(box->SelectionEnd(true), tokens[3]);
    box->ClearSelection();
    EXPECT_FALSE(box->SelectionStart(true));
    EXPECT_FALSE(box->SelectionEnd(true));
}

// Leaving editing mode drops both the composition text and its format, so neither survives into
// the next editing session.
TEST(TextBox, PreEditClearsWhenEditingEnds)
{
    auto box = TextBox::Create();
    box->SetEditingMode(true);
    box->SetPreEdit(L"ni", box->GetTextFormats().front());
    EXPECT_TRUE(box->IsEditingMode());
    EXPECT_EQ(box->PreEdit(), L"ni");
    box->SetEditingMode(false);
    EXPECT_TRUE(box->PreEdit().empty());
    EXPECT_FALSE(box->PreEditFormat());
}

// Characters 1 to 3 are i, space and é, and both ends are included, hence three tokens. They come
// back linked to each other, with nothing before the first.
TEST(TextBox, PastedTokensUseTheReceivingBoxsFormats)
{
    auto source = SampleBox();
    const auto characters = CharactersOf(*source);
    const QString clip = source->SerializeTokens(characters[1], characters[3]);
    // The size has to be 24 as in the source's copied characters, because the last two checks need
    // a target format that is equal by value but is another object.
    auto target = TextBox::Create(MakeFormat(24));
    const std::size_t formatsBefore = target->GetTextFormats().size();
    const auto tokens = target->DeserializeTokens(clip);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0]->CodePoint(), U'i');
    EXPECT_EQ(tokens[2]->CodePoint(), U'\u00e9');
    EXPECT_FALSE(tokens[0]->Previous());
    EXPECT_EQ(tokens[0]->Next(), tokens[1]);
    EXPECT_EQ(tokens[1]->Previous(), tokens[0]);
    // The format equal to the target's own is the target's object: no new format was added.
    EXPECT_EQ(tokens[0]->Format(), target->GetTextFormats().front());
    EXPECT_EQ(target->GetTextFormats().size(), formatsBefore);
}

// The two ends are put into list order before writing, so both calls give a, b, c, and the
// reversed one also starts with a.
TEST(TextBox, SerializeTokensTakesTheEndsInEitherOrder)
{
    auto box = TextBox::Create();
    box->SetText(L"abcd");
    auto tokens = box->Tokens().ToVector();
    auto target = TextBox::Create();
    const auto forward = target->DeserializeTokens(box->SerializeTokens(tokens[1], tokens[3]));
    const auto backward = target->DeserializeTokens(box->SerializeTokens(tokens[3], tokens[1]));
    ASSERT_EQ(forward.size(), 3u);
    ASSERT_EQ(backward.size(), 3u);
    EXPECT_EQ(backward[0]->CodePoint(), U'a');
}

// The first string is not XML at all; the second is well formed but has the wrong root element.
// Callers see the same exception type for both.
TEST(TextBox, DeserializeTokensRejectsOtherText)
{
    auto box = TextBox::Create();
    EXPECT_THROW(box->DeserializeTokens(QStringLiteral("plain words")), XmlParseException);
    EXPECT_THROW(box->DeserializeTokens(QStringLiteral("<Other/>")), XmlParseException);
}

// The find text must occur literally in the XML of a box holding "A", and code is the
// XmlParseException code expected once it has been replaced.
struct BadBoxCase {
    const char* name;
    const char* find;
    const char* replace;
    int code;
};

class TextBoxBadXml : public ::testing::TestWithParam<BadBoxCase> { };

// The text "A" is what puts Code="65" into the XML, which two of the cases look for.
TEST_P(TextBoxBadXml, ThrowsWithTheReadCode)
{
    auto box = TextBox::Create();
    box->SetText(L"A");
    QString text = SerializedText(*box);
    const QString find = QString::fromUtf8(GetParam().find);
    // Without this check, a change in the written form would turn the replacement into a no-op,
    // and the case would fail with a misleading "no exception".
    ASSERT_TRUE(text.contains(find)) << text.toStdString();
    text.replace(find, QString::fromUtf8(GetParam().replace));
    // Parsing happens outside the try block, so each replacement has to leave well-formed XML; the
    // error under test must come from CreateFromXml.
    XmlDocument document = ParseXml(text);
    try {
        TextBox::CreateFromXml(document.RootElementNode());
        FAIL() << "no exception";
    } catch (const XmlParseException& error) {
        EXPECT_EQ(error.Code(), GetParam().code);
    }
}

// 55296 is 0xD800, the first UTF-16 surrogate: it parses as a number but is no character, so it is
// refused with the same code as text that is not a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBoxBadXml,
    ::testing::Values(BadBoxCase{"CodeNotANumber", "Code=\"65\"", "Code=\"x\"", XmlParseException::InvalidValue},
                      BadBoxCase{"SurrogateCode", "Code=\"65\"", "Code=\"55296\"", XmlParseException::InvalidValue},
                      BadBoxCase{"MissingDirection", "<Direction>0</Direction>", "", XmlParseException::MissingElement},
                      BadBoxCase{"UnknownToken", "<Character ", "<Glyph ", XmlParseException::UnexpectedElement},
                      BadBoxCase{"ModeNotANumber", "<Mode>0</Mode>", "<Mode>point</Mode>",
                                 XmlParseException::InvalidValue}),
    [](const ::testing::TestParamInfo<BadBoxCase>& info) { return std::string(info.param.name); });

// A box relies on its head being a paragraph, so the reader supplies one when the XML has none.
// The text stays "A" because a head paragraph adds no newline.
TEST(TextBox, ListWithoutLeadingParagraphGetsOne)
{
    auto box = TextBox::Create();
    box->SetText(L"A");
    QString text = SerializedText(*box);
    const int start = text.indexOf(QStringLiteral("<Paragraph "));
    // The added 2 is the length of "/>", so the cut takes the whole self-closing element.
    const int end = text.indexOf(QStringLiteral("/>"), start) + 2;
    text.remove(start, end - start);
    XmlDocument document = ParseXml(text);
    auto read = TextBox::CreateFromXml(document.RootElementNode());
    EXPECT_TRUE(read->Tokens().Head()->IsParagraph());
    EXPECT_EQ(read->Text(), L"A");
}

// The count is one more than the number of characters because of the head paragraph. The real
// check is that the process survives the release.
TEST(TextBox, LongTextIsReleasedWithoutDeepRecursion)
{
    std::wstring text(300000, L'x');
    auto box = TextBox::Create();
    box->SetText(text);
    EXPECT_EQ(box->Tokens().Count(), 300001);
    box.reset(); // would overflow the stack if each token released the next recursively
    SUCCEED();
}

} // namespace

// Stroke locations are written with their numbering; files of the first numbering (behind 0,
// over 1, no "Order") read as under and over; a value neither numbering knows is refused.
TEST(TextBox, StrokeLocationsReadInEitherNumbering)
{
    // The element text replaces the whole written element, attribute included, so each row decides
    // for itself whether a numbering is given.
    struct Case {
        const char* element;
        int expected; // -1: refused
    };
    const Case cases[] = {
        {"<StrokeLocation>0</StrokeLocation>", TextTokenFormat::StrokeLocation_Under},
        {"<StrokeLocation>1</StrokeLocation>", TextTokenFormat::StrokeLocation_Over},
        {"<StrokeLocation>2</StrokeLocation>", -1},
        {"<StrokeLocation Order=\"2\">0</StrokeLocation>", TextTokenFormat::StrokeLocation_Over},
        {"<StrokeLocation Order=\"2\">1</StrokeLocation>", TextTokenFormat::StrokeLocation_Under},
        {"<StrokeLocation Order=\"2\">2</StrokeLocation>", TextTokenFormat::StrokeLocation_Centered},
        {"<StrokeLocation Order=\"2\">3</StrokeLocation>", -1},
        {"<StrokeLocation Order=\"2\">-1</StrokeLocation>", -1},
    };
    for (const Case& c : cases) {
        auto format = MakeFormat(20);
        QString text = zdtest::SerializedText(*format);
        // The search text has no closing bracket because the written element carries an attribute.
        // The end tag does not match it, as a slash follows its bracket.
        const int at = text.indexOf(QStringLiteral("<StrokeLocation"));
        const int end = text.indexOf(QStringLiteral("</StrokeLocation>")) + int(qstrlen("</StrokeLocation>"));
        // The element lies inside the root, so a valid position is above 0; -1 would mean it was
        // not found.
        ASSERT_GT(at, 0);
        text.replace(at, end - at, QString::fromLatin1(c.element));
        const XmlDocument document = ParseXml(text);
        const XmlNode node = document.RootElementNode();
        // A refused value throws on each read, so the loop must move on before the comparison
        // below reads the node again.
        if (c.expected < 0) {
            EXPECT_THROW(TextTokenFormat::CreateFromXml(node), XmlParseException) << c.element;
            continue;
        }
        EXPECT_EQ(int(TextTokenFormat::CreateFromXml(node)->GetStrokeLocation()), c.expected) << c.element;
    }
    // What is written reads back as it was, centred included.
    auto centred = MakeFormat(20);
    // The first numbering has no value for centred, so this passes only if the numbering is
    // written along with the value.
    centred->SetStrokeLocation(TextTokenFormat::StrokeLocation_Centered);
    const XmlDocument document = ParseXml(zdtest::SerializedText(*centred));
    const auto back = TextTokenFormat::CreateFromXml(document.RootElementNode());
    EXPECT_EQ(back->GetStrokeLocation(), TextTokenFormat::StrokeLocation_Centered);
}
