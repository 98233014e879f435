/*
 * Turns the built-in effects into ordinary particle effects and computes the sprites of a muzzle
 * flash for one moment. For a built-in effect, a table entry maps its settings at a given time
 * onto streams; each stream becomes an emitter with one system, built once and then filled with
 * static values or key frames at sampled times. Streams and the objects built for them are matched
 * by index, so their order must not depend on time. The muzzle flash takes another path: it keeps
 * no state between calls and draws its variation from hashes, so moments can be asked for in any
 * order.
 */
#include "engines/pyxa/sim/BuiltinParticles.h"

#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/sim/SimulationValues.h"

#include "engines/ledra/effects/Abstract3DEffect.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kesp::pyxa {

using ledra::PropertyManager;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Vector3 = qvtl::matl::QvVector<3, float>;

namespace {

/// The side of an untextured sprite at 100 %, in pixels: a size in pixels is this much scale.
constexpr float kSpritePixels = 8.0f;
// Turns degrees into radians when multiplied: 180 gives pi.
constexpr double kPiDegrees = 3.14159265358979323846 / 180.0;

/// One stream of a kind: an emitter of one shape releasing one particle system.
struct Stream {
    int shape = EmitterShapePoint;
    float radius = 0; // sphere
    float width = 0, depth = 0; // quad, flat in the x-z plane
    Point3 at{0, 0, 0};
    /// Released in a cone of this half-angle about the way up, turned by `turn` degrees about z
    /// (180: down); a negative angle releases every way.
    float cone = -1, turn = 0;
    // The rate is in particles per second. Negative results of a kind's formulas are allowed here,
    // as Write raises them to zero.
    float rate = 0, life = 1, lifeVariation = 0, speed = 0, speedVariation = 0;
    float sizePixels = kSpritePixels, sizeVariation = 0;
    ledra::KespColor colour;
    float alpha = 1;
    // Goes to the system unchanged: smoke and dust keep 0, while fire, embers and sparks use 2,
    // which adds.
    int blend = 0;
    Vector3 acceleration{0, 0, 0};
    bool forced = false; // pushed by the kind's turbulence
    /// Released straight out all around in the x-z plane (a ring), instead of in the cone.
    bool ring = false;
    float colourVariation = 0; // percent
    float bounce = 50, friction = 0; // percent, off deflectors
};

// The effect's settings as seen at one time in milliseconds. F, P, S and C follow the key frames
// at that time; U, I, B and Value take no time and read settings that do not change. It refers to
// the property manager without owning it, so it must not outlive the effect.
class Settings {
public:
    Settings(const PropertyManager& p, double t)
        : m_p(p)
        , m_t(t)
    {
    }
    double Time() const { return m_t; }
    float F(const char* key) const { return simvalues::Float(m_p, key, m_t); }
    unsigned U(const char* key) const { return simvalues::UInt(m_p, key); }
    int I(const char* key) const { return simvalues::Int(m_p, key); }
    bool B(const char* key) const { return simvalues::Bool(m_p, key); }
    Point3 P(const char* key) const { return simvalues::Pt(m_p, key, m_t); }
    const ledra::PropertyValue& Value(const char* key) const { return m_p.StaticValue(key); }
    ledra::Scale3D S(const char* key) const
    {
        // boost::get throws if the property holds another type, so a key must be read with the
        // accessor of its type.
        return boost::get<ledra::Scale3D>(m_p.ValueAtFractionalTime(key, false, m_t));
    }
    ledra::KespColor C(const char* key) const
    {
        return boost::get<ledra::KespColor>(m_p.ValueAtFractionalTime(key, false, m_t));
    }

private:
    const PropertyManager& m_p;
    double m_t;
};

// What an effect amounts to at one time. Without streams it still is a valid kind: the result is
// then an effect with no emitters.
struct Kind {
    Kind() = default;
    explicit Kind(std::vector<Stream> s)
        : streams(std::move(s))
    {
    }
    std::vector<Stream> streams;
    float turbulence = 0; // strength in percent of the kind's turbulence force
    /// The streams release particles only for this long from the start (seconds); negative: always.
    float duration = -1;
    /// The first stream's seed; each further stream takes the next.
    std::uint32_t seed = 1;
    /// A layer the particles land on (its plane, or the whole plane with `infiniteFloor`).
    qvtl::QvID floor;
    bool infiniteFloor = false;
};

ledra::KespColor Scaled(const ledra::KespColor& c, float k)
{
    // Channels are capped at 1, so 0.9 brightened by 1.3 gives 1 and not 1.17. The source's alpha
    // is dropped for 1; a stream carries its own.
    return ledra::KespColor(std::min(1.0f, float(c.R(false)) * k), std::min(1.0f, float(c.G(false)) * k),
                            std::min(1.0f, float(c.B(false)) * k), 1, false);
}

Point3 Above(Point3 p, float height) { return {p.x, p.y + height, p.z}; }

/// Both clouds: slow puffs over a wide flat patch, in their colour.
Kind Cloud(const Settings& s)
{
    Stream cloud;
    cloud.shape = EmitterShapeQuad;
    cloud.width = 600;
    cloud.depth = 200;
    cloud.rate = s.F("density") * 2;
    // The cone stays at -1, so the puffs drift off in random directions, and with no duration the
    // cloud never stops releasing.
    cloud.speed = 5;
    cloud.life = 8;
    cloud.sizePixels = 120;
    cloud.colour = s.C("color");
    cloud.alpha = 0.25f;
    return Kind({cloud});
}

/// Each kind's mapping onto the engine's streams.
const std::vector<std::pair<const qvtl::QvID*, std::function<Kind(const Settings&)>>>& Kinds()
{
    // Built on the first call and kept. The entries hold the addresses of the type identifiers,
    // which are read when a lookup compares them.
    static const std::vector<std::pair<const qvtl::QvID*, std::function<Kind(const Settings&)>>> kinds = {
        {&EffectGUID::Smoke3DEffect,
         [](const Settings& s) {
             Kind kind;
             // Switched off means no streams, which gives an empty effect rather than the null
             // returned for an unknown type.
             if (!s.B("active"))
                 return kind;
             Stream smoke;
             smoke.shape = EmitterShapeSphere;
             smoke.radius = s.F("size") / 4;
             smoke.at = s.P("position");
             smoke.cone = 30;
             // Density and thickness multiply: 20 and 6 give 30 particles per second, and zero in
             // either stops the smoke.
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
             // Kept at 1 or more because the flames' life is derived from it.
             const float height = std::max(1.0f, s.F("height"));
             if (s.B("fireActive")) {
                 Stream fire;
                 fire.shape = EmitterShapeSphere;
                 fire.radius = s.F("fireSpread");
                 fire.at = base;
                 fire.cone = 15;
                 fire.rate = float(s.I("fireFerocity")) * 20;
                 fire.speed = 150;
                 // Just long enough to cover the height at this speed: 300 / 150 gives 2. The
                 // smoke below starts at that same height, so it takes over about where the flames
                 // end.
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
                 // The share of the fire's colour: 25 percent mixes three quarters of the smoke's
                 // own colour with one quarter of the fire's.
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
             // Named for the embers, but the smoke is marked as forced too and is pushed along;
             // the fire is not.
             kind.turbulence = s.F("emberTurbulence") / 5;
             return kind;
         }},
        {&EffectGUID::FlameExplosion3DEffect,
         [](const Settings& s) {
             // A ball of fire bursting out every way and growing, with dark smoke rising from it.
             Kind kind;
             kind.duration = s.F("duration");
             // The two streams take this seed and the next one, so doubling keeps neighbouring
             // settings apart: 3 gives 7 and 8, 4 gives 9 and 10.
             kind.seed = s.U("seed") * 2 + 1;
             const float ferocity = s.F("ferocity"), growth = s.F("growth");
             Stream fire;
             fire.shape = EmitterShapeSphere;
             fire.radius = 10;
             fire.rate = ferocity * 20;
             // A ferocity of 50 gives 260, with a variation of 130.
             fire.speed = 60 + ferocity * 4;
             fire.speedVariation = fire.speed / 2;
             // Growth lengthens the life and enlarges the sprites: 40 gives a life of 1.0 and a
             // size of 60 pixels.
             fire.life = 0.6f + growth / 100;
             fire.lifeVariation = fire.life / 4;
             fire.sizePixels = 20 + growth;
             fire.sizeVariation = fire.sizePixels / 3;
             fire.colour = s.C("color");
             fire.alpha = 0.8f;
             fire.blend = 2;
             fire.forced = true;
             kind.streams.push_back(fire);
             // Copied once the fire is complete, so the smoke shares its shape, size, life
             // variation and turbulence; a fire value set after this line would not reach it.
             Stream smoke = fire;
             // A ferocity of 50 and a dirtyness of 40 give 200 per second; a dirtyness of 0 leaves
             // no smoke.
             smoke.rate = ferocity * s.F("dirtyness") / 10;
             smoke.speed = fire.speed / 3;
             smoke.speedVariation = smoke.speed / 2;
             smoke.life = fire.life * 2;
             smoke.colour = Scaled(fire.colour, 0.2f);
             smoke.alpha = 0.4f;
             smoke.blend = 0;
             smoke.acceleration = {0, 40, 0};
             kind.streams.push_back(smoke);
             kind.turbulence = growth / 5;
             return kind;
         }},
        {&EffectGUID::SciFiShockwave3DEffect,
         [](const Settings& s) {
             // A band racing out as a ring in the ground plane, leaving a slower trail behind it.
             // "width" scales the band's speed out, "height" its sprites; the type picks the look
             // (flame and plasma add, a ripple is soft).
             Kind kind;
             kind.duration = s.F("duration");
             const int type = s.I("type");
             Stream band;
             // Takes precedence over the cone, which is ignored for a ring.
             band.ring = true;
             band.rate = 400;
             // With speed 100 and width 50 this is 100 * 3 * 50 / 100 = 150.
             band.speed = s.F("speed") * 3 * s.F("width") / 100;
             band.life = 1;
             band.sizePixels = s.F("size") / 5 * s.F("height") / 100;
             band.colour = s.C("bandColor");
             band.colourVariation = s.F("bandColorVariation");
             band.alpha = type == 2 ? 0.4f : type == 1 ? 1.0f : 0.7f;
             band.blend = type == 2 ? 0 : 2;
             kind.streams.push_back(band);
             // The trail keeps the band's ring, sprite size and blend and replaces the rest, so
             // the band has to be complete here.
             Stream trail = band;
             trail.rate = s.F("trailAmount") * 4;
             trail.speed = band.speed / 3;
             trail.speedVariation = trail.speed / 2;
             trail.life = 1.5f;
             trail.colour = s.C("trailColor");
             trail.colourVariation = s.F("trailColorVariation");
             // Follows the band's look: 0.2 for type 2, 0.5 for type 1 and 0.35 otherwise.
             trail.alpha = band.alpha / 2;
             kind.streams.push_back(trail);
             return kind;
         }},
        {&EffectGUID::FallingDebris3DEffect,
         [](const Settings& s) {
             // Pieces and dust falling from a patch overhead (400 px square at 100 %), landing on
             // the floor layer without bouncing.
             Kind kind;
             kind.duration = s.F("fallDuration");
             // A null identifier means no floor, and then no deflector is made. boost::get throws
             // if the setting holds anything but an identifier.
             kind.floor = boost::get<qvtl::QvID>(s.Value("floorPlaneID"));
             kind.infiniteFloor = s.B("infiniteFloorPlane");
             const auto area = s.S("emitterScale");
             // Up is positive y, so a strength of 10 pulls with -100.
             const Vector3 fall{0, -s.F("gravityStrength") * 10, 0};
             // A template for the two streams below and never released itself. With both switched
             // off the kind has no streams but keeps its floor.
             Stream debris;
             debris.shape = EmitterShapeQuad;
             debris.width = 4 * float(area.x);
             debris.depth = 4 * float(area.z);
             debris.at = {0, 400, 0};
             debris.cone = 10;
             debris.turn = 180;
             debris.speed = 20;
             debris.acceleration = fall;
             debris.bounce = 0;
             debris.friction = 100;
             debris.colour = s.C("color");
             if (s.B("debrisActive")) {
                 Stream piece = debris;
                 // The upper size is raised to the lower one when they are swapped, so the
                 // variation cannot be negative: 4 and 10 give 7 with a variation of 3, while 10
                 // and 4 give 10 with 0.
                 const float low = s.F("debrisMinSize"), high = std::max(low, s.F("debrisMaxSize"));
                 piece.rate = s.F("debrisAmount");
                 piece.life = s.F("debrisLife");
                 piece.sizePixels = (low + high) / 2;
                 piece.sizeVariation = (high - low) / 2;
                 // Brick is redder, rock darker than the colour given.
                 const int type = s.I("debrisType");
                 // Red alone is capped, as the other two channels are only reduced. Other types
                 // keep the colour given.
                 if (type == 1)
                     piece.colour = ledra::KespColor(std::min(1.0f, float(debris.colour.R(false)) * 1.2f),
                                                     float(debris.colour.G(false)) * 0.7f,
                                                     float(debris.colour.B(false)) * 0.6f, 1, false);
                 if (type == 2)
                     piece.colour = Scaled(debris.colour, 0.7f);
                 kind.streams.push_back(piece);
             }
             if (s.B("dustActive")) {
                 Stream dust = debris;
                 dust.rate = s.F("dustDensity");
                 dust.life = s.F("dustLife");
                 dust.sizePixels = 30;
                 dust.sizeVariation = 10;
                 dust.colour = Scaled(debris.colour, 1.3f);
                 dust.alpha = 0.25f;
                 // Dust is drawn down with a quarter of the pieces' acceleration, so it lags
                 // behind them.
                 dust.acceleration = {0, fall.y / 4, 0};
                 kind.streams.push_back(dust);
             }
             return kind;
         }},
        {&EffectGUID::Sparks3DEffect,
         [](const Settings& s) {
             Stream sparks;
             // No shape is set, so the sparks leave from a single point at the origin, upwards
             // within this angle.
             sparks.cone = s.F("spread");
             sparks.rate = s.F("amount") * 10;
             sparks.speed = 300;
             sparks.speedVariation = 100;
             sparks.life = 1;
             // Runs from 2 pixels at ratio 0 to 6 at 100; 50 gives 4.
             sparks.sizePixels = 2 + 4 * s.F("starRatio") / 100;
             sparks.colour = s.C("color");
             sparks.blend = 2;
             sparks.acceleration = {0, -400, 0};
             Kind kind({sparks});
             kind.duration = s.F("duration");
             return kind;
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
             // The half turn points the cone down; the direction setting then tilts it, and 0
             // rains straight down.
             rain.turn = 180 + s.F("direction");
             rain.rate = s.F("amount") * 20;
             rain.speed = 900;
             // At 900 the drops travel 1080 in this life, more than twice the 500 between the
             // patch and the origin's level.
             rain.life = 1.2f;
             rain.sizePixels = 2;
             rain.colour = s.C("color");
             rain.alpha = 0.6f;
             return Kind({rain});
         }},
        {&EffectGUID::MissileSmoke3DEffect,
         [](const Settings& s) {
             Kind kind;
             if (!s.B("active"))
                 return kind;
             Stream smoke;
             smoke.at = s.P("position");
             // With no cone set, the smoke spreads in random directions from its position.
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

/// Where a stream's values go: its emitter's shape and direction and its system's settings.
struct StreamObjects {
    ledra::PropertyManager* shape;
    ledra::PropertyManager* way;
    ledra::PropertyManager* system;
};

/// Writes a value as the static value, or as a key frame at `at` when the kind is animated.
class Writer {
public:
    explicit Writer(std::optional<ledra::TimeMs> at)
        : m_at(at)
    {
    }
    void operator()(ledra::PropertyManager& p, const char* key, const ledra::PropertyValue& value) const
    {
        // One writer serves one time, so a whole pass over the streams lands on the same key frame
        // time.
        if (m_at)
            p.KeyFrames(key).Set(*m_at, value);
        else
            p.SetStaticValue(key, value);
    }

private:
    std::optional<ledra::TimeMs> m_at;
};

/// The stream's emitter and system, with the settings that cannot change over time.
StreamObjects Add(Particle3DEffect& effect, const Stream& stream, std::uint32_t seed)
{
    auto emitter = RootEmitterSystem::Create(L"Emitter");
    emitter->SetShape(EmitterShapeType(stream.shape));
    // Taken after SetShape, since that call replaces the shape and with it the properties to be
    // filled.
    auto& shape = *emitter->Shape()->Properties();
    if (stream.shape == EmitterShapeQuad) // the quad lies flat: its height runs along the depth
        shape.SetStaticValue("rotationX", 90.0f);
    if (stream.ring) {
        emitter->SetDirectionStrategy(DirectionStrategy::Create(DirectionDisc));
        // Fixed here for good: Write leaves the direction of a ring alone.
        emitter->DirectionStrategy()->Properties()->SetStaticValue("radius", 90.0f);
    } else if (stream.cone >= 0) {
        emitter->SetDirectionStrategy(DirectionStrategy::Create(DirectionCone));
    } else {
        emitter->SetDirectionStrategy(DirectionStrategy::Create(DirectionRandom));
    }
    auto system = ParticleSystem::Create(L"System");
    auto& p = *system->Properties();
    // These three are read from the stream at time 0 and stay static, even when other settings of
    // the kind are animated.
    p.SetStaticValue("seed", seed);
    p.SetStaticValue("blend", stream.blend);
    p.SetStaticValue("isForced", stream.forced);
    emitter->ParticleSystems().PushBack(system);
    effect.RootEmitterSystems().PushBack(emitter);
    return {&shape, emitter->DirectionStrategy()->Properties().get(), &p};
}

/// The stream's values that can follow the kind's settings over time.
void Write(const StreamObjects& to, const Stream& stream, const Writer& put)
{
    put(*to.shape, "position", stream.at);
    // Each shape type has its own properties, so a size is written only to the type that uses it.
    if (stream.shape == EmitterShapeSphere)
        put(*to.shape, "radius", stream.radius);
    if (stream.shape == EmitterShapeQuad) {
        put(*to.shape, "width", stream.width);
        put(*to.shape, "height", stream.depth);
    }
    // The same test as in Add, because a random direction is not given the cone's settings and a
    // ring keeps its fixed radius.
    if (!stream.ring && stream.cone >= 0) {
        put(*to.way, "radius", std::min(stream.cone, 180.0f));
        put(*to.way, "rotationZ", stream.turn);
    }
    auto& p = *to.system;
    // The bounds are applied here for all kinds together, so the mappings in the table need no
    // clamping of their own.
    put(p, "particlesPerSecond", std::max(0.0f, stream.rate));
    put(p, "life", std::max(0.0f, stream.life));
    put(p, "lifeVariation", std::max(0.0f, stream.lifeVariation));
    put(p, "speed", std::max(0.0f, stream.speed));
    put(p, "speedVariation", std::max(0.0f, stream.speedVariation));
    // From pixels to percent of the sprite's natural side: 20 / 8 * 100 gives 250, and 8 pixels
    // give 100.
    put(p, "scale", std::max(0.0f, stream.sizePixels) / kSpritePixels * 100.0f);
    put(p, "scaleVariation", std::max(0.0f, stream.sizeVariation) / kSpritePixels * 100.0f);
    put(p, "color", stream.colour);
    put(p, "colorVariation", std::clamp(stream.colourVariation, 0.0f, 100.0f));
    put(p, "alpha", std::clamp(stream.alpha, 0.0f, 1.0f));
    put(p, "acceleration", stream.acceleration);
    put(p, "bounce", std::clamp(stream.bounce, 0.0f, 100.0f));
    put(p, "friction", std::clamp(stream.friction, 0.0f, 100.0f));
}

/// Animated settings are followed by key frames every this many milliseconds between their first
/// and last key frames (and at each key frame), at most `kMaxSamples` of them.
constexpr double kSampleMs = 100.0;
constexpr std::size_t kMaxSamples = 600;

/// The times the kind's streams are written at: none when no setting is animated and the
/// streams never stop, else the key frames' times, samples between them and the last
/// millisecond of the streams' duration and its end.
std::vector<ledra::TimeMs> SampleTimes(const PropertyManager& p, float durationSeconds)
{
    std::vector<ledra::TimeMs> times;
    for (const std::string& name : p.PropertyNames()) {
        // Key frames of every animated setting count, whether or not the kind reads that setting.
        if (!p.IsStatic(name)) {
            const auto locations = p.KeyFrames(name).Locations();
            times.insert(times.end(), locations.begin(), locations.end());
        }
    }
    if (!times.empty()) {
        const auto [low, high] = std::minmax_element(times.begin(), times.end());
        // Copied out as numbers because the loop below grows the vector, which can invalidate both
        // iterators.
        const double first = *low, last = *high;
        // The step stays at 100 ms up to a span of 60 seconds and widens beyond it: 120 seconds
        // are sampled every 200 ms.
        const double step = std::max(kSampleMs, (last - first) / double(kMaxSamples));
        // Keys at 0 and 250 add samples at 100 and 200. With a single key the first and last time
        // coincide and nothing is added.
        for (double t = first + step; t < last; t += step)
            times.push_back(ledra::TimeMs(std::lround(t)));
    }
    if (durationSeconds >= 0) {
        // Limits very long durations to 3.6 million seconds, which is 1000 hours.
        const double end = std::min(double(durationSeconds) * 1000.0, 3.6e9);
        times.push_back(ledra::TimeMs(std::lround(end)));
        // Keys the full rate one millisecond before the end, where the rate is zero. A duration of
        // 2 seconds gives keys at 1999 and 2000, so the streams stop within that millisecond
        // instead of fading out from an earlier key. Skipped for a zero duration, where it would
        // fall before the start.
        if (end >= 1)
            times.push_back(ledra::TimeMs(std::lround(end)) - 1);
    }
    // Must come before the 0 is added, since an empty list tells the caller to write static
    // values.
    if (times.empty())
        return times;
    times.push_back(0);
    // Sorted first because unique drops only neighbouring duplicates, such as an existing key at 0
    // next to the one just added.
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

} // namespace

// Builds a new particle effect on each call and leaves the source effect unchanged. The result is
// null when the effect's type is not in the table, so callers have to check for it.
std::shared_ptr<Particle3DEffect> BuiltinParticleEffect(const ledra::Abstract3DEffect& effect)
{
    const auto& kinds = Kinds();
    const auto found =
        std::find_if(kinds.begin(), kinds.end(), [&](const auto& entry) { return *entry.first == effect.TypeID(); });
    if (found == kinds.end())
        return nullptr;
    const PropertyManager& settings = *effect.Properties();
    // Evaluates the kind afresh for a time in milliseconds, so animated settings act on every
    // value derived from them.
    const auto kindAt = [&](double t) {
        Kind kind = found->second(Settings(settings, t));
        // Past its duration a kind releases nothing more; what it released lives on.
        if (kind.duration >= 0 && t >= double(kind.duration) * 1000.0) {
            // The end itself is already silent: with a duration of 2 seconds, 1999 still releases
            // and 2000 does not.
            for (auto& stream : kind.streams)
                stream.rate = 0;
        }
        return kind;
    };
    // The state at time 0 decides what gets built: the streams with their shapes and directions,
    // the seeds, the turbulence and the floor. Later times change only what Write puts.
    const Kind kind = kindAt(0.0);
    auto particles = Particle3DEffect::Create();
    std::vector<StreamObjects> objects;
    std::uint32_t seed = kind.seed;
    // Keeps object i paired with stream i, which both writing loops below rely on.
    for (const auto& stream : kind.streams)
        objects.push_back(Add(*particles, stream, seed++));
    const std::vector<ledra::TimeMs> times = SampleTimes(settings, kind.duration);
    // Nothing varies, so a single pass of static values is enough; the loop over the times then
    // does nothing.
    if (times.empty()) {
        for (std::size_t i = 0; i < objects.size(); ++i)
            Write(objects[i], kind.streams[i], Writer(std::nullopt));
    }
    for (const ledra::TimeMs t : times) {
        // Switches are not animated, so every time has the same streams.
        const Kind at = kindAt(double(t));
        for (std::size_t i = 0; i < objects.size() && i < at.streams.size(); ++i)
            Write(objects[i], at.streams[i], Writer(t));
    }
    // The strength is static, taken from time 0. The force acts on the systems that Add marked as
    // forced.
    if (kind.turbulence > 0) {
        auto force = Force::Create(ForceShapeGlobal, ForceTurbulence);
        force->Strategy()->Properties()->SetStaticValue("strength", kind.turbulence);
        particles->Forces().PushBack(force);
    }
    // The deflector refers to the layer by identifier only.
    if (!kind.floor.IsNull()) {
        auto floor = Deflector::Create(DeflectorShapeLayer);
        auto& shape = *floor->Shape()->Properties();
        shape.SetStaticValue("layerID", kind.floor);
        shape.SetStaticValue("infinite", kind.infiniteFloor);
        particles->Deflectors().PushBack(floor);
    }
    return particles;
}

namespace {

/// A number in [-1, 1] fixed by the seed, the shot and the quad.
float Jitter(std::uint64_t seed, std::uint64_t shot, std::uint64_t quad)
{
    // The products and sums wrap around, which is well defined for unsigned numbers. The shifts
    // and multiplications after them spread the bits, so that neighbouring shots and quads get
    // unrelated results.
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + shot * 0xBF58476D1CE4E5B9ull + quad * 0x94D049BB133111EBull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The upper 53 bits fit a double exactly and give a fraction from 0 to 1, which is then
    // stretched to -1 to 1.
    return float(double(z >> 11) / double(1ull << 53)) * 2.0f - 1.0f;
}

/// One flare's quads: along `way` (a unit vector) from `gap` out over `length`.
struct Flare {
    // Lengths are in pixels; the tapers, the jitter and the intensity are fractions of 1, already
    // converted from percent.
    float gap, length, radius, lengthTaper, radiusTaper, jitter, intensity;
    unsigned primary, secondary;
};

// Appends a flare's sprites to the frame. The quad counter belongs to the caller and runs on from
// flare to flare, so sprites of one shot do not share their random numbers or keys.
void AddFlare(ParticleFrame& frame, int stream, const Flare& flare, const Vector3& way, const float colour[4],
              std::uint64_t seed, std::uint64_t shot, std::uint64_t& quad)
{
    auto add = [&](float u, float sizeFactor) {
        ParticleSprite sprite;
        // The fraction u runs from 0 at the near end to 1 at the far end: a gap of 10 and a length
        // of 100 put u = 0.5 at 60.
        const float along = flare.gap + u * flare.length;
        sprite.position[0] = way.x * along;
        sprite.position[1] = way.y * along;
        sprite.position[2] = way.z * along;
        const float jitter = 1.0f + flare.jitter * Jitter(seed, shot, quad);
        // Twice the radius is the side, shrinking towards the far end: radius 5 with a taper of
        // 0.5 gives 1000 at u = 0 and 500 at u = 1, before jitter.
        sprite.scale = std::max(0.0f, 2.0f * flare.radius * (1.0f - flare.radiusTaper * u) * sizeFactor * jitter) * 100;
        // Another seed keeps the angle independent of the size, although both use the same quad
        // number.
        sprite.angle = 180.0f * Jitter(seed + 1, shot, quad);
        for (int k = 0; k < 3; ++k)
            sprite.colour[k] = colour[k];
        sprite.colour[3] = std::clamp(colour[3] * flare.intensity * (1.0f - flare.lengthTaper * u), 0.0f, 1.0f);
        sprite.stream = stream;
        // Numbers the sprite across shots: quad 5 of shot 2 gets 2053. Neighbouring shots stay
        // distinct as long as each has at most 1024 quads.
        sprite.key = std::uint32_t(shot * 1024 + quad);
        frame.sprites.push_back(sprite);
        ++quad;
    };
    // Primary quads sit evenly at the centres of equal sections: four of them lie at 0.125, 0.375,
    // 0.625 and 0.875.
    for (unsigned i = 0; i < flare.primary; ++i)
        add((float(i) + 0.5f) / float(flare.primary), 1.0f);
    // Secondary quads are half as large and scattered, with the random number moved from the range
    // -1 to 1 into 0 to 1. It is drawn before add advances the counter.
    for (unsigned i = 0; i < flare.secondary; ++i)
        add((Jitter(seed + 2, shot, quad) + 1.0f) / 2.0f, 0.5f);
}

} // namespace

ParticleFrame MuzzleFlashFrame(const MuzzleFlash3DEffect& effect, double timeMs)
{
    ParticleFrame frame;
    const PropertyManager& p = *effect.Properties();
    const auto F = [&](const std::string& key) { return simvalues::Float(p, key.c_str(), timeMs); };
    const auto U = [&](const std::string& key) { return simvalues::UInt(p, key.c_str()); };
    const auto B = [&](const char* key) { return simvalues::Bool(p, key); };
    // Stream 0 is for the core and stream 1 for the side flares. Both are added ahead of the early
    // returns, so even a frame without sprites has them.
    for (int i = 0; i < 2; ++i) {
        ParticleStream stream;
        stream.texture = effect.Texture();
        stream.textureSet = 1;
        stream.naturalSide = 1.0f;
        stream.blend = simvalues::Int(p, "blend");
        frame.streams.push_back(stream);
    }
    // The rate of fire is a percentage of 20 shots per second: 50 gives 10.
    const double shotsPerSecond = 20.0 * U("rateOfFire") / 100.0;
    if (!B("active") || shotsPerSecond <= 0 || timeMs < 0)
        return frame;
    const double shots = timeMs / 1000.0 * shotsPerSecond;
    // The flash shows during the first half of each shot's interval. At 10 shots per second, 230
    // ms is shot 2.3 and visible, while 270 ms is 2.7 and dark.
    if (shots - std::floor(shots) >= 0.5)
        return frame;
    const auto shot = std::uint64_t(std::floor(shots));
    const std::uint64_t seed = U("seed");
    float colour[4] = {1, 1, 1, std::min(1.0f, 1.0f + F("alphaBoost"))};
    const auto tint = boost::get<ledra::KespColor>(p.ValueAtFractionalTime("color", false, timeMs));
    if (B("colorize")) {
        // Drawn once per shot and applied to all three channels alike, so a shot is brighter or
        // darker as a whole. A variation of 20 with a jitter of 0.5 gives a factor of 1.1.
        const float variation = F("colorVariation") / 100.0f * Jitter(seed + 3, shot, 0);
        colour[0] = std::clamp(float(tint.R(false)) * (1 + variation), 0.0f, 1.0f);
        colour[1] = std::clamp(float(tint.G(false)) * (1 + variation), 0.0f, 1.0f);
        colour[2] = std::clamp(float(tint.B(false)) * (1 + variation), 0.0f, 1.0f);
    }
    // Core and side flares have the same settings under different prefixes: "core" and "Length"
    // make "coreLength".
    const auto flare = [&](const char* prefix) {
        const auto key = [&](const char* name) { return std::string(prefix) + name; };
        // Scales the length and height but not the gap: a length of 200 at 50 percent becomes 100,
        // starting at the same distance.
        const float scale = F(key("Scale")) / 100.0f;
        return Flare{F(key("BarrelGap")),
                     F(key("Length")) * scale,
                     F(key("Height")) * scale,
                     F(key("LengthTaper")) / 100.0f,
                     F(key("HeightTaper")) / 100.0f,
                     F(key("Jitter")) / 100.0f,
                     F(key("Intensity")) / 100.0f,
                     U(key("PrimaryNumber")),
                     U(key("SecondaryNumber"))};
    };
    // Shared by the core and the side flares, so switching the core off renumbers the side quads
    // and changes their jitter.
    std::uint64_t quad = 0;
    if (B("coreActive"))
        AddFlare(frame, 0, flare("core"), {1, 0, 0}, colour, seed, shot, quad);
    if (B("sideActive")) {
        const Flare side = flare("side");
        const unsigned count = U("sideNumberOfFlares");
        const double angle = F("sideBarrelAngle") * kPiDegrees;
        for (unsigned i = 0; i < count; ++i) {
            // Spreads the flares evenly about the x axis: four without extra rotation stand at 0,
            // 90, 180 and 270 degrees. A count of 0 never gets as far as this division.
            const double around = (F("sideBarrelRotation") + 360.0 * i / count) * kPiDegrees;
            // A unit vector, as AddFlare expects, at the given angle from the x axis: 0 degrees
            // points along the core and 90 straight out to the side.
            const Vector3 way{float(std::cos(angle)), float(std::sin(angle) * std::cos(around)),
                              float(std::sin(angle) * std::sin(around))};
            AddFlare(frame, 1, side, way, colour, seed, shot, quad);
        }
    }
    return frame;
}

} // namespace kesp::pyxa
