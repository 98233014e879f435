// The 3D model dialog's read of a model file against a bare assimp read with the same steps, with
// the file's normals and with normals made by smoothing; and one paint of its live preview
// against a bare GL paint of the same lit mesh over the same pixels and two quads. Both at three sizes of a
// test-written OBJ grid (about 1,000, 10,000 and 100,000 triangles). And a "Diffuse Color" edit
// in the Materials tab through to the repainted preview, for models of 1, 10 and 100 materials,
// against the bare lit paint of the same triangles in the same bands of colour.

#include "bench/support/GrowthTable.h"

#include "common/CommonModel.h"
#include "common/application/KespDocument.h"
#include "common/graphics/KespRenderContext.h"
#include "common/rows/TreeItem.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DImportOptions.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/zelk/PluginManager.h"
#include "media/model3d/Model3DMaterialItemModel.h"
#include "media/model3d/Model3DMaterialsTree.h"
#include "media/model3d/Model3DViewer.h"
#include "render/RenderManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QOpenGLExtraFunctions>
#include <QOpenGLWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

using kesp::ledra::Model3DAsset;
using kesp::ledra::Model3DImportOptions;

/// Grid sides whose 2 n^2 triangles grow about 10 times per step (968, 10,082, 100,352).
const std::vector<int> kSides = {22, 71, 224};

/// A wavy n x n grid of quads as an OBJ with positions, texture coordinates and normals.
bool WriteGrid(const QString& path, int n)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const double x = double(i) / n - 0.5;
            const double y = double(j) / n - 0.5;
            const double z = 0.05 * std::sin(12.0 * x) * std::cos(9.0 * y);
            out << "v " << x * 100 << ' ' << y * 100 << ' ' << z * 100 << '\n';
            out << "vt " << double(i) / n << ' ' << double(j) / n << '\n';
            out << "vn 0 0 1\n";
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i + 1;
            const int b = a + 1;
            const int c = a + n + 1;
            const int d = c + 1;
            out << "f " << a << '/' << a << '/' << a << ' ' << b << '/' << b << '/' << b << ' ' << d << '/' << d << '/'
                << d << '\n';
            out << "f " << a << '/' << a << '/' << a << ' ' << d << '/' << d << '/' << d << ' ' << c << '/' << c << '/'
                << c << '\n';
        }
    }
    return out.status() == QTextStream::Ok;
}

/// The steps the model read asks assimp for with the options (file normals, or none kept and
/// smoothed below the angle).
unsigned BareSteps(bool smooth, Assimp::Importer& importer)
{
    unsigned steps =
        aiProcess_Triangulate | aiProcess_GenSmoothNormals | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType;
    importer.SetPropertyFloat(AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, smooth ? 30.0f : 80.0f);
    if (smooth) {
        importer.SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS, aiComponent_NORMALS);
        steps |= aiProcess_RemoveComponent;
    }
    return steps;
}

void ReadGrowth(bool smooth)
{
    QTemporaryDir folder;
    const auto rows = zdbench::MeasureSizes({0, 1, 2}, [&](zdbench::GrowthRow& row) {
        const int n = kSides[std::size_t(row.size)];
        row.size = 2 * n * n;
        const QString path = QDir(folder.path()).filePath(QString("grid%1.obj").arg(n));
        if (!WriteGrid(path, n))
            return;
        auto options = Model3DImportOptions::Create();
        if (smooth) {
            options->SetNormalGenerationMode(Model3DImportOptions::GenerateFacetedAutoSmoothing);
            options->SetAutoSmoothingAngle(30.0f);
        }
        std::size_t sink = 0;
        const int runs = n > 100 ? 5 : 11;
        row.measured = zdbench::MedianMs(runs, [&] {
            const auto asset = Model3DAsset::Create(path.toStdWString(), *options);
            sink += asset->Materials().size();
        });
        row.bare = zdbench::MedianMs(runs, [&] {
            Assimp::Importer importer;
            const unsigned steps = BareSteps(smooth, importer);
            const aiScene* scene = importer.ReadFile(QFile::encodeName(path).constData(), steps);
            sink += scene ? scene->mNumMeshes : 0;
        });
        benchmark::DoNotOptimize(sink);
    });
    zdbench::PrintGrowth(smooth ? "3D model read, normals smoothed below 30 degrees, against a bare assimp read"
                                : "3D model read, the file's normals, against a bare assimp read",
                         rows, 1.3);
}

