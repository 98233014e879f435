// Forces and deflectors acting on simulated particles. Expected places come from a plain
// integration written here: sub-steps of 10 ms, the velocity taking the acceleration first and
// the place the velocity after; one particle a sub-step, the oldest born at the end of the first.
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/sim/ParticleSimulation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

namespace {

using namespace kesp::pyxa;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Vec = std::array<double, 3>;

// In seconds, while FrameAt takes milliseconds: a frame at 1000 ms is 100 of these sub-steps.
constexpr double kDt = 0.01;
// The expected accelerations scale from this in proportion to the strength and inversely to the
// mass: strength 10 gives 100, strength 50 gives 500, and strength -50 on a mass of 2 gives -250.
constexpr double kForcePixels = 1000.0; // a force of 100 % on a body of mass 1, pixels/s²

/// A point emitter at the origin releasing one particle a sub-step towards `target` at `speed`.
std::shared_ptr<Particle3DEffect> Stream(float speed, const Point3& target = {1000, 0, 0}, float life = 10.0f)
{
    // The rate of 100 a second matches the 10 ms sub-step, and the default life of 10 s outlasts
    // the runs in these tests, so no particle dies of age. A frame at 1000 ms therefore holds 100
    // sprites with the oldest in front, which is what lets the tests tell a sprite's age from its
    // index.
    auto effect = Particle3DEffect::Create();
    auto emitter = RootEmitterSystem::Create(L"Emitter");
    emitter->SetShape(EmitterShapePoint);
    emitter->SetDirectionStrategy(DirectionStrategy::Create(DirectionTarget));
    emitter->DirectionStrategy()->Properties()->SetStaticValue("target", target);
    auto system = ParticleSystem::Create(L"System");
    system->Properties()->SetStaticValue("particlesPerSecond", 100.0f);
    system->Properties()->SetStaticValue("life", life);
    system->Properties()->SetStaticValue("speed", speed);
    emitter->ParticleSystems().PushBack(system);
    effect->RootEmitterSystems().PushBack(emitter);
    return effect;
}

std::shared_ptr<ParticleSystem> System(const Particle3DEffect& effect)
{
    // Counts on Stream having added exactly one emitter with one system.
    return effect.RootEmitterSystems().Front()->ParticleSystems().Front();
}

std::shared_ptr<Force> AddForce(Particle3DEffect& effect, int shape, int type, float strength)
{
    // The force is already in the effect when it is returned. Callers go on to set its place,
    // size, mask or activity through the shared pointer, and the effect sees those changes.
    auto force = Force::Create(shape, type);
    force->Strategy()->Properties()->SetStaticValue("strength", strength);
    effect.Forces().PushBack(force);
    return force;
}

Vec Unit(Vec v)
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero instead of being divided by 0, so a particle exactly at a centre of
    // attraction would feel no pull rather than turn into NaN.
    return length > 0 ? Vec{v[0] / length, v[1] / length, v[2] / length} : Vec{0, 0, 0};
}

/// The oldest particle after `moves` sub-steps from the origin at `velocity`, pushed by
/// `accel(place)` read where it is at the start of each sub-step.
Vec Integrate(Vec v, int moves, const std::function<Vec(const Vec&)>& accel)
{
    Vec p{0, 0, 0};
    for (int n = 0; n < moves; ++n) {
        // Read once, before the loop over the axes changes p, so that x, y and z are all pushed by
        // the field at the same place.
        const Vec a = accel(p);
        for (int i = 0; i < 3; ++i) {
            // The order shows in the result. Under 1000 px/s², 99 moves with the velocity first
            // give 1000 * 0.0001 * 99 * 100 / 2 = 495 px; the place first would give 485.1 px, far
            // outside the tolerance the forces test allows.
            v[i] += a[i] * kDt;
            p[i] += v[i] * kDt;
        }
    }
    return p;
}

// The tolerance holds for each axis by itself, not for the distance between the two places.
void ExpectAt(const ParticleSprite& sprite, const Vec& expected, double tolerance, const char* name)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(sprite.position[i], expected[i], tolerance) << name << " axis " << i;
}

