#pragma once

#include <array>
#include <memory>
#include <utility>

namespace qvtl::gl {
class QvTexture;
}

namespace kesp::glarn {

/// The texture a render draws into, and the part of it the last render filled: a timeline of
/// width x height rendered at downsample d fills (width / d) x (height / d) texels from the
/// texture's origin (row 0 at the bottom, as OpenGL keeps it).
class GlarnCanvas {
public:
    /// A canvas on a texture the caller owns; renders never reallocate it.
    static std::shared_ptr<GlarnCanvas> Create(const std::shared_ptr<qvtl::gl::QvTexture>& texture);
    /// A canvas with a texture of its own of that size and bit depth (1000, 1001, 1002), grown by
    /// `Update` when a render needs more, but never beyond the largest texture: a larger timeline
    /// is rendered squeezed into it (`TopRight` reports the part filled). Needs a current context.
    static std::shared_ptr<GlarnCanvas> Create(int width, int height, int bitDepth);

    /// Sets the timeline size and downsample of the next render; a canvas of its own gets a
    /// larger texture when the filled part would not fit.
    void Update(int width, int height, int downsample);

    int AssetWidth() const { return m_width; }
    int AssetHeight() const { return m_height; }
    int Downsample() const { return m_downsample; }
    /// The far corner of the filled part, in texels: (width / d, height / d), clamped to the texture.
    std::array<int, 2> TopRight() const;
    int BitDepth() const { return m_bitDepth; }
    /// The pixels the last render filled: `TopRight`'s width and height (0 without a texture).
    int ContentWidth() const { return TopRight()[0]; }
    int ContentHeight() const { return TopRight()[1]; }
    /// Binds the texture to GL_TEXTURE_2D of texture unit 0 (the current context's), for drawing
    /// the canvas; `UnBind` binds none there again.
    void Bind() const;
    void UnBind() const;
    const std::shared_ptr<qvtl::gl::QvTexture>& Texture() const { return m_texture; }
    /// Shows `texture` from now on instead of the one the canvas had (a texture of the same size
    /// and format, which the caller may share with others); the timeline size, downsample and
    /// whether the canvas grows its texture stay.
    void SetTexture(std::shared_ptr<qvtl::gl::QvTexture> texture) { m_texture = std::move(texture); }

    /// The internal format of a bit-depth code (RGBA8 for unknown codes).
    static int InternalFormatOf(int bitDepth);

private:
    GlarnCanvas() = default;

    std::shared_ptr<qvtl::gl::QvTexture> m_texture;
    bool m_owned = false;
    int m_width = 0;
    int m_height = 0;
    int m_downsample = 1;
    int m_bitDepth = 1000;
};

} // namespace kesp::glarn
