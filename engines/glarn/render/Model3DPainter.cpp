/*
 * Keeps the triangle meshes of 3D models in GL buffers and draws them as flat triangles, lit
 * triangles or edge bands of a given pixel width. Upload turns a geometry into buffers, cached by
 * asset, and its meshes are then handed to the Draw... methods, which choose a program, set its
 * uniforms and end in the shared Draw. Programs are linked at first use; the lit ones are kept in
 * a map, one for each combination of features compiled in. Remove only queues buffers, and the
 * next Upload or the destructor deletes them, so those two and the drawing methods need the GL
 * context current.
 */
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

// Shared by the flat and the edge program. The position leaves in clip space before the division
// by w, which lets the geometry stage of the edge program still cut an edge at the near plane.
const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec3 in_Position;
uniform mat4 uMatrix;
void main() { gl_Position = uMatrix * vec4(in_Position, 1.0); }
)";

// The colour is written exactly as given. The lit shader instead multiplies its colour by alpha on
// output, so where both are drawn under one blend function, the colour passed here must already be
// multiplied by alpha.
const char* const kFill = R"(#version 330 core
uniform vec4 uColour;
out vec4 fragColour;
void main() { fragColour = uColour; }
)";

// Positions go out twice: through uMatrix straight from model to clip space, and through uWorld to
// where lights, eye and fog are measured. The attribute locations 0, 1 and 2 are the ones Draw
// fills, so both must change together.
const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec3 in_Normal;
layout(location = 2) in vec2 in_Uv;
uniform mat4 uMatrix;
uniform mat4 uWorld;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main()
{
    vWorld = (uWorld * vec4(in_Position, 1.0)).xyz;
    vNormal = uNormalMatrix * in_Normal;
    vUv = in_Uv;
    gl_Position = uMatrix * vec4(in_Position, 1.0);
}
)";

// The material's shading; the lighting's uEmissive, uSpecular and uAmbientDiffuseShininess.z
// carry its emissive and specular colours and shininess. Texture coordinates have v up, so a
// picture (rows top first) is read at (u, 1 - v). Colour maps (diffuse, specular, emissive and
// the specular-glossiness specular) are sRGB pictures, the others data: metallic in blue,
// roughness and clear-coat roughness in green, the rest in red, glossiness in alpha when it
// shares the specular picture. Normal maps are tangent space (+x along u, +y along v); a bump
// map's height rises Max Bump Depth over the whole picture's width at full white.
//
// Per light of colour R reaching p along l (n.l > 0), with h the half vector, v the eye and k
// the diffuse reflectivity:
//   Phong          R (n.l k C + S (n.h)^shininess)
//   Cook-Torrance  R n.l ((1 - s) k C + s pi F D G / (4 n.l n.v)), Beckmann D of roughness m,
//                  Schlick F from "Fresnel", G = min(1, 2 n.h n.v / v.h, 2 n.h n.l / v.h)
//   metallic-roughness and specular-glossiness
//                  R n.l (k Cd + pi F D V), GGX D of a = roughness^2, Smith's V, Schlick F from
//                  F0 = mix(0.04, C, metallic) (Cd = (1 - F)(1 - metallic) C), or from the
//                  specular colour (Cd = (1 - max(S)) C, roughness = 1 - glossiness); a clear
//                  coat adds a lobe of F0 0.04 weighing c, the base lit under (1 - c Fc).
// Then E + ambient x Ca x occlusion is added, Ca the material's ambient colour for Phong and
// Cook-Torrance, k C for the others. With an environment, for the view ray -v, its
// mirror r = reflect(-v, n) and its refraction t = refract(-v, n, 1 / index) (none past the
// critical angle), the result is (1 - a) lit + a env(t) + s env(r), s the reflectivity and a the
// refraction share. A spherical environment is read at u = 0.5 + atan(d.x, d.z) / 2 pi and
// (rows down) acos(d.y) / pi, a planar one at u = 0.5 + 0.5 d.x, 0.5 - 0.5 d.y (unit d).
// Alpha modes: opaque 1, mask discards below the
// cut-off (else 1), blend and guess keep colour alpha x opacity x the diffuse map's alpha.
const char* const kLitFill = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColour; // straight
const int uModel = SHADING_MODEL;
uniform vec2 uCookTorrance; // specular reflectance, roughness (0 to 1)
uniform vec3 uFresnel;
uniform vec4 uMetallicRoughness; // metallic, roughness, clear coat, clear-coat roughness
uniform float uGlossiness;
uniform int uGlossinessInAlpha;
uniform float uDiffuseReflectivity;
uniform int uOwnAmbient;
uniform vec3 uAmbientColour;
uniform float uOcclusionStrength;
uniform float uBumpDepth;
uniform int uAlphaMode;
uniform float uAlphaCutOff;
uniform int uHasUv;
const int uMapsOn = MAPS_ON;
uniform sampler2D uMaps[13];
uniform sampler2D uEnvironment;
const int uEnvironmentOn = ENVIRONMENT_ON;
const int uPhongHighlight = PHONG_HIGHLIGHT; // whether a Phong surface has a specular colour or map
uniform int uSphericalEnvironment;
uniform vec3 uEnvironmentShares; // reflectivity, refraction share, index of refraction
uniform vec2 uEnvironmentExtent; // the part of the texture the picture fills
uniform int uEnvironmentTopDown; // whether the texture's first row is the picture's top
out vec4 fragColour;

