/*
 * Turns a box's tokens into laid-out lines and positioned glyph runs, paints them with QPainter,
 * and maps between tokens, string positions and coordinates. Build gathers each paragraph's string
 * and format ranges, lets QTextLayout break the lines, places them, shifts the block vertically
 * and then collects the runs. Unchanged paragraphs are moved out of the box's previous layout
 * instead, which the cache permits only when nobody else holds that layout. Layout work, runs and
 * painting use y down, while the stored lines and the draw bounds use y up, hence the many sign
 * changes. The cache hands out one layout per box for as long as its change count stays the same.
 */
#include "engines/glarn/text/GlarnTextLayout.h"

#include "engines/glarn/render/TextPainter.h"
#include "engines/ledra/text/FontCache.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kesp::glarn {

namespace {

using ledra::TextBox;
using ledra::TextToken;
using ledra::TextTokenFormat;
using ledra::TextTokenFormatPtr;

/// Point text lines are laid out this wide: nothing wraps.
constexpr double kUnbounded = 1.0e7;
/// Cached layouts beyond this count drop the longest unused one.
constexpr std::size_t kMaxCachedLayouts = 256;

// Components are clamped because QColor::fromRgbF expects values from 0 to 1. The extra alpha
// multiplies the colour's own: 0.8 with an opacity of 0.5 gives 0.4.
QColor ColorOf(const ledra::KespColor& c, double alpha = 1.0)
{
    return QColor::fromRgbF(std::clamp<double>(c.R(false), 0, 1), std::clamp<double>(c.G(false), 0, 1),
                            std::clamp<double>(c.B(false), 0, 1), std::clamp<double>(c.A() * alpha, 0, 1));
}

/// The justification's base alignment: 0 left, 1 centre, 2 right.
int BaseAlignment(int justification)
{
    switch (justification) {
    case TextToken::Justification_Center:
    case TextToken::Justification_CenterJustify: return 1;
    case TextToken::Justification_Right:
    case TextToken::Justification_RightJustify: return 2;
    default: return 0;
    }
}

// Relies on the order of the enumeration, in which the justified values start at LeftJustify; a
// new unjustified value must go before it.
bool IsJustified(int justification) { return justification >= TextToken::Justification_LeftJustify; }

bool Finite(float v) { return std::isfinite(v); }

// Zero, lone surrogates and values beyond Unicode become the replacement character, so a token
// always yields valid UTF-16 of one or two units.
char32_t ValidCodePoint(char32_t code)
{
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0xFFFD;
    return code;
}

} // namespace

// Folds the format's two scales into one font size and a horizontal stretch. With size 20,
// vertical scale 1.5 and horizontal scale 1.2 the font is asked for at 30 with a stretch of 80, so
// glyphs come out 1.5 times as high and, at 30 * 0.8 = 24, 1.2 times as wide as at size 20. Scales
// that are not positive count as 1.
QFont GlarnTextLayout::FontOf(const std::shared_ptr<ledra::FontCache>& fonts, const TextTokenFormat* format)
{
    if (!format)
        return TextPainter::FontOf(fonts, L"", L"", L"", 12);
    const double verticalScale = format->VerticalScale() > 0 ? format->VerticalScale() : 1.0;
    const double horizontalScale = format->HorizontalScale() > 0 ? format->HorizontalScale() : 1.0;
    const int size = std::max(1, format->Size());
    QFont font = TextPainter::FontOf(fonts, format->FamilyName(), format->FaceName(), format->FaceKey(),
                                     std::max(1, static_cast<int>(std::lround(size * verticalScale))));
    const int stretch = static_cast<int>(std::lround(100.0 * horizontalScale / verticalScale));
    if (stretch != 100) {
        // A style name would pick the face alone and drop the stretch: weight and italic keep it.
        font.setStyleName(QString());
        font.setStretch(std::clamp(stretch, 1, 4000));
    }
    // Spacing is a fraction of the unscaled size: 0.1 at size 20 adds 2 pixels after each
    // character, whatever the vertical scale.
    if (format->CharacterSpacing() != 0.0f)
        font.setLetterSpacing(QFont::AbsoluteSpacing, format->CharacterSpacing() * size);
    switch (format->Capitalization()) {
    case TextTokenFormat::Capitalization_AllCaps: font.setCapitalization(QFont::AllUppercase); break;
    case TextTokenFormat::Capitalization_SmallCaps: font.setCapitalization(QFont::SmallCaps); break;
    case TextTokenFormat::Capitalization_StartCase: font.setCapitalization(QFont::Capitalize); break;
    case TextTokenFormat::Capitalization_LowerCase: font.setCapitalization(QFont::AllLowercase); break;
    default: break;
    }
    font.setUnderline(format->Underline());
    font.setStrikeOut(format->Strikethrough());
    font.setKerning(true);
    return font;
}

// With no earlier layout to take from, every paragraph is laid out anew.
std::shared_ptr<const GlarnTextLayout> GlarnTextLayout::Create(const TextBox& box,
                                                               const std::shared_ptr<ledra::FontCache>& fonts)
{
    return Create(box, fonts, nullptr);
}

// A previous layout may have its paragraphs and token map moved out, so the caller must own it
// alone and drop it afterwards.
std::shared_ptr<const GlarnTextLayout> GlarnTextLayout::Create(const TextBox& box,
                                                               const std::shared_ptr<ledra::FontCache>& fonts,
                                                               GlarnTextLayout* previous)
{
    auto layout = std::shared_ptr<GlarnTextLayout>(new GlarnTextLayout());
    layout->m_changeCount = box.ChangeCount();
    layout->Build(box, fonts, previous);
    return layout;
}

