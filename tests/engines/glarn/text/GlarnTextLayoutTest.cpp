/*
 * Checks how text boxes become placed lines and glyph runs, taking the expected values from Qt's
 * own QTextLayout and QFontMetricsF on a reference font rather than from stored numbers. A test
 * builds a box from a string and a format, then either lays it out through GlarnTextLayout::Create
 * or queries a GlarnTextData, which keeps a layout between queries. Positions are in the box's
 * plane with y growing upwards, so later lines have smaller baselines. Tokens are found by
 * character index, which skips paragraph tokens. The last test drives a GlarnTextLayoutCache
 * through a chain of edits and compares the results with layouts made from nothing; its steps
 * build on one another, so their order matters.
 */
#include "engines/glarn/text/GlarnTextLayout.h"
#include "engines/glarn/render/TextPainter.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/ledra/text/FontCache.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"

#include "TextTestFormats.h"

#include <gtest/gtest.h>

#include <limits>

#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using kesp::glarn::GlarnTextData;
using kesp::glarn::GlarnTextLayout;
using kesp::ledra::TextBox;
using kesp::ledra::TextBoxPtr;
using kesp::ledra::TextToken;
using kesp::ledra::TextTokenFormat;
using kesp::ledra::TextTokenFormatPtr;
using kesp::ledra::TextTokenPtr;

// The tests and the reference fonts must draw on the same font cache, or the metrics compared
// could come from different faces.
std::shared_ptr<kesp::ledra::FontCache> Fonts() { return zdtest::glarn::SharedFontCache(); }

// Makes a new format on each call, so two calls with the same size give two distinct formats;
// tests that compare formats by pointer rely on keeping the one they made.
TextTokenFormatPtr Format(int size = 24) { return zdtest::glarn::DejaVuFormat(size); }

using zdtest::glarn::ReferenceFont;

/// A box of one paragraph per line of `text`, all in `format`.
TextBoxPtr Box(const std::wstring& text, const TextTokenFormatPtr& format, int mode = TextBox::TextMode_Point,
               int justification = TextToken::Justification_Left)
{
    auto box = TextBox::Create(format);
    box->SetMode(mode);
    box->SetText(text, format);
    // Justification belongs to the paragraph tokens, not to the box, so it is written to each of
    // them after SetText has created them. For "Hello\nHello" that is the head token and the one
    // made for the line break.
    for (auto t = box->Tokens().Head(); t; t = t->Next())
        if (t->IsParagraph())
            t->SetJustification(justification);
    return box;
}

/// The token at a character index of the text (0 is the first character).
TextTokenPtr CharacterAt(const TextBox& box, int index)
{
    // Starts at -1 because the count is raised before it is compared: the first character token
    // then has index 0. Paragraph tokens fail the first test and leave the count alone, so in
    // "ab\nc" the c is index 2, not 3.
    int i = -1;
    for (auto t = box.Tokens().Head(); t; t = t->Next()) {
        if (t->IsCharacter() && ++i == index)
            return t;
    }
    // Null when the text has fewer characters than asked for, so an index must be worked out again
    // after an edit that adds or removes tokens.
    return nullptr;
}

/// The line starts a bare QTextLayout finds for a string, a font and a width.
std::vector<int> ReferenceBreaks(const QString& text, const QFont& font, double width, double firstWidth,
                                 bool rightToLeft = false)
{
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words where it can and inside a word when the word alone is wider than the
    // line, which the case with the over-long word depends on.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    std::vector<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The list of starts is still empty while the first line is being sized, so that line gets
        // the first-line width and the later ones the plain width. Pushing the start before this
        // call would lose the first-line indentation.
        line.setLineWidth(starts.empty() ? firstWidth : width);
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    return starts;
}

// One box to wrap and the format settings that change its advances. The trailing defaults describe
// plain left-to-right text, so a case spells out just the values up to the last one it changes;
// direction 1 means right to left.
struct WrapCase {
    const char* name;
    std::wstring text;
    double width; // of the box
    double left = 0, right = 0, first = 0; // indentations
    float horizontalScale = 1.0f;
    float spacing = 0.0f;
    int direction = 0;
};

// Each laid-out line starts where a bare QTextLayout breaks the same string, font and width.
TEST(GlarnTextLayout, ParagraphTextWrapsWhereQtBreaks)
{
    // Each case changes one thing that can move a break: the word lengths, the room left by
    // indentations, the stretched or spaced advances, or the direction.
    const std::vector<WrapCase> cases = {
        {"words", L"The quick brown fox jumps over the lazy dog again and again", 200},
        {"a word wider than the box", L"Incomprehensibilities abound", 120},
        {"indentations", L"The quick brown fox jumps over the lazy dog again", 260, 20, 30, 40},
        {"horizontal scale 150 %", L"The quick brown fox jumps over the lazy dog", 240, 0, 0, 0, 1.5f},
        {"character spacing 0.1", L"The quick brown fox jumps over the lazy dog", 240, 0, 0, 0, 1.0f, 0.1f},
        {"Hebrew",
         L"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d6\u05d4 \u05de\u05e9\u05e4\u05d8 "
         L"\u05d0\u05e8\u05d5\u05da \u05de\u05d0\u05d5\u05d3 \u05d1\u05e2\u05d1\u05e8\u05d9\u05ea",
         150, 0, 0, 0, 1.0f, 0.0f, 1},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto format = Format(24);
        format->SetHorizontalScale(c.horizontalScale);
        format->SetCharacterSpacing(c.spacing);
        auto box = Box(c.text, format, TextBox::TextMode_Paragraph);
        // The box is centred on x = 0, so its left edge is at minus half the width; the expected
        // position of the first line below is counted from there.
        box->SetMinX(-c.width / 2);
        box->SetMaxX(c.width / 2);
        box->SetMinY(-1000);
        box->SetMaxY(1000);
        box->SetDirection(c.direction);
        // The text has no line break, so the head token is its one paragraph and carries the
        // indentations for all of its lines.
        auto head = box->Tokens().Head();
        head->SetLeftIndentation(c.left);
        head->SetRightIndentation(c.right);
        head->SetFirstLineIndentation(c.first);
        const auto layout = GlarnTextLayout::Create(*box, Fonts());

        QFont font = ReferenceFont(24);
        // QFont takes the stretch as a whole percentage, so a scale of 1.5 becomes 150.
        if (c.horizontalScale != 1.0f)
            font.setStretch(std::lround(100 * c.horizontalScale));
        // The format's spacing is a fraction of the font size while Qt wants an absolute distance:
        // 0.1 at size 24 becomes 2.4 after each letter.
        if (c.spacing != 0.0f)
            font.setLetterSpacing(QFont::AbsoluteSpacing, c.spacing * 24);
        // The room for text is the box less both side indentations, and the first line loses its
        // own indentation as well. In the indentations case that is 260 - 20 - 30 = 210, and 210 -
        // 40 = 170 for the first line.
        const double width = c.width - c.left - c.right;
        const auto expected =
            ReferenceBreaks(QString::fromStdWString(c.text), font, width, width - c.first, c.direction == 1);
        std::vector<int> starts;
        for (const auto& line : layout->Lines())
            starts.push_back(line.start);
        // Without a second line the comparison would hold trivially, as both sides would be a
        // single start at 0.
        EXPECT_GT(expected.size(), 1u) << "the case wraps";
        EXPECT_EQ(starts, expected);
        // Every line but the first starts at the indented left edge; the first further in.
        ASSERT_FALSE(layout->Lines().empty());
        // For the indentations case this is -130 + 20 + 40 = -70; the right indentation narrows
        // the line but does not move its start.
        EXPECT_NEAR(layout->Lines().front().x, -c.width / 2 + c.left + c.first, 1e-3);
    }
}

