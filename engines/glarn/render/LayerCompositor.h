#pragma once

#include "engines/glarn/render/LightingShader.h"
#include "qvtl/matl/QvMatrix.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qvtl::gl {
class QvFrameBuffer;
class QvTexture;
} // namespace qvtl::gl

namespace kesp::glarn {

/// Draws one layer's content (a flat colour or a premultiplied texture) as a unit quad placed
/// by a matrix into the bound canvas, composited by one of the twenty blend modes. Normal
/// blending uses the fixed-function blend; the other modes read a copy of the backdrop. Edges are
/// smooth: a pixel that an edge crosses takes the share of it that the quad covers.
/// Needs the context it was made in current.
class LayerCompositor {
public:
    LayerCompositor();
    ~LayerCompositor();
    LayerCompositor(const LayerCompositor&) = delete;
    LayerCompositor& operator=(const LayerCompositor&) = delete;

    struct Source {
        /// Premultiplied colour of a flat layer, used when `texture` is null.
        std::array<float, 4> colour{0, 0, 0, 0};
        std::shared_ptr<qvtl::gl::QvTexture> texture;
        /// The part of the texture the quad shows (texture coordinates of its far corner).
        std::array<float, 2> extent{1.0f, 1.0f};
        /// True when the texture's first row is the content's top (images); false for
        /// textures rendered by OpenGL (first row at the bottom).
        bool topDown = true;
        bool linearFilter = true;
        /// True when every texel of the texture has alpha one (decoded opaque video).
        bool opaque = false;
        /// The bytes the texture was filled from, when the caller keeps them for the frame:
        /// four 8-bit channels a texel in `texelFormat` (as uploaded), the texture's rows in its
        /// order, `texelRowBytes` apart. A copy of an opaque picture then writes them into the
        /// canvas instead of copying them out of the texture.
        std::shared_ptr<const unsigned char> texels;
        int texelRowBytes = 0;
        unsigned int texelFormat = 0;
    };

    using Light = SceneLight;
    using Lighting = SceneLighting;

    /// Binds `canvas` as the target with a viewport of `viewport` texels.
    void BindCanvas(const std::shared_ptr<qvtl::gl::QvTexture>& canvas, const std::array<int, 2>& viewport);
    void ReleaseCanvas();
    /// Clears the viewport to a straight colour (stored premultiplied).
    void Clear(const std::array<float, 4>& straight);
    /// Whether the following draws blend in linear light: the canvas keeps colours on the sRGB
    /// curve, and each draw takes source and backdrop off it, blends and puts the result back.
    void SetLinearLight(bool linear) { m_linear = linear; }
    bool LinearLight() const { return m_linear; }

    /// Draws the unit quad (-0.5..0.5 on x and y) through `clipFromQuad` into the bound canvas.
    /// `mask` (coverage in red, over the quad, first row at the top) multiplies the source when given. `clampHigh`
    /// limits additions to 1 (integer canvases). `frame` seeds dissolve.
    /// With `lighting`, the content's straight colour is first lit and fogged by it.
    void Draw(const Source& source, const qvtl::matl::QvMatrix<4, 4, float>& clipFromQuad, float opacity, int blendMode,
              const std::shared_ptr<qvtl::gl::QvTexture>& mask, bool clampHigh, int frame,
              const Lighting* lighting = nullptr);

    /// One quad of a run drawn by `DrawQuads`: its matrix, its opacity and, for a flat source,
    /// its own premultiplied colour.
    struct Quad {
        qvtl::matl::QvMatrix<4, 4, float> clipFromQuad;
        float opacity = 1.0f;
        std::array<float, 4> colour{0, 0, 0, 0};
    };
    /// Draws `quads` in their order, each as `Draw` would with `source` (its colour taken from the
    /// quad when the source has no texture) and no mask or lighting. Under normal blending in
    /// the canvas's own light the run goes in one upload and one draw; otherwise quad by quad,
    /// since each reads the backdrop the one before left.
    void DrawQuads(const Source& source, const std::vector<Quad>& quads, int blendMode, bool clampHigh, int frame);

    /// How far (in fractions of the unit quad, per axis) a quad drawn through `clipFromQuad` into
    /// `viewport` pixels is grown so that the pixels its edges cross are drawn, each with the share
    /// it covers: a pixel and a half on screen along the shorter of the two opposite sides, at most
    /// the quad's own size; none when a corner lies behind the eye.
    static std::array<float, 2> EdgeGrowth(const qvtl::matl::QvMatrix<4, 4, float>& clipFromQuad,
                                           const std::array<int, 2>& viewport);
    /// The viewport pixels (x, y from the bottom left, width, height) that a flat, upright quad
    /// drawn through `clipFromQuad` covers whole, each at least two pixels inside every edge, so
    /// that no edge share there can be below one; an empty rectangle for a quad seen in
    /// perspective or turned, or one with too few such pixels to be worth drawing apart.
    static std::array<int, 4> WholeInterior(const qvtl::matl::QvMatrix<4, 4, float>& clipFromQuad,
                                            const std::array<int, 2>& viewport);

private:
    /// Makes (once) and selects the program of that blend mode, source kind, mask use, the
    /// current colour space and, with `lighting`, the shape of its light set.
    /// Without `edgeShares` the program takes every pixel whole (for the pixels of
    /// `WholeInterior`, where the shares are one).
    void EnsureProgram(int blendMode, bool useImage, bool useMask, const Lighting* lighting, bool quadRun = false,
                       bool edgeShares = true);
    void SetLighting(const Lighting& lighting);
    void CopyBackdrop();
    /// Draws `count` vertices from `first` of the parts in m_partVertices (uploaded when `first`
    /// is zero) with the selected program.
    void DrawParts(int first, int count);
    bool CopyTexelOnPixel(const Source& source, const qvtl::matl::QvMatrix<4, 4, float>& clipFromQuad);

    unsigned int m_program = 0;
    unsigned int m_vertexArray = 0;
    unsigned int m_buffer = 0;
    /// The parts of one quad drawn apart (see Draw): their corners on the unit square.
    unsigned int m_partArray = 0;
    unsigned int m_partBuffer = 0;
    std::vector<float> m_partVertices;
    unsigned int m_runArray = 0;
    unsigned int m_runBuffer = 0;
    /// Bytes the run buffer's store holds: it only grows, so that runs of about the same size
    /// from frame to frame fill the same store instead of a new one each.
    std::size_t m_runBufferBytes = 0;
    std::vector<float> m_runVertices;
    /// Rows of a picture turned over for writing into the canvas.
    std::vector<unsigned char> m_turnedRows;
    std::shared_ptr<qvtl::gl::QvFrameBuffer> m_frameBuffer;
    std::shared_ptr<qvtl::gl::QvTexture> m_canvas;
    std::shared_ptr<qvtl::gl::QvTexture> m_backdrop;
    std::array<int, 2> m_viewport{0, 0};
    bool m_linear = false;
    struct Locations {
        int matrix = -1, useImage = -1, colour = -1, image = -1, extent = -1, topDown = -1, opacity = -1, blend = -1,
            backdrop = -1, useMask = -1, mask = -1, clampHigh = -1, frame = -1, grow = -1;
        int world = -1, normal = -1;
        LightingUniforms lighting;
    } m_at;
    /// By the key of the switches and the lighting's defines.
    std::map<std::pair<int, std::string>, std::pair<unsigned int, Locations>> m_programs;
};

} // namespace kesp::glarn