const float kPi = 3.14159265358979;

bool MapOn(int slot) { return (uMapsOn & (1 << slot)) != 0; }

vec4 Straight(vec4 t) { return t.a > 0.0 ? vec4(t.rgb / t.a, t.a) : vec4(0.0); }
vec3 ColourMap(vec4 t)
{
    vec3 c = Straight(t).rgb;
    return LINEAR != 0 ? ToLinear(c) : c;
}

float Schlick(float f0, float vh) { return f0 + (1.0 - f0) * pow(1.0 - vh, 5.0); }
vec3 Schlick(vec3 f0, float vh) { return f0 + (vec3(1.0) - f0) * pow(1.0 - vh, 5.0); }

float Ggx(float nh, float a)
{
    float a2 = a * a;
    float d = nh * nh * (a2 - 1.0) + 1.0;
    return a2 / (kPi * d * d);
}

float SmithVisibility(float nl, float nv, float a)
{
    float a2 = a * a;
    float gv = nl * sqrt(nv * nv * (1.0 - a2) + a2);
    float gl = nv * sqrt(nl * nl * (1.0 - a2) + a2);
    return gv + gl > 0.0 ? 0.5 / (gv + gl) : 0.0;
}

vec3 Environment(vec3 d)
{
    vec2 at = uSphericalEnvironment != 0
        ? vec2(0.5 + atan(d.x, d.z) / (2.0 * kPi), acos(clamp(d.y, -1.0, 1.0)) / kPi)
        : vec2(0.5 + 0.5 * d.x, 0.5 - 0.5 * d.y);
    // The picture may fill only part of its texture, whose rows may run up.
    at.x = fract(at.x);
    if (uEnvironmentTopDown == 0)
        at.y = 1.0 - at.y;
    return ColourMap(texture(uEnvironment, at * uEnvironmentExtent));
}

// A point of the surface as the lights shade it.
struct Surface {
    vec3 n;
    vec3 coatNormal;
    vec3 v;
    float nv;
    vec3 c;
    float k;
    vec3 specular;
    vec3 f0;
    float metallic;
    vec3 diffuseColour;
    float coat;
    float a;
    float ac;
};

// What non-ambient light i adds at the point.
vec3 ModelLightTerm(int i, Surface surface)
{
    vec3 lit = vec3(0.0);
    if (uLightKind[i].x == 1)
        return lit;
    vec3 n = surface.n, coatNormal = surface.coatNormal, v = surface.v, c = surface.c, specular = surface.specular;
    vec3 f0 = surface.f0, diffuseColour = surface.diffuseColour;
    float nv = surface.nv, k = surface.k, metallic = surface.metallic, coat = surface.coat, a = surface.a;
    float ac = surface.ac;
    vec3 l, radiance;
    if (!LightRay(i, vWorld, n, l, radiance))
        return lit;
    float nl = dot(n, l);
    vec3 h = normalize(l + v);
    float nh = max(dot(n, h), 0.0);
    float vh = max(dot(v, h), 1e-4);
    if (uModel == 0) {
        lit += radiance * nl * k * c;
        if (uPhongHighlight != 0)
            lit += radiance * specular * pow(nh, uAmbientDiffuseShininess.z);
    } else if (uModel == 1) {
        float s = uCookTorrance.x;
        float m = max(uCookTorrance.y, 0.01);
        float m2 = m * m;
        float nh2 = max(nh * nh, 1e-6);
        float d = exp((nh2 - 1.0) / (m2 * nh2)) / (kPi * m2 * nh2 * nh2);
        float g = min(1.0, min(2.0 * nh * nv / vh, 2.0 * nh * nl / vh));
        vec3 f = Schlick(uFresnel, vh);
        lit += radiance * nl * ((1.0 - s) * k * c + s * kPi * f * d * g / (4.0 * nl * nv));
    } else {
        vec3 f = Schlick(f0, vh);
        vec3 diffuse = k * (uModel == 2 ? (vec3(1.0) - f) * (1.0 - metallic) * c : diffuseColour);
        vec3 layer = nl * (diffuse + kPi * f * Ggx(nh, a) * SmithVisibility(nl, nv, a));
        if (coat > 0.0) {
            float cnl = max(dot(coatNormal, l), 0.0);
            float cnv = max(dot(coatNormal, v), 1e-4);
            float cnh = max(dot(coatNormal, h), 0.0);
            float fc = Schlick(0.04, vh);
            layer = layer * (1.0 - coat * fc) + coat * cnl * kPi * fc * Ggx(cnh, ac) * SmithVisibility(cnl, cnv, ac);
        }
        lit += radiance * layer;
    }
    return lit;
}

