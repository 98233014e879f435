// Light layers lighting 3D planes, text and 3D models. The expected pixels come from the lighting
// formulas computed here on the CPU for the pixel's point of the plane.
#include "GlarnRenderFixture.h"
#include "Model3DCubeFile.h"
#include "ShadingMath.h"

#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/layers/LightLayer.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include <QImage>

#include <cmath>

using namespace zdtest::glarn;
using kesp::glarn::GlarnCamera;
namespace ledra = kesp::ledra;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr float kTolerance = 2.0f / 255.0f;
constexpr double kPi = 3.14159265358979323846;

double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double FromLinear(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }

/// A light as the test describes it (white unless told).
struct TestLight {
    ledra::LightType type = ledra::LightType_Point;
    Vec position{0, 0, 200};
    Vec axis{0, 0, -1}; // the way it shines; the layer is turned to match
    double intensity = 1.0;
    int falloff = 1;
    double reach = 500;
    double angle = 90;
    double feather = 0.5;
    /// Aimed "towards target" at the point `aim` along the axis (0: its own position, which
    /// leaves it unturned); its own rotation is then another one.
    bool aimed = false;
    double aim = 200;
};

struct TestMaterial {
    double ambient = 1, diffuse = 1, specular = 0, shininess = 5;
    Vec emissive;
};

/// The lit straight grey of the plane z = 0 (normal +z) at `p`, seen from `eye`.
double LitGrey(double c, const Vec& p, const Vec& eye, const std::vector<TestLight>& lights, const TestMaterial& m)
{
    const Vec n{0, 0, Dot(Vec{0, 0, 1}, eye - p) >= 0 ? 1.0 : -1.0};
    const Vec v = Unit(eye - p);
    double colour = m.emissive.x;
    for (const TestLight& light : lights) {
        if (light.type == ledra::LightType_Ambient) {
            colour += light.intensity * m.ambient * c;
            continue;
        }
        Vec l;
        double d;
        if (light.type == ledra::LightType_Directional) {
            l = light.axis * -1.0;
            d = std::max(0.0, Dot(p - light.position, light.axis));
        } else {
            l = Unit(light.position - p);
            d = Length(light.position - p);
        }
        const double nl = Dot(n, l);
        if (nl <= 0)
            continue;
        double a = 1;
        if (light.falloff >= 2)
            a = std::max(0.0, 1 - d / light.reach);
        if (light.falloff == 3)
            a *= a;
        double k = 1;
        if (light.type == ledra::LightType_Spot) {
            const double theta = std::acos(Dot(light.axis, Unit(p - light.position))) * 180 / kPi;
            const double half = std::min(light.angle, 179.9) / 2;
            const double inner = half * (1 - light.feather);
            k = theta <= inner ? 1 : (theta >= half ? 0 : (half - theta) / (half - inner));
        }
        const Vec h = Unit(l + v);
        colour += light.intensity * a * k
            * (m.diffuse * nl * c + m.specular * std::pow(std::max(0.0, Dot(n, h)), m.shininess));
    }
    return colour;
}

/// The point of the plane z = 0 that pixel (x, y) shows through the default camera (one unit a
/// pixel, y up).
Vec PlanePoint(int x, int y) { return {x + 0.5 - kWidth / 2.0, kHeight / 2.0 - (y + 0.5), 0}; }

Vec Eye() { return {0, 0, GlarnCamera::DefaultZoom(kHeight)}; }

struct LitScene {
    RenderFixture f{kWidth, kHeight};
    std::shared_ptr<ledra::AssetLayer> plane;
    double grey = 0.5;

    explicit LitScene(double grey = 0.5)
        : grey(grey)
    {
        plane = f.AddPlane({float(grey), float(grey), float(grey), 1}, kWidth, kHeight);
        plane->SetDimension(ledra::LayerDimensions_3DPlane);
    }

    std::shared_ptr<ledra::LightLayer> AddLight(const TestLight& light)
    {
        auto layer = ledra::LightLayer::Create(L"Light", light.type, 0, 100);
        auto& p = *layer->Properties();
        p.SetStaticValue(
            "position",
            ledra::PropertyValue(Point3{float(light.position.x), float(light.position.y), float(light.position.z)}));
        // The light faces along its -z: turned about y so that -z becomes the axis (x, 0, z).
        const double turn = std::atan2(-light.axis.x, -light.axis.z) * 180 / kPi;
        p.SetStaticValue("rotationY", ledra::PropertyValue(float(light.aimed && light.aim > 0 ? 70 : turn)));
        if (light.aimed) {
            const Vec target = light.position + light.axis * light.aim;
            layer->SetAutoOrientation(ledra::AutoOrient_TowardsTargetPosition);
            p.SetStaticValue("target", ledra::PropertyValue(Point3{float(target.x), float(target.y), float(target.z)}));
        }
        p.SetStaticValue("intensity", ledra::PropertyValue(float(light.intensity * 100)));
        p.SetStaticValue("falloff", ledra::PropertyValue(light.falloff));
        p.SetStaticValue("reach", ledra::PropertyValue(float(light.reach)));
        p.SetStaticValue("spotlightAngle", ledra::PropertyValue(float(light.angle)));
        p.SetStaticValue("spotlightFeather", ledra::PropertyValue(float(light.feather * 100)));
        layer->SetParentCompositionID(f.composition->ID());
        f.composition->Layers().Insert(0, layer);
        return layer;
    }