void BM_Model3DReadGrowth(benchmark::State& state)
{
    for (auto _ : state)
        ReadGrowth(false);
}
BENCHMARK(BM_Model3DReadGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Model3DReadSmoothGrowth(benchmark::State& state)
{
    for (auto _ : state)
        ReadGrowth(true);
}
BENCHMARK(BM_Model3DReadSmoothGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// ----------------------------------------------------------------------------- preview paint

namespace {

/// The wave the test grids carry in depth, in grid units (x and y from -0.5 to 0.5).
double Wave(double x, double y) { return 0.05 * std::sin(12.0 * x) * std::cos(9.0 * y); }

/// The bare baseline of one preview paint: the same grid, lit by one light in its material's
/// colour, drawn with depth into an off-screen texture, that texture laid over a cleared second
/// one and that one over black into the widget (two quads), without the render thread, the scene
/// or the engine. The grid covers the pixels the preview's fit gives it (its bounding sphere
/// fills the view's height), and it is drawn in `bands` parts of rows, each with a colour of its
/// own, as the preview draws one mesh per material.
class BarePreview : public QOpenGLWidget, protected QOpenGLExtraFunctions {
public:
    explicit BarePreview(int side, int bands = 1)
        : m_side(side)
        , m_bands(bands)
    {
    }
    ~BarePreview() override
    {
        makeCurrent();
        glDeleteBuffers(2, m_buffers);
        glDeleteBuffers(1, &m_quadBuffer);
        glDeleteVertexArrays(1, &m_array);
        glDeleteTextures(2, m_textures);
        glDeleteFramebuffers(1, &m_frame);
        glDeleteRenderbuffers(1, &m_depth);
        glDeleteProgram(m_lit);
        glDeleteProgram(m_quad);
        doneCurrent();
    }

    /// The colour of the first band, as a "Diffuse Color" edit sets it.
    void SetFirstColour(float r, float g, float b)
    {
        if (!m_colours.empty())
            m_colours[0] = {r, g, b};
    }

protected:
    void initializeGL() override
    {
        initializeOpenGLFunctions();
        m_lit = Program(R"(#version 330 core
layout(location = 0) in vec3 p; layout(location = 1) in vec3 n;
uniform mat4 m; out vec3 vn;
void main() { vn = n; gl_Position = m * vec4(p, 1.0); })",
                        R"(#version 330 core
in vec3 vn; uniform vec3 k; out vec4 c;
void main() { float l = max(dot(normalize(vn), normalize(vec3(0.0, 0.13, 1.0))), 0.0);
  c = vec4(k * l, 1.0); })");
        m_matrixAt = glGetUniformLocation(m_lit, "m");
        m_colourAt = glGetUniformLocation(m_lit, "k");
        m_quad = Program(R"(#version 330 core
layout(location = 0) in vec2 p; layout(location = 8) in vec2 t; out vec2 vt;
void main() { vt = t; gl_Position = vec4(p, 0.0, 1.0); })",
                         R"(#version 330 core
in vec2 vt; uniform sampler2D s; out vec4 c; void main() { c = texture(s, vt); })");
        std::vector<float> vertices;
        std::vector<unsigned> indices;
        const int n = m_side;
        double low = 0.0, high = 0.0;
        for (int j = 0; j <= n; ++j) {
            for (int i = 0; i <= n; ++i) {
                const double x = double(i) / n - 0.5;
                const double y = double(j) / n - 0.5;
                low = std::min(low, Wave(x, y));
                high = std::max(high, Wave(x, y));
                vertices.insert(vertices.end(), {float(x), float(y), -2.0f, 0, 0, 1});
            }
        }
        // Row j of quads belongs to band j * bands / n, as the banded grid's rows take their
        // materials; each band's triangles follow on from the one before.
        int band = -1;
        for (int j = 0; j < n; ++j) {
            if (j * m_bands / n != band) {
                band = j * m_bands / n;
                m_starts.push_back(int(indices.size()));
                m_colours.push_back({float((band % 7) / 7.0 + 0.1), float((band % 5) / 5.0 + 0.1), 0.5f});
            }
            for (int i = 0; i < n; ++i) {
                const unsigned a = unsigned(j * (n + 1) + i);
                indices.insert(indices.end(),
                               {a, a + 1, a + unsigned(n) + 2, a, a + unsigned(n) + 2, a + unsigned(n) + 1});
            }
        }
        m_starts.push_back(int(indices.size()));
        // The preview's fit: the bounding sphere of the box (1 x 1 x the wave's depth) fills the
        // view's height, so the grid's half side covers 0.5 / radius of the half view.
        const double radius = 0.5 * std::sqrt(2.0 + (high - low) * (high - low));
        m_scale = float(0.5 / radius / 0.5);
        glGenVertexArrays(1, &m_array);
        glBindVertexArray(m_array);
        glGenBuffers(2, m_buffers);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * 4), vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        glGenBuffers(1, &m_quadBuffer);
        glGenTextures(2, m_textures);
        for (GLuint texture : m_textures) {
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 500, 500, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        }
        glGenRenderbuffers(1, &m_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 500, 500);
        glGenFramebuffers(1, &m_frame);
    }
    void paintGL() override
    {
        GLint own = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &own);
        glBindFramebuffer(GL_FRAMEBUFFER, m_frame);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_textures[0], 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
        glViewport(0, 0, 500, 500);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glUseProgram(m_lit);
        // At z = -2 the clip w is 4: x and y are scaled by 4 times the fitted scale.
        const float s = 4.0f * m_scale;
        const float m[16] = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, -0.01f, -1, 0, 0, 0, 2};
        glUniformMatrix4fv(m_matrixAt, 1, GL_FALSE, m);
        glBindVertexArray(m_array);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
        for (int a = 0; a < 2; ++a)
            glEnableVertexAttribArray(GLuint(a));
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
        for (std::size_t b = 0; b + 1 < m_starts.size(); ++b) {
            glUniform3fv(m_colourAt, 1, m_colours[b].data());
            glDrawElements(GL_TRIANGLES, m_starts[b + 1] - m_starts[b], GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(std::uintptr_t(m_starts[b]) * 4));
        }
        glBindVertexArray(0);
        glDisable(GL_DEPTH_TEST);
        glFinish();
        // The picture over the cleared second texture, then that one over black into the widget.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_textures[1], 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        Quad(m_textures[0]);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(own));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        Quad(m_textures[1]);
        glDisable(GL_BLEND);
    }