void main()
{
    // Taken before any pixel of the quad may stop.
    vec3 dp1 = dFdx(vWorld), dp2 = dFdy(vWorld);
    vec2 duv1 = dFdx(vUv), duv2 = dFdy(vUv);
    vec2 uv = vec2(vUv.x, 1.0 - vUv.y);
    vec4 base = uColour;
    if (LINEAR != 0)
        base.rgb = ToLinear(base.rgb);
    if (MapOn(0)) {
        vec4 t = texture(uMaps[0], uv);
        base *= vec4(ColourMap(t), t.a);
    }
    float alpha = base.a;
    if (uAlphaMode == 1)
        alpha = 1.0;
    else if (uAlphaMode == 3) {
        if (alpha < uAlphaCutOff)
            discard;
        alpha = 1.0;
    }
    vec3 c = base.rgb;
    if (uLightsOn == 0) {
        vec3 shown = LINEAR != 0 ? FromLinear(c) : c;
        fragColour = vec4(Fogged(shown, vWorld) * alpha, alpha);
        return;
    }
    vec3 n = FacingNormal(vWorld, vNormal);
    vec3 coatNormal = n;
    // The frame of the texture space at this point, from the screen derivatives.
    vec3 dp2perp = cross(dp2, n), dp1perp = cross(n, dp1);
    vec3 tangent = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 bitangent = dp2perp * duv1.y + dp1perp * duv2.y;
    float longest = max(dot(tangent, tangent), dot(bitangent, bitangent));
    bool framed = uHasUv != 0 && longest > 0.0;
    if (framed) {
        float scale = inversesqrt(longest);
        mat3 frame = mat3(tangent * scale, bitangent * scale, n);
        if (MapOn(3))
            n = normalize(frame * (texture(uMaps[3], uv).rgb * 2.0 - 1.0));
        if (MapOn(2) && (uModel == 0 || uModel == 1)) {
            vec2 texel = 1.0 / vec2(textureSize(uMaps[2], 0));
            float dhdu = (texture(uMaps[2], uv + vec2(texel.x, 0.0)).r - texture(uMaps[2], uv - vec2(texel.x, 0.0)).r)
                / (2.0 * texel.x);
            // The picture's rows run down while v runs up.
            float dhdv = (texture(uMaps[2], uv - vec2(0.0, texel.y)).r - texture(uMaps[2], uv + vec2(0.0, texel.y)).r)
                / (2.0 * texel.y);
            n = normalize(n - uBumpDepth * (dhdu * normalize(frame[0]) + dhdv * normalize(frame[1])));
        }
        if (MapOn(10))
            coatNormal = normalize(frame * (texture(uMaps[10], uv).rgb * 2.0 - 1.0));
    }
    vec3 v = normalize(uEye - vWorld);
    float nv = max(dot(n, v), 1e-4);
    vec3 specular = uSpecular;
    if (MapOn(1) && (uModel == 0 || uModel == 1))
        specular *= ColourMap(texture(uMaps[1], uv));
    float metallic = 0.0, roughness = 1.0, coat = 0.0, coatRoughness = 0.0;
    vec3 f0 = vec3(0.04);
    vec3 diffuseColour = c;
    if (uModel == 2) {
        metallic = clamp(uMetallicRoughness.x * (MapOn(6) ? texture(uMaps[6], uv).b : 1.0), 0.0, 1.0);
        roughness = uMetallicRoughness.y * (MapOn(7) ? texture(uMaps[7], uv).g : 1.0);
        coat = clamp(uMetallicRoughness.z * (MapOn(8) ? texture(uMaps[8], uv).r : 1.0), 0.0, 1.0);
        coatRoughness = uMetallicRoughness.w * (MapOn(9) ? texture(uMaps[9], uv).g : 1.0);
        f0 = mix(vec3(0.04), c, metallic);
    } else if (uModel == 3) {
        vec3 s = specular;
        if (MapOn(11))
            s *= ColourMap(texture(uMaps[11], uv));
        float g = uGlossiness;
        if (MapOn(12)) {
            vec4 t = texture(uMaps[12], uv);
            g *= uGlossinessInAlpha != 0 ? t.a : t.r;
        }
        roughness = 1.0 - clamp(g, 0.0, 1.0);
        f0 = s;
        diffuseColour = c * (1.0 - max(s.r, max(s.g, s.b)));
    }
    float a = max(clamp(roughness, 0.0, 1.0), 0.03);
    a *= a;
    float ac = max(clamp(coatRoughness, 0.0, 1.0), 0.03);
    ac *= ac;
    float occlusion = MapOn(5) ? mix(1.0, texture(uMaps[5], uv).r, uOcclusionStrength) : 1.0;
    vec3 emissive = uEmissive;
    if (MapOn(4))
        emissive *= ColourMap(texture(uMaps[4], uv));
    float k = uDiffuseReflectivity;
    vec3 ambientColour = uOwnAmbient != 0 ? uAmbientColour : k * c;
    vec3 lit = emissive + AmbientLight() * uAmbientDiffuseShininess.x * ambientColour * occlusion;
    Surface surface = Surface(n, coatNormal, v, nv, c, k, specular, f0, metallic, diffuseColour, coat, a, ac);
#define ADD_LIGHT(i) lit += ModelLightTerm(i, surface);
    FOR_EACH_LIGHT(ADD_LIGHT)
#undef ADD_LIGHT
    if (uEnvironmentOn != 0) {
        vec3 t = refract(-v, n, 1.0 / max(uEnvironmentShares.z, 1.0));
        if (uEnvironmentShares.y > 0.0 && dot(t, t) > 0.0)
            lit = mix(lit, Environment(normalize(t)), uEnvironmentShares.y);
        if (uEnvironmentShares.x > 0.0)
            lit += uEnvironmentShares.x * Environment(reflect(-v, n));
    }
    vec3 shown = LINEAR != 0 ? FromLinear(lit) : lit;
    fragColour = vec4(Fogged(shown, vWorld) * alpha, alpha);
}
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

