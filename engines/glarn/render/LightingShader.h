#pragma once

#include "qvtl/matl/QvMatrix.h"

#include <array>
#include <string>
#include <vector>

namespace kesp::glarn {

/// One light as the lit programs take it, in world space; colours in the compositing colour
/// space (linear light when the canvas blends in linear light).
struct SceneLight {
    int type = 2; ///< 1 ambient, 2 point, 3 spot, 4 directional
    int falloff = 1; ///< 1 none, 2 linear, 3 curve
    std::array<float, 3> colour{1, 1, 1}; ///< "color" times "intensity"
    std::array<float, 3> position{0, 0, 0};
    std::array<float, 3> axis{0, 0, -1}; ///< the way it shines (unit)
    float reach = 500.0f;
    float halfAngle = 45.0f; ///< degrees, the cone's edge
    float innerAngle = 22.5f; ///< degrees, where the feather starts
    /// Shadows: whether it casts ("castShadows", not ambient), its look, and the layers of the
    /// shadow maps it has (`shadowLayers` 0: none).
    bool castsShadows = false;
    std::array<float, 3> shadowColour{0, 0, 0};
    float shadowOpacity = 0.5f;
    float shadowDiffusion = 0.0f; ///< "shadowDiffusion", 0 to 1
    float shadowRadius = 0.0f; ///< filter radius in texels: diffusion x side / 64
    int shadowLayer = 0;
    int shadowLayers = 0;
};

/// The most shadow-map layers a draw reads (a point light takes six).
constexpr int kMaxShadowLayers = 12;

/// The shadow maps of a frame: a texture array of `side` texels a side, per layer the world to
/// clip matrix of its view and its depth row (distance along the view: row . (p, 1)).
struct SceneShadows {
    unsigned int texture = 0;
    int side = 0;
    std::vector<qvtl::matl::QvMatrix<4, 4, float>> clips;
    std::vector<std::array<float, 4>> depthRows;
};

/// The shot's fog as the lit programs take it: the fog colour (in the compositing colour space)
/// weighs 1 - f, f by the eye depth d: linear clamp((far - d) / (far - near), 0, 1); with
/// u = max(0, d - near) / (far - near), exponential exp(-density u), squared exp(-(density u)^2).
struct SceneFog {
    int falloff = 0; ///< 0 linear, 1 exponential, 2 exponential squared
    float nearDistance = 0.0f;
    float farDistance = 1.0f;
    float density = 1.0f;
    std::array<float, 3> colour{0, 0, 0};
    std::array<float, 4> depthRow{0, 0, -1, 0}; ///< world to eye depth: d = -(row . (p, 1))
};

/// How a surface is drawn: lit (with `lit`: its material, the eye and the lights) and fogged
/// (with `fogged`). For a flat layer, `worldFromQuad` places the unit quad in the world.
struct SceneLighting {
    bool lit = true;
    bool fogged = false;
    SceneFog fog;
    qvtl::matl::QvMatrix<4, 4, float> worldFromQuad;
    std::array<float, 3> eye{0, 0, 0};
    float ambient = 1.0f;
    float diffuse = 1.0f;
    std::array<float, 3> specular{0, 0, 0};
    float shininess = 5.0f;
    std::array<float, 3> emissive{0, 0, 0};
    std::vector<SceneLight> lights;
    /// Shadows fall on the surface ("receiveShadows") from the maps in `shadows`; `bias` adds
    /// to the depth a texel must be nearer by to shadow it.
    bool receivesShadows = false;
    float bias = 0.0f;
    SceneShadows shadows;
};

/// The most lights a lit draw takes; the ones after are left out.
constexpr int kMaxSceneLights = 16;

/// GLSL (after `#version`, a `#define LINEAR 0|1` and the `LightingDefines` of the lighting it
/// is drawn with): the sRGB transfer curve both ways and `vec3 SurfaceColour(vec3 c, vec3 p,
/// vec3 n)`, the straight colour c at world point p of normal n lit and fogged by the uniforms
/// `SetLightingUniforms` sets. For shading of its own a program uses the parts:
/// `FacingNormal(p, n)`, `AmbientLight()`, `LightRay(i, p, n, l, radiance)` for each
/// non-ambient light i (`FOR_EACH_LIGHT(F)` writes `F(i)` for each light's index) and
/// `Fogged(c, p)`.
extern const char* const kLightingGlsl;

/// The `#define`s that compile the shape of `lighting`'s light set into a program holding
/// `kLightingGlsl`: the number of lights, each one's type, fall-off and shadow-map layers and
/// taps, and whether the surface receives shadows (empty for none: no lights). Programs are
/// kept by it: a lighting draws with the program made for its own defines.
std::string LightingDefines(const SceneLighting* lighting);

/// Points the sampler of the shadow maps of a linked program holding `kLightingGlsl` at its
/// texture unit (3), so that it never shares a unit with the program's other samplers.
void PrepareLightingProgram(unsigned int program);

/// The locations of the lighting uniforms of one linked program holding `kLightingGlsl`, looked
/// up once for the program's life (-1 for one the compiler left out).
struct LightingUniforms {
    int lightsOn = -1, fogOn = -1, fogFalloff = -1, fogRange = -1, fogColour = -1, eyeDepthRow = -1, eye = -1;
    int ambientDiffuseShininess = -1, specular = -1, emissive = -1;
    int lightColour = -1, lightPosition = -1, lightAxis = -1, lightCone = -1, lightShadowLook = -1;
    int lightShadowRadius = -1;
    int shadowBias = -1, shadowSide = -1, shadowMaps = -1, shadowClip = -1, shadowDepthRow = -1;

    static LightingUniforms Of(unsigned int program);
};

/// Sets the lighting uniforms of the program in use, at its locations `at`, for `lighting`.
void SetLightingUniforms(const LightingUniforms& at, const SceneLighting& lighting);

} // namespace kesp::glarn