TEST(ParticleFieldsTest, ForcesAccelerateTheParticlesTheyHold)
{
    // One row states the same field twice: setUp builds it in the effect, and accel gives it as a
    // plain function of the place for Integrate. A change to one needs the matching change to the
    // other.
    struct Case {
        const char* name;
        float speed; // along +x
        std::function<void(Particle3DEffect&)> setUp;
        std::function<Vec(const Vec&)> accel;
    };
    // Used by the two accel functions below. The setUp functions of those cases capture nothing
    // and write 300 out again, so the numbers have to be changed together.
    const Vec centre{300, 0, 0};
    // Half of the box's size about its centre at x = 101. The 500 is half the height set below;
    // the 50 in x and z stands for a width and depth of 100, which the case leaves at the shape's
    // defaults.
    auto inBox = [](const Vec& p) {
        return std::fabs(p[0] - 101) <= 50 && std::fabs(p[1]) <= 500 && std::fabs(p[2]) <= 50;
    };
    auto box = [](Particle3DEffect& e, bool mask) {
        auto force = AddForce(e, ForceShapeCuboid, ForceDirection, 50);
        auto& shape = *force->Shape()->Properties();
        // At 200 px/s a particle lands on even x only, and the faces stand at 51 and 151, so
        // rounding can't decide whether a place counts as inside.
        shape.SetStaticValue("position", Point3{101, 0, 0}); // faces between the places of sub-steps
        shape.SetStaticValue("height", 1000.0f);
        shape.SetStaticValue("mask", mask);
    };
    const Case cases[] = {
        {"direction up its y axis", 0, [](Particle3DEffect& e) { AddForce(e, ForceShapeGlobal, ForceDirection, 100); },
         [](const Vec&) {
             return Vec{0, kForcePixels, 0};
         }},
        {"a negative strength on twice the mass", 0,
         [](Particle3DEffect& e) {
             AddForce(e, ForceShapeGlobal, ForceDirection, -50);
             System(e)->Properties()->SetStaticValue("mass", 2.0f);
         },
         [](const Vec&) {
             // Minus 50 % of 1000 is -500, and the mass of 2 halves it to -250.
             return Vec{0, -0.25 * kForcePixels, 0};
         }},
        {"attraction towards the centre", 50,
         [](Particle3DEffect& e) {
             auto force = AddForce(e, ForceShapeGlobal, ForceAttraction, 10);
             force->Shape()->Properties()->SetStaticValue("center", Point3{300, 0, 0});
         },
         [&](const Vec& p) {
             // The pull has the same size at any distance, here 10 % of 1000. The oldest particle
             // gets to x = 49.5 + 49.5 = 99, short of the centre at 300, so the direction doesn't
             // flip during the run.
             const Vec d = Unit({centre[0] - p[0], centre[1] - p[1], centre[2] - p[2]});
             return Vec{d[0] * 100, d[1] * 100, d[2] * 100};
         }},
        {"detraction away from the centre", 50,
         [](Particle3DEffect& e) {
             auto force = AddForce(e, ForceShapeGlobal, ForceDetraction, 10);
             force->Shape()->Properties()->SetStaticValue("center", Point3{300, 0, 0});
         },
         [&](const Vec& p) {
             // The same unit vector as for attraction, with its sign turned below. The push works
             // against the travel: the speed of 50 is used up after 50 moves, and after 99 the
             // oldest is back at x = 0.
             const Vec d = Unit({centre[0] - p[0], centre[1] - p[1], centre[2] - p[2]});
             return Vec{-d[0] * 100, -d[1] * 100, -d[2] * 100};
         }},
        {"a box acts within it", 200, [&](Particle3DEffect& e) { box(e, false); },
         [&](const Vec& p) {
             return inBox(p) ? Vec{0, 500, 0} : Vec{0, 0, 0};
         }},
        {"a masked box acts outside it", 200, [&](Particle3DEffect& e) { box(e, true); },
         [&](const Vec& p) {
             return inBox(p) ? Vec{0, 0, 0} : Vec{0, 500, 0};
         }},
        {"a system not affected by forces", 200,
         [](Particle3DEffect& e) {
             AddForce(e, ForceShapeGlobal, ForceDirection, 100);
             System(e)->Properties()->SetStaticValue("isForced", false);
         },
         [](const Vec&) {
             return Vec{0, 0, 0};
         }},
        {"an inactive force", 200,
         [](Particle3DEffect& e) {
             // The switch sits on the force's own properties, not on those of its strategy or its
             // shape. The expected path is then plain straight travel, 99 moves of 2 px.
             AddForce(e, ForceShapeGlobal, ForceDirection, 100)->Properties()->SetStaticValue("active", false);
         },
         [](const Vec&) {
             return Vec{0, 0, 0};
         }},
    };
    for (const auto& c : cases) {
        auto effect = Stream(c.speed);
        c.setUp(*effect);
        ParticleSimulation simulation;
        const auto frame = simulation.FrameAt(*effect, 1000);
        // Stops the test here on a wrong count, since front() and index 50 are read below and the
        // ages are worked out from the index.
        ASSERT_EQ(frame.sprites.size(), 100u) << c.name;
        // The oldest was born at 10 ms and has moved 99 sub-steps.
        const Vec expected = Integrate({c.speed, 0, 0}, 99, c.accel);
        // Allows 0.05 px for rounding plus a thousandth of the sideways travel: for 495 px that is
        // 0.545 px.
        ExpectAt(frame.sprites.front(), expected, 0.05 + 1e-3 * std::fabs(expected[1]), c.name);
        // Sprite 50 was born 50 sub-steps after the oldest, so it has made 99 - 50 = 49 moves. The
        // tolerance is still the one worked out from the oldest.
        ExpectAt(frame.sprites[50], Integrate({c.speed, 0, 0}, 49, c.accel), 0.05 + 1e-3 * std::fabs(expected[1]),
                 c.name);
    }
}

