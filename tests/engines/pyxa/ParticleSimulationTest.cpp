/*
 * Runs small effects built in code through ParticleSimulation and checks the frames against
 * counts, regions and speeds worked out by hand. Effect builds the common start, one root emitter
 * with one system, which the tests then edit in place before asking FrameAt for the sprites at a
 * time in milliseconds. A simulation keeps state between calls, so in the tests of playback,
 * revisions and edits the order of the calls is part of what is tested. There a fresh simulation
 * serves as the reference, compared through SameSprites, and the counters StepsComputed and
 * EffectsWritten show how much work was done again.
 */
#include "engines/pyxa/sim/ParticleSimulation.h"
#include "engines/pyxa/effects/Particle3DEffect.h"

#include "engines/ledra/properties/KeyFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using namespace kesp::pyxa;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Vector3 = qvtl::matl::QvVector<3, float>;

/// An effect with one root emitter of `shape` and one system releasing `rate` a second that
/// live `life` seconds.
std::shared_ptr<Particle3DEffect> Effect(int shape, float rate, float life, float speed = 100.0f)
{
    auto effect = Particle3DEffect::Create();
    auto emitter = RootEmitterSystem::Create(L"Emitter");
    // The shape comes in as an int so that the tables of cases can hold it as a plain number, and
    // is cast here.
    emitter->SetShape(EmitterShapeType(shape));
    // A default for tests that don't care about the direction; those that do put another strategy
    // in its place.
    emitter->SetDirectionStrategy(DirectionStrategy::Create(DirectionExplode));
    auto system = ParticleSystem::Create(L"System");
    system->Properties()->SetStaticValue("particlesPerSecond", rate);
    system->Properties()->SetStaticValue("life", life);
    system->Properties()->SetStaticValue("speed", speed);
    emitter->ParticleSystems().PushBack(system);
    effect->RootEmitterSystems().PushBack(emitter);
    return effect;
}

std::shared_ptr<ParticleSystem> FirstSystem(const Particle3DEffect& effect)
{
    return effect.RootEmitterSystems().Front()->ParticleSystems().Front();
}

bool SameSprites(const ParticleFrame& a, const ParticleFrame& b)
{
    // Exact equality in the same order, with no tolerance: two ways to the same time have to give
    // identical floats. Velocity and lifeFraction aren't compared.
    if (a.sprites.size() != b.sprites.size())
        return false;
    for (std::size_t i = 0; i < a.sprites.size(); ++i) {
        const auto& x = a.sprites[i];
        const auto& y = b.sprites[i];
        for (int k = 0; k < 3; ++k) {
            if (x.position[k] != y.position[k])
                return false;
        }
        for (int k = 0; k < 4; ++k) {
            if (x.colour[k] != y.colour[k])
                return false;
        }
        // The key and the stream are compared as well, so different particles that happen to share
        // a place don't count as the same.
        if (x.scale != y.scale || x.angle != y.angle || x.key != y.key || x.stream != y.stream)
            return false;
    }
    return true;
}

