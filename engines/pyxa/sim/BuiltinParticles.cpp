#include "engines/pyxa/sim/BuiltinParticles.h"

#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/sim/SimulationValues.h"

#include "engines/ledra/effects/Abstract3DEffect.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace kesp::pyxa {

using ledra::PropertyManager;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Vector3 = qvtl::matl::QvVector<3, float>;

namespace {

/// The side of an untextured sprite at 100 %, in pixels: a size in pixels is this much scale.
constexpr float kSpritePixels = 8.0f;

/// One stream of a kind: an emitter of one shape releasing one particle system.
struct Stream {
    int shape = EmitterShapePoint;
    float radius = 0; // sphere
    float width = 0, depth = 0; // quad, flat in the x-z plane
    Point3 at{0, 0, 0};
    /// Released in a cone of this half-angle about the way up, turned by `turn` degrees about z
    /// (180: down); a negative angle releases every way.
    float cone = -1, turn = 0;
    float rate = 0, life = 1, lifeVariation = 0, speed = 0, speedVariation = 0;
    float sizePixels = kSpritePixels, sizeVariation = 0;
    ledra::KespColor colour;
    float alpha = 1;
    int blend = 0;
    Vector3 acceleration{0, 0, 0};
    bool forced = false; // pushed by the kind's turbulence
};

class Settings {
public:
    Settings(const PropertyManager& p, double t)
        : m_p(p)
        , m_t(t)
    {
    }
    float F(const char* key) const { return simvalues::Float(m_p, key, m_t); }
    int I(const char* key) const { return simvalues::Int(m_p, key); }
    bool B(const char* key) const { return simvalues::Bool(m_p, key); }
    Point3 P(const char* key) const { return simvalues::Pt(m_p, key, m_t); }
    ledra::KespColor C(const char* key) const
    {
        return boost::get<ledra::KespColor>(m_p.ValueAtFractionalTime(key, false, m_t));
    }

private:
    const PropertyManager& m_p;
    double m_t;
};

struct Kind {
    std::vector<Stream> streams;
    float turbulence = 0; // strength in percent of the kind's turbulence force
};

Point3 Above(Point3 p, float height) { return {p.x, p.y + height, p.z}; }

/// Both clouds: slow puffs over a wide flat patch, in their colour.
Kind Cloud(const Settings& s)
{
    Stream cloud;
    cloud.shape = EmitterShapeQuad;
    cloud.width = 600;
    cloud.depth = 200;
    cloud.rate = s.F("density") * 2;
    cloud.speed = 5;
    cloud.life = 8;
    cloud.sizePixels = 120;
    cloud.colour = s.C("color");
    cloud.alpha = 0.25f;
    return Kind{{cloud}};
}

/// Each kind's mapping onto the engine's streams.
const std::vector<std::pair<const qvtl::QvID*, std::function<Kind(const Settings&)>>>& Kinds()
{
    static const std::vector<std::pair<const qvtl::QvID*, std::function<Kind(const Settings&)>>> kinds = {
        {&EffectGUID::Smoke3DEffect,
         [](const Settings& s) {
             Kind kind;
             if (!s.B("active"))
                 return kind;
             Stream smoke;
             smoke.shape = EmitterShapeSphere;
             smoke.radius = s.F("size") / 4;
             smoke.at = s.P("position");
             smoke.cone = 30;
             smoke.rate = s.F("density") * float(s.I("thickness")) / 4;
             smoke.life = s.F("linger");
             smoke.lifeVariation = s.F("lingerVariation");
             smoke.speed = s.F("speed");
             smoke.speedVariation = s.F("speedVariation");
             smoke.sizePixels = s.F("size");
             smoke.colour = s.C("color");
             smoke.alpha = 0.3f;
             smoke.acceleration = {0, s.F("gravityStrength"), 0};
             smoke.forced = true;
             kind.streams.push_back(smoke);
             kind.turbulence = s.F("turbulence") / 5;
             return kind;
         }},
        {&EffectGUID::Bonfire3DEffect,
         [](const Settings& s) {
             Kind kind;
             const Point3 base = s.P("target");
             const float height = std::max(1.0f, s.F("height"));
             if (s.B("fireActive")) {
                 Stream fire;
                 fire.shape = EmitterShapeSphere;
                 fire.radius = s.F("fireSpread");
                 fire.at = base;
                 fire.cone = 15;
                 fire.rate = float(s.I("fireFerocity")) * 20;
                 fire.speed = 150;
                 fire.life = height / fire.speed;
                 fire.sizePixels = s.F("fireSize");
                 fire.colour = s.C("fireColor");
                 fire.alpha = std::min(1.0f, s.F("fireIntensity") / 100);
                 fire.blend = 2;
                 kind.streams.push_back(fire);
             }
             if (s.B("smokeActive")) {
                 Stream smoke;
                 smoke.shape = EmitterShapeSphere;
                 smoke.radius = s.F("smokeSpread");
                 smoke.at = Above(base, height);
                 smoke.cone = 20;
                 smoke.rate = s.F("smokeDensity") * float(s.I("smokeThickness")) / 8;
                 smoke.speed = 80;
                 smoke.life = 4;
                 smoke.sizePixels = s.F("smokeSize");
                 const float mix = s.F("smokeColorFromFire") / 100;
                 const auto own = s.C("smokeColor"), fire = s.C("fireColor");
                 smoke.colour = ledra::KespColor(float(own.R(false) * (1 - mix) + fire.R(false) * mix),
                                                 float(own.G(false) * (1 - mix) + fire.G(false) * mix),
                                                 float(own.B(false) * (1 - mix) + fire.B(false) * mix), 1, false);
                 smoke.alpha = 0.3f;
                 smoke.forced = true;
                 kind.streams.push_back(smoke);
             }
             if (s.B("emberActive")) {
                 Stream ember;
                 ember.shape = EmitterShapeSphere;
                 ember.radius = s.F("emberSpread");
                 ember.at = base;
                 ember.cone = 25;
                 ember.rate = s.F("emberAmount");
                 ember.speed = 200;
                 ember.speedVariation = float(s.I("emberVariation")) * 2;
                 ember.life = 2;
                 ember.sizePixels = s.F("emberSize");
                 ember.colour = s.C("emberColor");
                 ember.blend = 2;
                 ember.forced = true;
                 kind.streams.push_back(ember);
             }
             kind.turbulence = s.F("emberTurbulence") / 5;
             return kind;
         }},
        {&EffectGUID::Sparks3DEffect,
         [](const Settings& s) {
             Stream sparks;
             sparks.cone = s.F("spread");
             sparks.rate = s.F("amount") * 10;
             sparks.speed = 300;
             sparks.speedVariation = 100;
             sparks.life = 1;
             sparks.sizePixels = 2 + 4 * s.F("starRatio") / 100;
             sparks.colour = s.C("color");
             sparks.blend = 2;
             sparks.acceleration = {0, -400, 0};
             return Kind{{sparks}};
         }},
        {&EffectGUID::FluffyCloud3DEffect, Cloud},
        {&EffectGUID::StormCloud3DEffect, Cloud},
        {&EffectGUID::Rain3DEffect,
         [](const Settings& s) {
             Stream rain;
             rain.shape = EmitterShapeQuad;
             rain.width = 1600;
             rain.depth = 1600;
             rain.at = {0, 500, 0};
             rain.cone = s.F("spread");
             rain.turn = 180 + s.F("direction");
             rain.rate = s.F("amount") * 20;
             rain.speed = 900;
             rain.life = 1.2f;
             rain.sizePixels = 2;
             rain.colour = s.C("color");
             rain.alpha = 0.6f;
             return Kind{{rain}};
         }},
        {&EffectGUID::MissileSmoke3DEffect,
         [](const Settings& s) {
             Kind kind;
             if (!s.B("active"))
                 return kind;
             Stream smoke;
             smoke.at = s.P("position");
             smoke.rate = s.F("density") * 2;
             smoke.life = s.F("linger");
             smoke.lifeVariation = s.F("lingerVariation");
             smoke.speed = s.F("speed");
             smoke.speedVariation = s.F("speedVariation");
             smoke.sizePixels = s.F("size");
             smoke.sizeVariation = s.F("sizeVariation");
             smoke.colour = s.C("color");
             smoke.alpha = 0.3f;
             kind.streams.push_back(smoke);
             return kind;
         }},
    };
    return kinds;
}

void Add(Particle3DEffect& effect, const Stream& stream, std::uint32_t seed)
{
    auto emitter = RootEmitterSystem::Create(L"Emitter");
    emitter->SetShape(EmitterShapeType(stream.shape));
    auto& shape = *emitter->Shape()->Properties();
    shape.SetStaticValue("position", stream.at);
    if (stream.shape == EmitterShapeSphere)
        shape.SetStaticValue("radius", stream.radius);
    if (stream.shape == EmitterShapeQuad) {
        // The quad lies flat: its height runs along the depth once turned about x.
        shape.SetStaticValue("width", stream.width);
        shape.SetStaticValue("height", stream.depth);
        shape.SetStaticValue("rotationX", 90.0f);
    }
    if (stream.cone >= 0) {
        emitter->SetDirectionStrategy(DirectionStrategy::Create(DirectionCone));
        auto& way = *emitter->DirectionStrategy()->Properties();
        way.SetStaticValue("radius", std::min(stream.cone, 180.0f));
        way.SetStaticValue("rotationZ", stream.turn);
    } else {
        emitter->SetDirectionStrategy(DirectionStrategy::Create(DirectionRandom));
    }
    auto system = ParticleSystem::Create(L"System");
    auto& p = *system->Properties();
    p.SetStaticValue("seed", seed);
    p.SetStaticValue("particlesPerSecond", std::max(0.0f, stream.rate));
    p.SetStaticValue("life", std::max(0.0f, stream.life));
    p.SetStaticValue("lifeVariation", std::max(0.0f, stream.lifeVariation));
    p.SetStaticValue("speed", std::max(0.0f, stream.speed));
    p.SetStaticValue("speedVariation", std::max(0.0f, stream.speedVariation));
    p.SetStaticValue("scale", std::max(0.0f, stream.sizePixels) / kSpritePixels * 100.0f);
    p.SetStaticValue("scaleVariation", std::max(0.0f, stream.sizeVariation) / kSpritePixels * 100.0f);
    p.SetStaticValue("color", stream.colour);
    p.SetStaticValue("alpha", std::clamp(stream.alpha, 0.0f, 1.0f));
    p.SetStaticValue("blend", stream.blend);
    p.SetStaticValue("acceleration", stream.acceleration);
    p.SetStaticValue("isForced", stream.forced);
    emitter->ParticleSystems().PushBack(system);
    effect.RootEmitterSystems().PushBack(emitter);
}

} // namespace

std::shared_ptr<Particle3DEffect> BuiltinParticleEffect(const ledra::Abstract3DEffect& effect, double timeMs)
{
    const auto& kinds = Kinds();
    const auto found =
        std::find_if(kinds.begin(), kinds.end(), [&](const auto& entry) { return *entry.first == effect.TypeID(); });
    if (found == kinds.end())
        return nullptr;
    const Kind kind = found->second(Settings(*effect.Properties(), timeMs));
    auto particles = Particle3DEffect::Create();
    std::uint32_t seed = 1;
    for (const auto& stream : kind.streams)
        Add(*particles, stream, seed++);
    if (kind.turbulence > 0) {
        auto force = Force::Create(ForceShapeGlobal, ForceTurbulence);
        force->Strategy()->Properties()->SetStaticValue("strength", kind.turbulence);
        particles->Forces().PushBack(force);
    }
    return particles;
}

} // namespace kesp::pyxa
