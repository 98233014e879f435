// 3D model costs against bare OpenGL programs doing the same work, in the same run:
//   a 100,352-triangle, two-material model layer rendered into a 1080p canvas (meshes drawn
//   depth-tested into a buffer of their own, then composited) vs a bare program drawing the same
//   meshes the same way - goal: at least 0.75 x the bare rate;
//   the selected-triangle wire frame of the same model at 1080p into a 4-sample buffer and
//   resolved into a texture vs a bare program drawing the same edges with the same band shader
//   and resolving the same way - goal: at most 1.5 x the bare time.
#include <GL/glew.h>

#include "engines/glarn/Glarn.h"
#include "engines/glarn/GlarnSelect.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DGeometry.h"
#include "engines/ledra/model3d/Model3DMaterialOverride.h"
#include "engines/ledra/project/Project.h"
#include "qvtl/gl/QvVertexArrayObject.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kesp;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kGrid = 225; // 224 x 224 quads: 100,352 triangles

// Mean seconds per iteration by benchmark name. Clock writes it and BM_ComparedWithBarePrograms
// reads it, so the names must match in both places. A later run under the same name replaces the
// earlier value.
std::map<std::string, double>& Seconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

/// Writes a wavy grid of kGrid x kGrid vertices over 1600 x 900 world pixels, its upper and
/// lower halves two materials, as a glTF file with an embedded buffer.
QString WriteGridModel(const QString& path)
{
    std::vector<float> positions;
    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x) {
            // Dividing by kGrid - 1 puts the last vertex exactly on the far edge: u runs from 0 to
            // 1 and x from -800 to 800. The z wave stays within 40 either way, so the fixed min
            // and max in the JSON hold.
            const float u = float(x) / (kGrid - 1), v = float(y) / (kGrid - 1);
            positions.insert(positions.end(),
                             {(u - 0.5f) * 1600, (v - 0.5f) * 900, 40.0f * std::sin(u * 12.0f) * std::cos(v * 9.0f)});
        }
    }
    std::vector<std::uint32_t> halves[2];
    for (int y = 0; y + 1 < kGrid; ++y) {
        // The first 112 of the 224 quad rows go to material 0 and the other 112 to material 1,
        // which makes 50,176 triangles or 150,528 indices each.
        auto& out = halves[y < (kGrid - 1) / 2 ? 0 : 1];
        for (int x = 0; x + 1 < kGrid; ++x) {
            // The four corners of a quad, split along the diagonal from a to d. The first quad has
            // a = 0, b = 1, c = 225, d = 226 and gives triangles (0, 1, 226) and (0, 226, 225).
            const std::uint32_t a = y * kGrid + x, b = a + 1, c = a + kGrid, d = c + 1;
            out.insert(out.end(), {a, b, d, a, d, c});
        }
    }
    // One buffer holds the positions and then the two index lists, each as raw 4-byte values:
    // 607,500 bytes, then 602,112 twice. The offsets are 0, 607,500 and 1,209,612, all multiples
    // of 4 as the accessors need. The bytes are in the machine's own order, while glTF expects
    // little-endian.
    QByteArray bytes(reinterpret_cast<const char*>(positions.data()), int(positions.size() * 4));
    const int first = bytes.size();
    bytes.append(reinterpret_cast<const char*>(halves[0].data()), int(halves[0].size() * 4));
    const int second = bytes.size();
    bytes.append(reinterpret_cast<const char*>(halves[1].data()), int(halves[1].size() * 4));
    // Each arg call fills the lowest-numbered marker left, in all its places, so the calls must
    // stay in the order %1 to %9. %3 is used twice: the length of the positions is also the offset
    // of the first index list. The base64 text is inserted early but contains no percent sign, so
    // later calls cannot match inside it. Both primitives share one position accessor and differ
    // in indices and material.
    const QString json = QString(R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
  "nodes": [{"name": "Grid", "mesh": 0}],
  "materials": [{"name": "Upper", "pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}},
                {"name": "Lower", "pbrMetallicRoughness": {"baseColorFactor": [0, 0, 1, 1]}}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0},
                             {"attributes": {"POSITION": 0}, "indices": 2, "material": 1}]}],
  "buffers": [{"byteLength": %1, "uri": "data:application/octet-stream;base64,%2"}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": %3},
                  {"buffer": 0, "byteOffset": %3, "byteLength": %4},
                  {"buffer": 0, "byteOffset": %5, "byteLength": %6}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": %7, "type": "VEC3",
                 "min": [-800, -450, -40], "max": [800, 450, 40]},
                {"bufferView": 1, "componentType": 5125, "count": %8, "type": "SCALAR"},
                {"bufferView": 2, "componentType": 5125, "count": %9, "type": "SCALAR"}]})")
                             .arg(bytes.size())
                             .arg(QString::fromLatin1(bytes.toBase64()))
                             .arg(first)
                             .arg(second - first)
                             .arg(second)
                             .arg(bytes.size() - second)
                             .arg(kGrid * kGrid)
                             .arg(halves[0].size())
                             .arg(halves[1].size());
    // The file is closed when it goes out of scope, so the text is written out before the caller
    // uses the path.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(json.toUtf8());
    return path;
}

