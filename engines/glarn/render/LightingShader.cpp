/*
 * Holds the GLSL that lights, shadows and fogs a surface, and the C++ that feeds it. A lighting
 * reaches the shader in two ways: its shape (light count, types, fall-offs, shadow layers and
 * taps) becomes `#define`s placed ahead of the GLSL, while its values are uploaded as uniforms. A
 * linked program has its shadow sampler pointed at unit 3 and its uniform locations looked up;
 * then, with the program in use, the values are set before drawing. Both routes take the light
 * count and the shadow test from the same two helpers, so a program must draw only lightings whose
 * defines match its own.
 */
#include <GL/glew.h>

#include "engines/glarn/render/LightingShader.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kesp::glarn {

// A point's colour is E + sum I x term: ambient lights add "matAmbient" x C; the others
// A x K x (diffuse x (n.l) x C + specular x (n.h)^shininess) where n.l > 0, with n turned to the
// eye, A the fall-off over the distance (along the axis for a directional light) and K the
// spot's cone, full up to its inner angle and none from its half angle, linear between.
const char* const kLightingGlsl = R"(
float ToLinear(float c)
{
    float a = abs(c);
    return sign(c) * (a <= 0.04045 ? a / 12.92 : pow((a + 0.055) / 1.055, 2.4));
}
float FromLinear(float c)
{
    float a = abs(c);
    return sign(c) * (a <= 0.0031308 ? a * 12.92 : 1.055 * pow(a, 1.0 / 2.4) - 0.055);
}
vec3 ToLinear(vec3 c) { return vec3(ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)); }
vec3 FromLinear(vec3 c) { return vec3(FromLinear(c.r), FromLinear(c.g), FromLinear(c.b)); }

const int kMaxLights = 16;
// The shape of the light set (how many lights, each one's type and fall-off, which shadow-map
// layers it reads and over how many taps, whether the surface receives shadows) is compiled in
// (see LightingDefines): FOR_EACH_LIGHT(F) writes F(0) F(1) ... for each light, so that each
// light's code stands on its own with its index a constant and runs only its own type's part (a
// software rasteriser runs every side of a branch that any pixel takes, and a loop's body for
// every light); the lights' values stay uniforms.
#ifndef LIGHT_COUNT
#define LIGHT_COUNT 0
#define LIGHT_SLOTS 1
#define LIGHT_KINDS ivec2(0)
#define LIGHT_SHADOWS ivec3(0)
#define RECEIVE_SHADOWS 0
#define FOR_EACH_LIGHT(F)
#endif
// Whether the surface has a specular colour (see LightingDefines); without one no highlight is
// worked out.
#ifndef SPECULAR_ON
#define SPECULAR_ON 1
#endif
uniform int uLightsOn;
uniform int uOneSided;
uniform int uFogOn;
uniform int uFogFalloff;
uniform vec3 uFogRange; // near, far, density
uniform vec3 uFogColour;
uniform vec4 uEyeDepthRow;
uniform vec3 uEye;
uniform vec3 uAmbientDiffuseShininess;
uniform vec3 uSpecular;
uniform vec3 uEmissive;
const int uLightCount = LIGHT_COUNT;
const ivec2 uLightKind[LIGHT_SLOTS] = ivec2[LIGHT_SLOTS](LIGHT_KINDS); // type, fall-off
uniform vec3 uLightColour[kMaxLights];
uniform vec3 uLightPosition[kMaxLights];
uniform vec3 uLightAxis[kMaxLights];
uniform vec3 uLightCone[kMaxLights]; // reach, half angle, inner angle (degrees)
const int kMaxShadowLayers = 12;
const int uReceiveShadows = RECEIVE_SHADOWS;
uniform float uShadowBias;
uniform float uShadowSide;
uniform sampler2DArray uShadowMaps;
uniform mat4 uShadowClip[kMaxShadowLayers];
uniform vec4 uShadowDepthRow[kMaxShadowLayers];
// First layer, layers (0: casts none), taps each way from the centre (at most 3).
const ivec3 uLightShadow[LIGHT_SLOTS] = ivec3[LIGHT_SLOTS](LIGHT_SHADOWS);
uniform vec4 uLightShadowLook[kMaxLights]; // colour, opacity
uniform float uLightShadowRadius[kMaxLights]; // texels