    void SetMaterial(const TestMaterial& m)
    {
        auto& p = *plane->Properties();
        p.SetStaticValue("matAmbient", ledra::PropertyValue(float(m.ambient * 100)));
        p.SetStaticValue("matDiffuse", ledra::PropertyValue(float(m.diffuse * 100)));
        p.SetStaticValue("matSpecular", ledra::PropertyValue(float(m.specular * 100)));
        p.SetStaticValue("matShininess", ledra::PropertyValue(float(m.shininess)));
        p.SetStaticValue("matEmissiveColor",
                         ledra::PropertyValue(ledra::KespColor(float(m.emissive.x), float(m.emissive.x),
                                                               float(m.emissive.x), 1.0f, false)));
    }
};

/// The stored grey the canvas should hold: lit in linear light when `linear`, clamped on 8 bits.
float Expected(double grey, const Vec& p, const std::vector<TestLight>& lights, const TestMaterial& m, bool linear,
               bool eightBit)
{
    double value;
    if (linear) {
        std::vector<TestLight> lin = lights;
        TestMaterial lm = m;
        lm.emissive.x = ToLinear(m.emissive.x);
        value = FromLinear(LitGrey(ToLinear(grey), p, Eye(), lin, lm));
    } else {
        value = LitGrey(grey, p, Eye(), lights, m);
    }
    return static_cast<float>(eightBit ? std::clamp(value, 0.0, 1.0) : value);
}

struct Probe {
    int x, y;
};

struct Case {
    const char* name;
    std::vector<TestLight> lights;
    std::vector<Probe> probes;
    TestMaterial material;
    double grey = 0.5;
};

TestLight Ambient(double intensity)
{
    TestLight l;
    l.type = ledra::LightType_Ambient;
    l.intensity = intensity;
    return l;
}
TestLight Point(double z, int falloff)
{
    TestLight l;
    l.position = {0, 0, z};
    l.falloff = falloff;
    return l;
}
TestLight Spot(double feather)
{
    TestLight l;
    l.type = ledra::LightType_Spot;
    l.position = {0, 0, 200};
    l.angle = 60;
    l.feather = feather;
    return l;
}
TestLight Directional(double degrees)
{
    TestLight l;
    l.type = ledra::LightType_Directional;
    const double r = degrees * kPi / 180;
    l.axis = {std::sin(r), 0, -std::cos(r)};
    l.position = l.axis * -300.0;
    return l;
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    const std::vector<Probe> centreAndSide{{160, 120}, {60, 120}, {300, 30}};
    cases.push_back({"ambient 50 %", {Ambient(0.5)}, centreAndSide, {}});
    for (int falloff : {1, 2, 3})
        for (double z : {100.0, 250.0, 400.0})
            cases.push_back({"point", {Point(z, falloff)}, centreAndSide, {}});
    // A point light in the plane's own depth meets every point of it edge-on (n.l = 0), off the
    // centre as at it, and a shiny plane is no exception: the plane takes no light from it.
    TestMaterial shinyPlane;
    shinyPlane.specular = 0.5;
    shinyPlane.shininess = 20;
    for (const TestMaterial& material : {TestMaterial(), shinyPlane})
        cases.push_back(
            {"point in the plane", {Point(0.0, 1)}, {{160, 120}, {60, 120}, {300, 30}, {200, 100}}, material});
    // 60 degrees: the edge at 30 degrees, 115 pixels out from the centre at 200 above.
    const std::vector<Probe> acrossTheCone{{190, 120}, {245, 120}, {300, 120}, {160, 10}};
    cases.push_back({"spot, hard edge", {Spot(0.0)}, acrossTheCone, {}});
    cases.push_back({"spot, feathered", {Spot(0.5)}, acrossTheCone, {}});
    for (double degrees : {0.0, 60.0, 90.0, 180.0})
        cases.push_back({"directional", {Directional(degrees)}, centreAndSide, {}});
    TestLight aimed = Spot(0.5);
    aimed.aimed = true;
    aimed.axis = Unit(Vec{100, 30, -200});
    cases.push_back({"spot towards target", {aimed}, {{260, 90}, {200, 120}, {160, 120}, {60, 120}}, {}});
    aimed.axis = {0, 0, -1};
    aimed.aim = 0;
    cases.push_back({"spot with its target on itself", {aimed}, acrossTheCone, {}});
    TestLight offAxis = Point(200, 1);
    offAxis.position = {100, 0, 200};
    // Where the reflection of the light meets the eye: x = 100 zoom / (zoom + 200).
    const double zoom = Eye().z;
    const int mirror = static_cast<int>(std::floor(100 * zoom / (zoom + 200) + kWidth / 2.0));
    TestMaterial shiny;
    shiny.specular = 0.5;
    shiny.shininess = 20;
    cases.push_back({"specular", {offAxis}, {{mirror, 120}, {mirror + 40, 120}, {20, 120}}, shiny});
    TestMaterial glowing;
    glowing.emissive = {0.2, 0.2, 0.2};
    glowing.ambient = 0.5;
    cases.push_back({"emissive", {Ambient(1.0)}, centreAndSide, glowing});
    cases.push_back({"intensity 200 %", {Ambient(2.0)}, centreAndSide, {}, 0.6});
    cases.push_back({"two lights", {Ambient(0.3), Point(250, 2)}, centreAndSide, {}});
    return cases;
}

} // namespace

