#pragma once

#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextTokenFormat.h"

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTextLayout>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class QPainter;

namespace kesp::ledra {
class FontCache;
} // namespace kesp::ledra

namespace kesp::glarn {

/// The laid-out text of one text box, in the box plane: pixels, y up, the origin at the
/// layer's origin. One `QTextLayout` per paragraph shapes, breaks and positions the text;
/// drawing, bounds, caret and hit tests all read these layouts.
///
/// Point text: a paragraph is one line, the first baseline at y = 0, the line's start, middle or
/// end at x = 0. Paragraph text: lines wrap within [MinX + left, MaxX - right indentation] from
/// MaxY - top indentation down, the block placed at the top, centre or bottom of
/// [MinY + bottom, MaxY - top indentation].
class GlarnTextLayout {
public:
    struct Line {
        int paragraph = 0;
        int index = 0; // within its paragraph's layout
        double x = 0; // plane x of Qt's line origin: add Qt's caret x to it
        double left = 0; // plane x of the line's text's left edge (alignment included)
        double alignRight = 0; // while laying out: the right edge a stretched line keeps, or NaN
        double baseline = 0; // plane y
        double ascent = 0;
        double descent = 0;
        double width = 0; // natural width
        int start = 0; // text positions in the paragraph's string
        int length = 0;
        bool drawn = true; // false for paragraph lines wholly below MinY
        double Top() const { return baseline + ascent; }
        double Bottom() const { return baseline - descent; }
    };

    /// One glyph run of one format on one line, positions in the plane with y down
    /// (x, -y), baseline shift applied.
    struct Run {
        QGlyphRun glyphs;
        ledra::TextTokenFormatPtr format;
        QFont font;
        int line = 0;
        bool preEdit = false;
    };

    /// Lays the box out. `fonts` may be null (families are then asked for by name).
    static std::shared_ptr<const GlarnTextLayout> Create(const ledra::TextBox& box,
                                                         const std::shared_ptr<ledra::FontCache>& fonts);
    /// The font a format lays text out with: its face, size x vertical scale in pixels, stretch
    /// (horizontal over vertical scale), letter spacing, capitalization, underline, strikethrough.
    static QFont FontOf(const std::shared_ptr<ledra::FontCache>& fonts, const ledra::TextTokenFormat* format);

    std::uint64_t ChangeCount() const { return m_changeCount; }
    const std::vector<Line>& Lines() const { return m_lines; }
    const std::vector<Run>& Runs() const { return m_runs; }
    bool IsPointText() const { return m_point; }
    /// How many paragraphs this layout took over from the box's previous layout.
    std::size_t TakenOverParagraphs() const { return m_takenOver; }

    /// The lines from their start to their natural end, first top to last bottom (y up).
    bool BoundingBox(QPointF& min, QPointF& max) const;
    /// Everything drawn: glyph ink, outlines, lines and background, in the plane (y up:
    /// `top()` is the smallest y). Empty when nothing is drawn.
    QRectF DrawBounds() const { return m_drawBounds; }
    /// Draws the text with the painter's coordinates in the plane with y down.
    void Draw(QPainter& painter) const;
    /// Draws the background alone (nothing without one), coordinates as `Draw`'s.
    void DrawBackground(QPainter& painter) const;
    bool HasBackground() const { return m_background; }
    /// The colour a run's glyphs are filled with, and an outline's (straight alpha).
    static QColor Colour(const Run& run);
    static QColor Colour(const ledra::TextTokenFormat::Outline& outline);
    /// Whether a run's outlines lie over its fill (else behind it).
    static bool OutlinesOver(const Run& run);
    /// How far an outline's stroke reaches from the glyph's edge, to each side: its size over or
    /// under the fill, half its size centred on the edge.
    static double OutlineReach(const Run& run, const ledra::TextTokenFormat::Outline& outline);
    /// A run's underline and strikethrough rectangles (plane, y down; empty when it has none).
    static void Decorations(const Run& run, QRectF& underline, QRectF& strikeOut);

    // Token positions.
    /// The paragraph and string position after the token (the paragraph token: its start);
    /// false for a token not in the box.
    bool PositionAfter(const ledra::TextToken* token, int& paragraph, int& position) const;
    /// The token the caret stands after at a string position of a paragraph.
    ledra::TextTokenPtr TokenBefore(int paragraph, int position) const;
    /// The line index (into `Lines`) of a paragraph position; at a wrap, placement 0 keeps the
    /// earlier line, 1 takes the next one.
    int LineOf(int paragraph, int position, int placement) const;
    /// Plane x of a position on a line.
    double XOf(int line, int position) const;
    /// The position nearest to plane x on a line (grapheme boundaries).
    int PositionAt(int line, double x) const;
    /// The line nearest to plane y.
    int LineAtY(double y) const;
    const QTextLayout& Paragraph(int paragraph) const { return *m_paragraphs[paragraph].layout; }
    int ParagraphCount() const { return static_cast<int>(m_paragraphs.size()); }
    /// 0 when a paragraph's characters run in one direction, else +1 (left to right) or -1 by
    /// the character before the position.
    int DirectionAt(int paragraph, int position) const;
    bool IsRightToLeft(int paragraph) const;
    ledra::TextTokenPtr ParagraphToken(int paragraph) const { return m_paragraphs[paragraph].token; }

private:
    friend class GlarnTextLayoutCache;