TEST(ParticleFieldsTest, TurbulenceBendsStraightPathsTheSameWayForTheSameSeed)
{
    // Builds a new effect and a new simulation on each call, so two equal results can't come from
    // state kept by an earlier run.
    auto paths = [](unsigned seed, float strength) {
        auto effect = Stream(200);
        auto force = AddForce(*effect, ForceShapeGlobal, ForceTurbulence, strength);
        // This is the seed of the force's strategy. The particle system's own seed stays the same
        // in all four runs, so the difference between seeds 1 and 2 comes from the field.
        force->Strategy()->Properties()->SetStaticValue("seed", seed);
        ParticleSimulation simulation;
        return simulation.FrameAt(*effect, 2000).sprites;
    };
    // Strength 0 gives the unbent paths, which shows that the sideways travel measured below is
    // the field's doing.
    const auto calm = paths(1, 0);
    const auto a = paths(1, 50);
    const auto again = paths(1, 50);
    const auto other = paths(2, 50);
    ASSERT_EQ(a.size(), 200u);
    double bent = 0, differs = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(calm[i].position[1], 0.0, 1e-4);
        // Compared exactly, without a tolerance: the same seed has to repeat the same arithmetic.
        EXPECT_EQ(a[i].position[1], again[i].position[1]);
        // One sub-step more than the particle has moved, which keeps age²/2 above the stepped sum.
        // The oldest has made 199 moves, worth 199 * 200 / 2 * 0.0001 = 1.99, while the bound uses
        // 2²/2 = 2.
        const double age = (a.size() - i) * kDt;
        // Each axis of the field lies within ±1 of the strength.
        const double most = 0.5 * std::sqrt(3.0) * 0.5 * kForcePixels * age * age + 1e-3;
        const double off = std::hypot(a[i].position[1], a[i].position[2]);
        EXPECT_LE(off, most) << i;
        bent = std::max(bent, off);
        differs = std::max(differs, double(std::fabs(a[i].position[1] - other[i].position[1])));
    }
    // The ceiling above would also hold for a force that did nothing, so some path has to leave
    // the axis by more than 20 px, and another seed has to lead somewhere else.
    EXPECT_GT(bent, 20.0);
    EXPECT_GT(differs, 5.0);
}

