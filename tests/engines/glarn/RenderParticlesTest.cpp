// Particle effect layers simulated by the particle engine and drawn by the renderer, as the
// viewer and the exports draw them.
#include "GlarnRenderFixture.h"

#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/GradeLayer.h"
#include "engines/ledra/properties/PropertySetRevision.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "render/ParticleSprites.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace zdtest::glarn;
using namespace kesp::pyxa;

constexpr int kWidth = 160;
constexpr int kHeight = 120;

struct ParticleScene {
    RenderFixture f{kWidth, kHeight};
    std::shared_ptr<kesp::ledra::Effect3DLayer> layer;
    std::shared_ptr<ParticleSystem> system;

    explicit ParticleScene(const std::shared_ptr<Pyxa>& engine = nullptr)
    {
        layer = Pyxa::CreateEffect3DLayer(EffectGUID::Particle3DEffect, nullptr, kWidth, kHeight);
        layer->SetEndFrame(100);
        layer->SetParentCompositionID(f.composition->ID());
        f.composition->Layers().Insert(0, layer);
        auto& effect = static_cast<Particle3DEffect&>(*layer->Effect());
        // Only the emitters made here, not the new layer's own.
        effect.RootEmitterSystems().Clear();
        auto emitter = RootEmitterSystem::Create(L"Emitter");
        emitter->SetShape(EmitterShapeSphere);
        emitter->Shape()->Properties()->SetStaticValue("radius", 50.0f);
        emitter->SetDirectionStrategy(DirectionStrategy::Create(DirectionRandom));
        system = ParticleSystem::Create(L"System");
        system->Properties()->SetStaticValue("particlesPerSecond", 10.0f);
        system->Properties()->SetStaticValue("life", 10.0f);
        system->Properties()->SetStaticValue("speed", 5.0f);
        system->Properties()->SetStaticValue("color", kesp::ledra::KespColor(1, 1, 1, 1, false));
        emitter->ParticleSystems().PushBack(system);
        effect.RootEmitterSystems().PushBack(emitter);
        f.engine->SetEffect3DSpriteSource(kesp::ui::viewer::ParticleSpriteSource(engine));
    }

    /// Pixels brighter than the black background.
    static int Lit(const Picture& picture)
    {
        int lit = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                lit += picture.At(x, y)[0] > 0.1f;
        return lit;
    }
};

TEST(RenderParticlesTest, AParticleLayerShowsSpritesAndTwoRendersOfAFrameAgree)
{
    ParticleScene scene;
    const Picture first = scene.f.Render(50); // 2 s: twenty particles
    const Picture second = scene.f.Render(50);
    EXPECT_GT(ParticleScene::Lit(first), 100);
    EXPECT_EQ(first.values, second.values);
    // Played up to the frame, the same picture.
    ParticleScene played;
    for (int frame = 0; frame < 50; ++frame)
        played.f.Render(frame);
    EXPECT_EQ(played.f.Render(50).values, first.values);
}

TEST(RenderParticlesTest, RaisingTheRateAddsSpritesAndLoweringItTakesThemAway)
{
    ParticleScene scene;
    const int few = ParticleScene::Lit(scene.f.Render(25));
    scene.system->Properties()->SetStaticValue("particlesPerSecond", 80.0f);
    const int many = ParticleScene::Lit(scene.f.Render(25));
    EXPECT_GT(many, few * 3);
    scene.system->Properties()->SetStaticValue("particlesPerSecond", 10.0f);
    EXPECT_EQ(ParticleScene::Lit(scene.f.Render(25)), few);
}