// Has to equal the length of uMaps in the lit shader; a slot's number is also its bit in MAPS_ON
// and its index in Shading's maps.
constexpr int kMapCount = 13;

// The texture unit of a map slot: unit 3 is the shadow maps'.
int MapUnit(int slot) { return slot < 3 ? slot : slot + 1; }
// The environment's unit, after the maps'.
constexpr int kEnvironmentUnit = 14;

// Creates a buffer and fills it once; GL copies the data, so the source may go away afterwards.
// The caller owns the returned name and must delete it.
unsigned int Buffer(GLenum target, std::size_t bytes, const void* data)
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    // An index buffer's binding is part of the bound vertex array, so this also leaves whichever
    // array the caller has bound without an index buffer.
    glBindBuffer(target, 0);
    return name;
}

} // namespace

// Deletes GL objects directly, so the context that made them, or one sharing with it, has to be
// current when the painter dies.
Model3DPainter::~Model3DPainter()
{
    for (auto& model : m_models)
        Release(model.second);
    // Buffers queued by Remove since the last Upload are no longer in m_models and would be missed
    // by the loop above.
    ReleaseRemoved();
    if (m_fill)
        glDeleteProgram(m_fill);
    if (m_lines)
        glDeleteProgram(m_lines);
    // An entry is put into m_lit before its program is linked, so one whose linking was cut short
    // can still hold the name 0.
    for (const auto& lit : m_lit) {
        if (lit.second.name)
            glDeleteProgram(lit.second.name);
    }
    if (m_mapSampler)
        glDeleteSamplers(1, &m_mapSampler);
    if (m_environmentSampler)
        glDeleteSamplers(1, &m_environmentSampler);
}

// Deletes the buffers of each mesh. A name of 0 stands for a buffer that was not made, such as the
// normals of a mesh without them. Clearing the list makes a second call on the same object do
// nothing.
void Model3DPainter::Release(Buffers& buffers)
{
    for (auto& mesh : buffers.meshes) {
        for (GLuint name : {mesh.vertices, mesh.normals, mesh.uvs, mesh.triangles, mesh.edges}) {
            if (name)
                glDeleteBuffers(1, &name);
        }
    }
    buffers.meshes.clear();
}

// Forgets an asset without calling GL, so no context is needed here. An unknown asset is ignored.
// A reference that Upload returned for this asset is invalid afterwards.
void Model3DPainter::Remove(const qvtl::QvID& assetId)
{
    const auto found = m_models.find(assetId);
    if (found == m_models.end())
        return;
    // The GL names must outlive the map entry: erased without this move they would be lost, and
    // the driver would keep the buffers with nobody able to delete them.
    m_removed.push_back(std::move(found->second));
    m_models.erase(found);
}

// The second half of Remove, run where a context is current. An empty queue costs nothing.
void Model3DPainter::ReleaseRemoved()
{
    for (auto& buffers : m_removed)
        Release(buffers);
    m_removed.clear();
}

