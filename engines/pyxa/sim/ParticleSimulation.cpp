#include "engines/pyxa/sim/ParticleSimulation.h"

#include "engines/pyxa/sim/Overlife.h"
#include "engines/pyxa/sim/ParticleFields.h"
#include "engines/pyxa/sim/SimulationValues.h"

#include "engines/ledra/layers/TransformMath.h"
#include "engines/ledra/properties/PropertySetRevision.h"
#include "engines/ledra/xml/XmlDocument.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kesp::pyxa {

using ledra::PropertyManager;
using namespace simvalues;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Vector3 = qvtl::matl::QvVector<3, float>;

namespace {

constexpr double kPi = 3.14159265358979323846;

std::uint64_t Mix(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

/// The random numbers of one particle: a sequence fixed by the key.
class Draws {
public:
    explicit Draws(std::uint64_t key)
        : m_state(Mix(key))
    {
    }
    /// Uniform in [0, 1).
    float Unit()
    {
        m_state = Mix(m_state);
        return float((m_state >> 40) * (1.0 / 16777216.0));
    }
    /// Uniform in [-1, 1).
    float Signed() { return Unit() * 2.0f - 1.0f; }
    std::uint32_t Word()
    {
        m_state = Mix(m_state);
        return std::uint32_t(m_state >> 32);
    }

private:
    std::uint64_t m_state;
};

/// A value and its variation: value + variation x a draw in [-1, 1), kept at or above `low`.
float Varied(float value, float variation, Draws& draws, float low = -1e30f)
{
    return std::max(low, value + variation * draws.Signed());
}

Vector3 Normalised(Vector3 v, Draws& draws)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > 1e-6f)
        return {v.x / length, v.y / length, v.z / length};
    // A direction picked evenly over the sphere.
    const float z = draws.Signed();
    const float a = float(2.0 * kPi) * draws.Unit();
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

/// An emitter's shape as it stands at one time: the settings every point drawn then reads.
struct ShapeValues {
    int type = EmitterShapePoint;
    bool boundary = false, grid = false;
    float radius = 0.0f, width = 0.0f, height = 0.0f, depth = 0.0f;
    /// The circle's segments and the grid's points along x, y and z, each at least 1.
    unsigned segments = 1, gridPoints[3] = {1, 1, 1};

    ShapeValues(const EmitterShape& shape, double t)
        : type(shape.Type())
    {
        const PropertyManager& p = *shape.Properties();
        boundary = p.HasProperty("boundary") && Bool(p, "boundary");
        grid = p.HasProperty("grid") && Bool(p, "grid");
        switch (type) {
        case EmitterShapeCircle:
            radius = Float(p, "radius", t);
            if (grid)
                segments = std::max(1u, UInt(p, "segments"));
            break;
        case EmitterShapeQuad:
        case EmitterShapeCube:
            width = Float(p, "width", t);
            height = Float(p, "height", t);
            if (type == EmitterShapeCube)
                depth = Float(p, "depth", t);
            if (grid) {
                gridPoints[0] = std::max(1u, UInt(p, "gridX"));
                gridPoints[1] = std::max(1u, UInt(p, "gridY"));
                if (type == EmitterShapeCube)
                    gridPoints[2] = std::max(1u, UInt(p, "gridZ"));
            }
            break;
        case EmitterShapeSphere: radius = Float(p, "radius", t); break;
        default: break;
        }
    }
};

/// A point of the shape in its own space (before its placement).
Point3 ShapePoint(const ShapeValues& shape, std::uint64_t born, Draws& draws)
{
    // Grid points cycle in birth order; their place along an axis of n points runs from -1 to 1.
    auto gridAxis = [](unsigned n, std::uint64_t& index) {
        const unsigned i = unsigned(index % n);
        index /= n;
        return n == 1 ? 0.0f : float(i) / float(n - 1) * 2.0f - 1.0f;
    };
    switch (shape.type) {
    case EmitterShapePoint: return {0, 0, 0};
    case EmitterShapeCircle: {
        const float a = shape.grid ? float(2.0 * kPi) * float(born % shape.segments) / float(shape.segments)
                                   : float(2.0 * kPi) * draws.Unit();
        const float r = shape.boundary || shape.grid ? shape.radius : shape.radius * std::sqrt(draws.Unit());
        return {r * std::cos(a), r * std::sin(a), 0};
    }
    case EmitterShapeQuad:
    case EmitterShapeCube: {
        const bool cube = shape.type == EmitterShapeCube;
        const float hw = shape.width / 2, hh = shape.height / 2;
        const float hd = cube ? shape.depth / 2 : 0.0f;
        float u[3];
        if (shape.grid) {
            std::uint64_t index = born;
            u[0] = gridAxis(shape.gridPoints[0], index);
            u[1] = gridAxis(shape.gridPoints[1], index);
            u[2] = cube ? gridAxis(shape.gridPoints[2], index) : 0.0f;
        } else {
            u[0] = draws.Signed();
            u[1] = draws.Signed();
            u[2] = cube ? draws.Signed() : 0.0f;
            if (shape.boundary) {
                // One coordinate pushed to a side (an edge of the quad, a face of the cube).
                const int axes = cube ? 3 : 2;
                const int axis = std::min(axes - 1, int(draws.Unit() * axes));
                u[axis] = draws.Unit() < 0.5f ? -1.0f : 1.0f;
            }
        }
        return {u[0] * hw, u[1] * hh, u[2] * hd};
    }
    case EmitterShapeSphere: {
        Vector3 d = Normalised({0, 0, 0}, draws);
        const float r = shape.boundary ? shape.radius : shape.radius * std::cbrt(draws.Unit());
        return {d.x * r, d.y * r, d.z * r};
    }
    default: return {0, 0, 0};
    }
}

/// An emitter's direction strategy as it stands at one time.
struct DirectionValues {
    int type = int(DirectionExplode);
    /// The cone's or disc's angle (radians) and turn.
    float spread = 0.0f;
    ledra::Matrix4 turn;
    Point3 target;