// Point text: the first baseline on y = 0, the line's start, middle or end on x = 0; lines one
// line spacing of the font apart; paragraph text aligned in the box's height.
TEST(GlarnTextLayout, TheBoxPlanePlacesLines)
{
    const QFontMetricsF metrics(ReferenceFont(30));
    const double advance = metrics.horizontalAdvance(QStringLiteral("Hello"));
    // Ascent, descent and leading add up to the step from one baseline to the next at line spacing
    // 1, the unit used for the vertical expectations in this test.
    const double lineHeight = metrics.ascent() + metrics.descent() + metrics.leading();
    struct Case {
        const char* name;
        int justification;
        double left; // expected line start
    };
    // Point text has no width to stretch to, so a justified mode can only fall back on its base
    // side: right justify is expected exactly where plain right is.
    for (const Case& c : {Case{"left", TextToken::Justification_Left, 0.0},
                          Case{"centre", TextToken::Justification_Center, -advance / 2},
                          Case{"right", TextToken::Justification_Right, -advance},
                          Case{"right justify as right", TextToken::Justification_RightJustify, -advance}}) {
        SCOPED_TRACE(c.name);
        auto box = Box(L"Hello\nHello", Format(30), TextBox::TextMode_Point, c.justification);
        const auto layout = GlarnTextLayout::Create(*box, Fonts());
        ASSERT_EQ(layout->Lines().size(), 2u);
        EXPECT_NEAR(layout->Lines()[0].baseline, 0.0, 1e-6);
        EXPECT_NEAR(layout->Lines()[0].x, c.left, 0.5);
        // The first baseline less the second is positive because y grows upwards. The tolerance of
        // a whole unit leaves room for metrics being rounded in the layout.
        EXPECT_NEAR(layout->Lines()[0].baseline - layout->Lines()[1].baseline, lineHeight, 1.0);
        QPointF min;
        QPointF max;
        ASSERT_TRUE(layout->BoundingBox(min, max));
        EXPECT_NEAR(max.y(), metrics.ascent(), 1.0);
        // The second baseline lies one line height below zero and the descent reaches further down
        // from it, so the bottom is the negative sum of the two.
        EXPECT_NEAR(min.y(), -lineHeight - metrics.descent(), 1.5);
    }
    // Line spacing 2 doubles the step.
    auto spaced = Format(30);
    // The spacing has to be on the format before the layout is created, since Create reads the box
    // as it stands at that moment.
    spaced->SetLineSpacing(2.0f);
    const auto twice = GlarnTextLayout::Create(*Box(L"Hello\nHello", spaced), Fonts());
    EXPECT_NEAR(twice->Lines()[0].baseline - twice->Lines()[1].baseline, 2 * lineHeight, 2.0);

    // Vertical alignment of two lines in a box from y = -100 to 100 with indentations 10 and 20.
    for (int alignment : {0, 1, 2}) {
        // Here 0 is top, 1 is middle and 2 is bottom, as the expected tops below spell out.
        SCOPED_TRACE(alignment);
        auto box = Box(L"Hello\nHello", Format(30), TextBox::TextMode_Paragraph);
        box->SetMinX(-200);
        box->SetMaxX(200);
        box->SetMinY(-100);
        box->SetMaxY(100);
        box->SetTopIndentation(10);
        box->SetBottomIndentation(20);
        box->SetVerticalAlignment(alignment);
        const auto layout = GlarnTextLayout::Create(*box, Fonts());
        QPointF min;
        QPointF max;
        ASSERT_TRUE(layout->BoundingBox(min, max));
        EXPECT_NEAR(min.x(), -200, 1e-3);
        const double block = 2 * lineHeight;
        // The indentations shrink the room to 100 - 10 = 90 at the top and -100 + 20 = -80 at the
        // bottom. With a block 70 high, top alignment gives 90, the middle gives 5 + 35 = 40 and
        // the bottom gives -80 + 70 = -10.
        const double top = alignment == 0 ? 90 : (alignment == 1 ? (90 + -80) / 2.0 + block / 2 : -80 + block);
        EXPECT_NEAR(max.y(), top, 1.5);
    }

    // Lines wholly below the box are laid out (queries answer) but not drawn.
    auto overflow = Box(L"A\nB\nC\nD", Format(30), TextBox::TextMode_Paragraph);
    // The box is 80 high, too little for four lines of size 30: the last would start three line
    // heights below the top edge, beyond the bottom at -40.
    overflow->SetMinX(-100);
    overflow->SetMaxX(100);
    overflow->SetMinY(-40);
    overflow->SetMaxY(40);
    const auto over = GlarnTextLayout::Create(*overflow, Fonts());
    ASSERT_EQ(over->Lines().size(), 4u);
    EXPECT_TRUE(over->Lines()[0].drawn);
    EXPECT_FALSE(over->Lines()[3].drawn);
}

