#pragma once

#include "qvtl/matl/QvPoint.h"

#include <memory>
#include <vector>

namespace kesp::ui::viewer {

class ControlManager;
class TimelineProxy;

/// Draws `count` interleaved vertices of the bound array buffer, each x, y, r, g, b, a (24 bytes):
/// position to attribute 0, colour to attribute 3. The caller binds the program, the vertex array
/// and the buffer. Every GL call is checked.
void DrawVertexColorArrays(int count, unsigned int mode);

/// 2D vertices in the view's device pixels (x right, y up) drawn in one call with the view's
/// vertex cache: outlines through the wide-line program, other primitives and fills through the
/// plain colour program, blended over what is drawn. Used from the control paint pass with the
/// shared context current and a vertex array bound. GUI thread.
class LineBatch {
public:
    struct Style {
        float lineWidth = 1.0f;
        float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
        /// GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP, GL_POINTS, ...
        unsigned int primitive = 0x0001;
        bool smooth = false;
        /// A dark pass half a pixel away first.
        bool shadow = false;
    };
    struct FillStyle {
        float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
        /// GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, ...
        unsigned int primitive = 0x0004;
        /// Even vertices darken from the ends towards full colour at the middle of the list.
        bool shading = false;
    };

    LineBatch(const std::shared_ptr<TimelineProxy>& proxy, const std::shared_ptr<ControlManager>& manager);
    ~LineBatch();

    void AddPoint(const qvtl::matl::QvPoint<2, float>& point);
    std::size_t Count() const { return m_points.size(); }
    /// Nothing for an empty batch.
    void Draw(const Style& style);
    void DrawFilled(const FillStyle& style);

private:
    void DrawPass(const std::vector<float>& vertices, unsigned int primitive, bool wide, float lineWidth, float offset);

    std::weak_ptr<TimelineProxy> m_proxy;
    std::weak_ptr<ControlManager> m_manager;
    std::vector<qvtl::matl::QvPoint<2, float>> m_points;
};

} // namespace kesp::ui::viewer
