/*
 * Answers caret, selection, line and hit-test questions about a text box by fetching its layout
 * from the cache and translating between tokens, string positions and lines. A token is turned
 * into a paragraph and position, then into a line, and only then into coordinates; a point takes
 * the same path backwards, from line to position to token. Callers name a caret by the token it
 * stands after plus a placement, which settles the one ambiguous case, a wrap. The format lookup
 * at the end stands apart: it uses the cache's fonts but no layout.
 */
#include "engines/glarn/text/GlarnTextData.h"

#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace kesp::glarn {

using ledra::TextBox;
using ledra::TextTokenPtr;

GlarnTextData::GlarnTextData(std::shared_ptr<ledra::FontCache> fonts)
    : m_cache(std::move(fonts))
{
}

bool GlarnTextData::GetTextBoundingBox(const TextBox* box, QPointF& min, QPointF& max)
{
    return box && Layout(*box)->BoundingBox(min, max);
}

bool GlarnTextData::GetTextLines(const TextBox* box, std::vector<std::pair<QPointF, QPointF>>& segments)
{
    segments.clear();
    if (!box)
        return false;
    for (const auto& line : Layout(*box)->Lines())
        segments.emplace_back(QPointF(line.left, line.baseline), QPointF(line.left + line.width, line.baseline));
    return true;
}

// The token gives paragraph and position, and the placement then chooses between the two lines
// that share a wrap position. A null token, or one the layout has no end position for, gives
// false.
bool GlarnTextData::Caret(const GlarnTextLayout& layout, const ledra::TextToken* token, int placement, int& line,
                          int& position) const
{
    int paragraph = 0;
    if (!token || !layout.PositionAfter(token, paragraph, position))
        return false;
    line = layout.LineOf(paragraph, position, placement);
    return line >= 0;
}

// The inverse of Caret for a known line: feeding the token and placement back in leads to the same
// line, which a token alone could not do at a wrap.
void GlarnTextData::TokenAt(const GlarnTextLayout& layout, int line, int position, TextTokenPtr& token, int& placement)
{
    const auto& l = layout.Lines()[line];
    token = layout.TokenBefore(l.paragraph, position);
    // At a wrapped line's start the caret belongs to this line, after the previous line's last token.
    placement = position == l.start && l.index > 0 ? TextBox::CursorPlacement_NextLine : TextBox::CursorPlacement_After;
}

bool GlarnTextData::GetSelectedTriangleData(const TextBox* box, std::vector<QPointF>& points)
{
    points.clear();
    if (!box || !box->HasSelection())
        return false;
    const auto layout = Layout(*box);
    const TextTokenPtr first = box->SelectionStart(true);
    const TextTokenPtr last = box->SelectionEnd(true);
    int fromParagraph = 0;
    int from = 0;
    int toParagraph = 0;
    int to = 0;
    // The selection starts where the token before its first one ends, so a first token without a
    // predecessor, or one whose neighbours the layout does not know, gives false with no points.
    const TextTokenPtr before = first->Previous();
    if (!before || !layout->PositionAfter(before.get(), fromParagraph, from)
        || !layout->PositionAfter(last.get(), toParagraph, to))
        return false;
    if (first->IsParagraph()) {
        // A selected paragraph token is the line break before its paragraph.
        layout->PositionAfter(first.get(), fromParagraph, from);
    }
    for (const auto& line : layout->Lines()) {
        if (line.paragraph < fromParagraph || line.paragraph > toParagraph)
            continue;
        const int lineEnd = line.start + line.length;
        // Only the first and last paragraph are cut by the selection's ends. With a selection from
        // 3 to 12 in one paragraph, a line covering 0 to 8 gives 3 to 8 and the next, from 8 to
        // 15, gives 8 to 12.
        const int a = line.paragraph == fromParagraph ? std::max(from, line.start) : line.start;
        const int b = line.paragraph == toParagraph ? std::min(to, lineEnd) : lineEnd;
        if (a >= b && !(line.paragraph < toParagraph && a == b && line.length == 0))
            continue;
        const QTextLine qline = layout->Paragraph(line.paragraph).lineAt(line.index);
        // One rectangle per visual run: the selected characters' x ranges, merged where they touch.
        std::vector<std::pair<double, double>> spans;
        for (int p = a; p < b; ++p) {
            // The high surrogate before it has already covered the whole pair, as the next cursor
            // position lies behind both units.
            if (QChar(layout->Paragraph(line.paragraph).text().at(p)).isLowSurrogate())
                continue;
            const int next = layout->Paragraph(line.paragraph).nextCursorPosition(p, QTextLayout::SkipCharacters);
            double x0 = line.x + qline.cursorToX(p);
            double x1 = line.x + qline.cursorToX(std::min(next, lineEnd));
            if (next > lineEnd)
                x1 = line.left + line.width;
            // In right-to-left text the caret moves left as the position grows, so the ends are
            // put in rising order.
            if (x1 < x0)
                std::swap(x0, x1);
            // Half a pixel absorbs rounding between neighbours: 10 to 18 followed by 18.3 to 25
            // becomes one span from 10 to 25.
            if (!spans.empty() && std::abs(spans.back().second - x0) < 0.5)
                spans.back().second = x1;
            else
                spans.emplace_back(x0, x1);
        }
        for (const auto& s : spans) {
            const QPointF bl(s.first, line.Bottom());
            const QPointF br(s.second, line.Bottom());
            const QPointF tl(s.first, line.Top());
            const QPointF tr(s.second, line.Top());
            // Six points per span, both triangles counter-clockwise with y up.
            points.insert(points.end(), {bl, br, tr, bl, tr, tl});
        }
    }
    return true;
}