namespace {

/// The text a token lays out as. Line breaks inside a paragraph are drawn as nothing: a
/// paragraph token starts a line.
QString PieceOf(const TextToken& token)
{
    const char32_t code = ValidCodePoint(token.CodePoint());
    if (code == U'\n' || code == U'\r' || code == 0x2028 || code == 0x2029)
        return QString(QChar(0x200B));
    return QString::fromUcs4(&code, 1);
}

} // namespace

// Decides whether paragraph p of the previous layout would come out the same if laid out now. It
// walks the tokens once and compares them with the old string, token table and format starts,
// without building any of these. The lines above must already be in m_lines and top must be their
// end, since both are part of the comparison.
bool GlarnTextLayout::CanTakeOver(const GlarnTextLayout& previous, std::size_t p, const ledra::TextTokenPtr& paragraph,
                                  const ledra::TextTokenPtr& first, const TextToken* end, double top,
                                  const std::function<TextTokenFormatPtr(const TextTokenFormatPtr&)>& formatOf,
                                  const std::function<FormatKey(const TextTokenFormatPtr&)>& keyOf) const
{
    if (p >= previous.m_paragraphs.size())
        return false;
    const ParagraphData& old = previous.m_paragraphs[p];
    // The line offset has to match because the paragraph's lines and runs store indexes into
    // m_lines; one line more above it would make them point at the wrong lines.
    if (!old.layout || old.token != paragraph || old.topStart != top || old.lineOffset != m_lines.size())
        return false;
    if (old.justification != (paragraph ? paragraph->GetJustification() : 0))
        return false;
    const TextTokenFormatPtr paragraphFormat = formatOf(paragraph ? paragraph->Format() : nullptr);
    // The paragraph format sets the font of an empty paragraph and can supply the line spacing, so
    // it counts even where no token uses it. The font is compared too, as the same format object
    // may by now give another one.
    if (old.paragraphFormat != paragraphFormat || old.layout->font() != keyOf(paragraphFormat).font)
        return false;
    const QString& text = old.layout->text();
    const auto& starts = previous.m_formatStarts[p];
    int position = 0; // in the paragraph's string
    std::size_t start = 0; // the format start the position lies in
    const TextTokenFormat* lastFormat = nullptr;
    // Remembers the answer for the last format, so that a stretch of tokens sharing one does not
    // search the box's list each time.
    TextTokenFormatPtr lastOwn;
    for (const TextToken* token = first.get(); token != end; token = token->Next().get()) {
        // The token's string units, as PieceOf gives them, without making a string.
        const char32_t code = ValidCodePoint(token->CodePoint());
        // For a code point above 0xFFFF this first unit is a truncated value, which the surrogate
        // branch below replaces.
        char16_t units[2] = {char16_t(code), 0};
        int length = 1;
        if (code == U'\n' || code == U'\r' || code == 0x2028 || code == 0x2029) {
            units[0] = 0x200B;
        } else if (QChar::requiresSurrogates(code)) {
            units[0] = QChar::highSurrogate(code);
            units[1] = QChar::lowSurrogate(code);
            length = 2;
        }
        if (position + length > text.size())
            return false;
        // The token table is one entry ahead of the string, as its entry 0 stands for the
        // paragraph token. Equal characters are not enough: the tokens themselves must be the
        // same, or the moved map of token ends would name the wrong ones.
        for (int i = 0; i < length; ++i)
            if (text.at(position + i).unicode() != units[i]
                || old.tokenAt[std::size_t(position + i + 1)].get() != token)
                return false;
        const TextTokenFormatPtr format = token->Format();
        if (!lastOwn || format.get() != lastFormat) {
            lastFormat = format.get();
            lastOwn = formatOf(format);
        }
        const TextTokenFormatPtr& own = lastOwn;
        // Format starts must fall exactly where addText would open a range: at the first token and
        // wherever the resolved format changes. The key comparison also catches a format whose
        // values changed while its pointer stayed the same.
        if (position == 0 || starts[start].second != own) {
            if (position != 0)
                ++start;
            if (start >= starts.size() || starts[start].first != position || starts[start].second != own
                || !(old.keys[start] == keyOf(own)))
                return false;
        }
        position += length;
    }
    // Nothing of the old paragraph may be left over. If the old text was "abcd" and the tokens now
    // end after "abc", position 3 differs from size 4 and the paragraph is laid out anew.
    return position == text.size() && (position == 0 ? starts.empty() : start + 1 == starts.size());
}

