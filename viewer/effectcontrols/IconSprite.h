#pragma once

#include <memory>
#include <vector>

namespace qvtl::gl {
class QvTexture;
}

namespace kesp::ui::viewer {

class ControlManager;
class TimelineProxy;

/// A textured square of the overlay (an icon) centred on a point in the view's device pixels,
/// origin at the bottom left: four vertices x, y, u, v drawn as a triangle strip with the
/// picture upright. Drawn inside the manager's overlay pass only. GUI thread.
class IconSprite {
public:
    /// A width x height quad around `centre`; half sizes are int(size x 0.5).
    IconSprite(int width, int height, const float centre[2], const std::shared_ptr<TimelineProxy>& proxy,
               const std::shared_ptr<ControlManager>& manager);

    /// The vertices, 4 floats each.
    const std::vector<float>& Vertices() const { return m_vertices; }
    /// Draws the texture on the quad, blended as premultiplied colour over what is drawn, with
    /// nearest-neighbour filtering, then leaves blending off and the texture's filters linear;
    /// nothing for an empty sprite or without a texture.
    void Draw(const std::shared_ptr<qvtl::gl::QvTexture>& texture) const;

private:
    std::shared_ptr<TimelineProxy> m_proxy;
    std::weak_ptr<ControlManager> m_manager;
    std::vector<float> m_vertices;
};

} // namespace kesp::ui::viewer