// "... Justify" modes stretch every line of a paragraph but its last, which takes the base
// alignment; "Justify" stretches the last line too.
TEST(GlarnTextLayout, JustifiedLinesReachBothEdges)
{
    struct Case {
        int justification;
        int lastAlignment; // 0 left, 1 centre, 2 right, 3 stretched
    };
    for (const Case& c :
         {Case{TextToken::Justification_LeftJustify, 0}, Case{TextToken::Justification_CenterJustify, 1},
          Case{TextToken::Justification_RightJustify, 2}, Case{TextToken::Justification_Justify, 3}}) {
        SCOPED_TRACE(c.justification);
        // The text ends in short words so that the last line is narrower than the box; a full last
        // line would look the same under each alignment.
        auto box = Box(L"The quick brown fox jumps over the lazy dog a b", Format(24), TextBox::TextMode_Paragraph,
                       c.justification);
        box->SetMinX(-150);
        box->SetMaxX(150);
        box->SetMinY(-500);
        box->SetMaxY(100);
        const auto layout = GlarnTextLayout::Create(*box, Fonts());
        const auto& lines = layout->Lines();
        // With three lines or more, at least two stretched lines come before the last one, so
        // stretching is not tested on the first line alone.
        ASSERT_GE(lines.size(), 3u);
        const QString text = layout->Paragraph(0).text();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The space at which a line wraps still counts in its length but hangs past the edge,
            // so the visible end is found by stepping back over white space. A line "The quick "
            // of length 10 is measured up to position 9.
            int end = lines[i].start + lines[i].length;
            while (end > lines[i].start && text.at(end - 1).isSpace())
                --end;
            // XOf takes the line's index in the layout and a position in the paragraph's text,
            // which is why the start is passed as it is and not as 0.
            const double left = layout->XOf(int(i), lines[i].start);
            const double right = layout->XOf(int(i), end);
            if (i + 1 < lines.size() || c.lastAlignment == 3) {
                EXPECT_NEAR(left, -150, 0.5) << i;
                EXPECT_NEAR(right, 150, 1.0) << i;
                continue;
            }
            // The last line keeps its natural advances, so its width is measured with the plain
            // font rather than read from the layout under test.
            const double width =
                QFontMetricsF(ReferenceFont(24)).horizontalAdvance(text.mid(lines[i].start, end - lines[i].start));
            const double expectedLeft = c.lastAlignment == 0 ? -150 : (c.lastAlignment == 1 ? -width / 2 : 150 - width);
            EXPECT_NEAR(left, expectedLeft, 1.0);
        }
    }
}

// Right to left, the justified modes still stretch every line but the last (from the right edge),
// and the last line lies at the left, centre or right of the line box as the mode says: its ink
// spans what its carets span, and that span sits there.
TEST(GlarnTextLayout, RightToLeftJustifiedLastLinesTakeTheirBaseAlignment)
{
    struct Case {
        int justification;
        int lastAlignment; // 0 left, 1 centre, 2 right, 3 stretched
    };
    // A hexadecimal escape swallows as many hex digits as follow it. Here another escape, a space
    // or the end of the literal stops each one, so a Latin letter from A to F or a digit must not
    // be put straight after an escape.
    const std::wstring hebrew = L"\x05E9\x05DC\x05D5\x05DD \x05E2\x05D5\x05DC\x05DD \x05D8\x05D5\x05D1 "
                                L"\x05DE\x05D0\x05D5\x05D3 \x05DC\x05DB\x05D5\x05DC\x05DD \x05D4\x05D9\x05D5\x05DD "
                                L"\x05D5\x05DE\x05D7\x05E8 \x05D0\x05D1";
    for (const Case& c :
         {Case{TextToken::Justification_LeftJustify, 0}, Case{TextToken::Justification_CenterJustify, 1},
          Case{TextToken::Justification_RightJustify, 2}, Case{TextToken::Justification_Justify, 3}}) {
        SCOPED_TRACE(c.justification);
        auto box = Box(hebrew, Format(24), TextBox::TextMode_Paragraph, c.justification);
        box->SetDirection(TextBox::TextDirection_RightToLeft);
        box->SetMinX(-150);
        box->SetMaxX(150);
        box->SetMinY(-500);
        box->SetMaxY(100);
        const auto layout = GlarnTextLayout::Create(*box, Fonts());
        const auto& lines = layout->Lines();
        ASSERT_GE(lines.size(), 2u);
        const QString text = layout->Paragraph(0).text();
        // The width of one space bounds how far short of the left edge a stretched right-to-left
        // line may stop.
        const double space = QFontMetricsF(ReferenceFont(24)).horizontalAdvance(QLatin1Char(' '));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            int end = lines[i].start + lines[i].length;
            while (end > lines[i].start && text.at(end - 1).isSpace())
                --end;
            double left = std::numeric_limits<double>::max();
            double right = std::numeric_limits<double>::lowest();
            // In right-to-left text the start of a line has the larger x, so the edges are the
            // smallest and largest caret positions instead of the first and last. The loop
            // includes the end position because the caret behind the last letter marks the left
            // edge.
            for (int p = lines[i].start; p <= end; ++p) {
                left = std::min(left, layout->XOf(int(i), p));
                right = std::max(right, layout->XOf(int(i), p));
            }
            // The glyphs drawn for the line span the same columns as its carets.
            double inkLeft = std::numeric_limits<double>::max();
            double inkRight = std::numeric_limits<double>::lowest();
            for (const auto& run : layout->Runs()) {
                // Runs of the whole layout are in one list, and a run names its line by index in
                // Lines(), so those of other lines are skipped.
                if (run.line != int(i))
                    continue;
                const auto glyphs = run.glyphs.glyphIndexes();
                const auto positions = run.glyphs.positions();
                const QRawFont raw = run.glyphs.rawFont();
                for (int g = 0; g < glyphs.size(); ++g) {
                    // QRawFont gives a glyph's box relative to its pen, so it is moved to the
                    // glyph's position before the edges are compared with the carets.
                    const QRectF ink = raw.boundingRect(glyphs[g]).translated(positions[g]);
                    // A space has a position but no ink. Counting its empty box would let a
                    // hanging space widen the span and hide a shift of the letters.
                    if (ink.isEmpty())
                        continue;
                    inkLeft = std::min(inkLeft, ink.left());
                    inkRight = std::max(inkRight, ink.right());
                }
            }
            // Ink need not fill its advance exactly: it may stick out past the outer carets by up
            // to 4 or stay inside them by up to 6. A line whose glyphs and carets were placed by
            // different rules would miss by far more.
            EXPECT_GT(inkLeft, left - 4) << i;
            EXPECT_LT(inkRight, right + 4) << i;
            EXPECT_LT(inkLeft, left + 6) << i;
            EXPECT_GT(inkRight, right - 6) << i;
            if (i + 1 < lines.size() || c.lastAlignment == 3) {
                // Qt stretches right-to-left lines short of the left edge by their trailing
                // space: the line's start stays on the right edge.
                EXPECT_NEAR(right, 150, 1.0) << i;
                // With a space 8 wide, the left edge may lie anywhere from -151 to -141.
                EXPECT_GE(left, -151) << i;
                EXPECT_LE(left, -150 + space + 1) << i;
                continue;
            }
            const double width = right - left;
            // A last line as wide as the box would start at -150 in all three alignments, so the
            // check below would prove nothing. Below 250 the three expected starts are at least 25
            // apart.
            EXPECT_LT(width, 250) << "the last line is short";
            const double expectedLeft = c.lastAlignment == 0 ? -150 : (c.lastAlignment == 1 ? -width / 2 : 150 - width);
            EXPECT_NEAR(left, expectedLeft, 1.0);
        }
    }
}