bool GlarnTextData::GetCursorPosition(const TextBox* box, const TextTokenPtr& token, QPointF& bottom, QPointF& top,
                                      int& direction, int placement)
{
    if (!box)
        return false;
    const auto layout = Layout(*box);
    int line = 0;
    int position = 0;
    if (!Caret(*layout, token.get(), placement, line, position))
        return false;
    const auto& l = layout->Lines()[line];
    const double x = layout->XOf(line, position);
    bottom = QPointF(x, l.Bottom());
    top = QPointF(x, l.Top());
    direction = layout->DirectionAt(l.paragraph, position);
    return true;
}

// The nearest line is taken even when the point lies above or below the text, so a click outside
// still finds a caret stop.
bool GlarnTextData::GetCursorToken(const TextBox* box, const QPointF& point, TextTokenPtr& token, int* placement)
{
    if (!box)
        return false;
    const auto layout = Layout(*box);
    const int line = layout->LineAtY(point.y());
    if (line < 0)
        return false;
    int where = 0;
    TokenAt(*layout, line, layout->PositionAt(line, point.x()), token, where);
    if (placement)
        *placement = where;
    return token != nullptr;
}

bool GlarnTextData::SelectText(const TextBox* box, const QPointF& from, const QPointF& to, TextTokenPtr& cursor,
                               TextTokenPtr& selectionStart, TextTokenPtr& selectionEnd)
{
    TextTokenPtr a;
    TextTokenPtr b;
    // The outputs are written only after both ends were found; a failed drag leaves the caller's
    // caret and selection as they were.
    if (!GetCursorToken(box, from, a) || !GetCursorToken(box, to, b))
        return false;
    cursor = b;
    selectionStart.reset();
    selectionEnd.reset();
    if (a == b)
        return true;
    // Dragging from after token 2 to after token 5 selects 3 to 5. Dragging back from 5 to 2
    // selects the same tokens, but the caret ends at 2.
    const int ia = box->Tokens().IndexOf(a);
    const int ib = box->Tokens().IndexOf(b);
    // The tokens after the earlier caret up to and including the later one.
    if (ia < ib) {
        selectionStart = a->Next();
        selectionEnd = b;
    } else {
        selectionStart = b->Next();
        selectionEnd = a;
    }
    return true;
}