// Rendering an unchanged shot edits nothing, so its effects are not written out again to tell
// whether they changed; an edit of a key frame in place between two renders is still drawn, for
// a particle layer and for a built-in kind alike.
TEST(RenderParticlesTest, KeyFrameEditsBetweenRendersAreDrawnAndUnchangedRendersEditNothing)
{
    ParticleScene scene;
    const Picture few = scene.f.Render(25);
    const std::uint64_t edits = kesp::ledra::PropertyEditRevision();
    for (int frame : {26, 27, 25})
        scene.f.Render(frame);
    EXPECT_EQ(kesp::ledra::PropertyEditRevision(), edits);
    auto& rate = scene.system->Properties()->KeyFrames("particlesPerSecond");
    rate.Set(0, 80.0f);
    const Picture many = scene.f.Render(25);
    EXPECT_GT(ParticleScene::Lit(many), ParticleScene::Lit(few) * 3);
    rate.AtIndex(0)->SetValue(10.0f); // one key frame: the rate is 10 all along, as before
    EXPECT_EQ(scene.f.Render(25).values, few.values);

    RenderFixture f{kWidth, kHeight};
    auto rain = Pyxa::CreateEffect3DLayer(EffectGUID::Rain3DEffect, nullptr, kWidth, kHeight);
    rain->SetEndFrame(100);
    rain->SetParentCompositionID(f.composition->ID());
    f.composition->Layers().Insert(0, rain);
    f.engine->SetEffect3DSpriteSource(kesp::ui::viewer::ParticleSpriteSource(nullptr));
    const Picture first = f.Render(25);
    f.Render(26);
    const std::uint64_t settled = kesp::ledra::PropertyEditRevision();
    for (int frame : {27, 25, 26})
        f.Render(frame);
    EXPECT_EQ(kesp::ledra::PropertyEditRevision(), settled);
    auto& amount = rain->Effect()->Properties()->KeyFrames("amount");
    const float was = boost::get<float>(rain->Effect()->Properties()->StaticValue("amount"));
    amount.Set(0, 500.0f);
    EXPECT_NE(f.Render(25).values, first.values);
    amount.AtIndex(0)->SetValue(was);
    EXPECT_EQ(f.Render(25).values, first.values);
}

TEST(RenderParticlesTest, BuiltInTexturesAreDrawnAndAMissingOneDrawsFlatSprites)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Particles")));
    QImage dot(24, 24, QImage::Format_RGBA8888);
    dot.fill(QColor(0, 255, 0));
    ASSERT_TRUE(dot.save(folder.filePath(QStringLiteral("Particles/green.png"))));
    const auto engine = Pyxa::Create({L"*.png"}, folder.path().toStdWString());
    ASSERT_EQ(engine->ParticleTextures().size(), 1u);
    for (int index : {0, 5}) {
        ParticleScene scene(engine);
        scene.system->Texture()->Properties()->SetStaticValue("source", int(TextureSourceBuiltIn));
        scene.system->Texture()->Properties()->SetStaticValue("installerIndex", index);
        const Picture picture = scene.f.Render(50);
        int green = 0, white = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const auto p = picture.At(x, y);
                green += p[1] > 0.5f && p[0] < 0.1f;
                white += p[0] > 0.5f && p[1] > 0.5f;
            }
        if (index == 0) {
            EXPECT_GT(green, 200); // 24-pixel squares
            EXPECT_EQ(white, 0);
        } else {
            EXPECT_EQ(green, 0); // beyond the installed textures: flat white squares
            EXPECT_GT(white, 50);
        }
    }
}

/// The screen row of a point of the shot's plane z = 0 through the default camera (y up, one
/// unit a pixel there).
int RowOf(double y) { return int(std::floor(kHeight / 2.0 - y)); }

TEST(RenderParticlesTest, ALayerDeflectorTurnsTheParticlesBackWhereItsLayerLies)
{
    for (bool deflecting : {false, true}) {
        ParticleScene scene;
        auto& effect = static_cast<Particle3DEffect&>(*scene.layer->Effect());
        auto emitter = effect.RootEmitterSystems().Front();
        emitter->SetShape(EmitterShapePoint);
        emitter->Shape()->Properties()->SetStaticValue("position", Point3{0, -40, 0});
        emitter->SetDirectionStrategy(DirectionStrategy::Create(DirectionTarget));
        emitter->DirectionStrategy()->Properties()->SetStaticValue("target", Point3{0, 1000, 0});
        scene.system->Properties()->SetStaticValue("particlesPerSecond", 20.0f);
        scene.system->Properties()->SetStaticValue("speed", 60.0f);
        scene.system->Properties()->SetStaticValue("bounce", 100.0f);
        // A grade layer turned flat across the particles' way, edge-on to the camera, at y = 0.
        auto floor = kesp::ledra::GradeLayer::Create(L"Floor", kWidth, kHeight, 0, 100);
        floor->SetDimension(kesp::ledra::LayerDimensions_3DPlane);
        floor->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(Point3{0, 0, 0}));
        floor->Properties()->SetStaticValue("rotationX", kesp::ledra::PropertyValue(90.0f));
        floor->SetParentCompositionID(scene.f.composition->ID());
        scene.f.composition->Layers().Insert(0, floor);
        auto deflector = Deflector::Create(DeflectorShapeLayer);
        deflector->Properties()->SetStaticValue("active", deflecting);
        deflector->Shape()->Properties()->SetStaticValue("layerID", floor->ID());
        effect.Deflectors().PushBack(deflector);

        const Picture picture = scene.f.Render(50); // 2 s at 25 frames a second
        // One particle every 50 ms, moving up at 60 px/s from y = -40; mirrored at y = 0 when deflected.
        int above = 0;
        for (int y = 0; y < RowOf(kesp::ui::viewer::kUntexturedSide / 2.0) - 1; ++y)
            for (int x = 0; x < kWidth; ++x)
                above += picture.At(x, y)[0] > 0.1f;
        for (int j = 1; j <= 40; ++j) {
            const double age = (200 - 5 * j) * 0.01;
            double y = -40 + 60 * age;
            if (deflecting && y > 0)
                y = -y;
            const int row = RowOf(y);
            if (row < 2 || row >= kHeight - 2)
                continue;
            EXPECT_GT(picture.At(kWidth / 2, row)[0], 0.5f) << "particle " << j << " at y " << y;
        }
        if (deflecting) {
            EXPECT_EQ(above, 0);
        } else {
            EXPECT_GT(above, 100);
        }
    }
}