// Each light type and its settings light a grey plane as the formulas say, 8-bit and float, in
// display colour and in linear light.
TEST(GlarnLights, LightTypesLightThePlane)
{
    for (const bool linear : {false, true}) {
        for (const int bitDepth : {1000, 1001}) {
            for (const Case& c : Cases()) {
                SCOPED_TRACE(testing::Message()
                             << c.name << (linear ? ", linear" : "") << (bitDepth == 1000 ? ", 8-bit" : ", float"));
                LitScene scene(c.grey);
                scene.f.project->Settings().SetUseLinearColor(linear);
                scene.SetMaterial(c.material);
                for (const TestLight& light : c.lights)
                    scene.AddLight(light);
                const Picture picture = scene.f.Render(0, {0, 0, 0, 1}, 1, bitDepth);
                ASSERT_TRUE(picture.delivered);
                for (const Probe& probe : c.probes) {
                    const float g =
                        Expected(c.grey, PlanePoint(probe.x, probe.y), c.lights, c.material, linear, bitDepth == 1000);
                    EXPECT_TRUE(PixelNear(picture, probe.x, probe.y, {g, g, g, 1}, kTolerance));
                }
            }
        }
    }
}

// The plane stays as it is drawn unlit when it takes no light: "illuminated" off, a 2D layer,
// the lights switch off, a hidden light, or a light not spanning the frame.
TEST(GlarnLights, UnlitWhenNothingLightsIt)
{
    enum What { Illuminated, TwoD, Switch, Hidden, Outside };
    for (const What what : {Illuminated, TwoD, Switch, Hidden, Outside}) {
        SCOPED_TRACE(int(what));
        LitScene scene(0.5);
        auto light = scene.AddLight(Ambient(0.3));
        if (what == Illuminated)
            scene.plane->Properties()->SetStaticValue("illuminated", ledra::PropertyValue(false));
        if (what == TwoD)
            scene.plane->SetDimension(ledra::LayerDimensions_2D);
        if (what == Hidden)
            light->SetVisible(false);
        if (what == Outside)
            light->SetStartFrame(10);
        kesp::glarn::FrameRequest request;
        request.width = kWidth;
        request.height = kHeight;
        request.downsample = 1;
        request.options.lights = what != Switch;
        Picture picture;
        ReadInto(request, picture);
        ASSERT_EQ(scene.f.engine->RenderFrame(scene.f.composition, 0, request, nullptr), 0);
        EXPECT_TRUE(PixelNear(picture, 160, 120, {0.5f, 0.5f, 0.5f, 1}, kTolerance));
    }
}

// Lights with values that give no light or are not numbers leave the plane dark, nothing else.
TEST(GlarnLights, BadLightValuesGiveNoLight)
{
    for (const char* what : {"reach", "angle", "nan"}) {
        SCOPED_TRACE(what);
        LitScene scene(0.5);
        scene.AddLight(Ambient(0.5)); // keeps the plane lit
        TestLight light = std::string(what) == "angle" ? Spot(0.0) : Point(200, 2);
        auto layer = scene.AddLight(light);
        if (std::string(what) == "reach")
            layer->Properties()->SetStaticValue("reach", ledra::PropertyValue(0.0f));
        if (std::string(what) == "angle")
            layer->Properties()->SetStaticValue("spotlightAngle", ledra::PropertyValue(0.0f));
        if (std::string(what) == "nan")
            layer->Properties()->SetStaticValue("intensity", ledra::PropertyValue(std::nanf("")));
        zdtest::ExpectQtMessage notANumber("not a number");
        const Picture picture = scene.f.Render();
        EXPECT_TRUE(PixelNear(picture, 160, 120, {0.25f, 0.25f, 0.25f, 1}, kTolerance));
    }
}