/// A plane across the stream's way at y = 100, its front towards the origin.
bool PlaneAcross(const qvtl::QvID&, double, LayerPlane& plane)
{
    // The centre, then two half edges. The first crossed with the second gives the front: (50, 0,
    // 0) × (0, 0, 50) points to -y, towards the origin. The layer's identifier and the time are
    // ignored, so any layer deflector gets this plane.
    plane = LayerPlane{{0, 100, 0}, {50, 0, 0}, {0, 0, 50}};
    return true;
}

// The bounce and friction go to the particle system, the other settings to the deflector and its
// shape. The aim needn't have length 1, as Bounced normalises it.
struct PlaneCase {
    const char* name;
    float bounce, friction; // percent
    // The back flag is handed to the deflector but not read by Bounced, because the stream comes
    // from the origin and meets the front.
    bool front, back, infinite, kill;
    Vec aim;
    bool mask = false; // the plane with the picture cut out
};

/// The plain integration of a particle moving up to a face at y = 100 that turns back the travel
/// beyond it, kept by the bounce, and cuts the speed along it by the friction.
Vec Bounced(const PlaneCase& c, double speed, int moves, bool& passed, bool& killed)
{
    const Vec d = Unit(c.aim);
    Vec p{0, 0, 0}, v{d[0] * speed, d[1] * speed, d[2] * speed};
    passed = killed = false;
    for (int n = 0; n < moves; ++n) {
        // The place before the move is kept because a particle covers up to 2 px in a sub-step;
        // the face is found between the two places, not by looking at the end alone.
        const Vec from = p;
        for (int i = 0; i < 3; ++i)
            p[i] += v[i] * kDt;
        // A move counts as a crossing when it starts at or below 100 and ends at or above it. A
        // particle that has passed starts above 100 from then on and is left alone.
        if (from[1] > 100 || p[1] < 100)
            continue;
        // The share of the move made when the face is met, used to find x on the plane itself
        // instead of at the end of the move.
        const double s = (100 - from[1]) / (p[1] - from[1]);
        const double x = from[0] + (p[0] - from[0]) * s;
        // Aim (1, 1, 0) meets the plane at x = 100, beside the picture, which ends at 50; aim
        // (0.2, 1, 0) meets it at x = 20, on the picture.
        const bool onPicture = c.infinite || std::fabs(x) <= 50;
        // Three ways through: the front face is off; the plane is infinite and masked, which
        // leaves no surface; or the meeting point falls where there is none, beside an unmasked
        // picture or on a masked one.
        if (!c.front || (c.infinite && c.mask) || onPicture == c.mask) {
            passed = true;
            continue;
        }
        if (c.kill) {
            killed = true;
            return p;
        }
        const double b = c.bounce / 100.0, f = c.friction / 100.0;
        // The travel beyond the face is mirrored and scaled by the bounce. In the case with half a
        // bounce, move 51 ends at 100.019 and is set back to 99.990. At least 0.001 is kept so
        // that the next move starts on the near side, even after landing exactly on 100 or with no
        // bounce at all.
        p[1] = 100 - std::max((p[1] - 100) * b, 1e-3);
        v[1] = -v[1] * b;
        // The friction slows the travel along the face from the next sub-step on; the x and z
        // already reached in this one stay as they are.
        v[0] *= 1 - f;
        v[2] *= 1 - f;
    }
    return p;
}

