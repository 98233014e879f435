#include <GL/glew.h>

#include "engines/glarn/render/Model3DPainter.h"
#include "engines/glarn/render/ShaderProgram.h"

#include "qvtl/gl/GLInfo.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace kesp::glarn {

using qvtl::gl::CheckGLError;

namespace {

const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec3 in_Position;
uniform mat4 uMatrix;
void main() { gl_Position = uMatrix * vec4(in_Position, 1.0); }
)";

const char* const kFill = R"(#version 330 core
uniform vec4 uColour;
out vec4 fragColour;
void main() { fragColour = uColour; }
)";

const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec3 in_Normal;
uniform mat4 uMatrix;
uniform mat4 uWorld;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
void main()
{
    vWorld = (uWorld * vec4(in_Position, 1.0)).xyz;
    vNormal = uNormalMatrix * in_Normal;
    gl_Position = uMatrix * vec4(in_Position, 1.0);
}
)";

const char* const kLitFill = R"(
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColour; // straight
out vec4 fragColour;
void main() { fragColour = vec4(SurfaceColour(uColour.rgb, vWorld, vNormal) * uColour.a, uColour.a); }
)";

// Each edge becomes a band uWidth pixels across, reaching uWidth / 2 past both ends, after the
// edge is cut at the near plane (z = -w).
const char* const kBand = R"(#version 330 core
layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;
uniform float uWidth;
uniform vec2 uViewport;
void main()
{
    vec4 a = gl_in[0].gl_Position;
    vec4 b = gl_in[1].gl_Position;
    float da = a.z + a.w;
    float db = b.z + b.w;
    if (da < 0.0 && db < 0.0)
        return;
    if (da < 0.0)
        a = mix(a, b, da / (da - db));
    else if (db < 0.0)
        b = mix(b, a, db / (db - da));
    a.w = max(a.w, 1e-6);
    b.w = max(b.w, 1e-6);
    vec2 pa = a.xy / a.w * uViewport * 0.5;
    vec2 pb = b.xy / b.w * uViewport * 0.5;
    vec2 along = pb - pa;
    float span = sqrt(dot(along, along));
    along = span > 1e-5 ? along / span : vec2(1.0, 0.0);
    vec2 across = vec2(-along.y, along.x);
    float half_ = uWidth * 0.5;
    vec2 ends[4] = vec2[4](pa - (along - across) * half_, pa - (along + across) * half_,
                           pb + (along + across) * half_, pb + (along - across) * half_);
    float depths[4] = float[4](a.z / a.w, a.z / a.w, b.z / b.w, b.z / b.w);
    for (int i = 0; i < 4; ++i) {
        gl_Position = vec4(ends[i] / (uViewport * 0.5), clamp(depths[i], -1.0, 1.0), 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
)";

unsigned int Buffer(GLenum target, std::size_t bytes, const void* data)
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    glBindBuffer(target, 0);
    return name;
}

} // namespace

Model3DPainter::~Model3DPainter()
{
    for (auto& model : m_models)
        Release(model.second);
    ReleaseRemoved();
    if (m_fill)
        glDeleteProgram(m_fill);
    if (m_lines)
        glDeleteProgram(m_lines);
    for (GLuint program : m_lit) {
        if (program)
            glDeleteProgram(program);
    }
}

void Model3DPainter::Release(Buffers& buffers)
{
    for (auto& mesh : buffers.meshes) {
        for (GLuint name : {mesh.vertices, mesh.normals, mesh.triangles, mesh.edges}) {
            if (name)
                glDeleteBuffers(1, &name);
        }
    }
    buffers.meshes.clear();
}

void Model3DPainter::Remove(const qvtl::QvID& assetId)
{
    const auto found = m_models.find(assetId);
    if (found == m_models.end())
        return;
    m_removed.push_back(std::move(found->second));
    m_models.erase(found);
}

void Model3DPainter::ReleaseRemoved()
{
    for (auto& buffers : m_removed)
        Release(buffers);
    m_removed.clear();
}

const Model3DPainter::Buffers& Model3DPainter::Upload(const qvtl::QvID& assetId, const ledra::Model3DGeometry& geometry)
{
    const auto found = m_models.find(assetId);
    if (found != m_models.end() && found->second.source == &geometry) {
        ReleaseRemoved();
        return found->second;
    }
    if (found != m_models.end())
        Remove(assetId);
    ReleaseRemoved();
    Buffers buffers;
    buffers.source = &geometry;
    for (const auto& source : geometry.Meshes()) {
        Buffers::Mesh mesh;
        std::vector<std::uint32_t> edges;
        edges.reserve(source.triangles.size() * 2);
        for (std::size_t t = 0; t + 2 < source.triangles.size(); t += 3) {
            const std::uint32_t* v = &source.triangles[t];
            edges.insert(edges.end(), {v[0], v[1], v[1], v[2], v[2], v[0]});
        }
        if (!source.positions.empty() && !source.triangles.empty()) {
            mesh.vertices = Buffer(GL_ARRAY_BUFFER, source.positions.size() * sizeof(float), source.positions.data());
            if (source.normals.size() == source.positions.size())
                mesh.normals = Buffer(GL_ARRAY_BUFFER, source.normals.size() * sizeof(float), source.normals.data());
            mesh.triangles = Buffer(GL_ELEMENT_ARRAY_BUFFER, source.triangles.size() * sizeof(std::uint32_t),
                                    source.triangles.data());
            mesh.edges = Buffer(GL_ELEMENT_ARRAY_BUFFER, edges.size() * sizeof(std::uint32_t), edges.data());
            mesh.triangleIndices = static_cast<int>(source.triangles.size());
            mesh.edgeIndices = static_cast<int>(edges.size());
        }
        buffers.meshes.push_back(mesh);
    }
    CheckGLError();
    ++m_uploads;
    return m_models.emplace(assetId, std::move(buffers)).first->second;
}