// Paragraph extents that are not finite or not wide lay the text out as point text.
TEST(GlarnTextLayout, BadExtentsLayOutAsPointText)
{
    // With the left edge at 0 these give a negative width, a width of zero, one that is not a
    // number and an infinite one.
    for (float maxX : {-5.0f, 0.0f, std::nanf(""), INFINITY}) {
        auto box = Box(L"Some words that would wrap", Format(24), TextBox::TextMode_Paragraph);
        box->SetMinX(0);
        box->SetMaxX(maxX);
        box->SetMaxY(100);
        const auto layout = GlarnTextLayout::Create(*box, Fonts());
        EXPECT_TRUE(layout->IsPointText());
        // Point text breaks only where a new paragraph starts, so this single paragraph stays on
        // one line however long it is.
        EXPECT_EQ(layout->Lines().size(), 1u);
    }
}

// A token in a format the box does not list is laid out in the box's first; an invalid code
// point is drawn as U+FFFD.
TEST(GlarnTextLayout, UnlistedFormatsAndBadCodePointsFallBack)
{
    auto box = Box(L"ab", Format(24));
    auto stranger = Format(60);
    // Appending straight to the token list leaves the box's list of formats as it was, which is
    // what makes this format unlisted.
    box->Tokens().Append(TextToken::CreateCharacter(U'c', stranger));
    // 0xD800 is half of a UTF-16 surrogate pair and no character by itself, so the layout has to
    // replace it to obtain valid text.
    box->Tokens().Append(TextToken::CreateCharacter(char32_t(0xD800), box->GetTextFormats().front()));
    const auto layout = GlarnTextLayout::Create(*box, Fonts());
    EXPECT_EQ(layout->Paragraph(0).text(), QString::fromWCharArray(L"abc\ufffd"));
    for (const auto& run : layout->Runs())
        EXPECT_EQ(run.format, box->GetTextFormats().front());
    // The ascent is that of size 24: the unlisted format of size 60 must not make the line taller,
    // either.
    EXPECT_NEAR(layout->Lines().front().ascent, QFontMetricsF(ReferenceFont(24)).ascent(), 1.0);
}

// The pre-edit text sits at the caret, in its format, underlined, and moves the text after it.
TEST(GlarnTextLayout, PreEditTextSitsAtTheCaret)
{
    auto box = Box(L"ab", Format(24));
    // The caret stands after the a, so the pre-edit text must appear between the two letters.
    box->SetCursor(CharacterAt(*box, 0), TextBox::CursorPlacement_After);
    box->SetPreEdit(L"XY", nullptr);
    const auto layout = GlarnTextLayout::Create(*box, Fonts());
    EXPECT_EQ(layout->Paragraph(0).text(), QStringLiteral("aXYb"));
    bool underlined = false;
    // The underline comes from the glyph run itself, and one run that is both pre-edit and
    // underlined is enough, as the letters around it need not be.
    for (const auto& run : layout->Runs())
        underlined |= run.preEdit && run.glyphs.underline();
    EXPECT_TRUE(underlined);
    GlarnTextData data(Fonts());
    QPointF bottom;
    QPointF top;
    int direction = 0;
    // The pre-edit letters are not tokens, so the b is still character 1 of the box although it is
    // the fourth letter laid out. Its caret therefore lies behind the advance of all four letters.
    ASSERT_TRUE(data.GetCursorPosition(box.get(), CharacterAt(*box, 1), bottom, top, direction));
    EXPECT_NEAR(bottom.x(), QFontMetricsF(ReferenceFont(24)).horizontalAdvance(QStringLiteral("aXYb")), 1.0);
}

// Each caret of "HIH lIl" lies at the advance of the text before it.
TEST(GlarnTextData, CaretsFollowTheAdvances)
{
    GlarnTextData data(Fonts());
    auto box = Box(L"HIH lIl", Format(40));
    const QFontMetricsF metrics(ReferenceFont(40));
    const QString text = QStringLiteral("HIH lIl");
    for (int i = 0; i < text.size(); ++i) {
        QPointF bottom;
        QPointF top;
        // 5 is not an answer this test accepts, so the check for 0 also shows that the call wrote
        // the direction.
        int direction = 5;
        ASSERT_TRUE(data.GetCursorPosition(box.get(), CharacterAt(*box, i), bottom, top, direction));
        // The caret stands after its character, so character i is compared with the advance of i +
        // 1 letters: for i = 0 that is the width of "H".
        EXPECT_NEAR(bottom.x(), metrics.horizontalAdvance(text.left(i + 1)), 1.0) << i;
        EXPECT_EQ(direction, 0);
        EXPECT_NEAR(top.y(), metrics.ascent(), 1.0);
        EXPECT_NEAR(bottom.y(), -metrics.descent(), 1.0);
        // The token under a point just right of the caret is the one the caret stands after.
        TextTokenPtr hit;
        // Half a unit to the right is still far closer to this caret than to the next. The y of 5
        // lies a little above the baseline, inside the line.
        ASSERT_TRUE(data.GetCursorToken(box.get(), QPointF(bottom.x() + 0.5, 5), hit));
        EXPECT_EQ(hit, CharacterAt(*box, i)) << i;
    }
    // Outside the text: before it the paragraph token, after it the last character.
    TextTokenPtr hit;
    // The paragraph token stands for the caret before the first character, since a caret is named
    // by the token it follows.
    ASSERT_TRUE(data.GetCursorToken(box.get(), QPointF(-50, 300), hit));
    EXPECT_EQ(hit, box->Tokens().Head());
    // The box holds a single paragraph with no line break, so the tail of its token list is the
    // last character.
    ASSERT_TRUE(data.GetCursorToken(box.get(), QPointF(5000, -300), hit));
    EXPECT_EQ(hit, box->Tokens().Tail());
}