TEST(ParticleFieldsTest, ALayerPlaneBouncesOrKillsWhatCrossesItsFaces)
{
    const PlaneCase cases[] = {
        {"a full bounce mirrors the path", 100, 0, true, true, false, false, {0, 1, 0}},
        {"half a bounce with friction", 50, 50, true, true, false, false, {0.2, 1, 0}},
        {"no bounce rests against the face", 0, 0, true, true, false, false, {0, 1, 0}},
        {"no front face lets them through", 100, 0, false, true, false, false, {0, 1, 0}},
        {"beside a finite plane", 100, 0, true, true, false, false, {1, 1, 0}},
        {"beside an infinite plane", 100, 0, true, true, true, false, {1, 1, 0}},
        {"killing particles", 100, 0, true, true, false, true, {0, 1, 0}},
        {"a masked plane lets them through its picture", 100, 0, true, true, false, false, {0, 1, 0}, true},
        {"a masked plane turns them back beside its picture", 100, 0, true, true, false, false, {1, 1, 0}, true},
        {"a masked infinite plane is nothing", 100, 0, true, true, true, false, {1, 1, 0}, true},
    };
    const qvtl::QvID layer = qvtl::QvID::Generate();
    for (const auto& c : cases) {
        // The emitter sits at the origin, so a target at 1000 times the aim gives the aim's own
        // direction.
        auto effect = Stream(200, Point3{float(c.aim[0] * 1000), float(c.aim[1] * 1000), float(c.aim[2] * 1000)});
        System(*effect)->Properties()->SetStaticValue("bounce", c.bounce);
        System(*effect)->Properties()->SetStaticValue("friction", c.friction);
        auto deflector = Deflector::Create(DeflectorShapeLayer);
        deflector->Properties()->SetStaticValue("frontFace", c.front);
        deflector->Properties()->SetStaticValue("backFace", c.back);
        deflector->Properties()->SetStaticValue("killParticles", c.kill);
        deflector->Shape()->Properties()->SetStaticValue("layerID", layer);
        deflector->Shape()->Properties()->SetStaticValue("infinite", c.infinite);
        deflector->Shape()->Properties()->SetStaticValue("mask", c.mask);
        effect->Deflectors().PushBack(deflector);
        ParticleSimulation simulation;
        const auto frame = simulation.FrameAt(*effect, 1500, PlaneAcross);
        int livePast = 0;
        for (std::size_t i = 0; i < frame.sprites.size(); ++i)
            livePast += frame.sprites[i].position[1] > 100.0f;
        bool passed = false, killed = false;
        // 1500 ms are 150 sub-steps, and the oldest is born at the end of the first, which leaves
        // 149 moves. Flying freely along y it would reach 298, well past the plane.
        const Vec oldest = Bounced(c, 200, 149, passed, killed);
        if (killed) {
            EXPECT_EQ(livePast, 0) << c.name;
            // Those born in the last half second (plus a sub-step) have not reached the plane yet.
            const Vec d = Unit(c.aim);
            // Along y a particle gains 2 px a sub-step, so about 100 / 2 = 50 are still on their
            // way. The tolerance of 1 below leaves open whether landing exactly on the plane
            // already kills.
            const int reach = int(std::ceil(100.0 / (200 * d[1] * kDt)));
            EXPECT_NEAR(double(frame.sprites.size()), double(reach), 1.0) << c.name;
            continue;
        }
        ASSERT_EQ(frame.sprites.size(), 150u) << c.name;
        // All particles of a case fly the same line at the same speed, so what the oldest did at
        // the plane stands for the others.
        EXPECT_EQ(livePast > 0, passed) << c.name;
        ExpectAt(frame.sprites.front(), oldest, 0.05, c.name);
    }
}

TEST(ParticleFieldsTest, ALayerPlaneMissingFromTheShotDeflectsNothing)
{
    auto effect = Stream(200, Point3{0, 1000, 0});
    auto deflector = Deflector::Create(DeflectorShapeLayer);
    deflector->Shape()->Properties()->SetStaticValue("layerID", qvtl::QvID::Generate());
    effect->Deflectors().PushBack(deflector);
    ParticleSimulation simulation;
    // The callback returns false and leaves the plane untouched: the deflector is there, but its
    // layer has no place.
    const auto frame = simulation.FrameAt(*effect, 1500, [](const qvtl::QvID&, double, LayerPlane&) { return false; });
    ASSERT_EQ(frame.sprites.size(), 150u);
    // 149 moves of 2 px, 298 px in all, which is the full flight with nothing in its way.
    EXPECT_NEAR(frame.sprites.front().position[1], 200 * 1.49, 0.05);
}