// The share of light i that casters block at p: the first of its layers that sees p, read over
// the filter radius (at most 7 x 7 taps across it).
float Blocked(int i, vec3 p)
{
    for (int k = 0; k < uLightShadow[i].y; ++k) {
        int layer = uLightShadow[i].x + k;
        vec4 c = uShadowClip[layer] * vec4(p, 1.0);
        if (c.w <= 0.0)
            continue;
        vec2 uv = c.xy / c.w * 0.5 + 0.5;
        if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))))
            continue;
        float d = dot(uShadowDepthRow[layer], vec4(p, 1.0));
        float bias = 0.5 + 0.001 * abs(d) + uShadowBias;
        float radius = uLightShadowRadius[i];
        int n = uLightShadow[i].z;
        float step_ = n > 0 ? radius / float(n) : 0.0;
        float blocked = 0.0;
        float taps = 0.0;
        for (int y = -n; y <= n; ++y) {
            for (int x = -n; x <= n; ++x) {
                vec2 at = uv + vec2(float(x), float(y)) * step_ / uShadowSide;
                float nearest = texture(uShadowMaps, vec3(at, float(layer))).r;
                blocked += nearest < d - bias ? 1.0 : 0.0;
                taps += 1.0;
            }
        }
        return blocked / taps;
    }
    return 0.0;
}

// The light of non-ambient light i reaching p: its direction l (unit, towards the light) and
// its colour after fall-off, cone and shadows; false when it does not reach p or falls on the
// back of normal n.
bool LightRay(int i, vec3 p, vec3 n, out vec3 l, out vec3 radiance)
{
    int type = uLightKind[i].x;
    float d;
    radiance = vec3(0.0);
    if (type == 4) {
        l = -uLightAxis[i];
        d = max(0.0, dot(p - uLightPosition[i], uLightAxis[i]));
    } else {
        vec3 toLight = uLightPosition[i] - p;
        d = length(toLight);
        l = d > 0.0 ? toLight / d : n;
    }
    if (dot(n, l) <= 0.0)
        return false;
    float a = 1.0;
    if (uLightKind[i].y == 2 || uLightKind[i].y == 3) {
        a = max(0.0, 1.0 - d / uLightCone[i].x);
        if (uLightKind[i].y == 3)
            a *= a;
    }
    if (type == 3) {
        vec3 away = p - uLightPosition[i];
        float len = length(away);
        float theta = len > 0.0 ? degrees(acos(clamp(dot(uLightAxis[i], away / len), -1.0, 1.0))) : 0.0;
        float edge = uLightCone[i].y;
        float inner = uLightCone[i].z;
        a *= theta <= inner ? 1.0 : (theta >= edge ? 0.0 : (edge - theta) / (edge - inner));
    }
    if (a <= 0.0)
        return false;
    vec3 shade = vec3(1.0);
    if (uReceiveShadows != 0 && uLightShadow[i].y > 0)
        shade = mix(vec3(1.0), uLightShadowLook[i].rgb, uLightShadowLook[i].a * Blocked(i, p));
    radiance = uLightColour[i] * a * shade;
    return true;
}

// The sum of the ambient lights' colours.
vec3 AmbientLight()
{
    vec3 sum = vec3(0.0);
#define ADD_AMBIENT(i) \
    if (uLightKind[i].x == 1) \
        sum += uLightColour[i];
    FOR_EACH_LIGHT(ADD_AMBIENT)
#undef ADD_AMBIENT
    return sum;
}

// The unit normal of a surface at p seen from the eye: n, else +z; turned to the eye unless
// the surface is one-sided.
vec3 FacingNormal(vec3 p, vec3 n)
{
    n = length(n) > 0.0 ? normalize(n) : vec3(0.0, 0.0, 1.0);
    // Planes are lit on the side the eye sees; models with normals of their own only on the
    // side their normals face.
    if (dot(n, normalize(uEye - p)) < 0.0 && uOneSided == 0)
        n = -n;
    return n;
}

// What non-ambient light i adds to straight colour c at p of normal n, seen along v.
vec3 LightTerm(int i, vec3 c, vec3 p, vec3 n, vec3 v)
{
    if (uLightKind[i].x == 1)
        return vec3(0.0);
    vec3 l, radiance;
    if (!LightRay(i, p, n, l, radiance))
        return vec3(0.0);
    float nl = dot(n, l);
#if SPECULAR_ON
    vec3 h = normalize(l + v);
    float highlight = pow(max(0.0, dot(n, h)), uAmbientDiffuseShininess.z);
    return radiance * (uAmbientDiffuseShininess.y * nl * c + uSpecular * highlight);
#else
    return radiance * (uAmbientDiffuseShininess.y * nl * c);
#endif
}