    DirectionValues(const DirectionStrategy* strategy, double t)
        : type(strategy ? strategy->TypeCode() : int(DirectionExplode))
    {
        if (type == DirectionCone || type == DirectionDisc) {
            const PropertyManager& p = *strategy->Properties();
            spread = float(Float(p, "radius", t) * kPi / 180.0);
            turn = Turn(p, t);
        } else if (type == DirectionTarget) {
            target = Pt(*strategy->Properties(), "target", t);
        }
    }
};

/// The direction of a particle born at `at` (the effect layer's space) from a shape centred on `centre`.
Vector3 Direction(const DirectionValues& strategy, const Point3& centre, const Point3& at, Draws& draws)
{
    switch (strategy.type) {
    case DirectionCone:
    case DirectionDisc: {
        const float spread = strategy.spread;
        // Around the trajectory's axis (its y, up the picture): the cone fills its angle, the
        // disc leaves at the angle, all around.
        const float tilt =
            strategy.type == DirectionCone ? std::acos(1.0f - draws.Unit() * (1.0f - std::cos(spread))) : spread;
        const float around = float(2.0 * kPi) * draws.Unit();
        Vector3 d = {std::sin(tilt) * std::cos(around), std::cos(tilt), std::sin(tilt) * std::sin(around)};
        strategy.turn.RotateVector(d);
        return d;
    }
    case DirectionImplode: {
        Vector3 d = Normalised({centre.x - at.x, centre.y - at.y, centre.z - at.z}, draws);
        return d;
    }
    case DirectionRandom: return Normalised({0, 0, 0}, draws);
    case DirectionTarget: {
        const Point3& target = strategy.target;
        return Normalised({target.x - at.x, target.y - at.y, target.z - at.z}, draws);
    }
    case DirectionExplode:
    default: return Normalised({at.x - centre.x, at.y - centre.y, at.z - centre.z}, draws);
    }
}

QString Fingerprint(const Particle3DEffect& effect)
{
    ledra::XmlDocument document;
    ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("Fingerprint"));
    effect.Serialize(root);
    return document.ToXmlString(ledra::XmlDocument::ScratchFile);
}

} // namespace

