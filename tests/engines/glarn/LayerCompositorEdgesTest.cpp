// The compositor's quads against shares worked out here: each pixel of the canvas takes the
// colour over the backdrop by the share of the pixel the quad covers, once, for upright quads
// with edges on and between pixel edges, mirrored ones, ones past the canvas's edges, turned
// ones, opaque and half-opaque colours and an opaque picture.
#include <GL/glew.h>

#include "support/GLTestContext.h"

#include "engines/glarn/render/LayerCompositor.h"
#include "qvtl/gl/QvTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using kesp::glarn::LayerCompositor;
using Matrix = qvtl::matl::QvMatrix<4, 4, float>;

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr double kPi = 3.14159265358979323846;
/// The backdrop, straight and opaque.
constexpr std::array<float, 4> kBackdrop{0.12f, 0.2f, 0.4f, 1.0f};

/// A rectangle of `width` x `height` pixels centred on (cx, cy) (pixels from the bottom left),
/// turned by `degrees` anticlockwise, its unit x axis reversed when `mirrored`.
struct Placement {
    double cx, cy, width, height, degrees = 0;
    bool mirrored = false;
};

Matrix ClipFromQuad(const Placement& p)
{
    const double a = p.degrees * kPi / 180.0;
    const double sx = p.mirrored ? -p.width : p.width;
    Matrix m;
    // Unit x and y axes in pixels, then in clip units.
    m(0, 0) = float(std::cos(a) * sx * 2.0 / kWidth);
    m(1, 0) = float(std::sin(a) * sx * 2.0 / kHeight);
    m(0, 1) = float(-std::sin(a) * p.height * 2.0 / kWidth);
    m(1, 1) = float(std::cos(a) * p.height * 2.0 / kHeight);
    m(2, 2) = 0.0f;
    m(0, 3) = float(p.cx * 2.0 / kWidth - 1.0);
    m(1, 3) = float(p.cy * 2.0 / kHeight - 1.0);
    return m;
}

/// The share of pixel (px, py) inside the placed rectangle: for an upright one the overlap of
/// the pixel with it on each axis, multiplied; for a turned one counted on 32 x 32 points.
double Share(const Placement& p, int px, int py)
{
    if (p.degrees == 0) {
        const auto overlap = [](double from, double to, int pixel) {
            return std::clamp(std::min(to, pixel + 1.0) - std::max(from, double(pixel)), 0.0, 1.0);
        };
        return overlap(p.cx - p.width / 2, p.cx + p.width / 2, px)
            * overlap(p.cy - p.height / 2, p.cy + p.height / 2, py);
    }
    const double a = p.degrees * kPi / 180.0;
    constexpr int kSteps = 32;
    int in = 0;
    for (int sy = 0; sy < kSteps; ++sy) {
        for (int sx = 0; sx < kSteps; ++sx) {
            const double x = px + (sx + 0.5) / kSteps - p.cx;
            const double y = py + (sy + 0.5) / kSteps - p.cy;
            const double u = std::cos(a) * x + std::sin(a) * y;
            const double v = -std::sin(a) * x + std::cos(a) * y;
            in += std::abs(u) <= p.width / 2 && std::abs(v) <= p.height / 2 ? 1 : 0;
        }
    }
    return double(in) / (kSteps * kSteps);
}

struct Case {
    const char* name;
    Placement placement;
    /// Premultiplied colour of the plane (or of every texel of its picture).
    std::array<float, 4> colour;
    float opacity = 1.0f;
    bool picture = false;
};

std::vector<std::uint8_t> ReadCanvas(const qvtl::gl::QvTexture& canvas)
{
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
    glBindTexture(GL_TEXTURE_2D, canvas.Name());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

/// An 8 x 8 opaque picture of one premultiplied colour.
std::shared_ptr<qvtl::gl::QvTexture> PictureOf(const std::array<float, 4>& colour)
{
    auto texture = std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE);
    std::vector<std::uint8_t> texels(8 * 8 * 4);
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = std::uint8_t(std::lround(colour[i % 4] * 255.0f));
    glBindTexture(GL_TEXTURE_2D, texture->Name());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

} // namespace