// Returns the buffers of an asset, making them when there are none or when they came from another
// geometry object. Geometries are compared by address, never by content, so changed meshes must
// arrive as a new object to be uploaded. The reference holds until the asset is removed or
// uploaded from another geometry.
const Model3DPainter::Buffers& Model3DPainter::Upload(const qvtl::QvID& assetId, const ledra::Model3DGeometry& geometry)
{
    const auto found = m_models.find(assetId);
    if (found != m_models.end() && found->second.source == &geometry) {
        // Queued buffers are freed on a cache hit too; otherwise a scene that no longer changes
        // would hold on to removed models. The entry returned is not affected, as queued buffers
        // have already left m_models.
        ReleaseRemoved();
        return found->second;
    }
    // The asset now has another geometry: its old buffers are queued here and deleted by the next
    // statement, before the new ones are allocated. The iterator is dead after this call and must
    // not be used again.
    if (found != m_models.end())
        Remove(assetId);
    ReleaseRemoved();
    Buffers buffers;
    buffers.source = &geometry;
    for (const auto& source : geometry.Meshes()) {
        Buffers::Mesh mesh;
        std::vector<std::uint32_t> edges;
        // Three corner indices of a triangle become six edge indices, hence twice the size.
        edges.reserve(source.triangles.size() * 2);
        // Each triangle a, b, c gives the edges ab, bc and ca, with no search for duplicates. A
        // quad of triangles 0 1 2 and 0 2 3 yields 12 indices, with its diagonal in twice, as 2 0
        // and as 0 2. Indices left over at the end are skipped: with 7 of them, t takes 0 and 3
        // only.
        for (std::size_t t = 0; t + 2 < source.triangles.size(); t += 3) {
            const std::uint32_t* v = &source.triangles[t];
            edges.insert(edges.end(), {v[0], v[1], v[1], v[2], v[2], v[0]});
        }
        // A mesh lacking positions or triangles gets no buffers, and its index counts stay at
        // their initial zero, which is what the drawing methods test before they do anything.
        if (!source.positions.empty() && !source.triangles.empty()) {
            mesh.vertices = Buffer(GL_ARRAY_BUFFER, source.positions.size() * sizeof(float), source.positions.data());
            // Normals are taken only when there is one for each vertex; a shorter array would have
            // GL read past the buffer's end. Otherwise the name stays 0 and the lit drawing
            // supplies a constant normal.
            if (source.normals.size() == source.positions.size())
                mesh.normals = Buffer(GL_ARRAY_BUFFER, source.normals.size() * sizeof(float), source.normals.data());
            // Compares vertex counts, two floats a texture coordinate against three a position: 12
            // position floats are 4 vertices and call for 8 floats here.
            if (source.uvs.size() / 2 == source.positions.size() / 3)
                mesh.uvs = Buffer(GL_ARRAY_BUFFER, source.uvs.size() * sizeof(float), source.uvs.data());
            mesh.triangles = Buffer(GL_ELEMENT_ARRAY_BUFFER, source.triangles.size() * sizeof(std::uint32_t),
                                    source.triangles.data());
            mesh.edges = Buffer(GL_ELEMENT_ARRAY_BUFFER, edges.size() * sizeof(std::uint32_t), edges.data());
            // Counts indices, not triangles, since that is what glDrawElements expects: two
            // triangles give 6 here and 12 in edgeIndices.
            mesh.triangleIndices = static_cast<int>(source.triangles.size());
            mesh.edgeIndices = static_cast<int>(edges.size());
        }
        // Empty meshes are added as well, so that index i here stays mesh i of the geometry, and a
        // caller can pair the two lists by position.
        buffers.meshes.push_back(mesh);
    }
    CheckGLError();
    // Counts real uploads only; a cache hit returns before reaching this.
    ++m_uploads;
    // emplace does nothing when the key exists, and would then hand back the old buffers. It
    // cannot exist here: either it was not found or Remove has just erased it.
    return m_models.emplace(assetId, std::move(buffers)).first->second;
}

// Links the two unlit programs on first use and remembers their uniform locations, which stay
// fixed for as long as a program is not linked again. m_fill serves as the mark that this has been
// done.
void Model3DPainter::EnsurePrograms()
{
    if (m_fill)
        return;
    m_fill = LinkProgram("3D model", {{GL_VERTEX_SHADER, kVertex}, {GL_FRAGMENT_SHADER, kFill}});
    // The same two shaders with kBand between them, which widens each line into a quad, since a
    // core profile does not promise lines wider than one pixel. Its near-plane cut works on z + w:
    // with -1 at one end and 3 at the other, the first end moves by -1 / (-1 - 3) = 0.25 of the
    // edge.
    m_lines = LinkProgram("3D model",
                          {{GL_VERTEX_SHADER, kVertex}, {GL_GEOMETRY_SHADER, kBand}, {GL_FRAGMENT_SHADER, kFill}});
    m_fillMatrix = glGetUniformLocation(m_fill, "uMatrix");
    m_fillColour = glGetUniformLocation(m_fill, "uColour");
    m_lineMatrix = glGetUniformLocation(m_lines, "uMatrix");
    m_lineColour = glGetUniformLocation(m_lines, "uColour");
    m_lineWidth = glGetUniformLocation(m_lines, "uWidth");
    m_lineViewport = glGetUniformLocation(m_lines, "uViewport");
}