struct ParticleSimulation::Plan {
    /// Something that releases particles or mobile emitters from a root emitter's shape.
    struct Source {
        const EmitterSystem* emitter;
        const PropertyManager* settings;
        std::uint32_t seed;
        int stream; // the stream it feeds, or -1 for mobile emitters
        int mobile; // the mobile emitter it releases, or -1
    };
    struct Mobile {
        const FreeEmitterSystem* emitter;
        std::vector<int> streams;
    };
    const Particle3DEffect& effect;
    const LayerPlaneLookup& planes;
    std::vector<ParticleStream> streams;
    std::vector<const PropertyManager*> settings; // per stream
    /// Whether forces push and deflectors bounce the stream's particles, and the mobile emitters.
    std::vector<char> forced, deflected, mobileForced, mobileDeflected;
    std::vector<OverlifeSet> overlife; // per stream
    std::vector<OverlifeSet> mobileOverlife; // per mobile emitter
    std::vector<Source> sources;
    std::vector<Mobile> mobiles;

    Plan(const Particle3DEffect& effect, const LayerPlaneLookup& planes)
        : effect(effect)
        , planes(planes)
    {
        for (const auto& root : effect.RootEmitterSystems()) {
            if (!Bool(*root->Properties(), "active"))
                continue;
            for (const auto& system : root->ParticleSystems()) {
                if (!Bool(*system->Properties(), "active"))
                    continue;
                sources.push_back({root.get(), system->Properties().get(), UInt(*system->Properties(), "seed"),
                                   AddStream(system, system->Texture()), -1});
            }
            for (const auto& mobile : root->FreeEmitterSystems()) {
                if (!Bool(*mobile->Properties(), "active"))
                    continue;
                Mobile entry{mobile.get(), {}};
                for (const auto& system : mobile->ParticleSystems()) {
                    if (Bool(*system->Properties(), "active"))
                        entry.streams.push_back(AddStream(system, system->Texture()));
                }
                sources.push_back({root.get(), mobile->Properties().get(), UInt(*mobile->Properties(), "seed"), -1,
                                   int(mobiles.size())});
                mobiles.push_back(std::move(entry));
                mobileOverlife.emplace_back(*mobile->Properties(), mobile->Color());
                mobileForced.push_back(Bool(*mobile->Properties(), "isForced"));
                mobileDeflected.push_back(Bool(*mobile->Properties(), "isDeflected"));
            }
        }
    }

    int AddStream(const std::shared_ptr<ParticleSystem>& system, const std::shared_ptr<ParticleTexture>& texture)
    {
        const PropertyManager& p = *system->Properties();
        ParticleStream stream;
        stream.system = system;
        stream.texture = texture;
        stream.blend = Int(p, "blend");
        stream.billboard = Bool(p, "billboard");
        stream.alignToMotion = Bool(p, "alignToMotion");
        stream.intersectSoften = boost::get<float>(p.StaticValue("intersectSoften"));
        streams.push_back(std::move(stream));
        settings.push_back(&p);
        overlife.emplace_back(p, system->Color());
        forced.push_back(Bool(p, "isForced"));
        deflected.push_back(Bool(p, "isDeflected"));
        return int(streams.size()) - 1;
    }
};

namespace {

struct Body {
    float p[3], v[3], a[3];
    float age, life; // seconds
    float mass, bounce, friction; // bounce and friction as fractions
    std::uint32_t key;
};

/// What every body an emitter releases with `settings` at one effect time is released with: its
/// shape's placement and values, its direction strategy's and the settings' values, read once
/// for all the bodies released then.
struct ReleaseValues {
    ledra::Matrix4 placement;
    ShapeValues shape;
    DirectionValues direction;
    float speed, speedVariation;
    Vector3 acceleration, accelerationVariation;
    float life, lifeVariation, mass, massVariation, bounce, bounceVariation, friction, frictionVariation;