// Works from top to bottom, since each paragraph's top is the end of the one above. The vertical
// shift needs the height of the whole block and so follows the loop, and the glyph runs come last
// because they contain the final line positions.
void GlarnTextLayout::Build(const TextBox& box, const std::shared_ptr<ledra::FontCache>& fonts,
                            GlarnTextLayout* previous)
{
    const auto& formats = box.GetTextFormats();
    const TextTokenFormatPtr fallbackFormat = formats.empty() ? nullptr : formats.front();
    // A format the box does not list is drawn in the box's first.
    const std::function<TextTokenFormatPtr(const TextTokenFormatPtr&)> formatOf =
        [&](const TextTokenFormatPtr& format) {
            if (format && std::find(formats.begin(), formats.end(), format) != formats.end())
                return format;
            return fallbackFormat;
        };
    // Fonts are made once per format within a build, as keys, ranges and paragraph fonts ask for
    // the same ones repeatedly.
    std::map<const TextTokenFormat*, QFont> fontOf;
    const auto font = [&](const TextTokenFormatPtr& format) -> const QFont& {
        auto found = fontOf.find(format.get());
        if (found == fontOf.end())
            found = fontOf.emplace(format.get(), FontOf(fonts, format.get())).first;
        return found->second;
    };
    // Holds the format values that influence layout or painted extent, so two layouts can be
    // compared by value. Of the outlines only the largest size is kept, because only that widens
    // the painted area.
    const std::function<FormatKey(const TextTokenFormatPtr&)> keyOf = [&](const TextTokenFormatPtr& format) {
        FormatKey key;
        key.font = font(format);
        if (format) {
            key.lineSpacing = format->LineSpacing();
            key.baselineShift = format->BaselineShift();
            key.size = format->Size();
            key.script = format->Script();
            for (const auto& o : format->Outlines())
                key.outline = std::max<double>(key.outline, o.size);
        }
        return key;
    };

    // Wrapping needs finite bounds and a positive width; a paragraph box without them is laid out
    // as point text.
    m_point = box.Mode() != TextBox::TextMode_Paragraph || !Finite(box.MinX()) || !Finite(box.MaxX())
        || !Finite(box.MinY()) || !Finite(box.MaxY()) || !(box.MaxX() - box.MinX() > 0.0f);
    const bool rightToLeft = box.Direction() == TextBox::TextDirection_RightToLeft;
    m_rightToLeft = rightToLeft;
    const TextToken* cursor = box.Cursor().get();
    const QString preEdit = QString::fromStdWString(box.PreEdit());
    const TextTokenFormatPtr preEditFormat = box.PreEditFormat() ? box.PreEditFormat() : nullptr;
    m_hasPreEdit = !preEdit.isEmpty();
    // Paragraphs are taken over only between two layouts of one mode without pre-edit text in
    // one direction: their lines then depend on nothing but their own tokens, their room and
    // their top (and, in paragraph text, the block's vertical shift, applied below).
    if (previous
        && !(m_point == previous->m_point && !m_hasPreEdit && !previous->m_hasPreEdit
             && previous->m_rightToLeft == rightToLeft))
        previous = nullptr;
    // The whole map moves over, so the entries of paragraphs taken over need no work. Those of the
    // other paragraphs are removed after the loop.
    if (previous)
        m_after = std::move(previous->m_after);
    std::vector<bool> takenOver;
    // Where the tokens of the paragraphs laid out anew end, entered once the paragraphs left
    // behind have given theirs up.
    std::vector<std::pair<const TextToken*, std::pair<int, int>>> after;

    // Paragraph strings, their tokens and format ranges.
    struct Source {
        QString text;
        QVector<QTextLayout::FormatRange> ranges;
        std::vector<std::pair<int, TextTokenFormatPtr>> starts;
        int preEditStart = -1;
    };
    std::vector<Source> sources;
    // Appends a piece of text and keeps the parallel tables in step: ranges, starts and keys gain
    // their entries together, and tokenAt gains one entry per UTF-16 unit. Pre-edit text passes a
    // null token, which marks its units as belonging to none.
    const auto addText = [&](Source& source, ParagraphData& data, const QString& piece,
                             const TextTokenFormatPtr& format, const ledra::TextTokenPtr& token, bool underline) {
        const TextTokenFormatPtr own = formatOf(format);
        if (source.starts.empty() || source.starts.back().second != own || underline) {
            QTextLayout::FormatRange range;
            range.start = source.text.size();
            range.length = 0;
            QFont f = font(own);
            if (underline)
                f.setUnderline(true);
            range.format.setFont(f);
            if (own && own->Script() == TextTokenFormat::Script_Subscript)
                range.format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
            else if (own && own->Script() == TextTokenFormat::Script_Superscript)
                range.format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
            source.ranges.push_back(range);
            source.starts.emplace_back(source.text.size(), own);
            data.keys.push_back(keyOf(own));
        }
        source.text += piece;
        source.ranges.back().length += piece.size();
        for (int i = 0; i < piece.size(); ++i)
            data.tokenAt.push_back(token);
    };

    // The paragraphs: each from its paragraph token (or the first token when the text starts
    // without one) to the next paragraph token. Those of point text whose tokens, formats and
    // top are unchanged are taken over from the previous layout as they are; the others are
    // gathered here and laid out below. The top of a taken-over paragraph is known only once
    // those above it are laid out, so the two steps run paragraph by paragraph.
    const double minX = box.MinX();
    const double maxX = box.MaxX();
    // The box's top edge less its indentation, turned to y down: a MaxY of 100 with an indentation
    // of 10 starts at -90. Point text gets its real top from its first line.
    double top = m_point ? 0.0 : -(double(box.MaxY()) - box.TopIndentation()); // y down
    bool firstLine = true;
    for (ledra::TextTokenPtr head = box.Tokens().Head(); head;) {
        const std::size_t p = m_paragraphs.size();
        const ledra::TextTokenPtr paragraph = head->IsParagraph() ? head : nullptr;
        const ledra::TextTokenPtr first = paragraph ? paragraph->Next() : head;
        ledra::TextTokenPtr next = first;
        while (next && !next->IsParagraph())
            next = next->Next();
        head = next;

        // Everything besides tokens, formats, justification and top that decides where the lines
        // fall. The box's vertical bounds are absent because they act through the top and through
        // the block shift.
        const std::array<double, 7> geometry{minX,
                                             maxX,
                                             paragraph ? paragraph->LeftIndentation() : 0.0,
                                             paragraph ? paragraph->RightIndentation() : 0.0,
                                             paragraph ? paragraph->FirstLineIndentation() : 0.0,
                                             paragraph ? paragraph->SpaceBefore() : 0.0,
                                             paragraph ? paragraph->SpaceAfter() : 0.0};
        if (previous && p < previous->m_paragraphs.size() && previous->m_paragraphs[p].geometry == geometry
            && CanTakeOver(*previous, p, paragraph, first, next.get(), top, formatOf, keyOf)) {
            ParagraphData& old = previous->m_paragraphs[p];
            // The lines are copied in their old order, and their indexes stay valid because
            // CanTakeOver has checked the offset. This must happen before the paragraph is moved
            // away.
            for (const int line : old.lines)
                m_lines.push_back(previous->m_lines[std::size_t(line)]);
            top = old.topEnd;
            firstLine = false;
            m_paragraphs.push_back(std::move(old));
            m_formatStarts.push_back(std::move(previous->m_formatStarts[p]));
            sources.emplace_back();
            takenOver.push_back(true);
            ++m_takenOver;
            continue;
        }
        takenOver.push_back(false);

        ParagraphData fresh;
        fresh.token = paragraph;
        fresh.tokenAt.push_back(paragraph); // position 0
        m_paragraphs.push_back(std::move(fresh));
        sources.emplace_back();
        // These references hold until the next paragraph is pushed, so they must not outlive this
        // turn of the loop.
        ParagraphData& data = m_paragraphs.back();
        Source& source = sources.back();
        if (paragraph) {
            after.push_back({paragraph.get(), {int(p), 0}});
            if (cursor == paragraph.get() && !preEdit.isEmpty()) {
                source.preEditStart = 0;
                addText(source, data, preEdit, preEditFormat ? preEditFormat : paragraph->Format(), nullptr, true);
            }
        }
        for (ledra::TextTokenPtr token = first; token != next; token = token->Next()) {
            addText(source, data, PieceOf(*token), token->Format(), token, false);
            // Entered before the pre-edit text is added, so the caret after this token stands in
            // front of the text being composed, not behind it.
            after.push_back({token.get(), {int(p), source.text.size()}});
            if (cursor == token.get() && !preEdit.isEmpty()) {
                source.preEditStart = source.text.size();
                addText(source, data, preEdit, preEditFormat ? preEditFormat : token->Format(), nullptr, true);
            }
        }
        // tokenAt[0] is the paragraph token, tokenAt[p] the token covering UTF-16 unit p - 1
        // (null for pre-edit text); TokenBefore walks back to the last whole token.

        const int justification = paragraph ? paragraph->GetJustification() : 0;
        const TextTokenFormatPtr paragraphFormat = formatOf(paragraph ? paragraph->Format() : nullptr);
        data.justification = justification;
        data.paragraphFormat = paragraphFormat;
        data.topStart = top;
        data.geometry = geometry;
        data.lineOffset = m_lines.size();
        // The paragraph font matters for an empty string: Qt still creates one line for it, with
        // this font's height, so an empty paragraph takes up room and can hold the caret.
        data.layout = std::make_unique<QTextLayout>(source.text, font(paragraphFormat));
        data.layout->setCacheEnabled(true);
        QTextOption option;
        option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(m_point ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Qt stretches lines only for the justify flag alone; every other line is placed here.
        option.setAlignment(!m_point && IsJustified(justification) ? Qt::AlignJustify
                                                                   : Qt::AlignLeft | Qt::AlignAbsolute);
        data.layout->setTextOption(option);
        // "Justify" stretches the paragraph's last line too.
        const bool justifyAll = !m_point && justification == TextToken::Justification_Justify;
        if (justifyAll)
            data.layout->setFlags(Qt::TextJustificationForced);
        data.layout->setFormats(source.ranges);
        // Only strongly directed letters count; digits, spaces and punctuation leave both flags
        // alone. Text with letters of both kinds is mixed, and purely right-to-left text makes the
        // paragraph right-to-left even in a left-to-right box.
        bool hasLeft = false;
        bool hasRight = false;
        for (const QChar c : source.text) {
            const auto d = c.direction();
            hasLeft |= d == QChar::DirL;
            hasRight |= d == QChar::DirR || d == QChar::DirAL;
        }
        data.mixed = hasLeft && hasRight;
        data.rightToLeft = rightToLeft || (hasRight && !hasLeft);
        m_formatStarts.push_back(source.starts);

        const double left = paragraph ? paragraph->LeftIndentation() : 0.0;
        const double right = paragraph ? paragraph->RightIndentation() : 0.0;
        const double firstIndent = paragraph ? paragraph->FirstLineIndentation() : 0.0;
        const double lineLeft = minX + left;
        // Indents wider than the box leave one pixel of width, so that line breaking still moves
        // on by at least a character per line.
        const double available = std::max(1.0, (maxX - right) - lineLeft);
        if (!m_point && paragraph)
            top += paragraph->SpaceBefore();

        // One spacing holds for the whole paragraph, the largest among its formats. An empty
        // paragraph has no format starts and so uses its paragraph format's spacing, or 1 when
        // that is missing or not positive.
        double spacing = 0;
        for (const auto& start : source.starts)
            spacing = std::max<double>(spacing, start.second ? start.second->LineSpacing() : 1.0);
        if (!(spacing > 0))
            spacing = paragraphFormat && paragraphFormat->LineSpacing() > 0 ? paragraphFormat->LineSpacing() : 1.0;

        QTextLayout& layout = *data.layout;
        layout.beginLayout();
        bool firstOfParagraph = true;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            const double indent = firstOfParagraph ? firstIndent : 0.0;
            // A negative first-line indent widens the first line and starts it further left: with
            // 150 available and an indent of -10 it is 160 wide.
            const double width = m_point ? kUnbounded : std::max(1.0, available - indent);
            line.setLineWidth(width);
            Line entry;
            entry.paragraph = int(p);
            entry.index = line.lineNumber();
            entry.ascent = line.ascent();
            entry.descent = line.descent();
            entry.width = line.naturalTextWidth();
            entry.start = line.textStart();
            entry.length = line.textLength();
            const double height = (line.ascent() + line.descent() + line.leading()) * spacing;
            // Puts the baseline of point text's first line at y = 0, the box's origin; later lines
            // follow below it.
            if (firstLine && m_point)
                top = -line.ascent();
            const double baselineDown = top + line.ascent();
            // Alignment within the line: the base alignment, for a justified paragraph only on
            // its last line (the others are stretched).
            const bool last = line.textStart() + line.textLength() >= source.text.size();
            // The last line of a justified paragraph keeps its natural width unless the
            // justification forces it too.
            const bool stretched = !m_point && IsJustified(justification) && (!last || justifyAll);
            int align = stretched ? 0 : BaseAlignment(justification);
            double x;
            if (m_point) {
                x = align == 1 ? -entry.width / 2 : (align == 2 ? -entry.width : 0.0);
            } else {
                const double free = width - entry.width;
                x = lineLeft + indent + (align == 1 ? free / 2 : (align == 2 ? free : 0.0));
                if (stretched)
                    entry.width = width;
            }
            // Qt's lines stay at x = 0: its caret positions of wrapped text are clamped at 0.
            line.setPosition(QPointF(0, baselineDown - line.ascent()));
            entry.x = x;
            entry.left = x;
            // A stretched right-to-left line keeps its start (its right end) at the line box's edge.
            entry.alignRight = stretched && data.rightToLeft ? x + width : std::numeric_limits<double>::quiet_NaN();
            entry.baseline = -baselineDown;
            data.lines.push_back(int(m_lines.size()));
            m_lines.push_back(entry);
            // The ascent above is not scaled, so additional spacing goes below each line and never
            // pushes the first one down.
            top += height;
            firstLine = false;
            firstOfParagraph = false;
        }
        layout.endLayout();
        // Qt may still move a line's text within its width (the last line of justified
        // right-to-left text goes right): the text's left edge is measured and put where
        // the alignment above says.
        for (const int index : data.lines) {
            Line& entry = m_lines[index];
            const QTextLine line = layout.lineAt(entry.index);
            // Spaces at the line's end are left out of the measurement, or they would shift
            // right-aligned text and right-to-left text away from its edge.
            int end = entry.start + entry.length;
            while (end > entry.start && source.text.at(end - 1).isSpace())
                --end;
            double low = line.cursorToX(entry.start);
            double high = low;
            const auto extend = [&](int position) {
                const double x = line.cursorToX(position);
                low = std::min(low, x);
                high = std::max(high, x);
            };
            // In text of one direction the caret's x runs steadily one way, so the two ends are
            // the extremes. In mixed text a position in the middle may lie furthest out, so each
            // one is asked.
            if (data.mixed)
                for (int position = entry.start + 1; position <= end; ++position)
                    extend(position);
            else
                extend(end);
            if (std::isfinite(entry.alignRight))
                entry.left = entry.alignRight - (high - low);
            // From here on x is what must be added to Qt's caret positions. If the text should
            // start at 50 and Qt has it at 10, x becomes 40.
            entry.x = entry.left - low;
        }
        if (!m_point && paragraph)
            top += paragraph->SpaceAfter();
        data.topEnd = top;
    }

    // The tokens of the paragraphs left behind no longer end where they did; those laid out
    // anew end where they do now.
    if (previous) {
        // Erasing must come before the new entries go in: a token that moved from one relaid
        // paragraph to another would otherwise lose its fresh position. The old token tables still
        // hold these tokens, so the pointers used as keys remain unique.
        for (std::size_t q = 0; q < previous->m_paragraphs.size(); ++q) {
            if (q < takenOver.size() && takenOver[q])
                continue;
            const ParagraphData& old = previous->m_paragraphs[q];
            for (const auto& token : old.tokenAt)
                if (token)
                    m_after.erase(token.get());
        }
    }
    for (const auto& entry : after)
        m_after[entry.first] = entry.second;

    if (!m_point && !m_lines.empty()) {
        // Vertical alignment of the block within the box's indented height.
        const double regionTop = double(box.MaxY()) - box.TopIndentation();
        const double regionBottom = double(box.MinY()) + box.BottomIndentation();
        const double blockTop = regionTop;
        const double blockBottom = -top; // plane y of the block's end
        // The room left over by the text. A region 100 high with a block of 60 leaves 40, so the
        // text moves down by 20 when centred and by 40 at the bottom. Text taller than the region
        // gives a negative value and moves up instead.
        const double free = (regionTop - regionBottom) - (blockTop - blockBottom);
        double shift = 0;
        if (box.VerticalAlignment() == TextBox::TextAlignment_Center)
            shift = free / 2;
        else if (box.VerticalAlignment() == TextBox::TextAlignment_Bottom)
            shift = free;
        // A taken-over paragraph carries its earlier shift: its lines move only by the change,
        // and its glyph runs are gathered again only when its lines moved or were cut off
        // differently.
        for (ParagraphData& data : m_paragraphs) {
            const double delta = shift - data.shift;
            bool changed = delta != 0.0;
            for (const int index : data.lines) {
                Line& line = m_lines[std::size_t(index)];
                if (delta != 0.0) {
                    line.baseline -= delta;
                    QTextLine qline = data.layout->lineAt(line.index);
                    // Glyph runs are read from Qt's line with its position included, so that line
                    // has to move along with the stored baseline.
                    qline.setPosition(QPointF(0, -line.baseline - line.ascent));
                }
                // A line that begins at or below the box's lower edge is kept for caret and
                // selection but not painted; one that merely crosses the edge is painted whole.
                const bool drawn = line.Top() > box.MinY();
                changed |= drawn != line.drawn;
                line.drawn = drawn;
            }
            data.shift = shift;
            if (changed && data.collected) {
                data.runs.clear();
                data.ink = QRectF();
                data.outline = 0;
                data.collected = false;
            }
        }
    }

    // Everything drawn, for the painted area.
    QRectF ink;
    double outline = 0;
    for (std::size_t p = 0; p < m_paragraphs.size(); ++p) {
        ParagraphData& data = m_paragraphs[p];
        // Paragraphs taken over unmoved still have their runs and skip the costly gathering.
        if (!data.collected)
            CollectRuns(p);
        for (const Run& run : data.runs)
            m_runs.push_back(run);
        ink |= data.ink;
        outline = std::max(outline, data.outline);
    }
    ink.adjust(-outline - 1, -outline - 1, outline + 1, outline + 1);
    QPointF min;
    QPointF max;
    if (box.BackgroundEnable() && BoundingBox(min, max)) {
        const double ex = box.BackgroundExpansionX();
        const double ey = box.BackgroundExpandUnlinked() ? box.BackgroundExpansionY() : ex;
        m_background = true;
        // The bounding box has y up, so its upper edge is negated to become the rectangle's top.
        m_backgroundRect = QRectF(QPointF(min.x() - ex, -max.y() - ey), QPointF(max.x() + ex, -min.y() + ey));
        m_backgroundColor = ColorOf(box.BackgroundColor(), box.BackgroundOpacity());
        // Full roundness gives half the shorter side: a background of 100 by 40 gets a radius of
        // 20.
        m_backgroundRadius = std::clamp<double>(box.BackgroundRoundness(), 0.0, 1.0)
            * std::min(m_backgroundRect.width(), m_backgroundRect.height()) / 2;
        ink |= m_backgroundRect;
    }
    // Stored with y up.
    if (!ink.isEmpty())
        m_drawBounds = QRectF(ink.left(), -ink.bottom(), ink.width(), ink.height());
}