TEST(LayerCompositorEdges, EveryPixelTakesItsShareOnce)
{
    zdtest::SharedGLContext();
    const std::array<float, 4> red{1.0f, 0.0f, 0.0f, 1.0f};
    const std::array<float, 4> halfGreen{0.0f, 0.45f, 0.0f, 0.5f};
    const std::array<float, 4> leaf{0.2f, 0.8f, 0.4f, 1.0f}; // steps of 1/255 apart: 51, 204, 102
    const Case cases[] = {
        {"opaque, edges on pixel edges", {40, 27.5, 60, 45}, red},
        {"opaque, edges between pixel edges", {40.45, 28.025, 60.3, 45.55}, red},
        {"half-opaque, edges on pixel edges", {40, 27.5, 60, 45}, halfGreen},
        {"half-opaque, edges between pixel edges", {40.45, 28.025, 60.3, 45.55}, halfGreen},
        {"opaque at half strength, edges on pixel edges", {40, 27.5, 60, 45}, red, 0.5f},
        {"opaque, past the left and top edges, on pixel edges", {10, 55, 60, 50}, red},
        {"opaque, past the left and top edges, between pixel edges", {10.125, 55.375, 60.5, 50.25}, red},
        {"half-opaque, past the right and bottom edges", {80.3, 5.6, 50.2, 40.7}, halfGreen},
        {"mirrored, edges between pixel edges", {47.7, 31.2, 70.6, 40.9, 0, true}, halfGreen},
        {"mirrored, edges on pixel edges", {47, 31, 70, 40, 0, true}, red},
        {"turned by 30 degrees, opaque", {48, 32, 50, 30, 30}, red},
        {"turned by 30 degrees, half-opaque", {48, 32, 50, 30, 30}, halfGreen},
        {"opaque picture, edges on pixel edges", {40, 27.5, 60, 45}, leaf, 1.0f, true},
        {"opaque picture, edges between pixel edges", {40.45, 28.025, 60.3, 45.55}, leaf, 1.0f, true},
        {"covering the whole canvas", {48, 32, 96, 64}, red},
        {"covering the whole canvas and more, between pixel edges", {48.3, 31.6, 100.2, 70.1}, halfGreen},
    };
    auto canvas =
        std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE);
    LayerCompositor compositor;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerCompositor::Source source;
        if (c.picture) {
            source.texture = PictureOf(c.colour);
            source.opaque = true;
        } else {
            source.colour = c.colour;
        }
        compositor.BindCanvas(canvas, {kWidth, kHeight});
        compositor.Clear(kBackdrop);
        compositor.Draw(source, ClipFromQuad(c.placement), c.opacity, 0, nullptr, true, 0);
        compositor.ReleaseCanvas();
        const auto pixels = ReadCanvas(*canvas);
        // The edge shares of a turned quad fall off over a pixel across each edge, which is not
        // the covered area exactly; elsewhere, and for upright quads everywhere, they are.
        const bool turned = c.placement.degrees != 0;
        int wrong = 0;
        double drawn = 0;
        double area = 0;
        for (int py = 0; py < kHeight; ++py) {
            for (int px = 0; px < kWidth; ++px) {
                const double share = Share(c.placement, px, py);
                const double a = share * c.colour[3] * c.opacity;
                const auto* p = &pixels[(std::size_t(py) * kWidth + px) * 4];
                const bool edge = share > 0.0 && share < 1.0;
                const double slack = turned && edge ? 0.2 : 1.5 / 255.0;
                for (int i = 0; i < 4; ++i) {
                    const double backdrop = i < 3 ? kBackdrop[std::size_t(i)] * kBackdrop[3] : kBackdrop[3];
                    const double expected = c.colour[std::size_t(i)] * share * c.opacity + backdrop * (1.0 - a);
                    if (std::abs(p[i] / 255.0 - expected) > slack && ++wrong <= 5)
                        ADD_FAILURE() << "pixel " << px << ", " << py << " channel " << i << ": " << int(p[i])
                                      << " against " << expected * 255.0 << " (share " << share << ")";
                }
                // How much of the plane's colour the pixel took, from the channel it changes most.
                double full = 0;
                double backdrop = 0;
                int channel = 0;
                for (int i = 0; i < 3; ++i) {
                    const double b = kBackdrop[std::size_t(i)];
                    const double f = c.colour[std::size_t(i)] * c.opacity + b * (1.0 - c.colour[3] * c.opacity);
                    if (std::abs(f - b) > std::abs(full - backdrop)) {
                        full = f;
                        backdrop = b;
                        channel = i;
                    }
                }
                // Against the stored bytes of the backdrop and of the whole colour.
                const double b8 = std::round(backdrop * 255.0);
                const double f8 = std::round(full * 255.0);
                drawn += (p[channel] - b8) / (f8 - b8);
                area += share;
            }
        }
        EXPECT_EQ(wrong, 0);
        // No pixel is left out or drawn twice: the shares taken add up to the covered area.
        EXPECT_NEAR(drawn, area, 0.005 * area + 2.0);
    }
}