void Model3DPainter::EnsurePrograms()
{
    if (m_fill)
        return;
    m_fill = LinkProgram("3D model", {{GL_VERTEX_SHADER, kVertex}, {GL_FRAGMENT_SHADER, kFill}});
    m_lines = LinkProgram("3D model",
                          {{GL_VERTEX_SHADER, kVertex}, {GL_GEOMETRY_SHADER, kBand}, {GL_FRAGMENT_SHADER, kFill}});
    m_fillMatrix = glGetUniformLocation(m_fill, "uMatrix");
    m_fillColour = glGetUniformLocation(m_fill, "uColour");
    m_lineMatrix = glGetUniformLocation(m_lines, "uMatrix");
    m_lineColour = glGetUniformLocation(m_lines, "uColour");
    m_lineWidth = glGetUniformLocation(m_lines, "uWidth");
    m_lineViewport = glGetUniformLocation(m_lines, "uViewport");
}

void Model3DPainter::Draw(unsigned int vertices, unsigned int indices, int count, unsigned int mode,
                          unsigned int vertexArray, unsigned int normals)
{
    glBindVertexArray(vertexArray);
    if (normals) {
        glBindBuffer(GL_ARRAY_BUFFER, normals);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    glDrawElements(mode, count, GL_UNSIGNED_INT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableVertexAttribArray(0);
    if (normals)
        glDisableVertexAttribArray(1);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    CheckGLError();
}

void Model3DPainter::DrawTriangles(const Buffers::Mesh& mesh, const qvtl::matl::QvMatrix<4, 4, float>& clip,
                                   const std::array<float, 4>& colour, unsigned int vertexArray)
{
    if (!mesh.triangleIndices)
        return;
    EnsurePrograms();
    glUseProgram(m_fill);
    glUniformMatrix4fv(m_fillMatrix, 1, GL_FALSE, clip.Data());
    glUniform4fv(m_fillColour, 1, colour.data());
    Draw(mesh.vertices, mesh.triangles, mesh.triangleIndices, GL_TRIANGLES, vertexArray);
}

void Model3DPainter::DrawLitTriangles(const Buffers::Mesh& mesh, const qvtl::matl::QvMatrix<4, 4, float>& clip,
                                      const qvtl::matl::QvMatrix<4, 4, float>& world,
                                      const std::array<float, 4>& colour, const SceneLighting& lighting, bool linear,
                                      unsigned int vertexArray)
{
    if (!mesh.triangleIndices)
        return;
    GLuint& program = m_lit[linear ? 1 : 0];
    if (!program) {
        const std::string fragment =
            std::string("#version 330 core\n#define LINEAR ") + (linear ? "1" : "0") + "\n" + kLightingGlsl + kLitFill;
        program = LinkProgram("Lit 3D model", {{GL_VERTEX_SHADER, kLitVertex}, {GL_FRAGMENT_SHADER, fragment.c_str()}});
        PrepareLightingProgram(program);
    }
    // Normals go to the world through the inverse transpose of the world matrix's 3 x 3 part.
    double m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = world(r, c);
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
        - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    float normalMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; // column-major
    if (det != 0.0 && std::isfinite(det)) {
        // The cofactor matrix is the inverse transpose times the determinant; its sign keeps
        // the normals' side.
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
                const double cofactor = m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
                normalMatrix[c * 3 + r] = static_cast<float>(cofactor / det);
            }
        }
    }
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "uMatrix"), 1, GL_FALSE, clip.Data());
    glUniformMatrix4fv(glGetUniformLocation(program, "uWorld"), 1, GL_FALSE, world.Data());
    glUniformMatrix3fv(glGetUniformLocation(program, "uNormalMatrix"), 1, GL_FALSE, normalMatrix);
    glUniform4fv(glGetUniformLocation(program, "uColour"), 1, colour.data());
    SetLightingUniforms(program, lighting);
    glUniform1i(glGetUniformLocation(program, "uOneSided"), mesh.normals ? 1 : 0);
    // Without normals every vertex takes +z.
    glVertexAttrib3f(1, 0.0f, 0.0f, 1.0f);
    Draw(mesh.vertices, mesh.triangles, mesh.triangleIndices, GL_TRIANGLES, vertexArray, mesh.normals);
}

void Model3DPainter::DrawEdges(const Buffers::Mesh& mesh, const qvtl::matl::QvMatrix<4, 4, float>& clip,
                               const std::array<float, 4>& colour, float width, const std::array<float, 2>& viewport,
                               unsigned int vertexArray)
{
    if (!mesh.edgeIndices || viewport[0] <= 0 || viewport[1] <= 0)
        return;
    EnsurePrograms();
    glUseProgram(m_lines);
    glUniformMatrix4fv(m_lineMatrix, 1, GL_FALSE, clip.Data());
    glUniform4fv(m_lineColour, 1, colour.data());
    glUniform1f(m_lineWidth, width);
    glUniform2f(m_lineViewport, viewport[0], viewport[1]);
    Draw(mesh.vertices, mesh.edges, mesh.edgeIndices, GL_LINES, vertexArray);
}

} // namespace kesp::glarn