// The common end of the drawing methods. The caller must already have its program in use with the
// uniforms set; this attaches the buffers to the given vertex array, draws, and undoes it all, the
// program included. Each draw therefore has to call glUseProgram anew. Passing 0 for normals or
// uvs leaves that attribute's array off.
void Model3DPainter::Draw(unsigned int vertices, unsigned int indices, int count, unsigned int mode,
                          unsigned int vertexArray, unsigned int normals, unsigned int uvs)
{
    glBindVertexArray(vertexArray);
    if (normals) {
        // glVertexAttribPointer records the buffer bound at the moment of the call, so each bind
        // has to come directly before its own pointer.
        glBindBuffer(GL_ARRAY_BUFFER, normals);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    }
    // With the array off, the shader reads the attribute's current constant value instead, which
    // DrawLitTriangles sets beforehand.
    if (uvs) {
        glBindBuffer(GL_ARRAY_BUFFER, uvs);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    // The null pointer is an offset of 0 into the bound index buffer, not an address. Indices are
    // 32 bits wide, as uploaded.
    glDrawElements(mode, count, GL_UNSIGNED_INT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableVertexAttribArray(0);
    // Enabled arrays are remembered by the vertex array. Left on, they would make a following mesh
    // without normals read those of this mesh rather than the constant.
    if (normals)
        glDisableVertexAttribArray(1);
    if (uvs)
        glDisableVertexAttribArray(2);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    CheckGLError();
}

// Fills the mesh with one colour, without lighting. The clip matrix takes model positions all the
// way to clip space.
void Model3DPainter::DrawTriangles(const Buffers::Mesh& mesh, const qvtl::matl::QvMatrix<4, 4, float>& clip,
                                   const std::array<float, 4>& colour, unsigned int vertexArray)
{
    // Tested ahead of EnsurePrograms, so that an empty mesh does not even cause the programs to be
    // linked.
    if (!mesh.triangleIndices)
        return;
    EnsurePrograms();
    glUseProgram(m_fill);
    glUniformMatrix4fv(m_fillMatrix, 1, GL_FALSE, clip.Data());
    glUniform4fv(m_fillColour, 1, colour.data());
    Draw(mesh.vertices, mesh.triangles, mesh.triangleIndices, GL_TRIANGLES, vertexArray);
}

// Draws the mesh with a material and lights: it picks or links the program for this combination,
// sets every per-draw uniform, binds the maps and the environment, draws, and then clears those
// texture units again. The clip matrix already contains the world matrix, which is passed
// separately for lighting. With linear set, colours are converted to linear light before shading
// and back after it.
void Model3DPainter::DrawLitTriangles(const Buffers::Mesh& mesh, const qvtl::matl::QvMatrix<4, 4, float>& clip,
                                      const qvtl::matl::QvMatrix<4, 4, float>& world, const Shading& shading,
                                      const SceneLighting& lighting, bool linear, unsigned int vertexArray)
{
    if (!mesh.triangleIndices)
        return;
    // The shading model, the maps in use and the environment's use are compiled in with the
    // light set's shape, so that a pixel runs only the code of what it is drawn with.
    int mapsOn = 0;
    // One bit a slot: with maps in slots 0 and 3 the mask is 1 + 8 = 9, and the shader's MapOn(3)
    // tests 9 & 8.
    for (int slot = 0; slot < kMapCount; ++slot) {
        if (shading.maps[static_cast<std::size_t>(slot)])
            mapsOn |= 1 << slot;
    }
    // With both shares at zero the environment would add nothing, so such a material uses the
    // cheaper program without the look-ups.
    const bool environment = shading.environment && (shading.reflectivity > 0.0f || shading.refraction > 0.0f);
    // A Phong surface without a specular colour or map has no highlight: its program leaves the
    // highlight's power out (the term is zero).
    const bool highlight = lighting.specular != std::array<float, 3>{0, 0, 0} || shading.maps[1] != 0;
    // The text is both the map's key and part of the shader's source, so two draws share a program
    // only if their defines agree. Whatever else is to change the compiled code must go into this
    // key too; otherwise a draw could receive a program built for another case.
    const std::pair<bool, std::string> key{
        linear,
        LightingDefines(&lighting) + "#define SHADING_MODEL " + std::to_string(shading.model) + "\n#define MAPS_ON "
            + std::to_string(mapsOn) + "\n#define ENVIRONMENT_ON " + (environment ? "1" : "0")
            + "\n#define PHONG_HIGHLIGHT " + (highlight ? "1" : "0") + "\n"};
    // Inserts an empty entry for a new key; a name of 0 then tells that its program has still to
    // be linked.
    LitProgram& lit = m_lit[key];
    if (!lit.name) {
        // The order matters: #version has to come first, the defines ahead of the code that uses
        // them, and the lighting functions ahead of kLitFill, as GLSL needs a function declared
        // before it is called.
        const std::string fragment = std::string("#version 330 core\n#define LINEAR ") + (linear ? "1" : "0") + "\n"
            + key.second + kLightingGlsl + kLitFill;
        const GLuint linked =
            LinkProgram("Lit 3D model", {{GL_VERTEX_SHADER, kLitVertex}, {GL_FRAGMENT_SHADER, fragment.c_str()}});
        PrepareLightingProgram(linked);
        // glUniform acts on the program in use, so the new one is put in use for a moment and the
        // earlier one restored. The sampler units are stored in the program and need setting only
        // this once.
        GLint previous = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
        glUseProgram(linked);
        // Slots 0 to 2 keep their number and 3 to 12 become units 4 to 13, leaving unit 3 free.
        // With the environment on 14, the highest unit stays within the 16 that GL 3.3 guarantees
        // a fragment shader.
        GLint units[kMapCount];
        for (int slot = 0; slot < kMapCount; ++slot)
            units[slot] = MapUnit(slot);
        glUniform1iv(glGetUniformLocation(linked, "uMaps"), kMapCount, units);
        glUniform1i(glGetUniformLocation(linked, "uEnvironment"), kEnvironmentUnit);
        glUseProgram(static_cast<GLuint>(previous));
        // The uniforms set at every draw are found once: a look-up by name costs the driver a
        // parse and a search each time.
        const auto at = [linked](const char* name) { return glGetUniformLocation(linked, name); };
        // A uniform that the compiled variant does not use has the location -1, which glUniform
        // silently ignores. That is why the code below can set every uniform without asking which
        // shading model is in force.
        lit.lighting = LightingUniforms::Of(linked);
        lit.matrix = at("uMatrix");
        lit.world = at("uWorld");
        lit.normalMatrix = at("uNormalMatrix");
        lit.colour = at("uColour");
        lit.oneSided = at("uOneSided");
        lit.cookTorrance = at("uCookTorrance");
        lit.fresnel = at("uFresnel");
        lit.metallicRoughness = at("uMetallicRoughness");
        lit.glossiness = at("uGlossiness");
        lit.glossinessInAlpha = at("uGlossinessInAlpha");
        lit.diffuseReflectivity = at("uDiffuseReflectivity");
        lit.ownAmbient = at("uOwnAmbient");
        lit.ambientColour = at("uAmbientColour");
        lit.occlusionStrength = at("uOcclusionStrength");
        lit.bumpDepth = at("uBumpDepth");
        lit.alphaMode = at("uAlphaMode");
        lit.alphaCutOff = at("uAlphaCutOff");
        lit.hasUv = at("uHasUv");
        lit.sphericalEnvironment = at("uSphericalEnvironment");
        lit.environmentShares = at("uEnvironmentShares");
        lit.environmentExtent = at("uEnvironmentExtent");
        lit.environmentTopDown = at("uEnvironmentTopDown");
        // Set last, as the name marks the entry as complete: had anything above been cut short,
        // the next draw with this key would start over.
        lit.name = linked;
    }
    // A sampler object overrides the wrapping and filtering stored in the texture itself, so the
    // maps repeat here whatever settings their textures carry. The filter uses no mipmaps, so a
    // texture with a single level is enough.
    if (!m_mapSampler) {
        glGenSamplers(1, &m_mapSampler);
        glSamplerParameteri(m_mapSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(m_mapSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glSamplerParameteri(m_mapSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(m_mapSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    if (!m_environmentSampler) {
        // Round the longitude, not over the poles.
        glGenSamplers(1, &m_environmentSampler);
        glSamplerParameteri(m_environmentSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(m_environmentSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(m_environmentSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(m_environmentSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    // Normals go to the world through the inverse transpose of the world matrix's 3 x 3 part.
    double m[3][3];
    // Copied to doubles, indexed by row and column, so that the products below lose less
    // precision.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = world(r, c);
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
        - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // The identity stays in place when the world matrix flattens the model or holds values that
    // are not finite, as there is no inverse to divide by then.
    float normalMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; // column-major
    if (det != 0.0 && std::isfinite(det)) {
        // The cofactor matrix is the inverse transpose times the determinant; its sign keeps
        // the normals' side.
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                // Taking the next two rows and columns cyclically gives each cofactor its sign
                // without a separate factor: for r = 0, c = 1 this is m12 m20 - m10 m22, already
                // the negated minor.
                const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
                const double cofactor = m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
                // For a scale of (2, 1, 1) the determinant is 2 and the diagonal cofactors are 1,
                // 2, 2, giving 0.5, 1, 1. A normal (1, 1, 0) becomes (0.5, 1, 0), still at right
                // angles to the surface direction (1, -1, 0), which has become (2, -1, 0).
                normalMatrix[c * 3 + r] = static_cast<float>(cofactor / det);
            }
        }
    }
    // Programs are shared by all materials with the same key, so the values left by an earlier
    // draw may belong to another one, and everything below is set each time.
    glUseProgram(lit.name);
    glUniformMatrix4fv(lit.matrix, 1, GL_FALSE, clip.Data());
    glUniformMatrix4fv(lit.world, 1, GL_FALSE, world.Data());
    glUniformMatrix3fv(lit.normalMatrix, 1, GL_FALSE, normalMatrix);
    glUniform4fv(lit.colour, 1, shading.colour.data());
    SetLightingUniforms(lit.lighting, lighting);
    // A mesh without normals is fed a constant one that says nothing about which way its surface
    // faces, so the flag depends on whether the mesh brought its own.
    glUniform1i(lit.oneSided, mesh.normals ? 1 : 0);
    // Two separate roughness values exist: this one is read by Cook-Torrance only, and
    // metallicRoughness below by the metallic-roughness model, where the shader squares it.
    glUniform2f(lit.cookTorrance, shading.specularReflectance, shading.roughness);
    glUniform3fv(lit.fresnel, 1, shading.fresnel.data());
    glUniform4f(lit.metallicRoughness, shading.metallic, shading.metallicRoughness, shading.clearCoat,
                shading.clearCoatRoughness);
    glUniform1f(lit.glossiness, shading.glossiness);
    glUniform1i(lit.glossinessInAlpha, shading.glossinessInAlpha ? 1 : 0);
    glUniform1f(lit.diffuseReflectivity, shading.diffuseReflectivity);
    glUniform1i(lit.ownAmbient, shading.ownAmbient ? 1 : 0);
    glUniform3fv(lit.ambientColour, 1, shading.ambient.data());
    glUniform1f(lit.occlusionStrength, shading.occlusionStrength);
    glUniform1f(lit.bumpDepth, shading.bumpDepth);
    glUniform1i(lit.alphaMode, shading.alphaMode);
    glUniform1f(lit.alphaCutOff, shading.alphaCutOff);
    // At 0 the shader skips the normal, bump and clear-coat normal maps, which need a texture
    // direction on the surface. The other maps are still read, all at one point.
    glUniform1i(lit.hasUv, mesh.uvs ? 1 : 0);
    // Slots without a texture are passed over; their bit is clear in MAPS_ON, so this program does
    // not sample them.
    for (int slot = 0; slot < kMapCount; ++slot) {
        const GLuint texture = shading.maps[static_cast<std::size_t>(slot)];
        if (!texture)
            continue;
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + MapUnit(slot)));
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindSampler(static_cast<GLuint>(MapUnit(slot)), m_mapSampler);
    }
    // The same condition as in the key, so the texture is bound exactly when the program was
    // compiled to read it.
    if (environment) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + kEnvironmentUnit));
        glBindTexture(GL_TEXTURE_2D, shading.environment);
        glBindSampler(static_cast<GLuint>(kEnvironmentUnit), m_environmentSampler);
    }
    glUniform1i(lit.sphericalEnvironment, shading.sphericalEnvironment ? 1 : 0);
    glUniform3f(lit.environmentShares, shading.reflectivity, shading.refraction, shading.refractionIndex);
    // Scales the coordinates to the filled part of the texture: a picture 800 pixels wide in a
    // texture of 1024 has an extent of 0.78125 across.
    glUniform2fv(lit.environmentExtent, 1, shading.environmentExtent.data());
    glUniform1i(lit.environmentTopDown, shading.environmentTopDown ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    // Without normals every vertex takes +z, without texture coordinates (0, 0).
    glVertexAttrib3f(1, 0.0f, 0.0f, 1.0f);
    // These constants belong to the context rather than to the program or the vertex array, so
    // other code can change them, and they are set again before each draw.
    glVertexAttrib2f(2, 0.0f, 0.0f);
    Draw(mesh.vertices, mesh.triangles, mesh.triangleIndices, GL_TRIANGLES, vertexArray, mesh.normals, mesh.uvs);
    // A sampler object left bound would go on overriding the settings of any texture later bound
    // to that unit, so samplers are taken off together with the textures.
    for (int slot = 0; slot < kMapCount; ++slot) {
        if (!shading.maps[static_cast<std::size_t>(slot)])
            continue;
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + MapUnit(slot)));
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindSampler(static_cast<GLuint>(MapUnit(slot)), 0);
    }
    if (environment) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + kEnvironmentUnit));
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindSampler(static_cast<GLuint>(kEnvironmentUnit), 0);
    }
    // Code that binds a texture without choosing a unit first would otherwise hit the last one
    // used here.
    glActiveTexture(GL_TEXTURE0);
}

// Draws each triangle's edges as bands, with the width and the viewport in pixels. The shader
// turns pixels into clip units by halves of the viewport: a width of 3 in a viewport 800 wide
// reaches 1.5 / 400 = 0.00375 to each side of a vertical edge.
void Model3DPainter::DrawEdges(const Buffers::Mesh& mesh, const qvtl::matl::QvMatrix<4, 4, float>& clip,
                               const std::array<float, 4>& colour, float width, const std::array<float, 2>& viewport,
                               unsigned int vertexArray)
{
    // The geometry shader divides by the viewport's size, so an empty viewport must not get that
    // far.
    if (!mesh.edgeIndices || viewport[0] <= 0 || viewport[1] <= 0)
        return;
    EnsurePrograms();
    glUseProgram(m_lines);
    glUniformMatrix4fv(m_lineMatrix, 1, GL_FALSE, clip.Data());
    glUniform4fv(m_lineColour, 1, colour.data());
    glUniform1f(m_lineWidth, width);
    glUniform2f(m_lineViewport, viewport[0], viewport[1]);
    // The index buffer holds pairs and the geometry shader takes lines as its input, so the mode
    // has to be GL_LINES; another kind of primitive would make the draw call fail.
    Draw(mesh.vertices, mesh.edges, mesh.edgeIndices, GL_LINES, vertexArray);
}

} // namespace kesp::glarn