    ReleaseValues(const EmitterSystem& emitter, const PropertyManager& settings, double t)
        : placement(emitter.Shape()->TransformationAtTime(nullptr, nullptr, t, false))
        , shape(*emitter.Shape(), t)
        , direction(emitter.DirectionStrategy().get(), t)
        , speed(Float(settings, "speed", t))
        , speedVariation(Float(settings, "speedVariation", t))
        , acceleration(Vec(settings, "acceleration", t))
        , accelerationVariation(Vec(settings, "accelerationVariation", t))
        , life(Float(settings, "life", t))
        , lifeVariation(Float(settings, "lifeVariation", t))
        , mass(Float(settings, "mass", t))
        , massVariation(Float(settings, "massVariation", t))
        , bounce(Float(settings, "bounce", t))
        , bounceVariation(Float(settings, "bounceVariation", t))
        , friction(Float(settings, "friction", t))
        , frictionVariation(Float(settings, "frictionVariation", t))
    {
    }
};

/// A new body released (offset by `origin`) as `release` says.
Body Release(const ReleaseValues& release, const float origin[3], std::uint32_t born, Draws& draws)
{
    const Point3 local = ShapePoint(release.shape, born, draws);
    Point3 at = release.placement.TransformPoint(local);
    Point3 centre = release.placement.TransformPoint(Point3());
    at = {at.x + origin[0], at.y + origin[1], at.z + origin[2]};
    centre = {centre.x + origin[0], centre.y + origin[1], centre.z + origin[2]};
    const Vector3 d = Direction(release.direction, centre, at, draws);
    const float speed = Varied(release.speed, release.speedVariation, draws, 0.0f);
    const Vector3& acc = release.acceleration;
    const Vector3& accVar = release.accelerationVariation;
    Body body;
    body.p[0] = at.x;
    body.p[1] = at.y;
    body.p[2] = at.z;
    body.v[0] = d.x * speed;
    body.v[1] = d.y * speed;
    body.v[2] = d.z * speed;
    body.a[0] = Varied(acc.x, accVar.x, draws);
    body.a[1] = Varied(acc.y, accVar.y, draws);
    body.a[2] = Varied(acc.z, accVar.z, draws);
    body.age = 0.0f;
    body.life = Varied(release.life, release.lifeVariation, draws, 0.0f);
    body.key = draws.Word();
    // What deflectors and forces need comes from draws of its own, so that adding it moved
    // none of the other values.
    Draws more(std::uint64_t(body.key) * 0x2545f4914f6cdd1dULL + 1);
    body.mass = Varied(release.mass, release.massVariation, more, 0.0f);
    body.bounce = std::clamp(Varied(release.bounce, release.bounceVariation, more) / 100.0f, 0.0f, 1.0f);
    body.friction = std::clamp(Varied(release.friction, release.frictionVariation, more) / 100.0f, 0.0f, 1.0f);
    return body;
}

/// Moves a body on by `dt` seconds: velocity from the acceleration (its own and `push`), then the
/// place from the velocity. The over-life curves at the body's age scale its speed and add to its
/// acceleration.
void Advance(Body& body, float dt, const OverlifeSet& overlife, const float push[3])
{
    const float fraction = body.life > 0 ? std::min(body.age / body.life, 1.0f) : 1.0f;
    const float speed = overlife.speed.At(fraction);
    for (int i = 0; i < 3; ++i) {
        body.v[i] += (body.a[i] + overlife.acceleration[i].At(fraction) + push[i]) * dt;
        body.p[i] += body.v[i] * speed * dt;
    }
    body.age += dt;
}

/// Advances a body through the forces acting where it is, then bounces it off the deflectors
/// it crossed on the way.
ParticleFields::Outcome Move(Body& body, float dt, const OverlifeSet& overlife, const ParticleFields& fields,
                             bool forced, bool deflected, bool mobile)
{
    ParticleFields::Outcome outcome;
    float push[3] = {0, 0, 0};
    if (forced && fields.HasForces())
        fields.Accelerate(body.p, body.mass, mobile, push, outcome);
    const float from[3] = {body.p[0], body.p[1], body.p[2]};
    Advance(body, dt, overlife, push);
    if (deflected && fields.HasDeflectors() && !outcome.killed) {
        FieldBody moved{body.p, body.v, body.mass, body.bounce, body.friction};
        fields.Deflect(from, moved, mobile, outcome);
    }
    return outcome;
}

} // namespace

struct ParticleSimulation::State {
    struct Particle {
        Body body;
        float scale, angle, spin;
        /// Degrees turned so far by the spin over life.
        float turn;
        /// About x, y and z: the rotation at birth and the rotation per second (degrees), the
        /// degrees turned so far by the rotation per second over life, and the centre of mass at
        /// birth (pixels).
        float orientation[3], orientationSpeed[3], orientationTurn[3], centreOfMass[3];
        float colour[4];
        /// Draws for a random colour and alpha over life.
        float picks[2];
        int stream;
    };
    struct Mobile {
        Body body;
        int type;
        bool emitting;
        std::vector<double> owed;
        std::vector<std::uint32_t> born;
    };
    std::int64_t step = 0;
    std::vector<Particle> particles;
    std::vector<Mobile> mobiles;
    std::vector<double> owed; // per source
    std::vector<std::uint32_t> born;
    std::vector<std::size_t> live; // per stream

