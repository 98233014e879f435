#pragma once

#include "engines/glarn/render/LayerCompositor.h"
#include "engines/glarn/render/LightingShader.h"
#include "qvtl/matl/QvMatrix.h"

#include <array>
#include <vector>

namespace kesp::glarn {

/// The depth maps lights cast shadows with: layers of one texture array of side x side texels,
/// each holding, per texel, the distance along its view of the nearest caster seen from the
/// light (a spot's perspective over its cone, six faces of a cube for a point light, an
/// orthographic box over the casters for a directional light). Casters are drawn where their
/// texels' alpha is 0.5 or more. Needs the context it was made in current.
class ShadowMaps {
public:
    ShadowMaps() = default;
    ~ShadowMaps();
    ShadowMaps(const ShadowMaps&) = delete;
    ShadowMaps& operator=(const ShadowMaps&) = delete;

    using Matrix4d = qvtl::matl::QvMatrix<4, 4, double>;

    /// A caster's surface: a quad of content (the unit quad placed by `worldFromQuad`) or a
    /// mesh's triangles (placed by `world`, of straight alpha `alpha`).
    struct Caster {
        const LayerCompositor::Source* source = nullptr;
        Matrix4d worldFromQuad;
        unsigned int vertices = 0;
        unsigned int triangles = 0;
        int triangleIndices = 0;
        float alpha = 1.0f;
        /// World corners of what it covers (for a directional light's box).
        std::vector<std::array<double, 3>> corners;
    };

    /// Makes the maps of every light in `lights` whose `castsShadows` is set (at most as many as
    /// there are layers), filling the lights' shadow fields and `shadows` (the texture, side and
    /// each layer's matrices). False when no light casts or nothing casts. Leaves the frame
    /// buffer unbound.
    bool Build(std::vector<SceneLight>& lights, const std::vector<Caster>& casters, int side, SceneShadows& shadows);

private:
    void EnsurePrograms();
    void EnsureTexture(int side, int layers);
    void DrawLayer(int layer, const Matrix4d& clip, const Matrix4d& view, const std::vector<Caster>& casters);

    unsigned int m_quadProgram = 0;
    unsigned int m_meshProgram = 0;
    unsigned int m_frameBuffer = 0;
    unsigned int m_depth = 0;
    unsigned int m_texture = 0;
    unsigned int m_vertexArray = 0;
    unsigned int m_quad = 0;
    int m_side = 0;
    int m_layers = 0;
};

} // namespace kesp::glarn