vec3 LitColour(vec3 c, vec3 p, vec3 n)
{
    if (LINEAR != 0)
        c = ToLinear(c);
    n = FacingNormal(p, n);
    vec3 v = normalize(uEye - p);
    vec3 lit = uEmissive + AmbientLight() * uAmbientDiffuseShininess.x * c;
#define ADD_LIGHT(i) lit += LightTerm(i, c, p, n, v);
    FOR_EACH_LIGHT(ADD_LIGHT)
#undef ADD_LIGHT
    return LINEAR != 0 ? FromLinear(lit) : lit;
}

// The fog over colour c (in display colour) at p.
vec3 Fogged(vec3 c, vec3 p)
{
    if (uFogOn == 0)
        return c;
    float d = -dot(uEyeDepthRow, vec4(p, 1.0));
    float span = uFogRange.y - uFogRange.x;
    float u = max(0.0, d - uFogRange.x) / span;
    float f = uFogFalloff == 0 ? clamp((uFogRange.y - d) / span, 0.0, 1.0)
                               : (uFogFalloff == 1 ? exp(-uFogRange.z * u) : exp(-(uFogRange.z * u) * (uFogRange.z * u)));
    if (LINEAR != 0)
        return FromLinear(f * ToLinear(c) + (1.0 - f) * uFogColour);
    return f * c + (1.0 - f) * uFogColour;
}

vec3 SurfaceColour(vec3 c, vec3 p, vec3 n)
{
    if (uLightsOn != 0)
        c = LitColour(c, p, n);
    return Fogged(c, p);
}
)";

namespace {

// The number of lights that count, the first 16 at most: 20 lights give 16, and the last four
// light nothing. The cap has to stay equal to `kMaxLights` in the GLSL, which sizes the uniform
// arrays. The defines and the upload both use it, so the compiled `F(i)` calls and the uploaded
// elements cover the same indices.
int LightCount(const SceneLighting& lighting)
{
    return std::min<int>(kMaxSceneLights, static_cast<int>(lighting.lights.size()));
}

// True only when the surface wants shadows and there is a texture with a positive side to read. It
// decides both RECEIVE_SHADOWS in the program and whether the maps are bound, so the shader
// samples them only in draws that have also set their matrices.
bool ReceivesShadows(const SceneLighting& lighting)
{
    return lighting.receivesShadows && lighting.shadows.texture && lighting.shadows.side > 0;
}

} // namespace

