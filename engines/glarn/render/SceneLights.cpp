/*
 * Reads a shot's light layers, its fog settings and its layers' materials into the plain values
 * that lighting and fog are drawn with. Each property goes through a typed reader that falls back
 * when the property is missing or of another type; percentages then become shares. Results are
 * tested for NaN and infinity before they count: a bad light or fog is left out, a bad material is
 * replaced, and a warning is given once per message. A layer's material may only be read when the
 * layer has properties, which the test for lit layers checks.
 */
#include "engines/glarn/render/SceneLights.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/LayerAlignment.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/project/Project.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace kesp::glarn {

namespace {

using Matrix4d = qvtl::matl::QvMatrix<4, 4, double>;

// An int value is converted, so a whole number stored as int still counts; a value of any other
// type gives `fallback`.
float FloatAt(const ledra::PropertyManager& properties, const char* name, double time, float fallback)
{
    if (!properties.HasProperty(name))
        return fallback;
    const ledra::PropertyValue value = properties.ValueAtFractionalTime(name, false, time);
    if (const float* f = boost::get<float>(&value))
        return *f;
    if (const int* i = boost::get<int>(&value))
        return static_cast<float>(*i);
    return fallback;
}

// Unlike the float reader this converts nothing: a float value gives `fallback`.
int IntAt(const ledra::PropertyManager& properties, const char* name, double time, int fallback)
{
    if (!properties.HasProperty(name))
        return fallback;
    const ledra::PropertyValue value = properties.ValueAtFractionalTime(name, false, time);
    if (const int* i = boost::get<int>(&value))
        return *i;
    return fallback;
}

bool BoolAt(const ledra::PropertyManager& properties, const char* name, double time, bool fallback)
{
    if (!properties.HasProperty(name))
        return fallback;
    const ledra::PropertyValue value = properties.ValueAtFractionalTime(name, false, time);
    if (const bool* b = boost::get<bool>(&value))
        return *b;
    return fallback;
}

// `linear` applies to a stored colour only; `fallback` comes back as it is. The callers pass black
// or white, which are the same in both colour spaces.
std::array<float, 3> ColourAt(const ledra::PropertyManager& properties, const char* name, double time, bool linear,
                              const std::array<float, 3>& fallback)
{
    if (!properties.HasProperty(name))
        return fallback;
    const ledra::PropertyValue value = properties.ValueAtFractionalTime(name, false, time);
    if (const ledra::KespColor* c = boost::get<ledra::KespColor>(&value))
        return {static_cast<float>(c->R(linear)), static_cast<float>(c->G(linear)), static_cast<float>(c->B(linear))};
    return fallback;
}

bool Finite(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

/// Warns with `what` the first time that message is given.
void WarnOnce(const char* what)
{
    static std::vector<const char*> warned;
    // Compares addresses, not text, so `what` has to be a string literal, which also outlives the
    // list. A second light with the same trouble stays silent.
    if (std::find(warned.begin(), warned.end(), what) != warned.end())
        return;
    warned.push_back(what);
    qWarning("%s", what);
}

} // namespace

std::vector<LayerCompositor::Light> ShotLights(const ledra::CompositionAsset& shot, ledra::FrameNumber frame,
                                               double shift, const Matrix4d& prefix,
                                               const std::shared_ptr<ledra::Project>& project, bool linear)
{
    std::vector<LayerCompositor::Light> lights;
    const double rate = shot.Settings().FrameRate();
    const auto& layers = shot.Layers();
    // Testing before decrementing keeps the unsigned index from wrapping and runs no turn for an
    // empty shot. The lights come out in reverse layer order.
    for (std::size_t i = layers.Count(); i-- > 0;) {
        // The end frame is excluded: a layer from 10 to 20 gives light at frames 10 to 19.
        const ledra::LayerPtr& layer = layers.At(i);
        if (!layer || layer->Type() != ledra::LayerType_Light || !layer->IsVisible() || frame < layer->StartFrame()
            || frame >= layer->EndFrame())
            continue;
        const auto& lightLayer = static_cast<const ledra::LightLayer&>(*layer);
        const double time = layer->GlobalFrameToRelativeTime(frame, rate) + shift;
        const ledra::PropertyManager& p = *layer->Properties();
        LayerCompositor::Light light;
        light.type = static_cast<int>(lightLayer.LightSourceType());
        // Not clamped: intensity 150 is 1.5, and an orange of 1, 0.5, 0 becomes 1.5, 0.75, 0
        // below.
        const float intensity = FloatAt(p, "intensity", time, 100.0f) / 100.0f;
        const auto colour = ColourAt(p, "color", time, linear, {1, 1, 1});
        light.falloff = std::clamp(IntAt(p, "falloff", time, 1), 1, 3);
        light.reach = FloatAt(p, "reach", time, 500.0f);
        const float angle = FloatAt(p, "spotlightAngle", time, 90.0f);
        const float feather = FloatAt(p, "spotlightFeather", time, 50.0f) / 100.0f;
        Matrix4d world;
        const ledra::Matrix4 own = ledra::AlignedWorldTransformation(*layer, time, project, &shot);
        // Copies by flat index, which needs both matrix types to store their elements in the same
        // order.
        for (int k = 0; k < 16; ++k)
            world[k] = own[k];
        // The prefix stands on the left, so a point goes through the layer's own placement first
        // and the shot's after it.
        Matrix4d placed = prefix;
        placed *= world;
        // The last column is where the local origin lands; the third is where local z points,
        // negated because a light faces along -z.
        const double px = placed(0, 3), py = placed(1, 3), pz = placed(2, 3);
        const double ax = -placed(0, 2), ay = -placed(1, 2), az = -placed(2, 2);
        const double axisLength = std::sqrt(ax * ax + ay * ay + az * az);
        // Comes before the range tests so that those meet only finite numbers. All values count
        // whatever the light's type: a NaN spotlight angle drops a light that is no spot too.
        if (!Finite({intensity, colour[0], colour[1], colour[2], light.reach, angle, feather, float(px), float(py),
                     float(pz), float(axisLength)})) {
            WarnOnce("A light is left out: one of its values is not a number.");
            continue;
        }
        // Fall-off 1 does not need a reach, so a reach of 0 is no reason to skip such a light.
        if (light.type != ledra::LightType_Ambient && light.falloff != 1 && !(light.reach > 0.0f))
            continue;
        if (light.type == ledra::LightType_Spot && !(angle > 0.0f))
            continue;
        // The axis has no length when a scale of 0 flattens local z. An ambient light has no use
        // for a direction and stays, its axis left at the default.
        if (light.type != ledra::LightType_Ambient && !(axisLength > 0.0))
            continue;
        light.colour = {colour[0] * intensity, colour[1] * intensity, colour[2] * intensity};
        light.position = {float(px), float(py), float(pz)};
        // Scale in the layer or the prefix stretches the axis, so it is divided by its length.
        if (axisLength > 0.0)
            light.axis = {float(ax / axisLength), float(ay / axisLength), float(az / axisLength)};
        light.castsShadows = light.type != ledra::LightType_Ambient && BoolAt(p, "castShadows", time, false);
        if (light.castsShadows) {
            light.shadowColour = ColourAt(p, "shadowColor", time, linear, {0, 0, 0});
            light.shadowOpacity = std::clamp(FloatAt(p, "shadowOpacity", time, 50.0f) / 100.0f, 0.0f, 1.0f);
            light.shadowDiffusion = std::clamp(FloatAt(p, "shadowDiffusion", time, 0.0f) / 100.0f, 0.0f, 1.0f);
            // Works after the clamping because `std::clamp` hands NaN through: neither of its
            // comparisons holds. A bad shadow value costs the light its shadows only, not its
            // place in the list.
            if (!Finite({light.shadowColour[0], light.shadowColour[1], light.shadowColour[2], light.shadowOpacity,
                         light.shadowDiffusion})) {
                WarnOnce("A light casts no shadows: one of its shadow values is not a number.");
                light.castsShadows = false;
            }
        }
        // The property is the full angle of the cone. With 90 degrees and a feather of 50 the half
        // angle is 45 and the inner one 22.5; feather 0 makes both equal. The cap keeps the half
        // angle below 90.
        light.halfAngle = std::min(angle, 179.9f) / 2.0f;
        light.innerAngle = light.halfAngle * (1.0f - std::clamp(feather, 0.0f, 1.0f));
        lights.push_back(light);
    }
    return lights;
}

// `fog` is left untouched when fog is off but already filled when a later test fails, so only the
// return value tells whether it may be used.
bool ShotFog(const ledra::CompositionAsset& shot, bool linear, SceneFog& fog)
{
    const auto& settings = shot.RenderSettings();
    if (!settings.FogEnabled())
        return false;
    const ledra::KespColor& colour = settings.FogColor();
    fog.falloff = std::clamp(static_cast<int>(settings.FogFalloff()), 0, 2);
    fog.nearDistance = settings.FogNearDistance();
    fog.farDistance = settings.FogFarDistance();
    fog.density = settings.FogDensity();
    fog.colour = {static_cast<float>(colour.R(linear)), static_cast<float>(colour.G(linear)),
                  static_cast<float>(colour.B(linear))};
    if (!Finite({fog.nearDistance, fog.farDistance, fog.density, fog.colour[0], fog.colour[1], fog.colour[2]})) {
        WarnOnce("The shot's fog is not drawn: one of its values is not a number.");
        return false;
    }
    // Equal distances count as no fog, so the range from near to far is never empty when this
    // returns true.
    return fog.farDistance > fog.nearDistance;
}

bool IsSurfaceLayer(const ledra::AbstractLayer& layer)
{
    // A model counts in every dimension but 2D, while assets and text count only as a 3D plane.
    return (layer.Type() == ledra::LayerType_Model3D && layer.Dimension() != ledra::LayerDimensions_2D)
        || ((layer.Type() == ledra::LayerType_Asset || layer.Type() == ledra::LayerType_Text)
            && layer.Dimension() == ledra::LayerDimensions_3DPlane);
}

bool IsLitLayer(const ledra::AbstractLayer& layer)
{
    // Read at time 0, so keyframes on the property do not switch the light during the layer. A
    // layer without the property is lit; one without a property manager is not.
    return IsSurfaceLayer(layer) && layer.Properties() && BoolAt(*layer.Properties(), "illuminated", 0.0, true);
}

// Writes only the material's fields of `lighting`; the rest stays as the caller set it.
void LayerMaterial(const ledra::AbstractLayer& layer, double time, bool linear, LayerCompositor::Lighting& lighting)
{
    const ledra::PropertyManager& p = *layer.Properties();
    lighting.ambient = FloatAt(p, "matAmbient", time, 100.0f) / 100.0f;
    lighting.diffuse = FloatAt(p, "matDiffuse", time, 100.0f) / 100.0f;
    // One share serves all three channels: 40 becomes 0.4, 0.4, 0.4, a colourless highlight.
    // Shininess is no percentage and is not divided.
    const float specular = FloatAt(p, "matSpecular", time, 0.0f) / 100.0f;
    lighting.specular = {specular, specular, specular};
    lighting.shininess = FloatAt(p, "matShininess", time, 5.0f);
    lighting.emissive = ColourAt(p, "matEmissiveColor", time, linear, {0, 0, 0});
    // One bad value resets the whole material, so no mix of read and default values is drawn.
    // These defaults repeat the fallbacks above and have to change with them.
    if (!Finite({lighting.ambient, lighting.diffuse, specular, lighting.shininess, lighting.emissive[0],
                 lighting.emissive[1], lighting.emissive[2]})) {
        WarnOnce("A layer's material has a value that is not a number: it is drawn with the default material.");
        lighting.ambient = lighting.diffuse = 1.0f;
        lighting.specular = {0, 0, 0};
        lighting.shininess = 5.0f;
        lighting.emissive = {0, 0, 0};
    }
}

} // namespace kesp::glarn