    std::size_t Size() const { return particles.size() + mobiles.size() + 1; }
};

namespace {

using State = ParticleSimulation::State;
using Plan = ParticleSimulation::Plan;

/// What every particle of a stream born at one effect time is born with, read once for all the
/// particles born then.
struct SpawnValues {
    ReleaseValues release;
    float scale, scaleVariation, angle, angleVariation, spin, spinVariation;
    float rgb[3];
    float colourVariation, alpha, alphaVariation;
    /// About x, y and z: the rotation and its variation, the rotation per second and its variation.
    float axes[3][4];
    /// About x, y and z: the centre of mass and its variation.
    float centres[3][2];

    SpawnValues(const EmitterSystem& emitter, const PropertyManager& s, double t)
        : release(emitter, s, t)
        , scale(Float(s, "scale", t))
        , scaleVariation(Float(s, "scaleVariation", t))
        , angle(Float(s, "angle", t))
        , angleVariation(Float(s, "angleVariation", t))
        , spin(Float(s, "spin", t))
        , spinVariation(Float(s, "spinVariation", t))
    {
        const auto colour = boost::get<ledra::KespColor>(s.ValueAtFractionalTime("color", false, t));
        rgb[0] = float(colour.R(false));
        rgb[1] = float(colour.G(false));
        rgb[2] = float(colour.B(false));
        colourVariation = Float(s, "colorVariation", t) / 100.0f;
        alpha = Float(s, "alpha", t);
        alphaVariation = Float(s, "alphaVariation", t);
        const char* const keys[3][4] = {
            {"orientationX", "orientationVariationX", "orientationSpeedX", "orientationSpeedVariationX"},
            {"orientationY", "orientationVariationY", "orientationSpeedY", "orientationSpeedVariationY"},
            {"orientationZ", "orientationVariationZ", "orientationSpeedZ", "orientationSpeedVariationZ"}};
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 4; ++k)
                axes[i][k] = Float(s, keys[i][k], t);
        }
        const Point3 centre = Pt(s, "centerOfMass", t);
        const Point3 centreVariation = Pt(s, "centerOfMassVariation", t);
        const float read[3][2] = {
            {centre.x, centreVariation.x}, {centre.y, centreVariation.y}, {centre.z, centreVariation.z}};
        std::copy(&read[0][0], &read[0][0] + 6, &centres[0][0]);
    }
};

/// The streams' birth values for one sub-step, each read when the stream's first particle of
/// the sub-step is born.
class StepSpawnValues {
public:
    StepSpawnValues(const Plan& plan, double t);
    const SpawnValues& Of(int stream, const EmitterSystem& emitter);

private:
    const Plan& m_plan;
    double m_t;
    std::vector<std::unique_ptr<SpawnValues>> m_values;
};

void Spawn(State& state, StepSpawnValues& values, int stream, const EmitterSystem& emitter, const float origin[3],
           std::uint64_t key, std::uint32_t born)
{
    // A layer shape emits from its source layer's pixels, which only the renderer has.
    if (state.live[stream] >= ParticleSimulation::kMaxParticlesPerStream
        || emitter.Shape()->Type() == EmitterShapeLayer)
        return;
    const SpawnValues& v = values.Of(stream, emitter);
    Draws draws(key);
    State::Particle particle;
    particle.body = Release(v.release, origin, born, draws);
    particle.scale = Varied(v.scale, v.scaleVariation, draws, 0.0f);
    particle.angle = Varied(v.angle, v.angleVariation, draws);
    particle.spin = Varied(v.spin, v.spinVariation, draws);
    for (int i = 0; i < 3; ++i)
        particle.colour[i] = std::clamp(v.rgb[i] + v.colourVariation * draws.Signed(), 0.0f, 1.0f);
    particle.colour[3] = std::clamp(v.alpha * (1.0f + v.alphaVariation / 100.0f * draws.Signed()), 0.0f, 1.0f);
    particle.turn = 0.0f;
    particle.picks[0] = draws.Unit();
    particle.picks[1] = draws.Unit();
    // The turn and the centre of mass come from draws of their own, so that they move none of
    // the other values.
    Draws turning(std::uint64_t(particle.body.key) * 0x9e3779b97f4a7c15ULL + 2);
    for (int i = 0; i < 3; ++i) {
        particle.orientation[i] = Varied(v.axes[i][0], v.axes[i][1], turning);
        particle.orientationSpeed[i] = Varied(v.axes[i][2], v.axes[i][3], turning);
        particle.orientationTurn[i] = 0.0f;
        particle.centreOfMass[i] = Varied(v.centres[i][0], v.centres[i][1], turning);
    }
    particle.stream = stream;
    state.particles.push_back(particle);
    ++state.live[stream];
}

