#pragma once

#include "engines/ledra/core/KespColor.h"
#include "qvtl/matl/QvPoint.h"

#include <memory>
#include <vector>

namespace kesp::ui::viewer {

class ControlManager;
class TimelineProxy;

/// Draws `count` interleaved vertices of the bound array buffer, each x, y, r, g, b, a (24 bytes):
/// position to attribute 0, colour to attribute 3, then switches both attributes off again. The
/// caller binds the program, the vertex array and the buffer. Every GL call is checked.
void DrawColorVertices(int count, unsigned int mode);
/// The same under its earlier name.
inline void DrawVertexColorArrays(int count, unsigned int mode) { DrawColorVertices(count, mode); }

// The overlay palette of the controls (components without colour-space conversion).
extern const ledra::KespColor OverlayWhite;
extern const ledra::KespColor OverlayRed;
extern const ledra::KespColor OverlayGreen;
extern const ledra::KespColor OverlayBlue;
extern const ledra::KespColor OverlaySelectionBlue;
extern const ledra::KespColor OverlayFaintWhite;
extern const ledra::KespColor OverlayLightRed;
extern const ledra::KespColor OverlayLightGreen;

/// Colours of the overlay palette as the batches take them.
struct OverlayRGBA {
    float r, g, b, a;
    static OverlayRGBA Of(const ledra::KespColor& colour);
};

/// How `LineBatch::Draw` draws.
struct LineStyle {
    /// Device pixels across the line.
    float lineWidth = 1.0f;
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    /// 1 GL_LINES, 2 GL_LINE_LOOP (3 GL_LINE_STRIP) through the wide-line program, 4
    /// GL_TRIANGLES (5, 6 strips and fans) through the plain colour program; other codes draw
    /// with whatever program is bound.
    int primitive = 1;
    /// 1: line smoothing on.
    int smooth = 0;
    /// 1: a dark pass (0.2, 0.2, 0.2, 0.8) half a device pixel left and down first.
    int shadow = 0;

    void SetColor(const ledra::KespColor& colour);
};

/// How `LineBatch::DrawFilled` draws.
struct FillStyle {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    /// Any GL primitive code.
    int primitive = 4;
    /// 1: the even vertices brighten from 0.4 of the colour at the start to full colour at the
    /// middle of the batch and back to 0.4 at its end; the odd ones keep the full colour.
    int fade = 0;

    void SetColor(const ledra::KespColor& colour);
};

/// Coloured 2D vertices in the view's device pixels (origin at the bottom left, y up) that a
/// control fills and then draws once in the overlay pass, blended over the rendered frame: as
/// lines of a width, or filled. The batch binds the manager's vertex array and uploads through
/// its vertex-buffer cache, so it draws only inside the manager's overlay pass with the view's
/// context current. It may be drawn more than once. GUI thread.
class LineBatch {
public:
    using Style = LineStyle;
    using FillStyle = viewer::FillStyle;

    LineBatch(const std::shared_ptr<TimelineProxy>& proxy, const std::shared_ptr<ControlManager>& manager);
    ~LineBatch();

    /// Appends (p.x, p.y) in black.
    void AddPoint(const qvtl::matl::QvPoint<2, float>& point);
    /// Appends a, then b.
    void AddSegment(const qvtl::matl::QvPoint<2, float>& a, const qvtl::matl::QvPoint<2, float>& b);
    /// The number of vertices.
    std::size_t Count() const { return m_vertices.size() / 6; }
    bool IsEmpty() const { return m_vertices.empty(); }
    /// The vertices, 6 floats each: x, y, r, g, b, a.
    const std::vector<float>& Vertices() const { return m_vertices; }

    /// Draws the vertices as the style's primitive in the style's colour with the pixel-centre
    /// projection (half a pixel up and right); nothing, and no GL call, for an empty batch.
    void Draw(const LineStyle& style);
    /// Draws the vertices with the plain colour program and the plain projection; nothing for
    /// an empty batch.
    void DrawFilled(const FillStyle& style);

private:
    void Colour(float r, float g, float b, float a);
    /// Uploads the vertices and draws them with the bound program.
    void UploadAndDraw(int primitive);
    /// Binds the program for a primitive of `Draw` with the matrix; 0 when none was bound.
    unsigned int SelectProgram(int primitive, const float matrix[16], float lineWidth, float width, float height);

    std::shared_ptr<TimelineProxy> m_proxy;
    std::weak_ptr<ControlManager> m_manager;
    std::vector<float> m_vertices;
};

} // namespace kesp::ui::viewer