// Builds the text that goes between `#version` and `kLightingGlsl`. Equal text means an
// interchangeable program, so whatever is written here splits programs: moving or recolouring a
// light keeps the text, while changing its type, its fall-off or its tap count does not.
std::string LightingDefines(const SceneLighting* lighting)
{
    // Empty text leaves LIGHT_COUNT undefined, and the GLSL then falls back on its own defaults:
    // no lights, one dummy slot and no shadows.
    if (!lighting)
        return {};
    const int count = LightCount(*lighting);
    std::string kinds;
    std::string shadows;
    std::string each;
    for (int i = 0; i < count; ++i) {
        const SceneLight& light = lighting->lights[static_cast<std::size_t>(i)];
        // A light's whole run of layers must fit in the 12 matrices of the shader. First layer 6
        // with 6 layers ends at 12 and is kept; first layer 8 with 6 would end at 14, so the light
        // is written as `ivec3(0, 0, 0)` and shines unshadowed, since `LightRay` calls `Blocked`
        // only for a layer count above 0.
        const bool mapped = light.shadowLayers > 0 && light.shadowLayer >= 0
            && light.shadowLayer + light.shadowLayers <= kMaxShadowLayers;
        // At most 7 x 7 taps across the filter radius.
        const float radius = light.shadowRadius;
        // Taps each way from the centre. Radius 1.2 gives 2, so 5 x 5 taps 0.6 texels apart;
        // radius 8 is held to 3, so 7 x 7 taps about 2.7 texels apart; radius 0 gives a single
        // tap. The minimum is taken before the cast, so a huge radius cannot overflow the int.
        // Only this count is compiled in, so a radius going from 1.2 to 1.9 keeps the program.
        const int taps = radius > 0.0f ? static_cast<int>(std::min(std::ceil(radius), 3.0f)) : 0;
        const char* comma = i > 0 ? ", " : "";
        // The leading space parts the macro's parameter list from its body, giving
        // `FOR_EACH_LIGHT(F) F(0) F(1)`; with no lights the body is empty and the macro expands to
        // nothing.
        each += " F(" + std::to_string(i) + ")";
        // The numbers go in unchecked and are compared in the GLSL: a type other than 1, 3 or 4 is
        // lit as a point light, and a fall-off other than 2 or 3 leaves the light at full strength
        // over any distance. The inner parentheses make a std::string first, as `comma` and a
        // literal cannot be added.
        kinds += comma + ("ivec2(" + std::to_string(light.type) + ", " + std::to_string(light.falloff) + ")");
        shadows += comma
            + ("ivec3(" + std::to_string(mapped ? light.shadowLayer : 0) + ", "
               + std::to_string(mapped ? light.shadowLayers : 0) + ", " + std::to_string(mapped ? taps : 0) + ")");
    }
    // GLSL has no arrays of length zero, so a lighting without lights still declares one slot,
    // filled with zeros that no `F(i)` reads.
    if (count == 0) {
        kinds = "ivec2(0)";
        shadows = "ivec3(0)";
    }
    // Each define needs a line to itself, and the last newline keeps the source that follows out
    // of the FOR_EACH_LIGHT body. One point light without fall-off or shadows gives count 1, slots
    // 1, kinds `ivec2(2, 1)`, shadows `ivec3(0, 0, 0)`, receive 0 and the body `F(0)`.
    return "#define LIGHT_COUNT " + std::to_string(count) + "\n#define LIGHT_SLOTS "
        + std::to_string(std::max(1, count)) + "\n#define LIGHT_KINDS " + kinds + "\n#define LIGHT_SHADOWS " + shadows
        + "\n#define RECEIVE_SHADOWS " + (ReceivesShadows(*lighting) ? "1" : "0") + "\n#define FOR_EACH_LIGHT(F)" + each
        + "\n";
}

// `glUniform1i` writes to the program in use, so this one is made current for the call and the
// caller's is put back after. Samplers start at unit 0, and OpenGL refuses to draw when samplers
// of different types share a unit, which an array sampler left there would do with a 2D one. The
// program must be linked already.
void PrepareLightingProgram(unsigned int program)
{
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uShadowMaps"), 3);
    glUseProgram(static_cast<GLuint>(previous));
}

// Locations hold for this program until it is linked again. An array's plain name gives the
// location of its first element, from which the upload fills the rest. A name the linker dropped
// gives -1, which the `glUniform` calls ignore, so no caller has to test for it.
LightingUniforms LightingUniforms::Of(unsigned int program)
{
    const auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
    LightingUniforms u;
    u.lightsOn = at("uLightsOn");
    u.fogOn = at("uFogOn");
    u.fogFalloff = at("uFogFalloff");
    u.fogRange = at("uFogRange");
    u.fogColour = at("uFogColour");
    u.eyeDepthRow = at("uEyeDepthRow");
    u.eye = at("uEye");
    u.ambientDiffuseShininess = at("uAmbientDiffuseShininess");
    u.specular = at("uSpecular");
    u.emissive = at("uEmissive");
    u.lightColour = at("uLightColour");
    u.lightPosition = at("uLightPosition");
    u.lightAxis = at("uLightAxis");
    u.lightCone = at("uLightCone");
    u.lightShadowLook = at("uLightShadowLook");
    u.lightShadowRadius = at("uLightShadowRadius");
    u.shadowBias = at("uShadowBias");
    u.shadowSide = at("uShadowSide");
    u.shadowMaps = at("uShadowMaps");
    u.shadowClip = at("uShadowClip");
    u.shadowDepthRow = at("uShadowDepthRow");
    return u;
}