/// Births over one sub-step of `dt` seconds at a rate: the fraction owed is carried over.
std::uint32_t Births(double& owed, double perSecond, double dt)
{
    owed += std::max(0.0, perSecond) * dt;
    const double whole = std::floor(owed + 1e-6);
    owed -= whole;
    return std::uint32_t(std::min(whole, 1e6));
}

std::uint64_t KeyOf(std::uint32_t seed, std::uint64_t salt, std::uint32_t born)
{
    return (std::uint64_t(born) << 32) ^ Mix((std::uint64_t(seed) << 20) ^ salt);
}

StepSpawnValues::StepSpawnValues(const Plan& plan, double t)
    : m_plan(plan)
    , m_t(t)
    , m_values(plan.settings.size())
{
}

const SpawnValues& StepSpawnValues::Of(int stream, const EmitterSystem& emitter)
{
    // A stream is fed by one emitter only, so its values stand for all its births at the time.
    std::unique_ptr<SpawnValues>& values = m_values[std::size_t(stream)];
    if (!values)
        values = std::make_unique<SpawnValues>(emitter, *m_plan.settings[std::size_t(stream)], m_t);
    return *values;
}

void Step(State& state, const Plan& plan)
{
    const double step = ParticleSimulation::kStepMs / 1000.0;
    const float dt = float(step);
    const double t = double(state.step + 1) * ParticleSimulation::kStepMs; // the end of the sub-step
    const ParticleFields fields(plan.effect, t, plan.planes);
    // Age and move what lives; the dead leave in order.
    std::size_t kept = 0;
    for (auto& particle : state.particles) {
        const OverlifeSet& overlife = plan.overlife[std::size_t(particle.stream)];
        const float fraction = particle.body.life > 0 ? particle.body.age / particle.body.life : 1.0f;
        particle.turn += overlife.spin.At(std::min(fraction, 1.0f)) * dt;
        for (int i = 0; i < 3; ++i)
            particle.orientationTurn[i] += overlife.orientationSpeed[i].At(std::min(fraction, 1.0f)) * dt;
        const std::size_t stream = std::size_t(particle.stream);
        const auto outcome =
            Move(particle.body, dt, overlife, fields, plan.forced[stream], plan.deflected[stream], false);
        if (particle.body.age >= particle.body.life || outcome.killed) {
            --state.live[particle.stream];
            continue;
        }
        state.particles[kept++] = particle;
    }
    state.particles.resize(kept);
    std::vector<State::Mobile> dying;
    kept = 0;
    for (std::size_t i = 0; i < state.mobiles.size(); ++i) {
        auto& mobile = state.mobiles[i];
        const std::size_t type = std::size_t(mobile.type);
        const auto outcome = Move(mobile.body, dt, plan.mobileOverlife[type], fields, plan.mobileForced[type],
                                  plan.mobileDeflected[type], true);
        // One activated by a force or a deflector starts when it first meets one.
        const int event = Int(*plan.mobiles[type].emitter->Properties(), "freeEmitterActivationEvent");
        if ((event == ActivateOnForce && outcome.forced) || (event == ActivateOnDeflector && outcome.deflected))
            mobile.emitting = true;
        if (mobile.body.age >= mobile.body.life || outcome.killed) {
            dying.push_back(std::move(mobile));
            continue;
        }
        if (kept != i)
            state.mobiles[kept] = std::move(mobile);
        ++kept;
    }
    state.mobiles.resize(kept);

    // Root emitters release particles and mobile emitters.
    const float zero[3] = {0, 0, 0};
    StepSpawnValues spawnValues(plan, t);
    for (std::size_t i = 0; i < plan.sources.size(); ++i) {
        const auto& source = plan.sources[i];
        if (source.emitter->Shape()->Type() == EmitterShapeLayer)
            continue;
        const std::uint32_t n = Births(state.owed[i], Float(*source.settings, "particlesPerSecond", t), step);
        std::unique_ptr<ReleaseValues> mobileRelease;
        for (std::uint32_t j = 0; j < n; ++j) {
            const std::uint32_t born = state.born[i]++;
            const std::uint64_t key = KeyOf(source.seed, i, born);
            if (source.stream >= 0) {
                Spawn(state, spawnValues, source.stream, *source.emitter, zero, key, born);
                continue;
            }
            const auto& type = plan.mobiles[source.mobile];
            Draws draws(key);
            State::Mobile mobile;
            if (!mobileRelease)
                mobileRelease = std::make_unique<ReleaseValues>(*source.emitter, *source.settings, t);
            mobile.body = Release(*mobileRelease, zero, born, draws);
            mobile.type = source.mobile;
            mobile.emitting = Int(*type.emitter->Properties(), "freeEmitterActivationEvent") == ActivateOnBirth;
            mobile.owed.assign(type.streams.size(), 0.0);
            mobile.born.assign(type.streams.size(), 0);
            state.mobiles.push_back(std::move(mobile));
        }
    }
    // Mobile emitters release their systems' particles: while they live when activated on
    // birth, a second's worth at once where they die when activated on death.
    auto emitFrom = [&](State::Mobile& mobile, bool burst) {
        const auto& type = plan.mobiles[mobile.type];
        for (std::size_t k = 0; k < type.streams.size(); ++k) {
            const int stream = type.streams[k];
            const PropertyManager& s = *plan.settings[stream];
            const double rate = Float(s, "particlesPerSecond", t);
            const std::uint32_t n = burst ? std::uint32_t(std::min(rate, 1e6)) : Births(mobile.owed[k], rate, step);
            for (std::uint32_t j = 0; j < n; ++j) {
                const std::uint32_t born = mobile.born[k]++;
                const std::uint64_t key = KeyOf(UInt(s, "seed"), (std::uint64_t(mobile.body.key) << 8) ^ k, born);
                Spawn(state, spawnValues, stream, *type.emitter, mobile.body.p, key, born);
            }
        }
    };
    for (auto& mobile : state.mobiles) {
        if (mobile.emitting)
            emitFrom(mobile, false);
    }
    for (auto& mobile : dying) {
        if (Int(*plan.mobiles[mobile.type].emitter->Properties(), "freeEmitterActivationEvent") == ActivateOnDeath)
            emitFrom(mobile, true);
    }
    ++state.step;
}

} // namespace