// A light in an unrolled shot lights the shot's own layers; with "Promote Lights" on it lights
// the outer shot's layers too. The outer shot's lights light the inner layers.
TEST(GlarnLights, UnrolledShotsShareLightsAsPromoted)
{
    for (const bool promote : {false, true}) {
        SCOPED_TRACE(promote);
        RenderFixture f(kWidth, kHeight);
        auto inner = ledra::CompositionAsset::Create(L"Inner", f.composition->Settings());
        f.project->Assets().All().PushBack(inner);
        auto innerSolid =
            ledra::SolidAsset::Create(L"Inner plane", ledra::KespColor(0.5f, 0.5f, 0.5f, 1, false), 100, 100, 1.0);
        f.project->Assets().All().PushBack(innerSolid);
        auto innerPlane = ledra::AssetLayer::Create(innerSolid->ID(), L"Inner plane", 0, 100, true, false);
        innerPlane->SetDimension(ledra::LayerDimensions_3DPlane);
        innerPlane->Properties()->SetStaticValue("position", ledra::PropertyValue(Point3{-80, 0, 0}));
        innerPlane->SetParentCompositionID(inner->ID());
        inner->Layers().Insert(0, innerPlane);
        auto innerLight = ledra::LightLayer::Create(L"Inner light", ledra::LightType_Ambient, 0, 100);
        innerLight->Properties()->SetStaticValue("intensity", ledra::PropertyValue(20.0f));
        innerLight->SetParentCompositionID(inner->ID());
        inner->Layers().Insert(0, innerLight);

        auto unrolled = f.AddLayer(inner);
        unrolled->SetDimension(ledra::LayerDimensions_3DUnrolled);
        unrolled->SetPromoteLights(promote);
        auto outerPlane = f.AddPlane({0.5f, 0.5f, 0.5f, 1}, 100, 100, {80, 0, 0});
        outerPlane->SetDimension(ledra::LayerDimensions_3DPlane);
        auto outerLight = ledra::LightLayer::Create(L"Outer light", ledra::LightType_Ambient, 0, 100);
        outerLight->Properties()->SetStaticValue("intensity", ledra::PropertyValue(60.0f));
        outerLight->SetParentCompositionID(f.composition->ID());
        f.composition->Layers().Insert(0, outerLight);

        const Picture picture = f.Render();
        const float innerLit = 0.5f * (0.6f + 0.2f);
        const float outerLit = 0.5f * (promote ? 0.8f : 0.6f);
        EXPECT_TRUE(PixelNear(picture, 160 - 80, 120, {innerLit, innerLit, innerLit, 1}, kTolerance));
        EXPECT_TRUE(PixelNear(picture, 160 + 80, 120, {outerLit, outerLit, outerLit, 1}, kTolerance));
    }
}