// Writes to whichever program is current, so the one `at` was taken from must be in use, and it
// must have been built with this lighting's defines.
void SetLightingUniforms(const LightingUniforms& at, const SceneLighting& lighting)
{
    glUniform1i(at.lightsOn, lighting.lit ? 1 : 0);
    glUniform1i(at.fogOn, lighting.fogged ? 1 : 0);
    glUniform1i(at.fogFalloff, lighting.fog.falloff);
    glUniform3f(at.fogRange, lighting.fog.nearDistance, lighting.fog.farDistance, lighting.fog.density);
    // The shader brings the surface colour to linear light but mixes this one in as it is, so
    // under LINEAR it must already be linear. The same holds for the light, specular and emissive
    // colours.
    glUniform3fv(at.fogColour, 1, lighting.fog.colour.data());
    // The shader negates the product with this row: the default (0, 0, -1, 0) puts a point at z =
    // 5 at depth 5. The shadow maps' depth rows are used without that change of sign.
    glUniform4fv(at.eyeDepthRow, 1, lighting.fog.depthRow.data());
    glUniform3fv(at.eye, 1, lighting.eye.data());
    // Packed in the order the shader unpacks: x scales the ambient sum, y the diffuse term, and z
    // is the exponent of the highlight.
    glUniform3f(at.ambientDiffuseShininess, lighting.ambient, lighting.diffuse, lighting.shininess);
    glUniform3fv(at.specular, 1, lighting.specular.data());
    glUniform3fv(at.emissive, 1, lighting.emissive.data());
    const int count = LightCount(lighting);
    // Flat arrays, packed tightly in light order: three floats per light for a vec3, four for the
    // shadow look and one for the radius. Element i has to belong to the same light as `F(i)`, so
    // no light may be skipped here.
    std::vector<float> colours, positions, axes, cones, looks, radii;
    for (int i = 0; i < count; ++i) {
        const SceneLight& light = lighting.lights[static_cast<std::size_t>(i)];
        colours.insert(colours.end(), light.colour.begin(), light.colour.end());
        positions.insert(positions.end(), light.position.begin(), light.position.end());
        axes.insert(axes.end(), light.axis.begin(), light.axis.end());
        // Angles stay in degrees, as the shader measures its own in degrees. With half angle 45
        // and inner angle 22.5, a point 30 degrees off the axis gets (45 - 30) / 22.5, about 0.67
        // of the light. Reach counts only for fall-offs 2 and 3: at 250 of 500 they leave 0.5 and
        // 0.25.
        cones.insert(cones.end(), {light.reach, light.halfAngle, light.innerAngle});
        looks.insert(looks.end(),
                     {light.shadowColour[0], light.shadowColour[1], light.shadowColour[2], light.shadowOpacity});
        radii.push_back(light.shadowRadius);
    }
    if (count > 0) {
        glUniform3fv(at.lightColour, count, colours.data());
        glUniform3fv(at.lightPosition, count, positions.data());
        glUniform3fv(at.lightAxis, count, axes.data());
        glUniform3fv(at.lightCone, count, cones.data());
        glUniform4fv(at.lightShadowLook, count, looks.data());
        glUniform1fv(at.lightShadowRadius, count, radii.data());
    }
    const SceneShadows& shadows = lighting.shadows;
    const bool receives = ReceivesShadows(lighting);
    // Added to the shader's own margin of 0.5 + 0.001 x depth: at depth 1000 with bias 0, a caster
    // must be more than 1.5 units nearer to shadow the point.
    glUniform1f(at.shadowBias, lighting.bias);
    // The shader divides by this to turn texels into texture coordinates, so it is kept at 1 or
    // more even without maps.
    glUniform1f(at.shadowSide, static_cast<float>(std::max(1, shadows.side)));
    // The maps are read from texture unit 3, which the layer and model programs leave free.
    glUniform1i(at.shadowMaps, 3);
    if (receives) {
        // `clips` sets the number of layers, so `depthRows` must hold at least as many entries;
        // layers past the twelfth are dropped.
        const int layers = std::min<int>(kMaxShadowLayers, static_cast<int>(shadows.clips.size()));
        std::vector<float> clips;
        std::vector<float> rows;
        for (int k = 0; k < layers; ++k) {
            clips.insert(clips.end(), shadows.clips[k].Data(), shadows.clips[k].Data() + 16);
            rows.insert(rows.end(), shadows.depthRows[k].begin(), shadows.depthRows[k].end());
        }
        if (layers > 0) {
            // GL_FALSE has the 16 floats of each matrix read column by column, as
            // `uShadowClip[layer] * vec4(p, 1.0)` expects.
            glUniformMatrix4fv(at.shadowClip, layers, GL_FALSE, clips.data());
            glUniform4fv(at.shadowDepthRow, layers, rows.data());
        }
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D_ARRAY, shadows.texture);
        // Unit 0 is made active again so that later texture binds do not replace the shadow maps
        // on unit 3, which stay bound for the draw.
        glActiveTexture(GL_TEXTURE0);
    }
}

} // namespace kesp::glarn