TEST(RenderParticlesTest, MovingTheDeflectorLayersParentMovesWhereTheParticlesTurn)
{
    ParticleScene scene;
    auto& effect = static_cast<Particle3DEffect&>(*scene.layer->Effect());
    auto emitter = effect.RootEmitterSystems().Front();
    emitter->SetShape(EmitterShapePoint);
    emitter->Shape()->Properties()->SetStaticValue("position", Point3{0, -50, 0});
    emitter->SetDirectionStrategy(DirectionStrategy::Create(DirectionTarget));
    emitter->DirectionStrategy()->Properties()->SetStaticValue("target", Point3{0, 1000, 0});
    scene.system->Properties()->SetStaticValue("particlesPerSecond", 20.0f);
    scene.system->Properties()->SetStaticValue("speed", 60.0f);
    scene.system->Properties()->SetStaticValue("bounce", 100.0f);
    // The floor lies flat at its parent's place; the parent is hidden and starts at y = 0.
    auto holder = kesp::ledra::GradeLayer::Create(L"Holder", kWidth, kHeight, 0, 100);
    holder->SetDimension(kesp::ledra::LayerDimensions_3DPlane);
    holder->SetVisible(false);
    holder->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(Point3{0, 0, 0}));
    holder->SetParentCompositionID(scene.f.composition->ID());
    scene.f.composition->Layers().Insert(0, holder);
    auto floor = kesp::ledra::GradeLayer::Create(L"Floor", kWidth, kHeight, 0, 100);
    floor->SetDimension(kesp::ledra::LayerDimensions_3DPlane);
    floor->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(Point3{0, 0, 0}));
    floor->Properties()->SetStaticValue("rotationX", kesp::ledra::PropertyValue(90.0f));
    floor->SetParentCompositionID(scene.f.composition->ID());
    floor->SetParentLayerID(holder->ID());
    scene.f.composition->Layers().Insert(0, floor);
    auto deflector = Deflector::Create(DeflectorShapeLayer);
    deflector->Shape()->Properties()->SetStaticValue("layerID", floor->ID());
    effect.Deflectors().PushBack(deflector);

    // Lit pixels of the middle column above height y (the sprites' half side allowed for).
    auto litAbove = [](const Picture& picture, double y) {
        int n = 0;
        for (int row = 0; row < RowOf(y + kesp::ui::viewer::kUntexturedSide / 2.0) - 1; ++row)
            for (int x = kWidth / 2 - 4; x <= kWidth / 2 + 4; ++x)
                n += picture.At(x, row)[0] > 0.1f;
        return n;
    };
    const Picture atZero = scene.f.Render(50);
    EXPECT_EQ(litAbove(atZero, 0), 0);
    EXPECT_GT(litAbove(atZero, -20), 0); // particles between -20 and 0
    // The parent moves down 20 px: the same frame drawn again turns them at y = -20.
    holder->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(Point3{0, -20, 0}));
    const Picture lower = scene.f.Render(50);
    EXPECT_EQ(litAbove(lower, -20), 0);
    EXPECT_GT(litAbove(lower, -40), 0);
}