// Cuts each drawn line at the format boundaries and stores the glyph runs at their final places, y
// down, together with the area they cover. The lines must have their final x and baseline by now,
// since both are written into the glyph positions.
void GlarnTextLayout::CollectRuns(std::size_t paragraph)
{
    ParagraphData& data = m_paragraphs[paragraph];
    for (const int l : data.lines) {
        const Line& line = m_lines[std::size_t(l)];
        if (!line.drawn)
            continue;
        const QTextLine qline = data.layout->lineAt(line.index);
        const auto& starts = m_formatStarts[paragraph];
        const auto& ranges = data.layout->formats();
        for (int r = 0; r < ranges.size(); ++r) {
            // The overlap of range and line: a range from 0 to 10 on a line from 6 to 14
            // contributes 6 to 10.
            const int from = std::max(ranges[r].start, line.start);
            const int to = std::min(ranges[r].start + ranges[r].length, line.start + line.length);
            if (from >= to)
                continue;
            const TextTokenFormatPtr& format = starts[r].second;
            // The shift is given in font sizes and a positive one raises the text: 0.5 at size 20
            // moves it by -10 with y down.
            const double shift = format ? -format->BaselineShift() * std::max(1, format->Size()) : 0.0;
            for (QGlyphRun glyphs : qline.glyphRuns(from, to - from)) {
                if (glyphs.isEmpty())
                    continue;
                // Qt shrinks sub- and superscripts but leaves their glyph runs on the baseline;
                // they move as Qt's own drawing moves them: down a sixth, up half their height.
                double offset = shift;
                if (format && format->Script() != TextTokenFormat::Script_None) {
                    const QRawFont raw = glyphs.rawFont();
                    const double height = raw.ascent() + raw.descent();
                    offset += format->Script() == TextTokenFormat::Script_Subscript ? height / 6 : -height / 2;
                }
                auto positions = glyphs.positions();
                for (QPointF& p : positions)
                    p += QPointF(line.x, offset);
                glyphs.setPositions(positions);
                // The rectangle must follow the glyphs, because underline and strikethrough take
                // their left edge and width from it.
                glyphs.setBoundingRect(glyphs.boundingRect().translated(line.x, offset));
                Run run;
                run.glyphs = glyphs;
                run.format = format;
                run.font = ranges[r].format.font();
                run.line = l;
                run.preEdit = data.tokenAt.size() > std::size_t(from + 1) && !data.tokenAt[from + 1];
                data.runs.push_back(std::move(run));
            }
        }
    }
    for (const Run& run : data.runs) {
        const QRawFont raw = run.glyphs.rawFont();
        const auto glyphs = run.glyphs.glyphIndexes();
        const auto positions = run.glyphs.positions();
        for (int i = 0; i < glyphs.size(); ++i)
            data.ink |= raw.boundingRect(glyphs[i]).translated(positions[i]);
        if (run.format)
            for (const auto& o : run.format->Outlines())
                data.outline = std::max<double>(data.outline, o.size);
        // Underlines and strikethroughs lie within the run's line box.
        if (run.glyphs.underline() || run.glyphs.strikeOut())
            data.ink |= run.glyphs.boundingRect();
    }
    data.collected = true;
}