// The model scene shared by the engine benchmarks and the bare ones, which take their meshes and
// matrices from it so that both sides draw the same thing.
struct ModelScene {
    // Deletes the directory and the model file in its destructor. Being the first member it is
    // destroyed last, after the objects made from that file.
    QTemporaryDir folder;
    std::shared_ptr<ledra::Project> project;
    std::shared_ptr<ledra::CompositionAsset> composition;
    std::shared_ptr<ledra::Model3DAsset> asset;
    std::shared_ptr<ledra::Model3DLayer> layer;
    std::shared_ptr<const ledra::Model3DGeometry> geometry;

    ModelScene()
    {
        ledra::AudioVideoSettings settings;
        settings.SetWidth(kWidth);
        settings.SetHeight(kHeight);
        settings.SetFrameRate(25.0);
        project = ledra::Project::Create(settings);
        composition = ledra::CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(composition);
        const QString path = WriteGridModel(folder.filePath("grid.gltf"));
        asset = ledra::Model3DAsset::Create(path.toStdWString());
        // The names and their order repeat the materials in the JSON. They are appended before the
        // instance is made, because the instance's override list is built from the asset.
        asset->AppendMaterial(ledra::Model3DMaterial::Create(L"Upper"));
        asset->AppendMaterial(ledra::Model3DMaterial::Create(L"Lower"));
        project->Assets().All().PushBack(asset);
        layer = ledra::Model3DLayer::Create(L"Grid", kWidth, kHeight, 0, 100);
        layer->SetDimension(ledra::LayerDimensions_3DUnrolled);
        layer->SetParentCompositionID(composition->ID());
        auto instance = ledra::Model3DAssetInstance::Create(*asset);
        instance->UpdateOverrideMaterialsList(*asset);
        // Marks both materials as selected for the highlight pass, which draws selected triangles.
        // The list has to be filled by UpdateOverrideMaterialsList first.
        for (const auto& override : instance->OverriddenModel3DMaterialList())
            override->SetIsSelected(true);
        layer->Model3DAssetInstances().PushBack(instance);
        composition->Layers().Insert(0, layer);
        // The same file read with the asset's own options, as source data for BareMeshes.
        geometry = ledra::Model3DGeometry::Read(asset->Filename(), asset->GeometryOptions());
    }

    /// World to clip through the default camera, then the grid's placement.
    std::vector<qvtl::matl::QvMatrix4_32f> MeshClips() const
    {
        const auto camera = glarn::GlarnCamera::CreateDefaultCamera(kWidth, kHeight, 1.0);
        // Builds clip * eye once, then appends each mesh's world matrix on the right, so a vertex
        // goes through world, eye and clip in that order. The products are made in doubles and
        // narrowed to floats at the end, which keeps rounding out of the steps between.
        auto view = camera->ClipEyeMatrix_64f();
        glarn::GlarnCamera::Matrix4d eye;
        for (int i = 0; i < 16; ++i)
            eye[i] = camera->EyeMatrixView()[i];
        view *= eye;
        std::vector<qvtl::matl::QvMatrix4_32f> clips;
        const auto world = layer->WorldTransformationAtTime(0, project, true);
        // The benchmarks pair clips[i] with mesh i of BareMeshes, so this has to yield the
        // matrices in the order of geometry->Meshes().
        for (const auto& placed :
             ledra::PlaceModel3DMeshes(*geometry, *layer->Model3DAssetInstances().At(0), world, 0)) {
            auto clip = view;
            glarn::GlarnCamera::Matrix4d w;
            for (int i = 0; i < 16; ++i)
                w[i] = placed.world[i];
            clip *= w;
            qvtl::matl::QvMatrix4_32f f;
            for (int i = 0; i < 16; ++i)
                f[i] = float(clip[i]);
            clips.push_back(f);
        }
        return clips;
    }
};