TEST(ParticleFieldsTest, ABoxDeflectorKeepsParticlesInOrOut)
{
    struct Case {
        const char* name;
        Point3 position;
        bool front, back;
        bool expectInside; // every particle in the box, or none
        bool mask = false; // the box is the space around it
    };
    const Case cases[] = {
        {"born inside, held by the back faces", {0, 0, 0}, true, true, true},
        {"met from outside, turned by the front faces", {0, 300, 0}, true, true, false},
        {"masked, born inside, held by the front faces alone", {0, 0, 0}, true, false, true, true},
        {"masked, met from outside, turned by the back faces alone", {0, 300, 0}, false, true, false, true},
    };
    for (const auto& c : cases) {
        auto effect = Particle3DEffect::Create();
        auto emitter = RootEmitterSystem::Create(L"Emitter");
        emitter->SetShape(EmitterShapeSphere);
        // Small against the box: the emitter lies wholly inside the box at the origin and wholly
        // outside the one at y = 300.
        emitter->Shape()->Properties()->SetStaticValue("radius", 20.0f);
        emitter->SetDirectionStrategy(DirectionStrategy::Create(DirectionRandom));
        auto system = ParticleSystem::Create(L"System");
        system->Properties()->SetStaticValue("particlesPerSecond", 200.0f);
        // Longer than the 4 s simulated, so no particle is missing from the counts because of its
        // age.
        system->Properties()->SetStaticValue("life", 5.0f);
        system->Properties()->SetStaticValue("speed", 300.0f);
        system->Properties()->SetStaticValue("bounce", 80.0f);
        emitter->ParticleSystems().PushBack(system);
        effect->RootEmitterSystems().PushBack(emitter);
        auto deflector = Deflector::Create(DeflectorShapeCuboid);
        deflector->Properties()->SetStaticValue("frontFace", c.front);
        deflector->Properties()->SetStaticValue("backFace", c.back);
        auto& shape = *deflector->Shape()->Properties();
        shape.SetStaticValue("mask", c.mask);
        shape.SetStaticValue("position", c.position);
        shape.SetStaticValue("width", 200.0f);
        shape.SetStaticValue("height", 200.0f);
        shape.SetStaticValue("depth", 200.0f);
        // The turn makes the faces oblique to the axes. Turned by 30 degrees the box reaches 100 *
        // (cos 30° + sin 30°) = 136.6 px from its centre in y, so the box at y = 300 begins at
        // 163.4.
        shape.SetStaticValue("rotationZ", 30.0f);
        effect->Deflectors().PushBack(deflector);
        // The box's own space: its turn of 30 degrees about z (clockwise as the picture shows it) undone.
        const double a = 30.0 * 3.14159265358979 / 180.0;
        auto local = [&](const ParticleSprite& s) {
            const double x = s.position[0] - c.position.x, y = s.position[1] - c.position.y;
            // Worked example: the place (86.6, -50) relative to the centre gives x = 75 + 25 = 100
            // and y = 43.3 - 43.3 = 0, the middle of the box's right face.
            return Vec{x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a),
                       s.position[2] - c.position.z};
        };
        ParticleSimulation simulation;
        const auto frame = simulation.FrameAt(*effect, 4000);
        ASSERT_GT(frame.sprites.size(), 500u) << c.name;
        int inside = 0, far = 0;
        for (const auto& s : frame.sprites) {
            const Vec q = local(s);
            // The half size of 100 plus 0.01 for the rounding of particles held close to a face.
            const bool in = std::fabs(q[0]) <= 100.01 && std::fabs(q[1]) <= 100.01 && std::fabs(q[2]) <= 100.01;
            inside += in;
            // Without a bounce in the way a particle can be 1200 px out after 4 s, so some beyond
            // 400 show that the stream hasn't simply stalled in front of the box.
            far += std::hypot(s.position[0], s.position[1], s.position[2]) > 400;
        }
        if (c.expectInside) {
            EXPECT_EQ(inside, int(frame.sprites.size())) << c.name;
        } else {
            EXPECT_EQ(inside, 0) << c.name;
            EXPECT_GT(far, 0) << c.name; // the others fly on
        }
    }
    // Without its back faces the box lets go of what was born in it.
    auto loose = Stream(300, Point3{1000, 0, 0});
    auto deflector = Deflector::Create(DeflectorShapeCuboid);
    deflector->Properties()->SetStaticValue("backFace", false);
    loose->Deflectors().PushBack(deflector);
    ParticleSimulation simulation;
    // 99 moves of 3 px, 297 px in all, come out only if the particle left the box without being
    // turned.
    EXPECT_NEAR(simulation.FrameAt(*loose, 1000).sprites.front().position[0], 300 * 0.99, 0.05);
}