// Takes the height from the first and last line alone, which works because lines are stored from
// top to bottom. The width needs all of them. Lines that are not drawn count as well.
bool GlarnTextLayout::BoundingBox(QPointF& min, QPointF& max) const
{
    if (m_lines.empty())
        return false;
    double left = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest();
    for (const Line& line : m_lines) {
        left = std::min(left, line.left);
        right = std::max(right, line.left + line.width);
    }
    min = QPointF(left, m_lines.back().Bottom());
    max = QPointF(right, m_lines.front().Top());
    return true;
}

void GlarnTextLayout::DrawBackground(QPainter& painter) const
{
    if (!m_background)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_backgroundColor);
    painter.drawRoundedRect(m_backgroundRect, m_backgroundRadius, m_backgroundRadius);
}

QColor GlarnTextLayout::Colour(const Run& run) { return run.format ? ColorOf(run.format->Color()) : QColor(Qt::white); }

QColor GlarnTextLayout::Colour(const ledra::TextTokenFormat::Outline& outline) { return ColorOf(outline.color); }

// False for a run without a format. Draw depends on this, as it reads the outlines through the
// format whenever this is true.
bool GlarnTextLayout::OutlinesOver(const Run& run)
{
    return run.format && run.format->GetStrokeLocation() != TextTokenFormat::StrokeLocation_Under;
}