// Built at the first call and kept until the program ends. The benchmarks call it before they
// start their Clock, so writing and reading the model is not in the stored times.
ModelScene& Scene()
{
    static ModelScene scene;
    return scene;
}

// Measures from its construction to the end of its scope and stores the mean per iteration under
// the given name. Declare it after the set-up, directly before the loop. As the last local it is
// also destroyed first, so the destructors of the other locals do not count.
class Clock {
public:
    Clock(benchmark::State& state, std::string name)
        : m_state(state)
        , m_name(std::move(name))
        , m_start(std::chrono::steady_clock::now())
    {
    }
    ~Clock()
    {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        // Guards the division when no iteration ran. The library may call a benchmark several
        // times while it settles on an iteration count; the last call's mean is the one that
        // stays.
        if (m_state.iterations() > 0)
            Seconds()[m_name] = seconds / double(m_state.iterations());
    }

private:
    benchmark::State& m_state;
    std::string m_name;
    std::chrono::steady_clock::time_point m_start;
};

GLuint Compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Links one shader per stage into a program that the caller must delete.
GLuint Program(std::initializer_list<std::pair<GLenum, const char*>> stages)
{
    const GLuint program = glCreateProgram();
    for (const auto& [type, source] : stages) {
        const GLuint shader = Compile(type, source);
        glAttachShader(program, shader);
        // The shader is attached, so this just flags it; GL frees it together with the program.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

// Used for the filled meshes and, ahead of the geometry shader, for the edge bands. uMatrix is the
// full path from mesh to clip space.
const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec3 in_Position;
uniform mat4 uMatrix;
void main() { gl_Position = uMatrix * vec4(in_Position, 1.0); })";
const char* const kFill = R"(#version 330 core
uniform vec4 uColour;
out vec4 fragColour;
void main() { fragColour = uColour; })";
// Turns a line into a band uWidth pixels wide. Both ends are converted to pixels, pushed out by
// half the width along and across the line, and converted back. With a width of 2, a line from (0,
// 0) to (10, 0) gets the corners (-1, 1), (-1, -1), (11, 1) and (11, -1), in strip order. The 1e-6
// keeps normalize defined when both ends fall on the same pixel position. Dividing by w here
// assumes that both ends are in front of the camera. The bands lie at depth 0.
const char* const kBand = R"(#version 330 core
layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;
uniform float uWidth;
uniform vec2 uViewport;
void main()
{
    vec4 a = gl_in[0].gl_Position;
    vec4 b = gl_in[1].gl_Position;
    vec2 pa = a.xy / a.w * uViewport * 0.5;
    vec2 pb = b.xy / b.w * uViewport * 0.5;
    vec2 along = normalize(pb - pa + vec2(1e-6, 0.0));
    vec2 across = vec2(-along.y, along.x);
    float h = uWidth * 0.5;
    vec2 ends[4] = vec2[4](pa - (along - across) * h, pa - (along + across) * h, pb + (along + across) * h,
                           pb + (along - across) * h);
    for (int i = 0; i < 4; ++i) {
        gl_Position = vec4(ends[i] / (uViewport * 0.5), 0.0, 1.0);
        EmitVertex();
    }
    EndPrimitive();
})";
// Here the corners run from -1 to 1, so they are halved before the shift to texture coordinates 0
// to 1.
const char* const kQuadVertex = R"(#version 330 core
layout(location = 0) in vec2 in_Position;
out vec2 vUv;
void main() { vUv = in_Position * 0.5 + 0.5; gl_Position = vec4(in_Position, 0.0, 1.0); })";
const char* const kQuadFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
out vec4 fragColour;
void main() { fragColour = texture(uImage, vUv); })";

/// The same meshes in buffers of their own, with their triangle and edge index buffers.
struct BareMeshes {
    struct Mesh {
        GLuint vertices = 0, triangles = 0, edges = 0;
        // Both are numbers of indices, as glDrawElements takes them, not numbers of triangles or
        // edges.
        GLsizei triangleCount = 0, edgeCount = 0;
    };
    std::vector<Mesh> meshes;
    GLuint vertexArray = 0;