// A directional light along -z lights the three faces of a turned cube by how much each faces it.
TEST(GlarnLights, CubeLitOnThreeFaces)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("cube.gltf");
    const std::array<float, 4> grey{0.8f, 0.8f, 0.8f, 1};
    ASSERT_TRUE(zdtest::WriteCubeFile(path, 40.0f, grey, grey));
    RenderFixture f(kWidth, kHeight);
    auto asset = zdtest::CubeAsset(path, grey, grey);
    f.project->Assets().All().PushBack(asset);
    auto layer = zdtest::CubeLayer(asset);
    layer->Properties()->SetStaticValue("rotationX", ledra::PropertyValue(30.0f));
    layer->Properties()->SetStaticValue("rotationY", ledra::PropertyValue(40.0f));
    layer->SetParentCompositionID(f.composition->ID());
    f.composition->Layers().Insert(0, layer);
    auto light = ledra::LightLayer::Create(L"Sun", ledra::LightType_Directional, 0, 100);
    light->Properties()->SetStaticValue("position", ledra::PropertyValue(Point3{0, 0, 500}));
    light->SetParentCompositionID(f.composition->ID());
    f.composition->Layers().Insert(0, light);
    const Picture picture = f.Render();
    ASSERT_TRUE(picture.delivered);

    // Each face's centre and normal through the layer's placement, seen through the default camera.
    const auto camera = zdtest::glarn::DefaultCameraViewOf(*layer, f.project, kWidth, kHeight);
    const auto& clip = camera.layerToClip;
    const auto& world = camera.world;
    int seen = 0;
    for (const Vec& normal : {Vec{0, 0, 1}, Vec{0, 0, -1}, Vec{1, 0, 0}, Vec{-1, 0, 0}, Vec{0, 1, 0}, Vec{0, -1, 0}}) {
        const Vec centre = normal * 40.0;
        Vec worldCentre{world(0, 0) * centre.x + world(0, 1) * centre.y + world(0, 2) * centre.z + world(0, 3),
                        world(1, 0) * centre.x + world(1, 1) * centre.y + world(1, 2) * centre.z + world(1, 3),
                        world(2, 0) * centre.x + world(2, 1) * centre.y + world(2, 2) * centre.z + world(2, 3)};
        Vec n = Unit(Vec{world(0, 0) * normal.x + world(0, 1) * normal.y + world(0, 2) * normal.z,
                         world(1, 0) * normal.x + world(1, 1) * normal.y + world(1, 2) * normal.z,
                         world(2, 0) * normal.x + world(2, 1) * normal.y + world(2, 2) * normal.z});
        if (Dot(n, Eye() - worldCentre) <= 0)
            continue; // faces away: hidden
        ++seen;
        double r[4];
        for (int row = 0; row < 4; ++row)
            r[row] = clip(row, 0) * centre.x + clip(row, 1) * centre.y + clip(row, 2) * centre.z + clip(row, 3);
        const int x = static_cast<int>(std::floor((r[0] / r[3] + 1.0) * 0.5 * kWidth));
        const int y = static_cast<int>(std::floor((1.0 - (r[1] / r[3] + 1.0) * 0.5) * kHeight));
        const float g = static_cast<float>(0.8 * std::max(0.0, n.z));
        EXPECT_TRUE(PixelNear(picture, x, y, {g, g, g, 1}, kTolerance))
            << "face (" << normal.x << ", " << normal.y << ", " << normal.z << ")";
    }
    EXPECT_EQ(seen, 3);
}