// "e" with a combining acute accent is one caret stop; right-to-left carets move left.
TEST(GlarnTextData, CaretStopsAreGraphemesAndRightToLeftFalls)
{
    GlarnTextData data(Fonts());
    // The accent is a token of its own: x is character 0, e is 1, the accent is 2 and y is 3. A
    // hit on the e would put the caret between the letter and its accent.
    auto combined = Box(std::wstring(L"xe\u0301y"), Format(40));
    const QFontMetricsF metrics(ReferenceFont(40));
    const double afterE = metrics.horizontalAdvance(QString::fromWCharArray(L"xe\u0301"));
    TextTokenPtr hit;
    // Clicking inside the accented letter never lands between the e and its accent.
    for (double x = metrics.horizontalAdvance(QStringLiteral("x")) + 1; x < afterE - 1; x += 2) {
        ASSERT_TRUE(data.GetCursorToken(combined.get(), QPointF(x, 5), hit));
        EXPECT_NE(hit, CharacterAt(*combined, 1)) << x;
    }

    // No direction is set on this box, so the right-to-left answer further down comes from the
    // letters themselves.
    auto hebrew = Box(L"\u05e9\u05dc\u05d5\u05dd", Format(40));
    double last = 1e9;
    for (int i = 0; i < 4; ++i) {
        QPointF bottom;
        QPointF top;
        int direction = 0;
        ASSERT_TRUE(data.GetCursorPosition(hebrew.get(), CharacterAt(*hebrew, i), bottom, top, direction));
        // Each caret has to lie to the left of the one before it; the huge starting value lets the
        // first one pass.
        EXPECT_LT(bottom.x(), last) << i;
        last = bottom.x();
    }
    EXPECT_EQ(data.GetCursorParagraphDirection(hebrew.get(), CharacterAt(*hebrew, 0)), 1);
    EXPECT_EQ(data.GetCursorParagraphDirection(combined.get(), CharacterAt(*combined, 0)), 0);

    // Mixed text reports the caret's run.
    auto mixed = Box(L"ab \u05e9\u05dc", Format(40));
    QPointF b;
    QPointF t;
    int direction = 0;
    ASSERT_TRUE(data.GetCursorPosition(mixed.get(), CharacterAt(*mixed, 0), b, t, direction));
    EXPECT_EQ(direction, 1);
    ASSERT_TRUE(data.GetCursorPosition(mixed.get(), CharacterAt(*mixed, 4), b, t, direction));
    EXPECT_EQ(direction, -1);
}

// Line start, end, above and below over three wrapped lines.
TEST(GlarnTextData, CursorMovesOverWrappedLines)
{
    GlarnTextData data(Fonts());
    auto box = Box(L"aaaa bbbb cccc", Format(24), TextBox::TextMode_Paragraph);
    // The box is made two units wider than the first word with its space, so that one word fits on
    // a line and a second does not. Measuring the font keeps the wrap independent of fixed widths.
    const double word = QFontMetricsF(ReferenceFont(24)).horizontalAdvance(QStringLiteral("aaaa "));
    box->SetMinX(-50);
    box->SetMaxX(word + 2 - 50);
    box->SetMinY(-500);
    box->SetMaxY(0);
    const auto layout = data.Layout(*box);
    ASSERT_EQ(layout->Lines().size(), 3u);
    // The caret after the second "b" of the middle line.
    box->SetCursor(CharacterAt(*box, 6), TextBox::CursorPlacement_After);
    TextTokenPtr token;
    int placement = -1;
    // The second argument chooses the move: 0 is line start, 1 line end, 2 the line above and 3
    // the line below. The caret after character 4 could stand at the end of one line or the start
    // of the next, so the placement is returned along with the token.
    ASSERT_TRUE(data.GetCursor(box.get(), 0, token, placement));
    EXPECT_EQ(token, CharacterAt(*box, 4)) << "after the first line's space";
    EXPECT_EQ(placement, TextBox::CursorPlacement_NextLine);
    ASSERT_TRUE(data.GetCursor(box.get(), 1, token, placement));
    EXPECT_EQ(token, CharacterAt(*box, 9));
    ASSERT_TRUE(data.GetCursor(box.get(), 2, token, placement));
    EXPECT_EQ(token, CharacterAt(*box, 1)) << "the same x on the line above";
    ASSERT_TRUE(data.GetCursor(box.get(), 3, token, placement));
    EXPECT_EQ(token, CharacterAt(*box, 11)) << "the same x on the line below";
    // At the wrap, placement 1 puts the caret at the next line's start.
    QPointF bottom;
    QPointF top;
    int direction = 0;
    // The same token without this placement would not say which side of the wrap is meant; with
    // it, the caret must be at the left edge of the second line and as high as that line.
    ASSERT_TRUE(data.GetCursorPosition(box.get(), CharacterAt(*box, 4), bottom, top, direction,
                                       TextBox::CursorPlacement_NextLine));
    EXPECT_NEAR(bottom.x(), -50.0, 0.5) << "the box's left edge";
    EXPECT_NEAR(top.y(), layout->Lines()[1].Top(), 1e-6);
    // The middle line is selected whole.
    TextTokenPtr first;
    TextTokenPtr last;
    ASSERT_TRUE(data.SelectLine(box.get(), CharacterAt(*box, 6), first, last));
    // The selection ends with the space at character 9, so it covers the line as it was broken and
    // not just its visible word.
    EXPECT_EQ(first, CharacterAt(*box, 5));
    EXPECT_EQ(last, CharacterAt(*box, 9));
}