float Distance(const ParticleSprite& s, const Point3& from)
{
    const float dx = s.position[0] - from.x, dy = s.position[1] - from.y, dz = s.position[2] - from.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

TEST(ParticleSimulationTest, PlaybackAndAJumpGiveTheSameParticles)
{
    auto effect = Effect(EmitterShapeSphere, 120, 1.5f);
    FirstSystem(*effect)->Properties()->SetStaticValue("speedVariation", 40.0f);
    // With a life of about 1.5 s and a run of 2.5 s, particles die as well as being born, so the
    // comparison also covers deaths.
    FirstSystem(*effect)->Properties()->SetStaticValue("lifeVariation", 0.5f);
    FirstSystem(*effect)->Properties()->SetStaticValue("acceleration", Vector3{0, 50, 0});
    ParticleSimulation played;
    ParticleFrame last;
    // The last frame falls at 75 * 1000 / 30 = 2500.0 exactly, the time the jump below asks for.
    for (int frame = 0; frame <= 75; ++frame) // 30 frames a second: to 2.5 s
        last = played.FrameAt(*effect, frame * 1000.0 / 30.0);
    ParticleSimulation jumped;
    const ParticleFrame direct = jumped.FrameAt(*effect, 2500.0);
    ASSERT_GT(direct.sprites.size(), 100u);
    EXPECT_TRUE(SameSprites(last, direct));
    // Jumping back starts from a kept state and gives what playback gave there.
    ParticleSimulation reference;
    // Computed by a simulation that has seen no other time, so it can't share kept state with the
    // one being tested.
    const ParticleFrame atOne = reference.FrameAt(*effect, 1234.0);
    const auto before = jumped.StepsComputed();
    EXPECT_TRUE(SameSprites(jumped.FrameAt(*effect, 1234.0), atOne));
    // From the start, 1234 ms would take about 123 sub-steps. The bound requires that the run
    // begins at a kept state less than one snapshot interval back.
    EXPECT_LT(jumped.StepsComputed() - before, ParticleSimulation::kSnapshotSteps);
    EXPECT_GT(jumped.SnapshotCount(), 0u);
}

TEST(ParticleSimulationTest, ARevisionNamesTheEffectInPlaceOfItsWrittenForm)
{
    auto effect = Effect(EmitterShapeSphere, 120, 1.5f);
    FirstSystem(*effect)->Properties()->SetStaticValue("speedVariation", 40.0f);
    // One is called without a revision, the other with revision 7. As the effect doesn't change
    // during the loop, both have to give the same sprites at each of the 41 frames.
    ParticleSimulation written, named;
    for (int frame = 0; frame <= 40; ++frame) {
        const double t = frame * 1000.0 / 30.0;
        ASSERT_TRUE(SameSprites(named.FrameAt(*effect, 7, t), written.FrameAt(*effect, t))) << frame;
    }
    // The same revision goes on from the state reached: 1333 ms to 1400 ms is 7 sub-steps.
    auto before = named.StepsComputed();
    named.FrameAt(*effect, 7, 1400.0);
    // 1333.3 ms is 133 whole sub-steps of 10 ms and 1400 ms is 140, so 7 remain to be computed.
    EXPECT_EQ(named.StepsComputed() - before, 7);

    // A new revision, or a new revision of the planes, simulates the changed effect from the start.
    FirstSystem(*effect)->Properties()->SetStaticValue("particlesPerSecond", 40.0f);
    ParticleSimulation fresh;
    const ParticleFrame expected = fresh.FrameAt(*effect, 1400.0);
    ASSERT_GT(expected.sprites.size(), 20u);
    // The first row changes the effect's revision; the second keeps revision 8 and changes just
    // the name of the planes. Their order matters, as each row is a change from the call before
    // it.
    const struct {
        std::uint64_t revision;
        const char* planes;
    } changes[] = {{8, ""}, {8, "moved"}};
    for (const auto& change : changes) {
        before = named.StepsComputed();
        EXPECT_TRUE(SameSprites(named.FrameAt(*effect, change.revision, 1400.0, {}, QString::fromLatin1(change.planes)),
                                expected))
            << change.planes;
        // 1400 ms at 10 ms a sub-step: the whole run from 0. Fewer would mean that state from
        // before the change was carried over.
        EXPECT_EQ(named.StepsComputed() - before, 140) << change.planes;
    }
}

// Between two frames an edit of any kind is seen (a property, a key frame added or changed in
// place, a system added and taken away again, the colour settings, a value set back as an undo
// does), while an unchanged effect is not written out again frame after frame.
TEST(ParticleSimulationTest, EditsBetweenFramesAreSeenAndAnUnchangedEffectIsNotWrittenAgain)
{
    auto effect = Effect(EmitterShapeSphere, 120, 1.5f);
    const auto system = FirstSystem(*effect);
    ParticleSimulation played;
    double t = 0.0;
    // Moves the shared time on by one frame at 30 a second and plays it. The checks below read t
    // after this call, so they ask for the same time.
    const auto next = [&] {
        t += 1000.0 / 30.0;
        return played.FrameAt(*effect, t);
    };
    for (int frame = 0; frame < 30; ++frame)
        next();
    // Thirty frames of an unchanged effect cost a single writing.
    EXPECT_EQ(played.EffectsWritten(), 1);

    // Made outside the list of edits because two of them need the same object: one adds it, a
    // later one removes it.
    auto added = ParticleSystem::Create(L"Added");
    added->Properties()->SetStaticValue("particlesPerSecond", 300.0f);
    struct Edit {
        const char* what;
        std::function<void()> apply;
        // False for the colour settings: the edit still has to be noticed and written, but the
        // sprites aren't required to differ.
        bool changesParticles;
    };
    // The order counts. The key frame whose value is changed is added by the edit before it, the
    // system taken away was added just before, and the last edit undoes the first by going from 40
    // back to 120.
    const std::vector<Edit> edits = {
        {"a property", [&] { system->Properties()->SetStaticValue("particlesPerSecond", 40.0f); }, true},
        {"a key frame added", [&] { system->Properties()->KeyFrames("speed").Set(0, 20.0f); }, true},
        {"a key frame's value", [&] { system->Properties()->KeyFrames("speed").AtIndex(0)->SetValue(300.0f); }, true},
        {"a system added", [&] { effect->RootEmitterSystems().Front()->ParticleSystems().PushBack(added); }, true},
        {"the system taken away", [&] { effect->RootEmitterSystems().Front()->ParticleSystems().Remove(added); }, true},
        {"the colour settings", [&] { system->Color().SetAlphaType(ColorSettings::Random); }, false},
        {"the colour settings taken from others", [&] { system->Color() = ColorSettings(); }, false},
        {"the rate set back", [&] { system->Properties()->SetStaticValue("particlesPerSecond", 120.0f); }, true},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        ParticleSimulation unedited;
        // Taken for the time of the next frame but before the edit, by a separate simulation. Both
        // frames compared below are then of the same time, and a difference between them comes
        // from the edit alone.
        const ParticleFrame before = unedited.FrameAt(*effect, t + 1000.0 / 30.0);
        const auto written = played.EffectsWritten();
        edit.apply();
        const ParticleFrame after = next();
        // Exactly one more: none would mean that the edit was missed, two that the effect was
        // written more often than it changed.
        EXPECT_EQ(played.EffectsWritten(), written + 1);
        ParticleSimulation fresh;
        // The simulation that has played on through the edits has to agree with one that meets the
        // edited effect for the first time.
        EXPECT_TRUE(SameSprites(after, fresh.FrameAt(*effect, t)));
        if (edit.changesParticles) {
            EXPECT_FALSE(SameSprites(after, before));
        }
        const auto settled = played.EffectsWritten();
        for (int frame = 0; frame < 5; ++frame)
            next();
        // Five more frames without an edit add no writing, so the edit is not seen as new again.
        EXPECT_EQ(played.EffectsWritten(), settled);
    }
}

TEST(ParticleSimulationTest, RateAndLifeFixHowManyLive)
{
    struct Case {
        float rate, life;
        double time;
        std::size_t expected;
    } cases[] = {
        {50, 10, 1000, 50}, // all born still live
        {100, 0.5f, 2000, 50}, // born over the last half second
        {0, 10, 2000, 0},
        {30, 10, 100, 3},
    };
    // The expected number is the rate times the smaller of life and time: 100 * 0.5 = 50 at 2 s,
    // 30 * 0.1 = 3 at 100 ms. The tolerance of 1 covers a birth or a death that falls on the very
    // time asked for.
    for (const auto& c : cases) {
        auto effect = Effect(EmitterShapePoint, c.rate, c.life);
        ParticleSimulation simulation;
        const auto n = simulation.FrameAt(*effect, c.time).sprites.size();
        EXPECT_NEAR(double(n), double(c.expected), 1.0) << c.rate << " " << c.life;
    }
}

TEST(ParticleSimulationTest, RaisingTheRateAddsParticlesAndLoweringItTakesThemAway)
{
    auto effect = Effect(EmitterShapePoint, 20, 10);
    // One simulation serves all three frames, at the same time, so the counts can only change if
    // it notices the edits to the rate.
    ParticleSimulation simulation;
    const auto few = simulation.FrameAt(*effect, 1000).sprites.size();
    FirstSystem(*effect)->Properties()->SetStaticValue("particlesPerSecond", 80.0f);
    const auto many = simulation.FrameAt(*effect, 1000).sprites.size();
    FirstSystem(*effect)->Properties()->SetStaticValue("particlesPerSecond", 20.0f);
    // Going back to the first rate has to give the first count again, 20 a second for 1 s, with
    // nothing left over from the 80.
    EXPECT_EQ(simulation.FrameAt(*effect, 1000).sprites.size(), few);
    EXPECT_EQ(few, 20u);
    EXPECT_EQ(many, 80u);
}

TEST(ParticleSimulationTest, EachShapeEmitsFromItsOwnRegion)
{
    // The sizes checked here, a radius of 100 and sides of 100, are the shapes' defaults, as the
    // test sets none. The small margins are for float rounding.
    struct Case {
        int shape;
        bool boundary;
        std::function<bool(const Point3&)> inside; // at birth, relative to the shape's position
    } cases[] = {
        {EmitterShapePoint, false, [](const Point3& p) { return std::hypot(p.x, p.y, p.z) < 1e-3f; }},
        {EmitterShapeCircle, false,
         [](const Point3& p) { return std::hypot(p.x, p.y) <= 100.01f && std::fabs(p.z) < 1e-3f; }},
        {EmitterShapeCircle, true,
         [](const Point3& p) { return std::fabs(std::hypot(p.x, p.y) - 100) < 0.05f && std::fabs(p.z) < 1e-3f; }},
        {EmitterShapeQuad, false,
         [](const Point3& p) { return std::fabs(p.x) <= 50.01f && std::fabs(p.y) <= 50.01f && p.z == 0; }},
        {EmitterShapeQuad, true,
         [](const Point3& p) {
             // On the outline at least one of the two coordinates is at 50 or -50.
             return (std::fabs(std::fabs(p.x) - 50) < 0.01f || std::fabs(std::fabs(p.y) - 50) < 0.01f) && p.z == 0;
         }},
        {EmitterShapeSphere, false, [](const Point3& p) { return std::hypot(p.x, p.y, p.z) <= 100.01f; }},
        {EmitterShapeSphere, true, [](const Point3& p) { return std::fabs(std::hypot(p.x, p.y, p.z) - 100) < 0.05f; }},
        {EmitterShapeCube, false,
         [](const Point3& p) {
             return std::fabs(p.x) <= 50.01f && std::fabs(p.y) <= 50.01f && std::fabs(p.z) <= 50.01f;
         }},
        {EmitterShapeCube, true,
         [](const Point3& p) {
             // On the surface of a cube the largest of the three distances from the centre is half
             // the side, 50; a point inside gives less.
             const float m = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
             return std::fabs(m - 50) < 0.01f;
         }},
    };
    // Away from the origin and different on each axis, so that a place ignored or with its axes
    // swapped would put the particles outside the region.
    const Point3 place{300, 200, -40};
    for (const auto& c : cases) {
        // Speed 0: particles stay where they were born.
        auto effect = Effect(c.shape, 200, 10, 0.0f);
        const auto& shape = effect->RootEmitterSystems().Front()->Shape();
        shape->Properties()->SetStaticValue("position", place);
        if (c.boundary)
            shape->Properties()->SetStaticValue("boundary", true);
        ParticleSimulation simulation;
        const auto frame = simulation.FrameAt(*effect, 500);
        // 200 a second for half a second; with a life of 10 s none has died.
        ASSERT_EQ(frame.sprites.size(), 100u) << c.shape;
        float spread = 0;
        for (const auto& s : frame.sprites) {
            const Point3 local{s.position[0] - place.x, s.position[1] - place.y, s.position[2] - place.z};
            ASSERT_TRUE(c.inside(local)) << "shape " << c.shape << " boundary " << c.boundary << " at " << local.x
                                         << "," << local.y << "," << local.z;
            // Keeps the greatest distance from the shape's place. The region test alone would also
            // pass for a filled shape whose particles all sat at its centre.
            spread = std::max(spread, Distance(s, place));
        }
        if (c.shape != EmitterShapePoint) {
            EXPECT_GT(spread, 30.0f) << c.shape; // not all at the centre
        }
    }
}

TEST(ParticleSimulationTest, AGridEmitsFromItsPointsInTurn)
{
    auto effect = Effect(EmitterShapeQuad, 100, 10, 0.0f);
    const auto& shape = effect->RootEmitterSystems().Front()->Shape();
    shape->Properties()->SetStaticValue("grid", true);
    shape->Properties()->SetStaticValue("gridX", 3u);
    shape->Properties()->SetStaticValue("gridY", 2u);
    ParticleSimulation simulation;
    // At 100 a second, 60 ms give one particle for each of the 3 * 2 points, so the frame shows
    // one full round.
    const auto frame = simulation.FrameAt(*effect, 60); // six particles
    ASSERT_EQ(frame.sprites.size(), 6u);
    // x runs fastest, then y. The outer points lie on the edges of the quad, so three columns over
    // a side of 100 stand 100 / (3 - 1) = 50 apart.
    const float expected[6][2] = {{-50, -50}, {0, -50}, {50, -50}, {-50, 50}, {0, 50}, {50, 50}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(frame.sprites[i].position[0], expected[i][0]);
        EXPECT_FLOAT_EQ(frame.sprites[i].position[1], expected[i][1]);
    }
}

TEST(ParticleSimulationTest, TrajectoriesSendParticlesTheirWay)
{
    struct Case {
        int trajectory;
        std::function<bool(const ParticleSprite&)> check;
    } cases[] = {
        // Cone of 30 degrees about the up direction (+y).
        {DirectionCone,
         [](const ParticleSprite& s) {
             const float v = std::hypot(s.velocity[0], s.velocity[1], s.velocity[2]);
             // The y part over the speed is the cosine of the angle from +y. An angle of up to 30
             // degrees means a cosine of at least 0.866; the 1e-4 allows for rounding.
             return s.velocity[1] / v >= std::cos(30 * 3.14159265f / 180) - 1e-4f;
         }},
        {DirectionExplode,
         [](const ParticleSprite& s) { return std::hypot(s.velocity[0], s.velocity[1], s.velocity[2]) > 99; }},
        {DirectionTarget,
         [](const ParticleSprite& s) {
             // Towards (0, 0, 1000): straight along +z from the point.
             return s.velocity[2] > 99.9f && std::fabs(s.velocity[0]) < 1e-3f;
         }},
        {DirectionRandom,
         [](const ParticleSprite& s) {
             return std::fabs(std::hypot(s.velocity[0], s.velocity[1], s.velocity[2]) - 100) < 0.01f;
         }},
    };
    for (const auto& c : cases) {
        auto effect = Effect(EmitterShapePoint, 100, 10);
        auto direction = DirectionStrategy::Create(c.trajectory);
        if (c.trajectory == DirectionTarget)
            direction->Properties()->SetStaticValue("target", Point3{0, 0, 1000});
        // Takes the place of the exploding strategy that Effect sets, before the first frame is
        // asked for.
        effect->RootEmitterSystems().Front()->SetDirectionStrategy(direction);
        ParticleSimulation simulation;
        const auto frame = simulation.FrameAt(*effect, 500);
        ASSERT_EQ(frame.sprites.size(), 50u);
        for (const auto& s : frame.sprites)
            ASSERT_TRUE(c.check(s)) << "trajectory " << c.trajectory;
    }
}

TEST(ParticleSimulationTest, ParticlesMoveAtTheirSpeedAndAcceleration)
{
    auto effect = Effect(EmitterShapePoint, 10, 10, 200.0f);
    FirstSystem(*effect)->Properties()->SetStaticValue("acceleration", Vector3{0, 0, 100});
    // The new strategy has to be in place before the target is set, since the next statement
    // reaches it through the emitter.
    effect->RootEmitterSystems().Front()->SetDirectionStrategy(DirectionStrategy::Create(DirectionTarget));
    effect->RootEmitterSystems().Front()->DirectionStrategy()->Properties()->SetStaticValue("target",
                                                                                            Point3{1000, 0, 0});
    ParticleSimulation simulation;
    const auto frame = simulation.FrameAt(*effect, 2000);
    ASSERT_EQ(frame.sprites.size(), 20u);
    // Ten a second: the first was born at 0.1 s, so it has lived 1.9 s.
    const auto& first = frame.sprites.front();
    const double age = 1.9;
    EXPECT_NEAR(first.position[0], 200 * age, 0.5);
    // The stepped sum runs a little above the formula: 190 moves give 100 * 0.0001 * 190 * 191 / 2
    // = 181.45 against 180.5. The margin of 2 %, 3.61, takes that in.
    EXPECT_NEAR(first.position[2], 0.5 * 100 * age * age, 0.02 * 0.5 * 100 * age * age);
    EXPECT_NEAR(first.velocity[2], 100 * age, 0.5);
}

TEST(ParticleSimulationTest, VariationsAndSeedsVaryParticlesRepeatably)
{
    auto effect = Effect(EmitterShapePoint, 100, 10);
    auto system = FirstSystem(*effect);
    system->Properties()->SetStaticValue("scale", 100.0f);
    // A variation of 50 about a scale of 100 allows 50 to 150, the limits checked below.
    system->Properties()->SetStaticValue("scaleVariation", 50.0f);
    system->Properties()->SetStaticValue("speedVariation", 50.0f);
    ParticleSimulation first;
    const auto a = first.FrameAt(*effect, 1000);
    float low = 1e9f, high = -1e9f;
    for (const auto& s : a.sprites) {
        low = std::min(low, s.scale);
        high = std::max(high, s.scale);
    }
    EXPECT_GE(low, 50.0f);
    EXPECT_LE(high, 150.0f);
    // The limits alone would hold if all particles had the same scale, so the spread has to cover
    // more than half of the 100 allowed.
    EXPECT_GT(high - low, 50.0f);
    ParticleSimulation again;
    EXPECT_TRUE(SameSprites(a, again.FrameAt(*effect, 1000)));
    // The effect is edited after frame a was taken, and the next simulation is a new one, so a and
    // b differ by the seed alone.
    system->Properties()->SetStaticValue("seed", 7u);
    ParticleSimulation reseeded;
    const auto b = reseeded.FrameAt(*effect, 1000);
    // The seed may change what the particles are like but not how many there are, as the rate and
    // the life don't vary.
    ASSERT_EQ(a.sprites.size(), b.sprites.size());
    EXPECT_FALSE(SameSprites(a, b));
}

TEST(ParticleSimulationTest, OverLifeCurvesShapeScaleAndAlpha)
{
    auto effect = Effect(EmitterShapePoint, 100, 1.0f);
    auto& p = *FirstSystem(*effect)->Properties();
    // The curve rises from 1 to 3 over the particle's life of 1 s, so at half its life the
    // expected scale is 100 * (1 + 2 * 0.5) = 200.
    p.KeyFrames("scaleOverlife").Add(kesp::ledra::KeyFrame::Create(0, 1.0f, 1));
    p.KeyFrames("scaleOverlife").Add(kesp::ledra::KeyFrame::Create(1000, 3.0f, 1));
    p.SetStaticValue("alphaOverlife", 0.5f);
    FirstSystem(*effect)->Color().SetAlphaType(ColorSettings::Gradient);
    ParticleSimulation simulation;
    const auto frame = simulation.FrameAt(*effect, 3000);
    // An empty frame would let the loop below pass without checking anything.
    ASSERT_FALSE(frame.sprites.empty());
    for (const auto& s : frame.sprites) {
        EXPECT_NEAR(s.scale, 100 * (1 + 2 * s.lifeFraction), 1.0);
        EXPECT_FLOAT_EQ(s.colour[3], 0.5f);
    }
}

TEST(ParticleSimulationTest, TimeShiftAndScaleMoveTheEffectsClock)
{
    // The expected counts are 10 a second on the effect's own clock. A shift of 1 makes it 2 s and
    // gives 20, a shift of -2 makes it -1 s and gives none, a scale of 200 gives 2 s and 20, and a
    // scale of 50 gives half a second and 5. No case sets both at once.
    struct Case {
        float shift, scale;
        double layerTime;
        std::size_t expected;
    } cases[] = {{0, 100, 1000, 10}, {1, 100, 1000, 20}, {-2, 100, 1000, 0}, {0, 200, 1000, 20}, {0, 50, 1000, 5}};
    for (const auto& c : cases) {
        auto effect = Effect(EmitterShapePoint, 10, 100);
        effect->Properties()->SetStaticValue("timeShift", c.shift);
        effect->Properties()->SetStaticValue("timeScale", c.scale);
        ParticleSimulation simulation;
        EXPECT_EQ(simulation.FrameAt(*effect, c.layerTime).sprites.size(), c.expected) << c.shift << " " << c.scale;
    }
}

TEST(ParticleSimulationTest, MobileEmittersReleaseTheirSystemsOnBirthOrOnDeath)
{
    for (int event : {ActivateOnBirth, ActivateOnDeath}) {
        auto effect = Effect(EmitterShapePoint, 0, 10); // the root system releases nothing
        auto mobile = FreeEmitterSystem::Create(L"Mobile");
        mobile->Properties()->SetStaticValue("particlesPerSecond", 2.0f);
        mobile->Properties()->SetStaticValue("life", 1.0f);
        mobile->Properties()->SetStaticValue("speed", 300.0f);
        mobile->Properties()->SetStaticValue("freeEmitterActivationEvent", event);
        auto trail = ParticleSystem::Create(L"Trail");
        trail->Properties()->SetStaticValue("particlesPerSecond", 40.0f);
        trail->Properties()->SetStaticValue("life", 10.0f);
        // The trail's particles stay where they are dropped, which lets the test on death compare
        // their places.
        trail->Properties()->SetStaticValue("speed", 0.0f);
        mobile->ParticleSystems().PushBack(trail);
        effect->RootEmitterSystems().Front()->FreeEmitterSystems().PushBack(mobile);
        ParticleSimulation simulation;
        // Two a second: the first mobile emitter is born at 0.5 s and dies at 1.5 s.
        const auto early = simulation.FrameAt(*effect, 900);
        const auto late = simulation.FrameAt(*effect, 1600); // the first has died
        // One stream for the root's system, which releases nothing, and one for the trail. The
        // trail is stream 1, as the sprites show below.
        ASSERT_EQ(early.streams.size(), 2u);
        if (event == ActivateOnBirth) {
            EXPECT_NEAR(double(early.sprites.size()), 16.0, 1.0); // 0.4 s at 40 a second
        } else {
            // At 0.9 s the first mobile emitter is still alive, so nothing has been released yet.
            EXPECT_EQ(early.sprites.size(), 0u);
            // The death at 1.5 s is 0.1 s ago, which at 40 a second would make 4: the full
            // second's worth comes at once. The second emitter, born at 1 s, lives until 2 s and
            // adds nothing.
            EXPECT_EQ(late.sprites.size(), 40u); // a second's worth, all where it died
            for (const auto& s : late.sprites) {
                EXPECT_EQ(s.stream, 1);
                EXPECT_FLOAT_EQ(s.position[0], late.sprites.front().position[0]);
            }
        }
    }
}

TEST(ParticleSimulationTest, ALayerShapedEmitterAndAnInactiveSystemEmitNothing)
{
    auto layerShaped = Effect(EmitterShapeLayer, 100, 10);
    ParticleSimulation simulation;
    EXPECT_TRUE(simulation.FrameAt(*layerShaped, 1000).sprites.empty());
    auto inactive = Effect(EmitterShapePoint, 100, 10);
    // With the system's own switch off, the rate of 100 a second counts for nothing.
    FirstSystem(*inactive)->Properties()->SetStaticValue("active", false);
    ParticleSimulation other;
    EXPECT_TRUE(other.FrameAt(*inactive, 1000).sprites.empty());
    EXPECT_TRUE(other.FrameAt(*inactive, -500).sprites.empty());
}

} // namespace
