// What the drawing benchmarks share: ten 1080p pictures, the places and opacities of their
// layers, a clock that keeps each benchmark's rate for the closing comparison, and the bare
// OpenGL program the renderer is measured against.
#pragma once

#include "bench/support/BareProgram.h"
#include "qvtl/matl/QvPoint.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zdbench {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kLayers = 10;

/// Ten 1080p pictures of different patterns, written once into a temporary folder.
const std::vector<QString>& TenPictures();

/// Where layer `i` of the ten sits, and how opaque it is.
qvtl::matl::QvPoint<3, float> LayerOffset(int i);
float LayerOpacity(int i);

/// The vertex array of a unit quad (-0.5 .. 0.5, two floats a corner at location 0, a triangle
/// strip) and its buffer, made in the current context; the vertex array stays bound.
void MakeBareUnitQuad(GLuint& vertexArray, GLuint& buffer);
/// The clip matrix of a picture covering a flat width x height canvas with its centre at (x, y)
/// of the canvas (origin at its centre, +y up).
std::vector<float> BareCanvasPlacement(int width, int height, double x, double y);

/// Times a benchmark's loop with a clock of our own and, when it ends, stores the rate reached
/// (`perIteration` frames an iteration) under `name` in `rates`.
class RateClock {
public:
    RateClock(benchmark::State& state, std::map<std::string, double>& rates, std::string name,
              double perIteration = 1.0);
    ~RateClock();
    RateClock(const RateClock&) = delete;
    RateClock& operator=(const RateClock&) = delete;

private:
    benchmark::State& m_state;
    std::map<std::string, double>& m_rates;
    std::string m_name;
    double m_perIteration;
    std::chrono::steady_clock::time_point m_start;
};

/// The bare baseline of the ten-layer composite: the same ten textures, matrices and blending
/// drawn by a program of its own into a 1080p frame buffer, cleared first, read back and
/// finished. Needs a current OpenGL 3.3 context for its whole life.
class BareTenTexturedQuads {
public:
    BareTenTexturedQuads();
    ~BareTenTexturedQuads();
    BareTenTexturedQuads(const BareTenTexturedQuads&) = delete;
    BareTenTexturedQuads& operator=(const BareTenTexturedQuads&) = delete;

    /// One frame: clear, ten blended quads, read-back into `Pixels()`, finish.
    void Draw();
    const std::vector<std::uint8_t>& Pixels() const { return m_pixels; }

private:
    GLuint m_program = 0;
    std::vector<GLuint> m_textures;
    GLuint m_target = 0;
    GLuint m_frameBuffer = 0;
    GLuint m_vertexArray = 0;
    GLuint m_buffer = 0;
    std::vector<std::vector<float>> m_matrices;
    std::vector<std::uint8_t> m_pixels;
    GLint m_matrixLocation = -1;
    GLint m_opacityLocation = -1;
};

} // namespace zdbench