// Selection triangles cover the selected characters' advances, line high, two per run.
TEST(GlarnTextData, SelectionTrianglesCoverTheSelectedRun)
{
    GlarnTextData data(Fonts());
    auto box = Box(L"HIH lIl", Format(40));
    TextTokenPtr cursor;
    TextTokenPtr start;
    TextTokenPtr end;
    const QFontMetricsF metrics(ReferenceFont(40));
    const double x1 = metrics.horizontalAdvance(QStringLiteral("H"));
    const double x2 = metrics.horizontalAdvance(QStringLiteral("HIH l"));
    // Both points lie just right of a caret, after "H" and after "HIH l". The selected characters
    // are those between the two carets, 1 to 4 with both ends included, and the cursor is the
    // token at which the drag ended.
    ASSERT_TRUE(data.SelectText(box.get(), QPointF(x1 + 0.4, 5), QPointF(x2 + 0.4, 5), cursor, start, end));
    EXPECT_EQ(start, CharacterAt(*box, 1));
    EXPECT_EQ(end, CharacterAt(*box, 4));
    EXPECT_EQ(cursor, CharacterAt(*box, 4));
    // The triangle query takes just the box, so the tokens returned above have to be stored there
    // as its selection first.
    box->SetSelectionStart(start);
    box->SetSelectionEnd(end);
    std::vector<QPointF> points;
    ASSERT_TRUE(data.GetSelectedTriangleData(box.get(), points));
    // The selection lies in one line and one direction, so it is a single rectangle: two triangles
    // of three points.
    ASSERT_EQ(points.size(), 6u);
    // The order of the corners is left open; only the rectangle they span is compared.
    double left = 1e9, right = -1e9, low = 1e9, high = -1e9;
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        low = std::min(low, p.y());
        high = std::max(high, p.y());
    }
    EXPECT_NEAR(left, x1, 0.5);
    EXPECT_NEAR(right, x2, 0.5);
    EXPECT_NEAR(high, metrics.ascent(), 1.0);
    EXPECT_NEAR(low, -metrics.descent(), 1.0);
}

// A format whose font lacks a code point is answered by a copy in a family that has it.
TEST(GlarnTextData, FormatsFallBackToAFamilyWithTheCharacters)
{
    GlarnTextData data(Fonts());
    const auto format = Format(24);
    // When the font already has the characters, the very same format comes back and not an equal
    // copy, so a caller can tell by the pointer whether a fallback was needed.
    EXPECT_EQ(data.GetFormatForString(format, L"Hello"), format);
    const auto chinese = data.GetFormatForString(format, L"\u4f60");
    ASSERT_NE(chinese, format);
    // The copy needs an ID of its own because its family differs; the size is carried over
    // unchanged.
    EXPECT_NE(chinese->ID(), format->ID());
    EXPECT_EQ(chinese->FamilyName(), L"Droid Sans Fallback");
    EXPECT_EQ(chinese->Size(), 24);
    // Beside line feed and carriage return these are Unicode's line separator and paragraph
    // separator.
    for (char32_t c : {U'\n', U'\r', char32_t(0x2028), char32_t(0x2029)})
        EXPECT_TRUE(GlarnTextData::IsCharacterParagraphSeparator(c));
    EXPECT_FALSE(GlarnTextData::IsCharacterParagraphSeparator(U' '));
}

// The change count grows with what the box draws and stays with the caret and selection; one
// layout serves any number of queries after an edit; a copy of the box gives equal bounds.
TEST(GlarnTextData, QueriesAfterAnEditLayOutOnce)
{
    GlarnTextData data(Fonts());
    auto box = Box(L"Some text to query", Format(24), TextBox::TextMode_Paragraph);
    box->SetMinX(-100);
    box->SetMaxX(100);
    box->SetMaxY(100);
    // The count is taken after the box is set up, so that only the steps below can move it.
    std::uint64_t count = box->ChangeCount();
    // A caret or selection does not change what is laid out. If it raised the count, every caret
    // move would force a new layout.
    box->SetCursor(CharacterAt(*box, 3), 0);
    box->SetSelectionStart(CharacterAt(*box, 1));
    box->SetSelectionEnd(CharacterAt(*box, 2));
    EXPECT_EQ(box->ChangeCount(), count) << "caret and selection";
    box->Tokens().Append(TextToken::CreateCharacter(U'!', box->GetTextFormats().front()));
    EXPECT_GT(box->ChangeCount(), count) << "tokens";
    count = box->ChangeCount();
    box->SetMaxX(120);
    EXPECT_GT(box->ChangeCount(), count) << "bounds";
    count = box->ChangeCount();
    box->SetPreEdit(L"ab", nullptr);
    EXPECT_GT(box->ChangeCount(), count) << "pre-edit";

    // The box has been edited several times by now but not yet queried through this object, so the
    // hundred queries together may add exactly one layout, whatever the number of edits.
    const std::uint64_t before = data.LayoutCount();
    for (int i = 0; i < 100; ++i) {
        QPointF bottom;
        QPointF top;
        int direction = 0;
        data.GetCursorPosition(box.get(), CharacterAt(*box, i % 10), bottom, top, direction);
    }
    EXPECT_EQ(data.LayoutCount(), before + 1);
    QPointF min;
    QPointF max;
    ASSERT_TRUE(data.GetTextBoundingBox(box.get(), min, max));
    box->ClearPreEdit();
    // This second query overwrites the bounds taken with the pre-edit text, so the copy is
    // compared with the box as it is without it.
    ASSERT_TRUE(data.GetTextBoundingBox(box.get(), min, max));
    const auto copy = box->Copy();
    QPointF copyMin;
    QPointF copyMax;
    ASSERT_TRUE(data.GetTextBoundingBox(copy.get(), copyMin, copyMax));
    EXPECT_EQ(copyMin, min);
    EXPECT_EQ(copyMax, max);
    EXPECT_FALSE(data.GetTextBoundingBox(nullptr, min, max));
}

// An empty point box answers its empty line at the origin.
TEST(GlarnTextData, AnEmptyPointBoxIsALineAtTheOrigin)
{
    GlarnTextData data(Fonts());
    // No text is set, yet the box must still have a line, or the caret in an empty box would have
    // neither place nor height. The bounds are therefore of zero width but a full line high.
    auto box = TextBox::Create(Format(30));
    QPointF min;
    QPointF max;
    ASSERT_TRUE(data.GetTextBoundingBox(box.get(), min, max));
    const QFontMetricsF metrics(ReferenceFont(30));
    EXPECT_EQ(min.x(), 0.0);
    EXPECT_EQ(max.x(), 0.0);
    EXPECT_NEAR(max.y(), metrics.ascent(), 1.0);
    EXPECT_NEAR(min.y(), -metrics.descent(), 1.0);
}

} // namespace