// How far an outline extends beyond the glyph's edge. A size of 4 reaches 2 when centred on the
// edge and 4 otherwise.
double GlarnTextLayout::OutlineReach(const Run& run, const ledra::TextTokenFormat::Outline& outline)
{
    const bool centred = run.format && run.format->GetStrokeLocation() == TextTokenFormat::StrokeLocation_Centered;
    return centred ? 0.5 * double(outline.size) : double(outline.size);
}

// Gives empty rectangles for lines the run does not have. The baseline comes from the first glyph,
// so the lines follow baseline shifts and scripts. With y down the underline is added to it and
// the strikethrough subtracted, and neither gets thinner than one pixel.
void GlarnTextLayout::Decorations(const Run& run, QRectF& underline, QRectF& strikeOut)
{
    underline = strikeOut = QRectF();
    if (!run.glyphs.underline() && !run.glyphs.strikeOut())
        return;
    // At the font's positions, the run's width.
    const QRectF bounds = run.glyphs.boundingRect();
    const auto positions = run.glyphs.positions();
    const double baseline = positions.isEmpty() ? 0.0 : positions.front().y();
    const QFontMetricsF metrics(run.font);
    const double thickness = std::max(1.0, metrics.lineWidth());
    if (run.glyphs.underline())
        underline = QRectF(bounds.left(), baseline + metrics.underlinePos(), bounds.width(), thickness);
    if (run.glyphs.strikeOut())
        strikeOut = QRectF(bounds.left(), baseline - metrics.strikeOutPos(), bounds.width(), thickness);
}