ParticleSimulation::ParticleSimulation() = default;
ParticleSimulation::~ParticleSimulation() = default;

double ParticleSimulation::EffectTime(const Particle3DEffect& effect, double layerTimeMs)
{
    const PropertyManager& p = *effect.Properties();
    const float scale = p.HasProperty("timeScale") ? Float(p, "timeScale", layerTimeMs) : 100.0f;
    const float shift = p.HasProperty("timeShift") ? Float(p, "timeShift", layerTimeMs) : 0.0f;
    return layerTimeMs * double(scale) / 100.0 + double(shift) * 1000.0;
}

void ParticleSimulation::Reset(const QString& fingerprint)
{
    m_fingerprint = fingerprint;
    m_cursor.reset();
    m_snapshots.clear();
}

ParticleFrame ParticleSimulation::FrameAt(const Particle3DEffect& effect, double layerTimeMs,
                                          const LayerPlaneLookup& planes, const QString& planesRevision)
{
    // Nothing in the data model changed since the effect was written: its written form holds
    // (a new effect in the same place was made, which is itself a change).
    const std::uint64_t edits = ledra::PropertyEditRevision();
    if (&effect != m_writtenEffect || edits != m_writtenEdits || m_written.isEmpty()) {
        m_written = Fingerprint(effect);
        m_writtenEffect = &effect;
        m_writtenEdits = edits;
        ++m_effectsWritten;
    }
    return FrameOf(m_written + planesRevision, effect, layerTimeMs, planes);
}

ParticleFrame ParticleSimulation::FrameAt(const Particle3DEffect& effect, std::uint64_t effectRevision,
                                          double layerTimeMs, const LayerPlaneLookup& planes,
                                          const QString& planesRevision)
{
    // A written effect starts with '<': a revision's mark never equals one.
    const QString fingerprint = QLatin1Char('#') + QString::number(effectRevision) + QLatin1Char(' ') + planesRevision;
    return FrameOf(fingerprint, effect, layerTimeMs, planes);
}

