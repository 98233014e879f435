/*
 * Writes ten patterned PNG files and draws them as blended quads with plain OpenGL calls, as a
 * baseline frame to measure against. The first request for the pictures creates them. The
 * constructor of BareTenTexturedQuads loads them into textures and works out one matrix a layer
 * from LayerOffset, so that Draw only sets state, draws and reads back. RateClock stands apart
 * from the drawing: it turns the time between its construction and its destruction into a rate.
 */
#include "TenLayerScene.h"

#include "engines/glarn/view/GlarnCamera.h"
#include "qvtl/matl/QvMatrix.h"

#include <QImage>
#include <QTemporaryDir>

namespace zdbench {

const std::vector<QString>& TenPictures()
{
    // Declared before `paths` so that the folder exists when the pictures are written; its
    // destructor removes the files when the program's statics are destroyed.
    static QTemporaryDir folder;
    static const std::vector<QString> paths = [] {
        std::vector<QString> result;
        for (int i = 0; i < kLayers; ++i) {
            QImage image(kWidth, kHeight, QImage::Format_RGB32);
            for (int y = 0; y < kHeight; ++y) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                // Each channel wraps at 256, and the picture number shifts red and green: at x =
                // 5, y = 2 picture 0 gets (5, 6, 7) and picture 1 gets (25, 7, 7).
                for (int x = 0; x < kWidth; ++x)
                    row[x] = qRgb((x + i * 20) & 255, (y * 3 + i) & 255, (x ^ y) & 255);
            }
            result.push_back(folder.filePath(QString("picture%1.png").arg(i)));
            image.save(result.back());
        }
        return result;
    }();
    return paths;
}

qvtl::matl::QvPoint<3, float> LayerOffset(int i) { return {float(i * 13 - 60), float(i * 7 - 30), 0}; }
float LayerOpacity(int i) { return 0.1f * float(i + 1); }

RateClock::RateClock(benchmark::State& state, std::map<std::string, double>& rates, std::string name,
                     double perIteration)
    : m_state(state)
    , m_rates(rates)
    , m_name(std::move(name))
    , m_perIteration(perIteration)
    , m_start(std::chrono::steady_clock::now())
{
}

RateClock::~RateClock()
{
    // 200 iterations of one frame in 2 seconds store 100. Nothing is stored when no iteration ran,
    // and a later clock with the same name replaces the earlier figure.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    if (seconds > 0 && m_state.iterations() > 0)
        m_rates[m_name] = double(m_state.iterations()) * m_perIteration / seconds;
}

namespace {

// The v coordinate is turned over: the quad's top edge, y = 0.5, samples v = 0, the first row
// uploaded and so the top of the picture.
const char* const kBareVertex = R"(#version 330 core
layout(location = 0) in vec2 in_Position;
uniform mat4 uMatrix;
out vec2 vUv;
void main() { vUv = vec2(in_Position.x + 0.5, 0.5 - in_Position.y); gl_Position = uMatrix * vec4(in_Position, 0.0, 1.0); }
)";
const char* const kBareFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
uniform float uOpacity;
out vec4 fragColour;
void main() { fragColour = texture(uImage, vUv) * uOpacity; }
)";

} // namespace

void MakeBareUnitQuad(GLuint& vertexArray, GLuint& buffer)
{
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &buffer);
    const float quad[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The attribute remembers the buffer bound at this moment, so the buffer must be bound first;
    // the null pointer means offset 0 within it.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
}

std::vector<float> BareCanvasPlacement(int width, int height, double x, double y)
{
    auto m = kesp::glarn::GlarnCamera::FlatClipEyeMatrix(width, height, 1.0);
    qvtl::matl::QvMatrix<4, 4, double> place;
    place(0, 0) = width;
    place(1, 1) = height;
    place(0, 3) = x;
    place(1, 3) = y;
    m *= place;
    std::vector<float> f(16);
    for (int k = 0; k < 16; ++k)
        f[static_cast<std::size_t>(k)] = static_cast<float>(m[k]);
    return f;
}

BareTenTexturedQuads::BareTenTexturedQuads()
    : m_textures(kLayers)
    , m_pixels(static_cast<std::size_t>(kWidth) * kHeight * 4)
{
    m_program = BareProgram(kBareVertex, kBareFragment);
    glGenTextures(kLayers, m_textures.data());
    for (int i = 0; i < kLayers; ++i) {
        // RGBA8888 puts the bytes in the order that GL_RGBA with GL_UNSIGNED_BYTE reads them.
        const QImage image =
            QImage(TenPictures()[static_cast<std::size_t>(i)]).convertToFormat(QImage::Format_RGBA8888);
        glBindTexture(GL_TEXTURE_2D, m_textures[static_cast<std::size_t>(i)]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.constBits());
        // Only level 0 is uploaded, while the default minifying filter wants mipmaps and would
        // leave the texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    glGenTextures(1, &m_target);
    glBindTexture(GL_TEXTURE_2D, m_target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &m_frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_target, 0);
    MakeBareUnitQuad(m_vertexArray, m_buffer);
    for (int i = 0; i < kLayers; ++i)
        m_matrices.push_back(BareCanvasPlacement(kWidth, kHeight, LayerOffset(i).x, LayerOffset(i).y));
    m_matrixLocation = glGetUniformLocation(m_program, "uMatrix");
    m_opacityLocation = glGetUniformLocation(m_program, "uOpacity");
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

BareTenTexturedQuads::~BareTenTexturedQuads()
{
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &m_frameBuffer);
    glDeleteTextures(1, &m_target);
    glDeleteTextures(kLayers, m_textures.data());
    glDeleteBuffers(1, &m_buffer);
    glDeleteVertexArrays(1, &m_vertexArray);
    glDeleteProgram(m_program);
}

void BareTenTexturedQuads::Draw()
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_frameBuffer);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(m_program);
    glEnable(GL_BLEND);
    // The fragment shader has already multiplied colour and alpha by the opacity, hence GL_ONE for
    // the source. A white texel of layer 0 leaves 0.1 over black; one of layer 1 on top gives 0.2
    // + 0.1 * 0.8 = 0.28.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(m_vertexArray);
    for (int i = 0; i < kLayers; ++i) {
        glBindTexture(GL_TEXTURE_2D, m_textures[static_cast<std::size_t>(i)]);
        glUniformMatrix4fv(m_matrixLocation, 1, GL_FALSE, m_matrices[static_cast<std::size_t>(i)].data());
        glUniform1f(m_opacityLocation, LayerOpacity(i));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glDisable(GL_BLEND);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
    glFinish();
    benchmark::DoNotOptimize(m_pixels.data());
}

} // namespace zdbench