namespace {

/// The outlines of glyphs once asked for, by the font they were shaped with: asking FreeType
/// for an outline runs the font's hinting program every time. Shared by every layout and
/// thread; emptied when it grows past its bound.
class GlyphPaths {
public:
    static GlyphPaths& Shared()
    {
        static GlyphPaths paths;
        return paths;
    }

    /// A run's glyph outlines at their positions, in one path.
    QPainterPath RunPath(const GlarnTextLayout::Run& run)
    {
        // The positions are applied to copies, so a stored outline stays at the origin and serves
        // the same glyph wherever it appears.
        const QRawFont raw = run.glyphs.rawFont();
        const auto glyphs = run.glyphs.glyphIndexes();
        const auto positions = run.glyphs.positions();
        // The run's font says how the face is sized and stretched; the raw font which face
        // (a fallback face for characters the run's font lacks).
        const QString key = run.font.key() + QLatin1Char('|') + raw.familyName() + QLatin1Char('|') + raw.styleName()
            + QLatin1Char('|') + QString::number(raw.pixelSize());
        QPainterPath path;
        // Held until the whole path is built, since the references into the maps would not survive
        // another thread emptying them.
        std::lock_guard<std::mutex> lock(m_mutex);
        auto& face = m_faces[key];
        for (int i = 0; i < glyphs.size(); ++i) {
            auto found = face.find(glyphs[i]);
            if (found == face.end()) {
                if (m_count >= kMaxGlyphs) {
                    // Only the inner maps are emptied. The faces themselves stay, so the reference
                    // to the current one remains valid in the middle of the run, and outlines
                    // already added to the path are copies.
                    for (auto& f : m_faces)
                        f.second.clear();
                    m_count = 0;
                }
                found = face.emplace(glyphs[i], raw.pathForGlyph(glyphs[i])).first;
                ++m_count;
            }
            path.addPath(found->second.translated(positions[i]));
        }
        return path;
    }

private:
    // Counts the outlines of all faces together, not of one face.
    static constexpr std::size_t kMaxGlyphs = 20000;
    struct KeyHash {
        std::size_t operator()(const QString& key) const { return qHash(key); }
    };
    std::mutex m_mutex;
    std::unordered_map<QString, std::unordered_map<quint32, QPainterPath>, KeyHash> m_faces;
    std::size_t m_count = 0;
};

} // namespace

// Paints in the y-down plane, one run after another, so a later run's outlines may cover an
// earlier run's fill. The painter's hints and pen are left changed.
void GlarnTextLayout::Draw(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawBackground(painter);
    const auto outlines = [&](const Run& run) {
        const auto& list = run.format->Outlines();
        // Avoids building a path when no outline has a positive size.
        if (std::none_of(list.begin(), list.end(), [](const auto& o) { return o.size > 0; }))
            return;
        const QPainterPath path = GlyphPaths::Shared().RunPath(run);
        for (const auto& o : list) {
            if (!(o.size > 0))
                continue;
            // A pen is centred on the path, so only half its width lies outside: a reach of 4
            // needs a pen 8 wide.
            QPen pen(Colour(o), 2.0 * OutlineReach(run, o));
            pen.setJoinStyle(Qt::RoundJoin);
            painter.strokePath(path, pen);
        }
    };
    for (const Run& run : m_runs) {
        const bool over = OutlinesOver(run);
        if (run.format && !run.format->Outlines().empty() && !over)
            outlines(run);
        const QColor colour = Colour(run);
        painter.setPen(colour);
        QGlyphRun glyphs = run.glyphs;
        // The lines are drawn below from Decorations; leaving the flags set would make Qt draw
        // them a second time.
        glyphs.setUnderline(false);
        glyphs.setStrikeOut(false);
        glyphs.setOverline(false);
        painter.drawGlyphRun(QPointF(0, 0), glyphs);
        QRectF underline;
        QRectF strikeOut;
        Decorations(run, underline, strikeOut);
        if (!underline.isEmpty())
            painter.fillRect(underline, colour);
        if (!strikeOut.isEmpty())
            painter.fillRect(strikeOut, colour);
        if (over)
            outlines(run);
    }
}