// Each mesh is lit in its asset material's diffuse colour, whether or not the material is marked
// to override, not the file's: a directional light along -z over a turned cube of one colour, then
// of two (the front face's material and the rest's), each face's centre against the diffuse term
// colour * max(0, n.z) worked out here.
TEST(GlarnLights, EachMeshLitInItsAssetMaterialsColour)
{
    using Colour = std::array<float, 4>;
    struct Row {
        const char* what;
        Colour front, rest;
        bool override;
    };
    const Row rows[] = {
        {"one colour", {0.9f, 0.5f, 0.2f, 1}, {0.9f, 0.5f, 0.2f, 1}, false},
        {"two colours", {0.9f, 0.3f, 0.1f, 1}, {0.2f, 0.6f, 0.9f, 1}, false},
        {"two colours, overriding", {0.9f, 0.3f, 0.1f, 1}, {0.2f, 0.6f, 0.9f, 1}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        zdtest::TempFolder folder;
        const QString path = folder.Path("cube.gltf");
        // The file's own colours are grey: what shows is the asset's.
        const Colour grey{0.5f, 0.5f, 0.5f, 1};
        ASSERT_TRUE(zdtest::WriteCubeFile(path, 40.0f, grey, grey));
        RenderFixture f(kWidth, kHeight);
        auto asset = zdtest::CubeAsset(path, row.front, row.rest);
        for (const auto& material : asset->Materials()) {
            material->SetOverrideMaterial(row.override);
            material->SetSpecularColor(ledra::KespColor(0, 0, 0, 1, false));
        }
        f.project->Assets().All().PushBack(asset);
        auto layer = zdtest::CubeLayer(asset);
        layer->Properties()->SetStaticValue("rotationX", ledra::PropertyValue(30.0f));
        layer->Properties()->SetStaticValue("rotationY", ledra::PropertyValue(40.0f));
        layer->SetParentCompositionID(f.composition->ID());
        f.composition->Layers().Insert(0, layer);
        auto light = ledra::LightLayer::Create(L"Sun", ledra::LightType_Directional, 0, 100);
        light->Properties()->SetStaticValue("position", ledra::PropertyValue(Point3{0, 0, 500}));
        light->SetParentCompositionID(f.composition->ID());
        f.composition->Layers().Insert(0, light);
        const Picture picture = f.Render();
        ASSERT_TRUE(picture.delivered);

        const auto camera = zdtest::glarn::DefaultCameraViewOf(*layer, f.project, kWidth, kHeight);
        const auto& clip = camera.layerToClip;
        const auto& world = camera.world;
        int seen = 0;
        for (const Vec& normal :
             {Vec{0, 0, 1}, Vec{0, 0, -1}, Vec{1, 0, 0}, Vec{-1, 0, 0}, Vec{0, 1, 0}, Vec{0, -1, 0}}) {
            const Vec centre = normal * 40.0;
            const Vec worldCentre{
                world(0, 0) * centre.x + world(0, 1) * centre.y + world(0, 2) * centre.z + world(0, 3),
                world(1, 0) * centre.x + world(1, 1) * centre.y + world(1, 2) * centre.z + world(1, 3),
                world(2, 0) * centre.x + world(2, 1) * centre.y + world(2, 2) * centre.z + world(2, 3)};
            const Vec n = Unit(Vec{world(0, 0) * normal.x + world(0, 1) * normal.y + world(0, 2) * normal.z,
                                   world(1, 0) * normal.x + world(1, 1) * normal.y + world(1, 2) * normal.z,
                                   world(2, 0) * normal.x + world(2, 1) * normal.y + world(2, 2) * normal.z});
            if (Dot(n, Eye() - worldCentre) <= 0)
                continue;
            ++seen;
            const auto [x, y] = PixelOf(clip, centre, kWidth, kHeight);
            const Colour& c = normal.z > 0 ? row.front : row.rest;
            const float lit = static_cast<float>(std::max(0.0, n.z));
            EXPECT_TRUE(PixelNear(picture, x, y, {c[0] * lit, c[1] * lit, c[2] * lit, 1}, kTolerance))
                << "face (" << normal.x << ", " << normal.y << ", " << normal.z << ")";
        }
        EXPECT_EQ(seen, 3);
    }
}

// The shot's fog mixes its colour into 3D layers by their eye depth, per fall-off; 2D layers and
// the background keep theirs, and a fog whose far distance is not beyond its near one is none.
TEST(GlarnLights, FogCoversThreeDLayersByDepth)
{
    const double zoom = Eye().z;
    struct Row {
        ledra::CompositionRenderSettings::FalloffType falloff;
        double z; // the plane's
        double nearDistance, farDistance;
    };
    const Row rows[] = {
        {ledra::CompositionRenderSettings::Linear, 0, zoom - 100, zoom + 200},
        {ledra::CompositionRenderSettings::Linear, -150, zoom - 100, zoom + 200},
        {ledra::CompositionRenderSettings::Exponential, 0, zoom - 100, zoom + 200},
        {ledra::CompositionRenderSettings::Exponential, -150, zoom - 100, zoom + 200},
        {ledra::CompositionRenderSettings::ExponentialSquared, -150, zoom - 100, zoom + 200},
        {ledra::CompositionRenderSettings::Linear, 0, zoom + 200, zoom - 100}, // far before near: no fog
    };
    const double density = 2.0;
    for (const bool linear : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << "fall-off " << row.falloff << ", z " << row.z << ", linear " << linear);
            RenderFixture f(kWidth, kHeight);
            f.project->Settings().SetUseLinearColor(linear);
            auto& settings = f.composition->RenderSettings();
            settings.SetFogEnabled(true);
            settings.SetFogNearDistance(float(row.nearDistance));
            settings.SetFogFarDistance(float(row.farDistance));
            settings.SetFogDensity(float(density));
            settings.SetFogFalloff(row.falloff);
            settings.SetFogColor(ledra::KespColor(0.9f, 0.1f, 0.1f, 1.0f, false));
            auto plane = f.AddPlane({0.5f, 0.5f, 0.5f, 1}, 100, 100, {0, 0, float(row.z)});
            plane->SetDimension(ledra::LayerDimensions_3DPlane);
            f.AddPlane({0.2f, 0.6f, 0.2f, 1}, 20, 20, {-140, 100, 0}); // 2D, top left
            const Picture picture = f.Render();
            const double d = zoom - row.z;
            double fog = 1.0;
            if (row.farDistance > row.nearDistance) {
                const double span = row.farDistance - row.nearDistance;
                const double u = std::max(0.0, d - row.nearDistance) / span;
                if (row.falloff == ledra::CompositionRenderSettings::Linear)
                    fog = std::clamp((row.farDistance - d) / span, 0.0, 1.0);
                else if (row.falloff == ledra::CompositionRenderSettings::Exponential)
                    fog = std::exp(-density * u);
                else
                    fog = std::exp(-(density * u) * (density * u));
            }
            const auto mixed = [&](double c, double fogColour) {
                if (!linear)
                    return float(fog * c + (1 - fog) * fogColour);
                return float(FromLinear(fog * ToLinear(c) + (1 - fog) * ToLinear(fogColour)));
            };
            EXPECT_TRUE(
                PixelNear(picture, 160, 120, {mixed(0.5, 0.9), mixed(0.5, 0.1), mixed(0.5, 0.1), 1}, kTolerance));
            EXPECT_TRUE(PixelNear(picture, 20, 20, {0.2f, 0.6f, 0.2f, 1}, kTolerance));
            EXPECT_TRUE(PixelNear(picture, 300, 220, {0, 0, 0, 1}, kTolerance));
        }
    }
}