    explicit BareMeshes(const ledra::Model3DGeometry& geometry)
    {
        glGenVertexArrays(1, &vertexArray);
        for (const auto& source : geometry.Meshes()) {
            Mesh mesh;
            std::vector<std::uint32_t> edges;
            // Writes three edges, six indices, per triangle, so an edge shared by two triangles is
            // drawn twice. A half of the grid gives 301,056 indices, or 150,528 lines. The t + 2
            // test skips an incomplete triple at the end.
            for (std::size_t t = 0; t + 2 < source.triangles.size(); t += 3) {
                const auto* v = &source.triangles[t];
                edges.insert(edges.end(), {v[0], v[1], v[1], v[2], v[2], v[0]});
            }
            glGenBuffers(1, &mesh.vertices);
            glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(source.positions.size() * 4), source.positions.data(),
                         GL_STATIC_DRAW);
            glGenBuffers(1, &mesh.triangles);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.triangles);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(source.triangles.size() * 4), source.triangles.data(),
                         GL_STATIC_DRAW);
            glGenBuffers(1, &mesh.edges);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.edges);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(edges.size() * 4), edges.data(), GL_STATIC_DRAW);
            mesh.triangleCount = GLsizei(source.triangles.size());
            mesh.edgeCount = GLsizei(edges.size());
            meshes.push_back(mesh);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // Draws one mesh as triangles or as edge lines. The program, its uniforms and the target must
    // be set by the caller.
    void Draw(const Mesh& mesh, bool edges) const
    {
        glBindVertexArray(vertexArray);
        // One vertex array serves all the meshes, so the attribute is set again for each draw.
        // glVertexAttribPointer records the buffer bound at that moment, so this bind has to come
        // before it. The stride of 12 is three 4-byte floats.
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        // The index buffer binding is part of the vertex array's state, so it is made while that
        // array is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, edges ? mesh.edges : mesh.triangles);
        glDrawElements(edges ? GL_LINES : GL_TRIANGLES, edges ? mesh.edgeCount : mesh.triangleCount, GL_UNSIGNED_INT,
                       nullptr);
        glBindVertexArray(0);
    }
};

// Allocates an RGBA8 texture with undefined contents, to be cleared or drawn over before use. The
// caller deletes it. Nearest filtering needs no mipmaps and suits copies at the same size.
GLuint Texture(int width, int height)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

void BM_Model3DLayerRender(benchmark::State& state)
{
    auto& scene = Scene();
    auto engine = glarn::Glarn::Create({}, nullptr, "bench", "bench", false, false, false);
    engine->SetProject(scene.project);
    auto view = glarn::GlarnView::Create(kWidth, kHeight, 1, 1000);
    engine->SetComposition(scene.composition, 0, view);
    engine->Render(view); // reads and uploads the model once
    // Lets the first frame's upload finish before the clock starts, so none of it runs on into the
    // first timed frame.
    glFinish();
    Clock clock(state, "layer");
    for (auto _ : state) {
        engine->Render(view);
        // Waits for the GPU, so an iteration covers the drawing and not just the issuing of
        // commands.
        glFinish();
    }
}
// Wall time, because the wait for the GPU may use little processor time.
BENCHMARK(BM_Model3DLayerRender)->Unit(benchmark::kMillisecond)->UseRealTime();