bool SameParticles(const ParticleFrame& a, const ParticleFrame& b)
{
    // The comparison is exact and goes by position in the list, so two frames match only with the
    // same particles, in the same order, with identical places, velocities and keys.
    if (a.sprites.size() != b.sprites.size())
        return false;
    for (std::size_t i = 0; i < a.sprites.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            if (a.sprites[i].position[k] != b.sprites[i].position[k]
                || a.sprites[i].velocity[k] != b.sprites[i].velocity[k])
                return false;
        }
        if (a.sprites[i].key != b.sprites[i].key)
            return false;
    }
    return true;
}

TEST(ParticleFieldsTest, FieldsGiveTheSameFrameOnEveryPathToIt)
{
    auto effect = Stream(250, Point3{300, 1000, 0});
    System(*effect)->Properties()->SetStaticValue("speedVariation", 50.0f);
    AddForce(*effect, ForceShapeGlobal, ForceTurbulence, 30);
    auto deflector = Deflector::Create(DeflectorShapeLayer);
    deflector->Shape()->Properties()->SetStaticValue("layerID", qvtl::QvID::Generate());
    // Without edges, turbulence can't carry a particle around the plane, and the check that none
    // lies above y = 100 holds for the whole stream.
    deflector->Shape()->Properties()->SetStaticValue("infinite", true);
    effect->Deflectors().PushBack(deflector);
    ParticleSimulation jump, play;
    // 2345 ms falls between two sub-steps and off the 40 ms grid of the playback, whose last frame
    // before it is at 2320 ms.
    const auto jumped = jump.FrameAt(*effect, 2345, PlaneAcross);
    for (double t = 0; t < 2345; t += 40)
        play.FrameAt(*effect, t, PlaneAcross);
    EXPECT_TRUE(SameParticles(jumped, play.FrameAt(*effect, 2345, PlaneAcross)));
    // Goes beyond the time wanted first, so that the next call has to go backwards.
    play.FrameAt(*effect, 3000, PlaneAcross);
    EXPECT_TRUE(SameParticles(jumped, play.FrameAt(*effect, 2345, PlaneAcross))); // scrubbed back
    for (const auto& s : jumped.sprites)
        EXPECT_LE(s.position[1], 100.0f);
    // A plane that moves is another plane: the kept states go.
    const auto moved = play.FrameAt(
        *effect, 2345,
        [](const qvtl::QvID&, double, LayerPlane& plane) {
            plane = LayerPlane{{0, 50, 0}, {50, 0, 0}, {0, 0, 50}};
            return true;
        },
        QStringLiteral("lower"));
    for (const auto& s : moved.sprites)
        EXPECT_LE(s.position[1], 50.0f);
}

/// A root emitter that releases one mobile emitter a second moving along +x at 300 px/s for
/// 2 s, whose trail system drops 100 still particles a second.
std::shared_ptr<Particle3DEffect> MobileTrail(int event)
{
    auto effect = Stream(0);
    // With the root system switched off, all sprites counted in these tests come from the trail.
    System(*effect)->Properties()->SetStaticValue("active", false);
    auto mobile = FreeEmitterSystem::Create(L"Mobile");
    mobile->Properties()->SetStaticValue("particlesPerSecond", 1.0f);
    mobile->Properties()->SetStaticValue("life", 2.0f);
    mobile->Properties()->SetStaticValue("speed", 300.0f);
    mobile->Properties()->SetStaticValue("freeEmitterActivationEvent", event);
    auto trail = ParticleSystem::Create(L"Trail");
    trail->Properties()->SetStaticValue("particlesPerSecond", 100.0f);
    trail->Properties()->SetStaticValue("life", 10.0f);
    // Still particles mark where the mobile emitter was when it dropped them, so their x tells
    // when the trail began and ended.
    trail->Properties()->SetStaticValue("speed", 0.0f);
    mobile->ParticleSystems().PushBack(trail);
    effect->RootEmitterSystems().Front()->FreeEmitterSystems().PushBack(mobile);
    return effect;
}