namespace {

/// A grey receiver lit by one shadow-casting light over a caster 60 x 60 (hidden unless told) at
/// z = 150, and the light itself (white, no fall-off).
struct ShadowScene : LitScene {
    std::shared_ptr<ledra::LightLayer> light;
    std::shared_ptr<ledra::AssetLayer> caster;
    TestLight lightSpec;

    explicit ShadowScene(const TestLight& spec, bool hiddenCaster = true, const Point3& casterAt = {0, 0, 150})
        : LitScene(0.5)
        , lightSpec(spec)
    {
        f.project->Settings().SetShadowMapSize(512);
        caster = f.AddPlane({0.2f, 0.2f, 0.2f, 1}, 60, 60, casterAt);
        caster->SetDimension(ledra::LayerDimensions_3DPlane);
        if (hiddenCaster) {
            caster->SetVisible(false);
            caster->Properties()->SetStaticValue("castShadowsIfLayerDisabled", ledra::PropertyValue(true));
        }
        light = AddLight(spec);
        light->Properties()->SetStaticValue("castShadows", ledra::PropertyValue(true));
        light->Properties()->SetStaticValue("shadowOpacity", ledra::PropertyValue(60.0f));
    }

    /// The receiver's lit grey at pixel (x, y) with `shade` per channel on the light's term.
    std::array<float, 4> Lit(int x, int y, const std::array<double, 3>& shade) const
    {
        const double g = LitGrey(0.5, PlanePoint(x, y), Eye(), {lightSpec}, TestMaterial());
        return {float(g * shade[0]), float(g * shade[1]), float(g * shade[2]), 1};
    }

    Picture Render(bool shadowsSwitch = true)
    {
        kesp::glarn::FrameRequest request;
        request.width = kWidth;
        request.height = kHeight;
        request.downsample = 1;
        request.options.shadows = shadowsSwitch;
        Picture picture;
        ReadInto(request, picture);
        EXPECT_EQ(f.engine->RenderFrame(f.composition, 0, request, nullptr), 0);
        return picture;
    }
};

TestLight WideSpot()
{
    TestLight l = Spot(0.0);
    l.position = {0, 0, 300};
    l.angle = 120;
    return l;
}

} // namespace

// A caster between the light and the receiver darkens the receiver's share of that light by the
// shadow's opacity (tinted by its colour) where the light's view finds it in front; for a spot,
// a point and a directional light.
TEST(GlarnShadows, CasterShadowsTheReceiver)
{
    TestLight point = Point(300, 1);
    TestLight sun = Directional(0.0);
    struct Row {
        const char* name;
        TestLight light;
        int shadowHalf; // the shadow's half width on the receiver, in pixels
    };
    for (const Row& row : {Row{"spot", WideSpot(), 60}, Row{"point", point, 60}, Row{"directional", sun, 30}}) {
        for (const bool red : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.name << (red ? ", red shadow" : ""));
            ShadowScene scene(row.light);
            if (red)
                scene.light->Properties()->SetStaticValue(
                    "shadowColor", ledra::PropertyValue(ledra::KespColor(1.0f, 0.0f, 0.0f, 1.0f, false)));
            const Picture picture = scene.Render();
            const std::array<double, 3> shaded =
                red ? std::array<double, 3>{1.0, 0.4, 0.4} : std::array<double, 3>{0.4, 0.4, 0.4};
            EXPECT_TRUE(PixelNear(picture, 160, 120, scene.Lit(160, 120, shaded), kTolerance));
            const int inside = 160 + row.shadowHalf - 8;
            const int outside = 160 + row.shadowHalf + 8;
            EXPECT_TRUE(PixelNear(picture, inside, 120, scene.Lit(inside, 120, shaded), kTolerance));
            EXPECT_TRUE(PixelNear(picture, outside, 120, scene.Lit(outside, 120, {1, 1, 1}), kTolerance));
        }
    }
}

