#pragma once

#include "engines/glarn/text/GlarnTextLayout.h"

#include <QPointF>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kesp::glarn {

/// The document's text layout service: caret, selection, lines and hit tests of text boxes, all
/// read from the one cached layout the box's change count selects. Points are in the box plane
/// (pixels, y up, the origin at the layer's origin). Use it on the GUI thread.
class GlarnTextData {
public:
    explicit GlarnTextData(std::shared_ptr<ledra::FontCache> fonts);

    /// The laid-out lines from their start to their natural end, first top to last bottom
    /// (min.y below max.y); an empty point box answers its empty line at the origin. False for a
    /// null box.
    bool GetTextBoundingBox(const ledra::TextBox* box, QPointF& min, QPointF& max);
    /// One segment per laid-out line: its baseline from the line's start to its natural end.
    bool GetTextLines(const ledra::TextBox* box, std::vector<std::pair<QPointF, QPointF>>& segments);
    /// Two triangles per selected run of a line, line high.
    bool GetSelectedTriangleData(const ledra::TextBox* box, std::vector<QPointF>& points);
    /// The caret after the token: its bottom and top; direction 0 in text of one direction, else
    /// +1 or -1 by the caret's run. Placement 1 puts a caret at a wrap at the next line's start.
    bool GetCursorPosition(const ledra::TextBox* box, const ledra::TextTokenPtr& token, QPointF& bottom, QPointF& top,
                           int& direction, int placement = ledra::TextBox::CursorPlacement_After);
    /// The token the caret stands after at the grapheme boundary nearest to the point.
    bool GetCursorToken(const ledra::TextBox* box, const QPointF& point, ledra::TextTokenPtr& token,
                        int* placement = nullptr);
    /// The caret and selection a drag from one point to another makes: the caret at `to`, the
    /// tokens between the two selected (none when both meet at one caret stop).
    bool SelectText(const ledra::TextBox* box, const QPointF& from, const QPointF& to, ledra::TextTokenPtr& cursor,
                    ledra::TextTokenPtr& selectionStart, ledra::TextTokenPtr& selectionEnd);
    /// The first and last token of the laid-out line that holds the caret after `token`.
    bool SelectLine(const ledra::TextBox* box, const ledra::TextTokenPtr& token, ledra::TextTokenPtr& first,
                    ledra::TextTokenPtr& last);
    /// Where the caret goes from the box's caret: 0 its line's start, 1 its end, 2 the line
    /// above, 3 the line below (keeping its x).
    bool GetCursor(const ledra::TextBox* box, int line, ledra::TextTokenPtr& token, int& placement);
    /// 0 left to right, 1 right to left: the direction of the paragraph holding the token.
    int GetCursorParagraphDirection(const ledra::TextBox* box, const ledra::TextTokenPtr& token);
    /// The format when its font has every code point of the text, else a copy (fresh
    /// identifier) whose family is the first installed one that has them all.
    ledra::TextTokenFormatPtr GetFormatForString(const ledra::TextTokenFormatPtr& format, const std::wstring& text);
    static bool IsCharacterParagraphSeparator(char32_t code);
    /// The format new text is typed in.
    void SetCurrentTextTokenFormat(const ledra::TextTokenFormatPtr& format) { m_current = format; }
    const ledra::TextTokenFormatPtr& CurrentTextTokenFormat() const { return m_current; }

    /// The box's layout (made again only after the box changed).
    std::shared_ptr<const GlarnTextLayout> Layout(const ledra::TextBox& box) { return m_cache.Get(box); }
    std::uint64_t LayoutCount() const { return m_cache.LayoutCount(); }

private:
    /// The line and string position of the caret after a token, or false.
    bool Caret(const GlarnTextLayout& layout, const ledra::TextToken* token, int placement, int& line,
               int& position) const;
    /// The token and placement of a caret at a line's position.
    static void TokenAt(const GlarnTextLayout& layout, int line, int position, ledra::TextTokenPtr& token,
                        int& placement);

    GlarnTextLayoutCache m_cache;
    ledra::TextTokenFormatPtr m_current;
};

} // namespace kesp::glarn