namespace {

/// Everything a layout answers, compared with another layout of the same box.
void ExpectSameLayout(const GlarnTextLayout& a, const GlarnTextLayout& b, const TextBox& box)
{
    // The loop below indexes both lists, so different lengths must end the comparison here. An
    // ASSERT leaves just this helper, and the calling test goes on.
    ASSERT_EQ(a.Lines().size(), b.Lines().size());
    for (std::size_t i = 0; i < a.Lines().size(); ++i) {
        const auto& x = a.Lines()[i];
        const auto& y = b.Lines()[i];
        EXPECT_EQ(x.paragraph, y.paragraph) << i;
        EXPECT_EQ(x.index, y.index) << i;
        EXPECT_EQ(x.start, y.start) << i;
        EXPECT_EQ(x.length, y.length) << i;
        EXPECT_EQ(x.drawn, y.drawn) << i;
        // Lines that were taken over and then moved must land where a new layout puts them, to
        // within the few last bits that EXPECT_DOUBLE_EQ allows, so errors may not build up over
        // successive edits.
        EXPECT_DOUBLE_EQ(x.x, y.x) << i;
        EXPECT_DOUBLE_EQ(x.left, y.left) << i;
        EXPECT_DOUBLE_EQ(x.baseline, y.baseline) << i;
        EXPECT_DOUBLE_EQ(x.ascent, y.ascent) << i;
        EXPECT_DOUBLE_EQ(x.descent, y.descent) << i;
        EXPECT_DOUBLE_EQ(x.width, y.width) << i;
    }
    ASSERT_EQ(a.Runs().size(), b.Runs().size());
    for (std::size_t i = 0; i < a.Runs().size(); ++i) {
        EXPECT_EQ(a.Runs()[i].glyphs.glyphIndexes(), b.Runs()[i].glyphs.glyphIndexes()) << i;
        EXPECT_EQ(a.Runs()[i].glyphs.positions(), b.Runs()[i].glyphs.positions()) << i;
        EXPECT_EQ(a.Runs()[i].format, b.Runs()[i].format) << i;
        EXPECT_EQ(a.Runs()[i].line, b.Runs()[i].line) << i;
        EXPECT_EQ(a.Runs()[i].preEdit, b.Runs()[i].preEdit) << i;
    }
    EXPECT_EQ(a.DrawBounds(), b.DrawBounds());
    ASSERT_EQ(a.ParagraphCount(), b.ParagraphCount());
    for (int p = 0; p < a.ParagraphCount(); ++p) {
        EXPECT_EQ(a.Paragraph(p).text(), b.Paragraph(p).text()) << p;
        EXPECT_EQ(a.ParagraphToken(p), b.ParagraphToken(p)) << p;
        // The end position is included because a caret can stand behind the last character.
        for (int position = 0; position <= a.Paragraph(p).text().size(); ++position)
            EXPECT_EQ(a.TokenBefore(p, position), b.TokenBefore(p, position)) << p << " " << position;
    }
    for (auto t = box.Tokens().Head(); t; t = t->Next()) {
        // The two sides start from different values, so if a lookup left its outputs unwritten the
        // comparison would fail instead of passing on equal leftovers.
        int pa = -1, xa = -1, pb = -2, xb = -2;
        EXPECT_EQ(a.PositionAfter(t.get(), pa, xa), b.PositionAfter(t.get(), pb, xb));
        EXPECT_EQ(pa, pb);
        EXPECT_EQ(xa, xb);
    }
}

TextTokenPtr ParagraphAt(const TextBox& box, int index)
{
    // Counts just the paragraph tokens, with the head as 0. For an index past the last paragraph
    // the result is null.
    int i = -1;
    for (auto t = box.Tokens().Head(); t; t = t->Next())
        if (t->IsParagraph() && ++i == index)
            return t;
    return nullptr;
}

} // namespace