// A visible caster shadows the receiver beside its own picture.
TEST(GlarnShadows, VisibleCasterShadowsBesideItself)
{
    ShadowScene scene(WideSpot(), false, {30, 0, 150});
    const Picture picture = scene.Render();
    // The caster spans x 0..60 at z = 150: its shadow 0..120 on the receiver, its picture about
    // 0..110 on screen.
    EXPECT_TRUE(PixelNear(picture, 160 + 115, 120, scene.Lit(160 + 115, 120, {0.4, 0.4, 0.4}), kTolerance));
    EXPECT_TRUE(PixelNear(picture, 160 + 130, 120, scene.Lit(160 + 130, 120, {1, 1, 1}), kTolerance));
    EXPECT_TRUE(PixelNear(picture, 160 - 20, 120, scene.Lit(160 - 20, 120, {1, 1, 1}), kTolerance));
}

// No shadow when the light, the caster or the receiver has its flag off, when the shadows switch
// is off, or when the hidden caster may not cast.
TEST(GlarnShadows, FlagsAndSwitchTurnShadowsOff)
{
    enum What { LightFlag, CasterFlag, ReceiverFlag, Switch, HiddenNotCasting };
    for (const What what : {LightFlag, CasterFlag, ReceiverFlag, Switch, HiddenNotCasting}) {
        SCOPED_TRACE(int(what));
        ShadowScene scene(WideSpot());
        if (what == LightFlag)
            scene.light->Properties()->SetStaticValue("castShadows", ledra::PropertyValue(false));
        if (what == CasterFlag)
            scene.caster->Properties()->SetStaticValue("castShadows", ledra::PropertyValue(false));
        if (what == ReceiverFlag)
            scene.plane->Properties()->SetStaticValue("receiveShadows", ledra::PropertyValue(false));
        if (what == HiddenNotCasting)
            scene.caster->Properties()->SetStaticValue("castShadowsIfLayerDisabled", ledra::PropertyValue(false));
        const Picture picture = scene.Render(what != Switch);
        EXPECT_TRUE(PixelNear(picture, 160, 120, scene.Lit(160, 120, {1, 1, 1}), kTolerance));
    }
}

// Texels of the caster with alpha below one half let the light through.
TEST(GlarnShadows, TransparentTexelsCastNoShadow)
{
    zdtest::TempFolder folder;
    QImage picture(60, 60, QImage::Format_RGBA8888);
    picture.fill(QColor(50, 50, 50, 255));
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            picture.setPixelColor(x, y, QColor(50, 50, 50, 100)); // a hole of alpha 0.39
    const QString path = folder.Path("holed.png");
    ASSERT_TRUE(picture.save(path));
    ShadowScene scene(WideSpot());
    scene.caster->SetVisible(true); // the holed picture casts instead
    scene.caster->Properties()->SetStaticValue("castShadows", ledra::PropertyValue(false));
    auto image = ledra::ImageAsset::Create(path.toStdWString());
    auto holed = scene.f.AddLayer(image, {0, 0, 150});
    holed->SetDimension(ledra::LayerDimensions_3DPlane);
    holed->SetVisible(false);
    holed->Properties()->SetStaticValue("castShadowsIfLayerDisabled", ledra::PropertyValue(true));
    scene.caster->SetVisible(false);
    const Picture rendered = scene.Render();
    // The hole (±10 at z = 150) lets light through ±20 on the receiver; the rest of the picture shadows.
    EXPECT_TRUE(PixelNear(rendered, 160, 120, scene.Lit(160, 120, {1, 1, 1}), kTolerance));
    EXPECT_TRUE(PixelNear(rendered, 160 + 40, 120, scene.Lit(160 + 40, 120, {0.4, 0.4, 0.4}), kTolerance));
}

// "shadowDiffusion" spreads the shadow's edge over more pixels the larger it is.
TEST(GlarnShadows, DiffusionWidensTheEdge)
{
    std::vector<int> widths;
    for (const float diffusion : {0.0f, 20.0f, 50.0f, 100.0f}) {
        ShadowScene scene(WideSpot());
        scene.light->Properties()->SetStaticValue("shadowDiffusion", ledra::PropertyValue(diffusion));
        const Picture picture = scene.Render();
        // Pixels of the middle row between fully shadowed and fully lit, right of the centre.
        int width = 0;
        for (int x = 160; x < kWidth; ++x) {
            const float value = picture.At(x, 120)[0];
            const float lit = scene.Lit(x, 120, {1, 1, 1})[0];
            const float dark = scene.Lit(x, 120, {0.4, 0.4, 0.4})[0];
            if (value > dark + kTolerance && value < lit - kTolerance)
                ++width;
        }
        widths.push_back(width);
    }
    for (std::size_t i = 1; i < widths.size(); ++i)
        EXPECT_GE(widths[i], widths[i - 1]) << "diffusion step " << i;
    EXPECT_LE(widths.front(), 2);
    EXPECT_GT(widths.back(), widths.front() + 4);
}