bool GlarnTextData::SelectLine(const TextBox* box, const TextTokenPtr& token, TextTokenPtr& first, TextTokenPtr& last)
{
    if (!box)
        return false;
    const auto layout = Layout(*box);
    int line = 0;
    int position = 0;
    if (!Caret(*layout, token.get(), box->CursorPosition(), line, position))
        return false;
    const auto& l = layout->Lines()[line];
    const TextTokenPtr before = layout->TokenBefore(l.paragraph, l.start);
    first = before ? before->Next() : nullptr;
    last = layout->TokenBefore(l.paragraph, l.start + l.length);
    // An empty line is still a success: both tokens are null, so there is nothing to select.
    if (l.length == 0 || !first || first->IsParagraph()) {
        first = last = nullptr;
        return true;
    }
    return true;
}

bool GlarnTextData::GetCursor(const TextBox* box, int which, TextTokenPtr& token, int& placement)
{
    if (!box)
        return false;
    const auto layout = Layout(*box);
    int line = 0;
    int position = 0;
    if (!Caret(*layout, box->Cursor().get(), box->CursorPosition(), line, position))
        return false;
    const auto& lines = layout->Lines();
    const auto& l = lines[line];
    switch (which) {
    case 0: TokenAt(*layout, line, l.start, token, placement); return true;
    case 1:
        token = layout->TokenBefore(l.paragraph, l.start + l.length);
        // At a wrap the same position also starts the next line; this placement keeps the caret at
        // the end of its own line.
        placement = TextBox::CursorPlacement_After;
        return true;
    case 2:
    case 3: {
        const int target = which == 2 ? line - 1 : line + 1;
        // Going up from the first line or down from the last leaves the caret where it is and
        // still succeeds.
        if (target < 0 || std::size_t(target) >= lines.size()) {
            token = box->Cursor();
            placement = box->CursorPosition();
            return true;
        }
        const double x = layout->XOf(line, position);
        TokenAt(*layout, target, layout->PositionAt(target, x), token, placement);
        return true;
    }
    default: return false;
    }
}

int GlarnTextData::GetCursorParagraphDirection(const TextBox* box, const TextTokenPtr& token)
{
    if (!box)
        return 0;
    const auto layout = Layout(*box);
    int paragraph = 0;
    int position = 0;
    // Without a known token there is no paragraph to ask, so the box's own direction decides.
    if (!token || !layout->PositionAfter(token.get(), paragraph, position))
        return box->Direction() == TextBox::TextDirection_RightToLeft ? 1 : 0;
    return layout->IsRightToLeft(paragraph) ? 1 : 0;
}

ledra::TextTokenFormatPtr GlarnTextData::GetFormatForString(const ledra::TextTokenFormatPtr& format,
                                                            const std::wstring& text)
{
    if (!format)
        return format;
    // Control characters and separators need no glyph and must not rule out a font. If nothing
    // else remains, the test below passes at once and the given format is returned.
    std::vector<uint> codes;
    for (wchar_t c : text) {
        const char32_t code = static_cast<char32_t>(c);
        if (!IsCharacterParagraphSeparator(code) && code >= 0x20)
            codes.push_back(code);
    }
    const auto hasAll = [&](QFont font) {
        // With merging on, Qt would fill gaps from other fonts and the test would no longer speak
        // for this font alone.
        font.setStyleStrategy(QFont::NoFontMerging);
        const QFontMetrics metrics(font);
        return std::all_of(codes.begin(), codes.end(), [&](uint c) { return metrics.inFontUcs4(c); });
    };
    if (hasAll(GlarnTextLayout::FontOf(m_cache.Fonts(), format.get())))
        return format;
    const QStringList families = QFontDatabase().families();
    for (const QString& family : families) {
        QFont font(family);
        font.setPixelSize(std::max(1, format->Size()));
        if (!hasAll(font))
            continue;
        auto copy = format->Copy();
        copy->SetFamilyName(family.toStdWString());
        copy->SetFaceName(family.toStdWString());
        copy->SetFaceKey(L"");
        return copy;
    }
    // When no installed family has all the characters, the caller gets its own format back, not
    // null.
    return format;
}

bool GlarnTextData::IsCharacterParagraphSeparator(char32_t code)
{
    return code == 0x000A || code == 0x000D || code == 0x2028 || code == 0x2029;
}

} // namespace kesp::glarn