    /// What a run of one format is laid out and drawn with, beyond the format's identity.
    struct FormatKey {
        QFont font;
        double lineSpacing = 0;
        double baselineShift = 0;
        int size = 0;
        int script = 0;
        double outline = 0; // the widest outline
        bool operator==(const FormatKey& other) const
        {
            return font == other.font && lineSpacing == other.lineSpacing && baselineShift == other.baselineShift
                && size == other.size && script == other.script && outline == other.outline;
        }
    };

    struct ParagraphData {
        std::unique_ptr<QTextLayout> layout;
        ledra::TextTokenPtr token;
        std::vector<ledra::TextTokenPtr> tokenAt; // per string position: the token ending there
        std::vector<int> lines; // indices into m_lines
        bool mixed = false;
        bool rightToLeft = false;
        // What the paragraph was laid out from and where: a later layout of the same box takes
        // the paragraph over when all of it is unchanged.
        ledra::TextTokenFormatPtr paragraphFormat;
        int justification = 0;
        std::vector<FormatKey> keys; // one per format start
        double topStart = 0;
        double topEnd = 0;
        // Its horizontal room and spacing: the box's x edges, the paragraph's left, right and
        // first-line indentations, the space before and after it.
        std::array<double, 7> geometry{};
        double shift = 0; // the vertical alignment's shift its lines carry
        std::size_t lineOffset = 0;
        // Its glyph runs (line indices into m_lines) and their ink, before outlines (y down).
        std::vector<Run> runs;
        bool collected = false;
        QRectF ink;
        double outline = 0;
    };

    /// Lays the box out, taking over from `previous` (a layout of the same box that nothing
    /// else holds, left in pieces) the paragraphs that did not change.
    static std::shared_ptr<const GlarnTextLayout> Create(const ledra::TextBox& box,
                                                         const std::shared_ptr<ledra::FontCache>& fonts,
                                                         GlarnTextLayout* previous);
    void Build(const ledra::TextBox& box, const std::shared_ptr<ledra::FontCache>& fonts, GlarnTextLayout* previous);
    /// Whether paragraph `p` of `previous`, laid out from the tokens from `paragraph` (null when
    /// the text starts without one) up to `end`, is what this layout would make of them.
    bool CanTakeOver(const GlarnTextLayout& previous, std::size_t p, const ledra::TextTokenPtr& paragraph,
                     const ledra::TextTokenPtr& first, const ledra::TextToken* end, double top,
                     const std::function<ledra::TextTokenFormatPtr(const ledra::TextTokenFormatPtr&)>& formatOf,
                     const std::function<FormatKey(const ledra::TextTokenFormatPtr&)>& keyOf) const;
    void CollectRuns(std::size_t paragraph);

    std::uint64_t m_changeCount = 0;
    bool m_point = true;
    bool m_rightToLeft = false;
    bool m_hasPreEdit = false;
    std::size_t m_takenOver = 0;
    std::vector<ParagraphData> m_paragraphs;
    std::vector<Line> m_lines;
    std::vector<Run> m_runs;
    std::unordered_map<const ledra::TextToken*, std::pair<int, int>> m_after;
    std::vector<std::vector<std::pair<int, ledra::TextTokenFormatPtr>>> m_formatStarts;
    QRectF m_drawBounds;
    // Background
    bool m_background = false;
    QRectF m_backgroundRect;
    QColor m_backgroundColor;
    double m_backgroundRadius = 0;
};

/// Layouts kept per box and change count: a box is laid out again only after it changed.
/// Safe to use from one thread at a time per cache.
class GlarnTextLayoutCache {
public:
    explicit GlarnTextLayoutCache(std::shared_ptr<ledra::FontCache> fonts);
    std::shared_ptr<const GlarnTextLayout> Get(const ledra::TextBox& box);
    /// How many layouts this cache has made.
    std::uint64_t LayoutCount() const { return m_layouts; }
    const std::shared_ptr<ledra::FontCache>& Fonts() const { return m_fonts; }

private:
    struct Entry {
        const ledra::TextBox* box = nullptr;
        std::shared_ptr<const GlarnTextLayout> layout;
        std::uint64_t used = 0;
    };
    std::shared_ptr<ledra::FontCache> m_fonts;
    std::unordered_map<qvtl::QvID, Entry, qvtl::QvID::Hash> m_entries;
    std::uint64_t m_layouts = 0;
    std::uint64_t m_clock = 0;
    std::mutex m_mutex;
};

} // namespace kesp::glarn