private:
    void Quad(GLuint texture)
    {
        const float quad[16] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
        glUseProgram(m_quad);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(m_array);
        glBindBuffer(GL_ARRAY_BUFFER, m_quadBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_DYNAMIC_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(8);
        glDisableVertexAttribArray(1);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glVertexAttribPointer(8, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(8);
        glBindVertexArray(0);
        glUseProgram(0);
    }
    GLuint Program(const char* vertex, const char* fragment)
    {
        const GLuint program = glCreateProgram();
        for (const auto& [type, source] :
             {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
            const GLuint shader = glCreateShader(GLenum(type));
            const char* text = source;
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        return program;
    }

    int m_side;
    int m_bands;
    GLuint m_lit = 0, m_quad = 0, m_array = 0, m_buffers[2] = {0, 0}, m_quadBuffer = 0, m_textures[2] = {0, 0};
    GLuint m_frame = 0, m_depth = 0;
    GLint m_matrixAt = -1, m_colourAt = -1;
    float m_scale = 1.0f;
    std::vector<int> m_starts; ///< first index of each band, then the end
    std::vector<std::array<float, 3>> m_colours;
};

void BM_Model3DPreviewPaintGrowth(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir folder;
        auto document = std::make_shared<kesp::ui::common::KespDocument>();
        const auto context = kesp::ui::common::KespRenderContext::Create(true);
        context->MakeCurrent();
        kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0);
        document->SetRenderContext(context);
        document->InitializeGraphics();
        document->SetRenderManager(
            std::make_shared<kesp::ui::viewer::RenderManager>(context, document->FontCache(), false, false));
        document->SetPluginManager(kesp::zelk::PluginManager::Create());
        const auto rows = zdbench::MeasureSizes({0, 1, 2}, [&](zdbench::GrowthRow& row) {
            const int n = kSides[std::size_t(row.size)];
            row.size = 2 * n * n;
            const QString path = QDir(folder.path()).filePath(QString("grid%1.obj").arg(n));
            if (!WriteGrid(path, n))
                return;
            kesp::ui::common::Model3DViewer viewer;
            viewer.SetDocument(document);
            viewer.setFixedSize(500, 500);
            viewer.SetAsset(Model3DAsset::Create(path.toStdWString(), *Model3DImportOptions::Create()));
            viewer.show();
            QApplication::processEvents();
            viewer.grabFramebuffer(); // the model's buffers are uploaded once
            row.measured = zdbench::MedianMs(9, [&] { benchmark::DoNotOptimize(viewer.grabFramebuffer()); });
            BarePreview bare(n);
            bare.setFixedSize(500, 500);
            bare.show();
            QApplication::processEvents();
            bare.grabFramebuffer();
            row.bare = zdbench::MedianMs(9, [&] { benchmark::DoNotOptimize(bare.grabFramebuffer()); });
        });
        zdbench::PrintGrowth("One 500 x 500 preview paint (job, compose, draw, read back) against a bare GL paint",
                             rows, 1.5);
    }
}
BENCHMARK(BM_Model3DPreviewPaintGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// ----------------------------------------------------------------------------- colour edit

namespace {

/// The wavy grid of side `n` in `materials` bands of rows, each band its own material of the
/// side file "grid.mtl" (distinct diffuse colours).
bool WriteBandedGrid(const QString& folder, int n, int materials)
{
    QFile library(QDir(folder).filePath("grid.mtl"));
    if (!library.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream mtl(&library);
    for (int m = 0; m < materials; ++m)
        mtl << "newmtl m" << m << "\nKd " << (m % 7) / 7.0 + 0.1 << ' ' << (m % 5) / 5.0 + 0.1 << " 0.5\n";
    mtl.flush();
    QFile file(QDir(folder).filePath("grid.obj"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    out << "mtllib grid.mtl\n";
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const double x = double(i) / n - 0.5;
            const double y = double(j) / n - 0.5;
            out << "v " << x * 100 << ' ' << y * 100 << ' ' << 5 * std::sin(12.0 * x) * std::cos(9.0 * y) << '\n';
            out << "vn 0 0 1\n";
        }
    }
    int band = -1;
    for (int j = 0; j < n; ++j) {
        const int now = j * materials / n;
        if (now != band) {
            band = now;
            out << "usemtl m" << band << '\n';
        }
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i + 1;
            const int b = a + 1;
            const int c = a + n + 1;
            const int d = c + 1;
            out << "f " << a << "//" << a << ' ' << b << "//" << b << ' ' << d << "//" << d << '\n';
            out << "f " << a << "//" << a << ' ' << d << "//" << d << ' ' << c << "//" << c << '\n';
        }
    }
    return out.status() == QTextStream::Ok;
}

void BM_Model3DDiffuseColourEditGrowth(benchmark::State& state)
{
    using namespace kesp::ui::common;
    for (auto _ : state) {
        auto document = std::make_shared<KespDocument>();
        const auto context = KespRenderContext::Create(true);
        context->MakeCurrent();
        kesp::glarn::GlarnOpenGLInfo::InitializeOpenGLInfo(0);
        document->SetRenderContext(context);
        document->InitializeGraphics();
        document->SetRenderManager(
            std::make_shared<kesp::ui::viewer::RenderManager>(context, document->FontCache(), false, false));
        document->SetPluginManager(kesp::zelk::PluginManager::Create());
        const auto model = std::make_shared<CommonModel>(CommonModel::ModelMediaBin, document);
        constexpr int kSide = 71; // 10,082 triangles at every size
        const auto rows = zdbench::MeasureSizes({1, 10, 100}, [&](zdbench::GrowthRow& row) {
            QTemporaryDir folder;
            if (!WriteBandedGrid(folder.path(), kSide, row.size))
                return;
            const auto asset = Model3DAsset::Create(QDir(folder.path()).filePath("grid.obj").toStdWString(),
                                                    *Model3DImportOptions::Create());
            // The reader adds its default material after the file's.
            if (int(asset->Materials().size()) < row.size)
                std::fprintf(stderr, "the grid has %zu materials, fewer than %d\n", asset->Materials().size(),
                             row.size);
            Model3DViewer viewer;
            viewer.SetDocument(document);
            viewer.setFixedSize(500, 500);
            viewer.SetAsset(asset);
            Model3DMaterialsTree tree;
            tree.SetAsset(model, asset);
            viewer.show();
            QApplication::processEvents();
            viewer.grabFramebuffer();
            // The "Diffuse Color" cell of the file's first material "m0", which the first band of
            // rows is drawn in (the tree has a row per material of the asset, in its order; the
            // reader's default material, which no mesh uses, comes first), as its editor writes it.
            Model3DMaterialItemModel& items = *tree.Model();
            int drawn = 0;
            while (drawn + 1 < int(asset->Materials().size())
                   && asset->Materials()[std::size_t(drawn)]->Name() != L"m0")
                ++drawn;
            const QModelIndex first = items.index(drawn, 0);
            QModelIndex colour;
            for (int r = 0; r < items.rowCount(first); ++r) {
                const QModelIndex cell = items.index(r, 1, first);
                if (items.ItemFromIndex(cell)->FieldID() == 9503)
                    colour = cell;
            }
            int edit = 0;
            row.measured = zdbench::MedianMs(9, [&] {
                const float g = float(++edit % 10) / 10.0f;
                items.setData(colour, QVariant::fromValue(kesp::ledra::KespColor(0.3f, g, 0.6f, 1.0f, false)),
                              Model3DMaterialItemModel::ApplyRole);
                benchmark::DoNotOptimize(viewer.grabFramebuffer());
            });
            // The bare paint draws the same bands, one colour each, the first one's edited.
            BarePreview bare(kSide, row.size);
            bare.setFixedSize(500, 500);
            bare.show();
            QApplication::processEvents();
            bare.grabFramebuffer();
            edit = 0;
            row.bare = zdbench::MedianMs(9, [&] {
                bare.SetFirstColour(0.3f, float(++edit % 10) / 10.0f, 0.6f);
                benchmark::DoNotOptimize(bare.grabFramebuffer());
            });
        });
        zdbench::PrintGrowth("\"Diffuse Color\" edit to the repainted 500 x 500 preview (the 30 ms wait excluded) "
                             "against the bare lit paint, by materials",
                             rows, 1.5);
    }
}
BENCHMARK(BM_Model3DDiffuseColourEditGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