bool GlarnTextLayout::PositionAfter(const TextToken* token, int& paragraph, int& position) const
{
    const auto found = m_after.find(token);
    if (found == m_after.end())
        return false;
    paragraph = found->second.first;
    position = found->second.second;
    return true;
}

// Walks back over pre-edit units, which have no token, and over a token the position cuts in half.
// If "A" is followed by a character of two units, position 2 lies inside the pair, whose token
// ends at 3, so the answer is "A". At the paragraph's start it is the paragraph token, which is
// null when the text begins without one.
ledra::TextTokenPtr GlarnTextLayout::TokenBefore(int paragraph, int position) const
{
    if (paragraph < 0 || paragraph >= ParagraphCount())
        return nullptr;
    const auto& data = m_paragraphs[paragraph];
    position = std::clamp(position, 0, int(data.tokenAt.size()) - 1);
    // The token whose text ends at or before the position.
    for (int p = position; p > 0; --p) {
        const auto& token = data.tokenAt[p];
        if (!token)
            continue;
        int para = 0;
        int after = 0;
        if (PositionAfter(token.get(), para, after) && after <= position)
            return token;
        // Inside a token (a surrogate pair): the token before it.
    }
    return data.token;
}

int GlarnTextLayout::LineOf(int paragraph, int position, int placement) const
{
    if (paragraph < 0 || paragraph >= ParagraphCount() || m_paragraphs[paragraph].lines.empty())
        return -1;
    const auto& lines = m_paragraphs[paragraph].lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = m_lines[lines[i]];
        const int end = line.start + line.length;
        if (position < end || i + 1 == lines.size())
            return lines[i];
        if (position == end)
            return placement == TextBox::CursorPlacement_NextLine ? lines[i + 1] : lines[i];
    }
    return lines.back();
}

// Qt measures from its own line at x = 0, so the line's offset is added here and subtracted again
// in PositionAt.
double GlarnTextLayout::XOf(int line, int position) const
{
    const Line& l = m_lines[line];
    const QTextLine qline = m_paragraphs[l.paragraph].layout->lineAt(l.index);
    return l.x + qline.cursorToX(position);
}

int GlarnTextLayout::PositionAt(int line, double x) const
{
    const Line& l = m_lines[line];
    const QTextLine qline = m_paragraphs[l.paragraph].layout->lineAt(l.index);
    return qline.xToCursor(x - l.x, QTextLine::CursorBetweenCharacters);
}

int GlarnTextLayout::LineAtY(double y) const
{
    if (m_lines.empty())
        return -1;
    int best = 0;
    double distance = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        // With y up the top is the larger value. A point inside a line has distance 0, and in a
        // gap or outside the text the nearer edge counts; on a tie the upper line wins, as only a
        // smaller distance replaces it.
        const double d = y > line.Top() ? y - line.Top() : (y < line.Bottom() ? line.Bottom() - y : 0.0);
        if (d < distance) {
            distance = d;
            best = int(i);
        }
    }
    return best;
}

int GlarnTextLayout::DirectionAt(int paragraph, int position) const
{
    if (paragraph < 0 || paragraph >= ParagraphCount() || !m_paragraphs[paragraph].mixed)
        return 0;
    const QString& text = m_paragraphs[paragraph].layout->text();
    // The nearest strongly directed character before the caret decides, so spaces and digits take
    // the direction of the text they follow. With none before it, the paragraph's direction
    // applies.
    for (int p = std::min(position, int(text.size())) - 1; p >= 0; --p) {
        const auto d = text.at(p).direction();
        if (d == QChar::DirL)
            return 1;
        if (d == QChar::DirR || d == QChar::DirAL)
            return -1;
    }
    return m_paragraphs[paragraph].rightToLeft ? -1 : 1;
}

bool GlarnTextLayout::IsRightToLeft(int paragraph) const
{
    return paragraph >= 0 && paragraph < ParagraphCount() && m_paragraphs[paragraph].rightToLeft;
}

GlarnTextLayoutCache::GlarnTextLayoutCache(std::shared_ptr<ledra::FontCache> fonts)
    : m_fonts(std::move(fonts))
{
}

// Returns the stored layout while box and change count match, else builds a new one. The lock is
// held during the build as well, so the check that nobody else holds the old layout cannot be
// overtaken by another call handing it out.
std::shared_ptr<const GlarnTextLayout> GlarnTextLayoutCache::Get(const TextBox& box)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Entry& entry = m_entries[box.ID()];
    entry.used = ++m_clock;
    // The address is compared besides the ID, so a different box carrying the same ID does not
    // receive this layout.
    if (entry.layout && entry.box == &box && entry.layout->ChangeCount() == box.ChangeCount())
        return entry.layout;
    // The box's previous layout, when nothing outside this cache holds it any more, gives its
    // unchanged paragraphs to the new one.
    GlarnTextLayout* previous = entry.layout && entry.box == &box && entry.layout.use_count() == 1
        ? const_cast<GlarnTextLayout*>(entry.layout.get())
        : nullptr;
    entry.box = &box;
    entry.layout = GlarnTextLayout::Create(box, m_fonts, previous);
    ++m_layouts;
    if (m_entries.size() > kMaxCachedLayouts) {
        // The entry just used has the highest clock value, so it is never the one removed. Layouts
        // still held by callers live on after their entry is gone.
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->second.used < oldest->second.used)
                oldest = it;
        const auto layout = entry.layout;
        m_entries.erase(oldest);
        return layout;
    }
    return entry.layout;
}

} // namespace kesp::glarn