// Repeats the layer's two steps without the engine: the meshes go depth-tested into a texture of
// their own, which is then blended over a black canvas. Shaders, buffers and targets are made
// before the clock starts.
void BM_BareModel3DMeshes(benchmark::State& state)
{
    auto& scene = Scene();
    const BareMeshes meshes(*scene.geometry);
    const auto clips = scene.MeshClips();
    const GLuint fill = Program({{GL_VERTEX_SHADER, kVertex}, {GL_FRAGMENT_SHADER, kFill}});
    const GLuint quad = Program({{GL_VERTEX_SHADER, kQuadVertex}, {GL_FRAGMENT_SHADER, kQuadFragment}});
    const GLuint layerTexture = Texture(kWidth, kHeight), canvas = Texture(kWidth, kHeight);
    // Frame buffer 0 holds the layer texture and the depth buffer, frame buffer 1 the canvas
    // without depth.
    GLuint depth = 0, frameBuffers[2] = {0, 0}, quadArray = 0, quadBuffer = 0;
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
    glGenFramebuffers(2, frameBuffers);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffers[0]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layerTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffers[1]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, canvas, 0);
    // The four corners in strip order, covering the whole canvas.
    const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &quadArray);
    glGenBuffers(1, &quadBuffer);
    glBindVertexArray(quadArray);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    glViewport(0, 0, kWidth, kHeight);
    // Red and blue, as in the base colours of the model file's two materials; mesh i takes colour
    // i % 2.
    const float colours[2][4] = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    Clock clock(state, "bare layer");
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffers[1]);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffers[0]);
        // Cleared to transparent, so that pixels without a mesh let the canvas show through the
        // blend below.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glUseProgram(fill);
        for (std::size_t i = 0; i < meshes.meshes.size(); ++i) {
            glUniformMatrix4fv(glGetUniformLocation(fill, "uMatrix"), 1, GL_FALSE, clips[i].Data());
            glUniform4fv(glGetUniformLocation(fill, "uColour"), 1, colours[i % 2]);
            meshes.Draw(meshes.meshes[i], false);
        }
        // The composite quad needs no depth test, so the test is on for the meshes alone.
        glDisable(GL_DEPTH_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffers[1]);
        glEnable(GL_BLEND);
        // The layer counts as premultiplied. The mesh colours have alpha 1 and replace the canvas;
        // cleared pixels add nothing and keep it.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(quad);
        // uImage is not set by the code: uniforms start at 0 after linking, so the sampler reads
        // unit 0, which must be the active unit here.
        glBindTexture(GL_TEXTURE_2D, layerTexture);
        glBindVertexArray(quadArray);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glFinish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
    glDeleteFramebuffers(2, frameBuffers);
    glDeleteRenderbuffers(1, &depth);
    GLuint textures[2] = {layerTexture, canvas};
    glDeleteTextures(2, textures);
    glDeleteProgram(fill);
    glDeleteProgram(quad);
}
BENCHMARK(BM_BareModel3DMeshes)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The highlight's 4-sample colour and depth buffers and the texture they resolve into.
struct HighlightTarget {
    // The texture comes from a member initialiser, so it exists before the constructor body
    // attaches it. The two highlight benchmarks both draw into this type, so clearing and
    // resolving cost them the same.
    GLuint colour = 0, depth = 0, texture = Texture(kWidth, kHeight), draw = 0, resolve = 0;
    HighlightTarget()
    {
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, kWidth, kHeight);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH_COMPONENT32F, kWidth, kHeight);
        glGenFramebuffers(1, &draw);
        glBindFramebuffer(GL_FRAMEBUFFER, draw);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        glGenFramebuffers(1, &resolve);
        glBindFramebuffer(GL_FRAMEBUFFER, resolve);
        // The single-sample side of the resolve, which takes colour and has no depth.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ~HighlightTarget()
    {
        glDeleteFramebuffers(1, &draw);
        glDeleteFramebuffers(1, &resolve);
        glDeleteRenderbuffers(1, &colour);
        glDeleteRenderbuffers(1, &depth);
        glDeleteTextures(1, &texture);
    }
    // Binds and clears the multisample buffers. The draws belong between this and Resolve, which
    // unbinds the target again.
    void Begin() const
    {
        glBindFramebuffer(GL_FRAMEBUFFER, draw);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void Resolve() const
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, draw);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve);
        // Blitting from 4 samples to 1 combines the samples of each pixel. GL requires equal
        // source and target rectangles for this, so the copy cannot scale.
        glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Both highlight loops end an iteration here, so their times include the GPU's work.
        glFinish();
    }
};