TEST(ParticleFieldsTest, MobileEmittersStartOnMeetingAForceOrADeflectorAndDieWhereOneKillsThem)
{
    // The first mobile emitter is born at 1 s and reaches x = 200 at 1.67 s.
    {
        auto effect = MobileTrail(ActivateOnForce);
        // Strength 0 makes the box a mere trigger: entering it counts as meeting a force, while
        // the emitter's path stays as it was.
        auto force = AddForce(*effect, ForceShapeCuboid, ForceDirection, 0);
        force->Shape()->Properties()->SetStaticValue("position", Point3{300, 0, 0});
        // Centred on x = 300, the box reaches from 200 to 400. At 1600 ms the emitter is at 300 *
        // 0.6 = 180, still outside.
        force->Shape()->Properties()->SetStaticValue("width", 200.0f);
        ParticleSimulation simulation;
        EXPECT_EQ(simulation.FrameAt(*effect, 1600).sprites.size(), 0u);
        const auto frame = simulation.FrameAt(*effect, 2000);
        // From 1.67 s to 2 s at 100 a second makes 33; the margin of 2 covers the sub-steps at
        // both ends.
        EXPECT_NEAR(double(frame.sprites.size()), 33.0, 2.0);
        for (const auto& s : frame.sprites)
            EXPECT_GE(s.position[0], 199.0f);
    }
    {
        auto effect = MobileTrail(ActivateOnDeflector);
        auto deflector = Deflector::Create(DeflectorShapeLayer);
        deflector->Shape()->Properties()->SetStaticValue("layerID", qvtl::QvID::Generate());
        effect->Deflectors().PushBack(deflector);
        const auto wall = [](const qvtl::QvID&, double, LayerPlane& plane) {
            // The edges stand in the opposite order to those of PlaneAcross: (0, 0, 50) × (0, 50,
            // 0) points to -x, so the emitter coming from the origin meets the front.
            plane = LayerPlane{{200, 0, 0}, {0, 0, 50}, {0, 50, 0}}; // front towards -x
            return true;
        };
        ParticleSimulation simulation;
        EXPECT_EQ(simulation.FrameAt(*effect, 1600, wall).sprites.size(), 0u);
        const auto frame = simulation.FrameAt(*effect, 2000, wall);
        EXPECT_NEAR(double(frame.sprites.size()), 33.0, 2.0);
        // The emitter doesn't get beyond the wall, so none of its trail lies past x = 200.
        for (const auto& s : frame.sprites)
            EXPECT_LE(s.position[0], 200.0f);
    }
    {
        auto effect = MobileTrail(ActivateOnDeath);
        auto force = AddForce(*effect, ForceShapeCuboid, ForceDirection, 0);
        force->Properties()->SetStaticValue("killFreeEmitters", true);
        force->Shape()->Properties()->SetStaticValue("position", Point3{300, 0, 0});
        force->Shape()->Properties()->SetStaticValue("width", 200.0f);
        ParticleSimulation simulation;
        // Left to its age of 2 s, the emitter would die at 3 s, so any trail at 1.8 s has to come
        // from the box killing it.
        const auto frame = simulation.FrameAt(*effect, 1800);
        ASSERT_EQ(frame.sprites.size(), 100u); // a second's worth where it died, long before its age
        for (const auto& s : frame.sprites) {
            // A sub-step moves the emitter by 3 px; the range from 200 to 206 leaves two of them
            // for it to be found inside the box.
            EXPECT_GE(s.position[0], 200.0f);
            EXPECT_LE(s.position[0], 206.0f);
        }
    }
}

} // namespace