ParticleFrame ParticleSimulation::FrameOf(const QString& fingerprint, const Particle3DEffect& effect,
                                          double layerTimeMs, const LayerPlaneLookup& planes)
{
    if (fingerprint != m_fingerprint)
        Reset(fingerprint);
    const Plan plan(effect, planes);
    ParticleFrame frame;
    frame.streams = plan.streams;
    const double t = EffectTime(effect, layerTimeMs);
    if (!(t >= 0.0) || plan.sources.empty())
        return frame;
    const auto target = std::int64_t(std::floor(t / kStepMs + 1e-9));
    const double remainder = std::max(0.0, t - double(target) * kStepMs) / 1000.0;

    // Go on from the last state reached when it is not past the time, else from the nearest kept state.
    if (!m_cursor || m_cursor->step > target) {
        auto kept = m_snapshots.upper_bound(target);
        if (kept != m_snapshots.begin()) {
            --kept;
            m_cursor = std::make_unique<State>(*kept->second);
        } else {
            m_cursor = std::make_unique<State>();
            m_cursor->owed.assign(plan.sources.size(), 0.0);
            m_cursor->born.assign(plan.sources.size(), 0);
            m_cursor->live.assign(plan.streams.size(), 0);
        }
    }
    while (m_cursor->step < target) {
        Step(*m_cursor, plan);
        ++m_stepsComputed;
        if (m_cursor->step % kSnapshotSteps == 0 && !m_snapshots.count(m_cursor->step)) {
            m_snapshots.emplace(m_cursor->step, std::make_unique<State>(*m_cursor));
            std::size_t total = 0;
            for (const auto& [step, state] : m_snapshots)
                total += state->Size();
            if (total > kMaxKeptParticles) {
                bool drop = false;
                for (auto it = m_snapshots.begin(); it != m_snapshots.end(); drop = !drop)
                    it = drop ? m_snapshots.erase(it) : std::next(it);
            }
        }
    }

    // The particles at the time: the sub-step's state moved on by the remainder, not kept.
    frame.sprites.reserve(m_cursor->particles.size());
    const ParticleFields fields(effect, t, planes);
    for (const auto& particle : m_cursor->particles) {
        Body body = particle.body;
        const std::size_t stream = std::size_t(particle.stream);
        const OverlifeSet& overlife = plan.overlife[stream];
        const float before = body.life > 0 ? body.age / body.life : 1.0f;
        const float turn = particle.turn + overlife.spin.At(std::min(before, 1.0f)) * float(remainder);
        float orientationTurn[3];
        for (int i = 0; i < 3; ++i)
            orientationTurn[i] = particle.orientationTurn[i]
                + overlife.orientationSpeed[i].At(std::min(before, 1.0f)) * float(remainder);
        const auto outcome =
            Move(body, float(remainder), overlife, fields, plan.forced[stream], plan.deflected[stream], false);
        if (body.age >= body.life || outcome.killed)
            continue;
        const float fraction = body.age / body.life;
        ParticleSprite sprite;
        for (int i = 0; i < 3; ++i) {
            sprite.position[i] = body.p[i];
            sprite.velocity[i] = body.v[i];
        }
        sprite.scale = particle.scale * overlife.scale.At(fraction);
        sprite.angle = particle.angle + particle.spin * body.age + turn + overlife.angle.At(fraction);
        for (int i = 0; i < 3; ++i) {
            sprite.orientation[i] = particle.orientation[i] + particle.orientationSpeed[i] * body.age
                + orientationTurn[i] + overlife.orientation[i].At(fraction);
            sprite.centreOfMass[i] = particle.centreOfMass[i] + overlife.centreOfMass[i].At(fraction);
        }
        std::copy(particle.colour, particle.colour + 4, sprite.colour);
        overlife.colour.Apply(fraction, particle.picks[0], sprite.colour);
        overlife.alpha.Apply(fraction, particle.picks[1], sprite.colour);
        sprite.lifeFraction = fraction;
        sprite.stream = particle.stream;
        sprite.key = body.key;
        frame.sprites.push_back(sprite);
    }
    return frame;
}

} // namespace kesp::pyxa