TEST(RenderParticlesTest, EachBuiltInKindDrawsMovingPixelsAndItsAmountChangesThem)
{
    struct Kind {
        const char* name;
        const qvtl::QvID* type;
        const char* settingKey;
        float changed;
    };
    const Kind kinds[] = {
        {"smoke", &EffectGUID::Smoke3DEffect, "density", 100},
        {"bonfire", &EffectGUID::Bonfire3DEffect, "fireSize", 10},
        {"sparks", &EffectGUID::Sparks3DEffect, "amount", 500},
        {"fluffy cloud", &EffectGUID::FluffyCloud3DEffect, "density", 100},
        {"storm cloud", &EffectGUID::StormCloud3DEffect, "density", 100},
        {"rain", &EffectGUID::Rain3DEffect, "amount", 500},
        {"missile smoke", &EffectGUID::MissileSmoke3DEffect, "density", 100},
        {"flame explosion", &EffectGUID::FlameExplosion3DEffect, "ferocity", 100},
        {"shockwave", &EffectGUID::SciFiShockwave3DEffect, "size", 300},
        {"falling debris", &EffectGUID::FallingDebris3DEffect, "debrisAmount", 300},
        {"muzzle flash", &EffectGUID::MuzzleFlash3DEffect, "coreScale", 300},
    };
    auto shown = [](const Picture& p) {
        int n = 0;
        for (std::size_t i = 0; i < p.values.size(); i += 4)
            n += p.values[i] > 0.02f || p.values[i + 1] > 0.02f || p.values[i + 2] > 0.02f;
        return n;
    };
    for (const auto& kind : kinds) {
        RenderFixture f{kWidth, kHeight};
        auto layer = Pyxa::CreateEffect3DLayer(*kind.type, nullptr, kWidth, kHeight);
        layer->SetEndFrame(100);
        layer->SetParentCompositionID(f.composition->ID());
        f.composition->Layers().Insert(0, layer);
        f.engine->SetEffect3DSpriteSource(kesp::ui::viewer::ParticleSpriteSource(nullptr));
        const Picture first = f.Render(25);
        const Picture later = f.Render(28);
        EXPECT_GT(shown(first), 50) << kind.name;
        int differ = 0;
        for (std::size_t i = 0; i < first.values.size(); ++i)
            differ += std::fabs(first.values[i] - later.values[i]) > 0.02f;
        EXPECT_GT(differ, 20) << kind.name;
        EXPECT_EQ(f.Render(25).values, first.values) << kind.name; // the same frame again
        // One setting of the kind changes the picture; set back, the picture comes back.
        const float amount = boost::get<float>(layer->Effect()->Properties()->StaticValue(kind.settingKey));
        layer->Effect()->Properties()->SetStaticValue(kind.settingKey, kind.changed);
        EXPECT_NE(f.Render(25).values, first.values) << kind.name;
        layer->Effect()->Properties()->SetStaticValue(kind.settingKey, amount);
        EXPECT_EQ(f.Render(25).values, first.values) << kind.name;
    }
}

} // namespace

// The particles' rotation and centre of mass reach the picture: particles born at the layer's
// centre and standing still are drawn about it; turned edge-on about y when not billboarded they
// show nothing, and a centre of mass 30 pixels to the right draws them 30 pixels to the left.
TEST(RenderParticlesTest, RotationAndCentreOfMassPlaceTheSprites)
{
    struct Case {
        const char* what;
        bool billboard;
        float orientationY, centreOfMassX;
        bool shown;
        double shift; // of the lit pixels' centre, in pixels to the right
    };
    const Case cases[] = {
        {"billboarded", true, 90, 0, true, 0},
        {"lying in the layer's plane", false, 0, 0, true, 0},
        {"edge-on", false, 90, 0, false, 0},
        {"a centre of mass to the right", true, 0, 30, true, -30},
        {"lying in the plane, a centre of mass to the right", false, 0, 30, true, -30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleScene scene;
        auto& effect = static_cast<Particle3DEffect&>(*scene.layer->Effect());
        effect.RootEmitterSystems().Front()->SetShape(EmitterShapePoint);
        auto& p = *scene.system->Properties();
        p.SetStaticValue("speed", 0.0f);
        p.SetStaticValue("billboard", c.billboard);
        p.SetStaticValue("orientationY", c.orientationY);
        p.SetStaticValue("centerOfMass",
                         kesp::ledra::PropertyValue(qvtl::matl::QvPoint<3, float>{c.centreOfMassX, 0.0f, 0.0f}));
        const Picture picture = scene.f.Render(20);
        ASSERT_TRUE(picture.delivered);
        int lit = 0;
        double sumX = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (picture.At(x, y)[0] > 0.1f) {
                    ++lit;
                    sumX += x + 0.5;
                }
        if (!c.shown) {
            EXPECT_EQ(lit, 0);
            continue;
        }
        ASSERT_GT(lit, 20);
        // At the layer's plane the default camera shows a pixel a unit.
        EXPECT_NEAR(sumX / lit, kWidth / 2.0 + c.shift, 1.5);
    }
}