// Times the engine's wire frame pass between Begin and Resolve. The first, untimed pass makes the
// engine upload what it needs, which leaves the loop with repeated drawing alone.
void BM_HighlightPass(benchmark::State& state)
{
    auto& scene = Scene();
    auto select = glarn::GlarnSelect::Create(scene.project);
    select->SetComposition(scene.composition, 0, nullptr, 0);
    const auto vertexArray = qvtl::gl::QvVertexArrayObject::Create();
    const auto projection = glarn::GlarnCamera::CreateDefaultCamera(kWidth, kHeight, 1.0)->ClipEyeMatrix();
    const HighlightTarget target;
    target.Begin();
    select->RenderSelectedWireFrameTriangles(projection, nullptr, vertexArray, scene.layer, 2.0f); // uploads
    target.Resolve();
    Clock clock(state, "highlight");
    for (auto _ : state) {
        target.Begin();
        // The last argument, 2.0f, matches uWidth in the bare program; change both together or the
        // two sides draw bands of different size.
        select->RenderSelectedWireFrameTriangles(projection, nullptr, vertexArray, scene.layer, 2.0f);
        target.Resolve();
    }
}
BENCHMARK(BM_HighlightPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare counterpart: the same triangles' edges, widened by kBand and drawn into the same kind
// of target. It has no untimed first pass, as BareMeshes fills its buffers in the constructor.
void BM_BareHighlight(benchmark::State& state)
{
    auto& scene = Scene();
    const BareMeshes meshes(*scene.geometry);
    const auto clips = scene.MeshClips();
    const GLuint band =
        Program({{GL_VERTEX_SHADER, kVertex}, {GL_GEOMETRY_SHADER, kBand}, {GL_FRAGMENT_SHADER, kFill}});
    const HighlightTarget target;
    const float colour[4] = {1.0f, 0.6f, 0.0f, 1.0f};
    Clock clock(state, "bare highlight");
    for (auto _ : state) {
        target.Begin();
        glUseProgram(band);
        // Uniforms go to the program in use, so these calls must follow glUseProgram. The viewport
        // has to match the one set in Begin, or the band's width would not be in pixels.
        glUniform1f(glGetUniformLocation(band, "uWidth"), 2.0f);
        glUniform2f(glGetUniformLocation(band, "uViewport"), float(kWidth), float(kHeight));
        glUniform4fv(glGetUniformLocation(band, "uColour"), 1, colour);
        for (std::size_t i = 0; i < meshes.meshes.size(); ++i) {
            glUniformMatrix4fv(glGetUniformLocation(band, "uMatrix"), 1, GL_FALSE, clips[i].Data());
            // True selects the edge index buffer and GL_LINES, the input kBand declares.
            meshes.Draw(meshes.meshes[i], true);
        }
        glUseProgram(0);
        target.Resolve();
    }
    glDeleteProgram(band);
}
BENCHMARK(BM_BareHighlight)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Runs last: the engine's costs against the bare programs of the same run, with the goals.
void BM_ComparedWithBarePrograms(benchmark::State& state)
{
    // The library expects the loop to be run through even though there is nothing to time; the
    // figures come from the stored means.
    for (auto _ : state) { }
    const auto& s = Seconds();
    // A benchmark left out by a filter has no entry. Testing count first keeps at() from throwing,
    // and the test for more than 0 rules out a division by zero. A pair with one side absent is
    // skipped without a message.
    const auto has = [&](const char* name) { return s.count(name) != 0 && s.at(name) > 0; };
    if (has("layer") && has("bare layer")) {
        // A ratio of rates is the inverse of the ratio of times, hence bare over engine: 3 ms bare
        // against 4 ms for the layer gives 0.75, which just meets the goal.
        const double rate = s.at("bare layer") / s.at("layer");
        state.counters["layer/bare rate"] = rate;
        std::fprintf(stderr, "3D model layer: %.2f x the bare rate (%.2f ms against %.2f ms), goal at least 0.75: %s\n",
                     rate, s.at("layer") * 1e3, s.at("bare layer") * 1e3, rate >= 0.75 ? "met" : "NOT met");
    }
    if (has("highlight") && has("bare highlight")) {
        // Here it is a ratio of times, engine over bare, so lower is better: 3 ms against 2 ms
        // gives 1.5, the largest value that still meets the goal.
        const double time = s.at("highlight") / s.at("bare highlight");
        state.counters["highlight/bare time"] = time;
        std::fprintf(stderr, "highlight pass: %.2f x the bare time (%.2f ms against %.2f ms), goal at most 1.5: %s\n",
                     time, s.at("highlight") * 1e3, s.at("bare highlight") * 1e3, time <= 1.5 ? "met" : "NOT met");
    }
}
// Benchmarks run in the order they are registered, so this must stay below the four whose times it
// reads.
BENCHMARK(BM_ComparedWithBarePrograms)->Iterations(1);

} // namespace