// A box laid out again after an edit takes over the paragraphs of point text the edit left
// alone, and answers all that a layout made from nothing answers; a paragraph whose top,
// tokens or formats changed, pre-edit text, and a previous layout still held elsewhere are
// laid out anew.
TEST(GlarnTextLayout, AnEditLaysOutAgainOnlyWhatItChanged)
{
    const auto format = Format();
    // The emoji takes two UTF-16 units in a QString, so in the middle paragraph text positions run
    // ahead of the number of characters. A layout that mixes up the two gives wrong tokens behind
    // it.
    auto box = Box(L"first line\nsecond \U0001F600\nthird one", format);
    kesp::glarn::GlarnTextLayoutCache cache(Fonts());
    // Both formats are added to the box first, since a token in an unlisted format would be laid
    // out in the box's first format and the steps below would change no sizes.
    const auto large = box->GetOrAddFormat(Format(40));
    const auto mutableFormat = box->GetOrAddFormat(Format(30));

    // An edit, and how many paragraphs the next layout is expected to take over from the one
    // before. The edits are stored as functions so that character indexes are looked up in the
    // text as the earlier steps have left it.
    struct Step {
        const char* what;
        std::function<void()> edit;
        std::size_t takenOver;
    };
    const Step steps[] = {
        {"the first layout", [] {}, 0},
        {"a character typed at the end",
         [&] { box->Tokens().InsertAfter(box->Tokens().Tail(), TextToken::CreateCharacter(U's', format)); }, 2},
        {"a character typed in the middle paragraph",
         [&] { box->Tokens().InsertAfter(CharacterAt(*box, 12), TextToken::CreateCharacter(U'x', format)); }, 2},
        {"a character removed from the first paragraph", [&] { box->Tokens().Remove(CharacterAt(*box, 2)); }, 2},
        {"a taller first paragraph moves the others",
         [&] { box->Tokens().InsertAfter(CharacterAt(*box, 0), TextToken::CreateCharacter(U'T', large)); }, 0},
        {"a paragraph started in the middle: those after it move",
         [&] {
             // By now the first paragraph has ten characters, 0 to 9, and the second begins
             // "secx", so the break falls after the x. The first paragraph alone is kept: the
             // second lost its tail, the new one has no predecessor and the last one has moved
             // down.
             box->Tokens().InsertAfter(CharacterAt(*box, 13),
                                       TextToken::CreateParagraph(TextToken::Justification_Left, format));
         },
         1},
        {"a paragraph joined to the one before", [&] { box->Tokens().Remove(ParagraphAt(*box, 2)); }, 1},
        {"a character in the last paragraph's own format",
         [&] { box->Tokens().InsertAfter(box->Tokens().Tail(), TextToken::CreateCharacter(U'm', mutableFormat)); }, 2},
        {"that format changed where it is, with an edit elsewhere",
         [&] {
             // The format object stays the same and its contents change, so comparing pointers
             // would miss it. The last paragraph uses it and the first gets a letter, which leaves
             // the middle one; its top holds because the first line still contains the taller T of
             // size 40.
             mutableFormat->SetSize(34);
             box->Tokens().InsertAfter(CharacterAt(*box, 0), TextToken::CreateCharacter(U'a', format));
         },
         1},
        {"a centred first paragraph",
         [&] {
             // Centring affects the first paragraph alone and not its height. With a letter typed
             // in the last one, the middle paragraph is left to take over.
             ParagraphAt(*box, 0)->SetJustification(TextToken::Justification_Center);
             box->Tokens().InsertAfter(box->Tokens().Tail(), TextToken::CreateCharacter(U'z', format));
         },
         1},
        {"pre-edit text", [&] { box->SetPreEdit(L"pre", format); }, 0},
        {"pre-edit text gone", [&] { box->ClearPreEdit(); }, 0},
        {"right to left", [&] { box->SetDirection(TextBox::TextDirection_RightToLeft); }, 0},
        {"typed again",
         [&] { box->Tokens().InsertAfter(box->Tokens().Tail(), TextToken::CreateCharacter(U'q', format)); }, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.edit();
        // This pointer is dropped at the end of each round, which leaves the cache as the layout's
        // holder. Keeping it longer would make the next step take over nothing, as the part after
        // the loop shows.
        const auto cached = cache.Get(*box);
        const auto fresh = GlarnTextLayout::Create(*box, Fonts());
        EXPECT_EQ(cached->TakenOverParagraphs(), step.takenOver);
        ExpectSameLayout(*cached, *fresh, *box);
    }

    // A layout someone still holds keeps all its paragraphs: the next one is made from nothing.
    const auto held = cache.Get(*box);
    // The lines and the text are copied before the next edit, so that the held layout can be
    // compared with what it was and not with itself.
    const auto lines = held->Lines();
    const QString text = held->Paragraph(0).text();
    box->Tokens().InsertAfter(box->Tokens().Tail(), TextToken::CreateCharacter(U'h', format));
    // The old layout is still in use through the pointer above, so its paragraphs cannot be moved
    // out of it: the new layout has to start from nothing and leave the held one as it was.
    const auto next = cache.Get(*box);
    EXPECT_EQ(next->TakenOverParagraphs(), 0u);
    ExpectSameLayout(*next, *GlarnTextLayout::Create(*box, Fonts()), *box);
    ASSERT_EQ(held->Lines().size(), lines.size());
    EXPECT_EQ(held->Paragraph(0).text(), text);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_DOUBLE_EQ(held->Lines()[i].width, lines[i].width);

    // Paragraph text takes over the paragraphs whose room, spacing and top are unchanged; a
    // block shifted by its vertical alignment, or cut off at another bottom, moves the lines it
    // takes over.
    box->SetMode(TextBox::TextMode_Paragraph);
    // The steps before left the box right to left, so the direction is set back before its extents
    // give it a width to wrap in.
    box->SetDirection(TextBox::TextDirection_LeftToRight);
    box->SetMinX(-200);
    box->SetMaxX(200);
    box->SetMinY(-200);
    box->SetMaxY(200);
    // The first step expects 0 because the mode has changed and the layout made last is still held
    // by the test. From the second step on, the cache can take paragraphs over again.
    const Step paragraphSteps[] = {
        {"paragraph text laid out", [] {}, 0},
        {"a character typed at the end",
         [&] { box->Tokens().InsertAfter(box->Tokens().Tail(), TextToken::CreateCharacter(U'p', format)); }, 2},
        {"centred in the box, typed at the end",
         [&] {
             // Centring moves the whole block, yet two paragraphs are still taken over: their
             // lines are shifted, not broken again.
             box->SetVerticalAlignment(TextBox::TextAlignment_Center);
             box->Tokens().InsertAfter(box->Tokens().Tail(), TextToken::CreateCharacter(U'c', format));
         },
         2},
        {"a line more at the end shifts the block",
         [&] {
             // Sixty letters wrap onto further lines in a box 400 wide. The taller block is
             // centred anew, so the two untouched paragraphs above move up although nothing in
             // them changed.
             for (int i = 0; i < 60; ++i)
                 box->Tokens().InsertAfter(box->Tokens().Tail(), TextToken::CreateCharacter(U'w', format));
         },
         2},
        {"a bottom that cuts the last lines off",
         [&] {
             // The room shrinks to 120, from 200 down to 80. Which lines are drawn has to be
             // worked out again for the paragraphs taken over as well, and the comparison with the
             // new layout checks that flag.
             box->SetVerticalAlignment(TextBox::TextAlignment_Top);
             box->SetMinY(80);
             box->Tokens().InsertAfter(box->Tokens().Tail(), TextToken::CreateCharacter(U'b', format));
         },
         2},
        {"an indented first paragraph, typed at the end: the middle one is kept",
         [&] {
             // The indentation narrows the first paragraph's room, so it is laid out again, as is
             // the last one with its new letter. The middle one is kept if the first still has the
             // same height.
             ParagraphAt(*box, 0)->SetLeftIndentation(20);
             box->Tokens().InsertAfter(box->Tokens().Tail(), TextToken::CreateCharacter(U'i', format));
         },
         1},
        {"space after the first paragraph moves those after it",
         [&] {
             // The gap pushes the two later paragraphs down by 8, and the first has itself been
             // changed, so none can be kept.
             ParagraphAt(*box, 0)->SetSpaceAfter(8);
             box->Tokens().InsertAfter(box->Tokens().Tail(), TextToken::CreateCharacter(U's', format));
         },
         0},
        {"a narrower box", [&] { box->SetMaxX(150); }, 0},
        {"typed again",
         [&] { box->Tokens().InsertAfter(box->Tokens().Tail(), TextToken::CreateCharacter(U'q', format)); }, 2},
    };
    for (const Step& step : paragraphSteps) {
        SCOPED_TRACE(step.what);
        step.edit();
        const auto cached = cache.Get(*box);
        const auto fresh = GlarnTextLayout::Create(*box, Fonts());
        // The count shows that work was saved and the comparison after it that the result is still
        // right; either check alone would pass a cache that lays everything out again or one that
        // keeps stale lines.
        EXPECT_EQ(cached->TakenOverParagraphs(), step.takenOver);
        ExpectSameLayout(*cached, *fresh, *box);
    }
}
