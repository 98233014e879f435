// A 3D model's material shading: a lit quad with texture coordinates drawn by the engine, five
// probes per case compared with the shading models and maps worked out here on the CPU.
#include "GlarnRenderFixture.h"
#include "Model3DCubeFile.h"
#include "ShadingMath.h"

#include "engines/glarn/view/GlarnCamera.h"
#include "engines/ledra/layers/LightLayer.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include <QImage>

#include <cmath>
#include <functional>

using namespace zdtest::glarn;
using kesp::glarn::GlarnCamera;
namespace ledra = kesp::ledra;
using Material = ledra::Model3DMaterial;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr float kHalf = 100.0f; // the quad's half side
constexpr double kPi = 3.14159265358979323846;

double Max3(const Vec& a) { return std::max(a.x, std::max(a.y, a.z)); }

const Vec kLight{120, 80, 300};
const Vec white{1, 1, 1};
Vec Eye() { return {0, 0, GlarnCamera::DefaultZoom(kHeight)}; }

/// Writes a glTF square of half side `kHalf` in the plane z = 0, normals +z, with texture
/// coordinates across it (the picture's top-left corner at the top-left vertex), one material
/// "Skin" and one node.
bool WriteQuadFile(const QString& path)
{
    const float h = kHalf;
    const float positions[] = {-h, -h, 0, h, -h, 0, h, h, 0, -h, h, 0};
    const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const float uvs[] = {0, 1, 1, 1, 1, 0, 0, 0}; // v runs down the picture
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    QByteArray bytes(reinterpret_cast<const char*>(positions), sizeof(positions));
    bytes.append(reinterpret_cast<const char*>(normals), sizeof(normals));
    bytes.append(reinterpret_cast<const char*>(uvs), sizeof(uvs));
    bytes.append(reinterpret_cast<const char*>(indices), sizeof(indices));
    const QString json = QString(R"({
  "asset": {"version": "2.0"},
  "scene": 0,
  "scenes": [{"nodes": [0]}],
  "nodes": [{"name": "Quad", "mesh": 0}],
  "materials": [{"name": "Skin", "pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.5, 0.5, 1], "metallicFactor": 0}}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3, "material": 0}]}],
  "buffers": [{"byteLength": %1, "uri": "data:application/octet-stream;base64,%2"}],
  "bufferViews": [
    {"buffer": 0, "byteOffset": 0, "byteLength": 48},
    {"buffer": 0, "byteOffset": 48, "byteLength": 48},
    {"buffer": 0, "byteOffset": 96, "byteLength": 32},
    {"buffer": 0, "byteOffset": 128, "byteLength": 12}
  ],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3", "min": [-%3, -%3, 0], "max": [%3, %3, 0]},
    {"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC3"},
    {"bufferView": 2, "componentType": 5126, "count": 4, "type": "VEC2"},
    {"bufferView": 3, "componentType": 5123, "count": 6, "type": "SCALAR"}
  ]
})")
                             .arg(bytes.size())
                             .arg(QString::fromLatin1(bytes.toBase64()))
                             .arg(double(h));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(json.toUtf8()) > 0;
}

/// A 64 x 64 picture of four quadrants (top-left, top-right, bottom-left, bottom-right), straight
/// RGBA 0 to 255.
using Rgba = std::array<int, 4>;
QImage Quadrants(const Rgba& tl, const Rgba& tr, const Rgba& bl, const Rgba& br)
{
    QImage image(64, 64, QImage::Format_RGBA8888);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const Rgba& c = y < 32 ? (x < 32 ? tl : tr) : (x < 32 ? bl : br);
            image.setPixelColor(x, y, QColor(c[0], c[1], c[2], c[3]));
        }
    }
    return image;
}

/// The quadrant texel a quad point (x, y) reads.
Rgba QuadrantAt(const Rgba& tl, const Rgba& tr, const Rgba& bl, const Rgba& br, double x, double y)
{
    return y > 0 ? (x < 0 ? tl : tr) : (x < 0 ? bl : br);
}
Vec Colour(const Rgba& c) { return {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0}; }

// The probes: well inside each quadrant, and one more in the top-right.
const std::array<std::array<double, 2>, 5> kProbes{{{-50, 50}, {50, 50}, {-50, -50}, {50, -50}, {70, 25}}};

double Schlick(double f0, double vh) { return f0 + (1 - f0) * std::pow(1 - vh, 5); }
Vec Schlick(const Vec& f0, double vh) { return {Schlick(f0.x, vh), Schlick(f0.y, vh), Schlick(f0.z, vh)}; }
double Ggx(double nh, double a)
{
    const double d = nh * nh * (a * a - 1) + 1;
    return a * a / (kPi * d * d);
}
double Smith(double nl, double nv, double a)
{
    const double a2 = a * a;
    return 0.5 / (nl * std::sqrt(nv * nv * (1 - a2) + a2) + nv * std::sqrt(nl * nl * (1 - a2) + a2));
}

/// What a case sets on the material and what the test expects: the straight lit colour at a
/// quad point with normal n, or nothing drawn (alpha 0 there).
struct Expected {
    Vec colour;
    double alpha = 1;
};
struct Case {
    const char* what;
    std::function<void(Material&, const zdtest::TempFolder&)> set;
    std::function<Expected(double x, double y, const Vec& p, const Vec& n, const Vec& l, const Vec& v)> shade;
};

/// Writes a picture into the case's folder and names it in the slot.
void Map(Material& material, const zdtest::TempFolder& folder, Material::TextureMap slot, const QImage& image,
         const char* name)
{
    const QString path = folder.Path(name);
    ASSERT_TRUE(image.save(path, "PNG"));
    material.SetTextureMapFilename(slot, path.toStdWString());
}

const Rgba kTl{230, 40, 40, 255}, kTr{40, 200, 60, 255}, kBl{50, 70, 220, 255}, kBr{220, 210, 60, 255};

Vec Diffuse(double x, double y) { return Colour(QuadrantAt(kTl, kTr, kBl, kBr, x, y)); }

/// A probe of the rendered quad: its quad point, that point in the world and its pixel.
struct QuadProbe {
    double x = 0, y = 0;
    Vec p;
    int px = 0, py = 0;
};

/// Renders the quad of `WriteQuadFile` with the material `set` makes, lit by a white point light
/// at `kLight`, seen by the shot's default camera; `prepare` (when given) changes the fixture and
/// the model layer first. `probes` receives where `kProbes` fall.
Picture RenderLitQuad(const zdtest::TempFolder& folder,
                      const std::function<void(Material&, const zdtest::TempFolder&)>& set,
                      const std::function<void(RenderFixture&, ledra::Model3DLayer&)>& prepare,
                      std::vector<QuadProbe>& probes)
{
    const QString path = folder.Path("quad.gltf");
    EXPECT_TRUE(WriteQuadFile(path));
    RenderFixture f(kWidth, kHeight);
    auto asset = ledra::Model3DAsset::Create(path.toStdWString());
    auto material = Material::Create(L"Skin");
    set(*material, folder);
    asset->AppendMaterial(material);
    f.project->Assets().All().PushBack(asset);
    auto layer = zdtest::CubeLayer(asset);
    layer->SetParentCompositionID(f.composition->ID());
    f.composition->Layers().Insert(0, layer);
    auto light = ledra::LightLayer::Create(L"Lamp", ledra::LightType_Point, 0, 100);
    light->Properties()->SetStaticValue(
        "position", ledra::PropertyValue(Point3{float(kLight.x), float(kLight.y), float(kLight.z)}));
    light->SetParentCompositionID(f.composition->ID());
    f.composition->Layers().Insert(0, light);
    if (prepare)
        prepare(f, *layer);
    Picture picture = f.Render();

    const auto camera = zdtest::glarn::DefaultCameraViewOf(*layer, f.project, kWidth, kHeight);
    const auto& clip = camera.view;
    const auto& world = camera.world;
    probes.clear();
    for (const auto& probe : kProbes) {
        QuadProbe q;
        q.x = probe[0];
        q.y = probe[1];
        q.p = {world(0, 0) * probe[0] + world(0, 1) * probe[1] + world(0, 3),
               world(1, 0) * probe[0] + world(1, 1) * probe[1] + world(1, 3),
               world(2, 0) * probe[0] + world(2, 1) * probe[1] + world(2, 3)};
        const auto [px, py] = PixelOf(clip, q.p, kWidth, kHeight);
        q.px = px;
        q.py = py;
        probes.push_back(q);
    }
    return picture;
}

/// The premultiplied pixel of an expected straight colour, each channel clamped to 0..1.
std::array<float, 4> Premultiplied(const Expected& e)
{
    const auto clamp01 = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
    const float a = static_cast<float>(e.alpha);
    return {clamp01(e.colour.x) * a, clamp01(e.colour.y) * a, clamp01(e.colour.z) * a, 1};
}

} // namespace

// Each illumination model and map: the quad faces the eye, a white point light stands up and to
// the right; each probe's pixel against the model's formula worked out at that point here.
TEST(GlarnModelShading, EachModelAndMapShadesTheQuadAsItsFormulaSays)
{
    const std::vector<Case> cases = {
        {"Phong with a diffuse map, a specular colour and an emissive colour",
         [](Material& m, const zdtest::TempFolder& folder) {
             m.SetDiffuseColor(ledra::KespColor(1, 1, 1, 1, false));
             m.SetSpecularColor(ledra::KespColor(0.3f, 0.3f, 0.2f, 1, false));
             m.SetEmissiveColor(ledra::KespColor(0.05f, 0.02f, 0.0f, 1, false));
             m.SetShininess(8);
             Map(m, folder, Material::Diffuse, Quadrants(kTl, kTr, kBl, kBr), "diffuse.png");
         },
         [](double x, double y, const Vec&, const Vec& n, const Vec& l, const Vec& v) {
             const Vec h = Unit(l + v);
             return Expected{Vec{0.05, 0.02, 0} + Diffuse(x, y) * Dot(n, l)
                             + Vec{0.3, 0.3, 0.2} * std::pow(Dot(n, h), 8.0)};
         }},
        {"Phong without a specular colour: no highlight",
         [](Material& m, const zdtest::TempFolder&) {
             m.SetDiffuseColor(ledra::KespColor(0.7f, 0.5f, 0.25f, 1, false));
             m.SetSpecularColor(ledra::KespColor(0, 0, 0, 1, false));
             m.SetShininess(8);
         },
         [](double, double, const Vec&, const Vec& n, const Vec& l, const Vec&) {
             return Expected{Vec{0.7, 0.5, 0.25} * Dot(n, l)};
         }},
        {"Cook-Torrance",
         [](Material& m, const zdtest::TempFolder&) {
             m.SetIlluminationModel(ledra::IlluminationType_CookTorrance);
             m.SetDiffuseColor(ledra::KespColor(0.6f, 0.4f, 0.3f, 1, false));
             m.SetCookTorranceSpecularReflectance(40);
             m.SetCookTorranceRoughness(30);
             m.SetCookTorranceFresnel({0.9f, 0.6f, 0.3f});
         },
         [](double, double, const Vec&, const Vec& n, const Vec& l, const Vec& v) {
             const Vec h = Unit(l + v);
             const double nl = Dot(n, l), nv = Dot(n, v), nh = Dot(n, h), vh = Dot(v, h);
             const double m2 = 0.3 * 0.3;
             const double d = std::exp((nh * nh - 1) / (m2 * nh * nh)) / (kPi * m2 * std::pow(nh, 4));
             const double g = std::min(1.0, std::min(2 * nh * nv / vh, 2 * nh * nl / vh));
             const Vec f = Schlick(Vec{0.9, 0.6, 0.3}, vh);
             return Expected{(Vec{0.6, 0.4, 0.3} * (0.6 * nl)) + f * (0.4 * kPi * d * g / (4 * nv))};
         }},
        {"metallic-roughness with metallic, roughness and clear-coat strengths and a metallic map",
         [](Material& m, const zdtest::TempFolder& folder) {
             m.SetIlluminationModel(ledra::IlluminationType_MetallicRoughness);
             m.SetDiffuseColor(ledra::KespColor(0.8f, 0.5f, 0.2f, 1, false));
             m.SetMRMetallicFactor(100);
             m.SetMRRoughnessFactor(50);
             m.SetMRClearCoatFactor(50);
             m.SetMRClearCoatRoughnessFactor(20);
             // Metallic in blue: the left half none, the right half all.
             Map(m, folder, Material::Metallic,
                 Quadrants({0, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 255}, {0, 0, 255, 255}), "metallic.png");
         },
         [](double x, double, const Vec&, const Vec& n, const Vec& l, const Vec& v) {
             const double metallic = x < 0 ? 0.0 : 1.0;
             const Vec c{0.8, 0.5, 0.2};
             const Vec h = Unit(l + v);
             const double nl = Dot(n, l), nv = Dot(n, v), nh = Dot(n, h), vh = Dot(v, h);
             const Vec f0 = Vec{0.04, 0.04, 0.04} * (1 - metallic) + c * metallic;
             const Vec f = Schlick(f0, vh);
             const double a = 0.25;
             const Vec base = ((white - f) * c * (1 - metallic) + f * (kPi * Ggx(nh, a) * Smith(nl, nv, a))) * nl;
             const double fc = Schlick(0.04, vh);
             const double ac = 0.04;
             return Expected{base * (1 - 0.5 * fc) + white * (0.5 * nl * kPi * fc * Ggx(nh, ac) * Smith(nl, nv, ac))};
         }},
        {"specular-glossiness with a glossiness map",
         [](Material& m, const zdtest::TempFolder& folder) {
             m.SetIlluminationModel(ledra::IlluminationType_SpecularGlossiness);
             m.SetDiffuseColor(ledra::KespColor(0.5f, 0.6f, 0.7f, 1, false));
             m.SetSpecularColor(ledra::KespColor(0.3f, 0.2f, 0.1f, 1, false));
             m.SetSGGlossinessFactor(80);
             // Glossiness in red: the top half full, the bottom half half.
             Map(m, folder, Material::SG_Glossiness,
                 Quadrants({255, 0, 0, 255}, {255, 0, 0, 255}, {128, 0, 0, 255}, {128, 0, 0, 255}), "gloss.png");
         },
         [](double, double y, const Vec&, const Vec& n, const Vec& l, const Vec& v) {
             const Vec s{0.3, 0.2, 0.1};
             const double gloss = 0.8 * (y > 0 ? 1.0 : 128.0 / 255.0);
             const double a = (1 - gloss) * (1 - gloss);
             const Vec h = Unit(l + v);
             const double nl = Dot(n, l), nv = Dot(n, v), nh = Dot(n, h), vh = Dot(v, h);
             const Vec f = Schlick(s, vh);
             return Expected{(Vec{0.5, 0.6, 0.7} * (1 - Max3(s)) + f * (kPi * Ggx(nh, a) * Smith(nl, nv, a))) * nl};
         }},
        {"Phong with a normal map tilting each quadrant",
         [](Material& m, const zdtest::TempFolder& folder) {
             m.SetDiffuseColor(ledra::KespColor(0.9f, 0.9f, 0.9f, 1, false));
             Map(m, folder, Material::Normal,
                 Quadrants({128, 128, 255, 255}, {200, 128, 200, 255}, {128, 60, 220, 255}, {60, 200, 200, 255}),
                 "normal.png");
         },
         [](double x, double y, const Vec&, const Vec&, const Vec& l, const Vec&) {
             const Rgba t =
                 QuadrantAt({128, 128, 255, 255}, {200, 128, 200, 255}, {128, 60, 220, 255}, {60, 200, 200, 255}, x, y);
             const Vec n = Unit(Colour(t) * 2.0 - white);
             return Expected{Vec{0.9, 0.9, 0.9} * std::max(0.0, Dot(n, l))};
         }},
        {"Phong with a bump map rising along u",
         [](Material& m, const zdtest::TempFolder& folder) {
             m.SetDiffuseColor(ledra::KespColor(0.9f, 0.9f, 0.9f, 1, false));
             m.SetMaxBumpDepth(0.5f);
             QImage ramp(64, 64, QImage::Format_RGBA8888);
             for (int y = 0; y < 64; ++y)
                 for (int x = 0; x < 64; ++x)
                     ramp.setPixelColor(x, y, QColor(x * 4, 0, 0, 255));
             Map(m, folder, Material::Bump, ramp, "bump.png");
         },
         [](double, double, const Vec&, const Vec&, const Vec& l, const Vec&) {
             // 4 / 255 a texel, 64 texels across the picture.
             const double slope = 0.5 * 4.0 / 255.0 * 64.0;
             const Vec n = Unit(Vec{-slope, 0, 1});
             return Expected{Vec{0.9, 0.9, 0.9} * std::max(0.0, Dot(n, l))};
         }},
        {"masked by the diffuse map's alpha at the cut-off",
         [](Material& m, const zdtest::TempFolder& folder) {
             m.SetDiffuseColor(ledra::KespColor(1, 1, 1, 1, false));
             m.SetAlphaMode(Material::Mask);
             m.SetAlphaCutOff(50);
             Map(m, folder, Material::Diffuse,
                 Quadrants({255, 255, 255, 102}, {255, 255, 255, 204}, {255, 255, 255, 153}, {255, 255, 255, 102}),
                 "mask.png");
         },
         [](double x, double y, const Vec&, const Vec& n, const Vec& l, const Vec&) {
             const int a = QuadrantAt({0, 0, 0, 102}, {0, 0, 0, 204}, {0, 0, 0, 153}, {0, 0, 0, 102}, x, y)[3];
             if (a < 128)
                 return Expected{{0, 0, 0}, 0};
             return Expected{Vec{1, 1, 1} * Dot(n, l)};
         }},
        {"blended by opacity and the diffuse map's alpha",
         [](Material& m, const zdtest::TempFolder& folder) {
             m.SetDiffuseColor(ledra::KespColor(1, 1, 1, 1, false));
             m.SetAlphaMode(Material::Blend);
             m.SetOpacity(50);
             Map(m, folder, Material::Diffuse,
                 Quadrants({255, 255, 255, 255}, {255, 255, 255, 204}, {255, 255, 255, 153}, {255, 255, 255, 102}),
                 "blend.png");
         },
         [](double x, double y, const Vec&, const Vec& n, const Vec& l, const Vec&) {
             const int a = QuadrantAt({0, 0, 0, 255}, {0, 0, 0, 204}, {0, 0, 0, 153}, {0, 0, 0, 102}, x, y)[3];
             return Expected{Vec{1, 1, 1} * Dot(n, l), 0.5 * a / 255.0};
         }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zdtest::TempFolder folder;
        std::vector<QuadProbe> probes;
        const Picture picture = RenderLitQuad(folder, c.set, {}, probes);
        ASSERT_TRUE(picture.delivered);
        for (const QuadProbe& probe : probes) {
            const Expected e =
                c.shade(probe.x, probe.y, probe.p, Vec{0, 0, 1}, Unit(kLight - probe.p), Unit(Eye() - probe.p));
            EXPECT_TRUE(PixelNear(picture, probe.px, probe.py, Premultiplied(e), 3.0f / 255.0f))
                << "probe (" << probe.x << ", " << probe.y << ")";
        }
    }
}

namespace {

/// A 64 x 32 picture of directions whose colour changes everywhere and wraps round across:
/// red and blue turn with the longitude, green rises down the rows.
QImage EnvironmentPicture()
{
    QImage image(64, 32, QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double u = (x + 0.5) / image.width();
            const double t = (y + 0.5) / image.height();
            image.setPixelColor(x, y,
                                QColor(int(std::lround(128 + 100 * std::cos(2 * kPi * u))),
                                       int(std::lround(30 + 200 * t)),
                                       int(std::lround(128 + 100 * std::sin(2 * kPi * u))), 255));
        }
    }
    return image;
}

/// The picture read at (u, t) (t down the rows) as a linear filter does: wrapping round across,
/// held at the top and bottom rows.
Vec Sample(const QImage& image, double u, double t)
{
    const int w = image.width(), h = image.height();
    const double x = u * w - 0.5, y = t * h - 0.5;
    const double x0 = std::floor(x), y0 = std::floor(y);
    const double fx = x - x0, fy = y - y0;
    const auto texel = [&](double tx, double ty) {
        const int ix = ((int(tx) % w) + w) % w;
        const int iy = std::clamp(int(ty), 0, h - 1);
        const QColor c = image.pixelColor(ix, iy);
        return Vec{c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0};
    };
    return (texel(x0, y0) * (1 - fx) + texel(x0 + 1, y0) * fx) * (1 - fy)
        + (texel(x0, y0 + 1) * (1 - fx) + texel(x0 + 1, y0 + 1) * fx) * fy;
}

/// The environment seen along the unit direction d: a longitude-latitude picture centred on +z,
/// or a planar one across x and y.
Vec Environment(const QImage& image, const Vec& d, bool spherical)
{
    if (spherical)
        return Sample(image, 0.5 + std::atan2(d.x, d.z) / (2 * kPi), std::acos(std::clamp(d.y, -1.0, 1.0)) / kPi);
    return Sample(image, 0.5 + 0.5 * d.x, 0.5 - 0.5 * d.y);
}

Vec Reflect(const Vec& i, const Vec& n) { return i - n * (2 * Dot(n, i)); }

/// Snell's law for the unit ray i meeting the unit normal n, eta the ratio of the indices; none
/// (zero) past the critical angle.
Vec Refract(const Vec& i, const Vec& n, double eta)
{
    const double ni = Dot(n, i);
    const double k = 1 - eta * eta * (1 - ni * ni);
    if (k < 0)
        return {0, 0, 0};
    return i * eta - n * (eta * ni + std::sqrt(k));
}

// Normals tilted a different way in each quadrant, so that each probe looks along its own
// direction.
const Rgba kNl{128, 128, 255, 255}, kNr{200, 128, 200, 255}, kNbl{128, 60, 220, 255}, kNbr{60, 200, 200, 255};

Vec TiltedNormal(double x, double y) { return Unit(Colour(QuadrantAt(kNl, kNr, kNbl, kNbr, x, y)) * 2.0 - white); }

} // namespace

// The layer's default environment map mirrored in and seen through the quad's material: each
// probe against the lit colour and the picture read along the reflected or refracted ray
// worked out here; without the map, with another environment choice, with the reflections
// switch off or with the picture missing the quad is only lit.
TEST(GlarnModelShading, TheDefaultEnvironmentMapIsReflectedAndRefractedAsTheMaterialSays)
{
    const QImage picture = EnvironmentPicture();
    struct EnvironmentCase {
        const char* what;
        float reflectivity, refraction, index;
        ledra::ReflectionType mode;
        int mapType;
        bool switchOn;
        bool pictureThere;
        bool drawn; // whether the environment takes part
    };
    const EnvironmentCase cases[] = {
        {"spherical reflection", 60, 0, 1, ledra::ReflectionType_Spherical, 1003, true, true, true},
        {"planar reflection", 60, 0, 1, ledra::ReflectionType_Planar, 1003, true, true, true},
        {"spherical refraction", 0, 70, 1.5f, ledra::ReflectionType_Spherical, 1003, true, true, true},
        {"planar refraction with a reflection", 30, 50, 1.3f, ledra::ReflectionType_Planar, 1003, true, true, true},
        {"no environment on the layer", 60, 70, 1.5f, ledra::ReflectionType_Spherical, 1000, true, true, false},
        {"reflections switched off", 60, 70, 1.5f, ledra::ReflectionType_Spherical, 1003, false, true, false},
        {"the picture missing", 60, 70, 1.5f, ledra::ReflectionType_Spherical, 1003, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zdtest::TempFolder folder;
        const QString environment = folder.Path("sky.png");
        if (c.pictureThere) {
            ASSERT_TRUE(picture.save(environment, "PNG"));
        }
        const auto set = [&](Material& m, const zdtest::TempFolder& f) {
            m.SetDiffuseColor(ledra::KespColor(0.3f, 0.3f, 0.3f, 1, false));
            m.SetSpecularReflectivity(c.reflectivity);
            m.SetRefractionAmount(c.refraction);
            m.SetRefractionIndex(c.index);
            m.SetReflectionMode(c.mode);
            Map(m, f, Material::Normal, Quadrants(kNl, kNr, kNbl, kNbr), "normal.png");
        };
        const auto prepare = [&](RenderFixture& f, ledra::Model3DLayer& layer) {
            f.engine->SetDefaultEnvironmentMap(environment.toStdWString());
            f.reflectionsSwitch = c.switchOn;
            layer.Properties()->SetStaticValue("environmentMapType", ledra::PropertyValue(c.mapType));
        };
        std::vector<QuadProbe> probes;
        const Picture drawn = RenderLitQuad(folder, set, prepare, probes);
        ASSERT_TRUE(drawn.delivered);
        for (const QuadProbe& probe : probes) {
            const Vec n = TiltedNormal(probe.x, probe.y);
            const Vec v = Unit(Eye() - probe.p);
            Vec colour = Vec{0.3, 0.3, 0.3} * std::max(0.0, Dot(n, Unit(kLight - probe.p)));
            if (c.drawn) {
                const bool spherical = c.mode == ledra::ReflectionType_Spherical;
                const Vec through = Refract(v * -1.0, n, 1.0 / c.index);
                if (c.refraction > 0 && Dot(through, through) > 0)
                    colour = colour * (1 - c.refraction / 100.0)
                        + Environment(picture, Unit(through), spherical) * (c.refraction / 100.0);
                colour = colour + Environment(picture, Reflect(v * -1.0, n), spherical) * (c.reflectivity / 100.0);
            }
            EXPECT_TRUE(PixelNear(drawn, probe.px, probe.py, Premultiplied(Expected{colour}), 3.0f / 255.0f))
                << "probe (" << probe.x << ", " << probe.y << ")";
        }
    }
}

// Ambient light comes back in a Phong or Cook-Torrance material's ambient colour and in the
// diffuse colour of the other models; the diffuse reflectivity weighs the diffuse colour's share
// of every light in every model. An ambient light of (0.5, 0.4, 0.3) at 80% stands beside the
// point light; each probe against the model's formula with those terms worked out here.
TEST(GlarnModelShading, AmbientColourAndDiffuseReflectivityAsTheMaterialSays)
{
    const Vec ambientLight = Vec{0.5, 0.4, 0.3} * 0.8;
    const std::vector<Case> cases = {
        {"Phong with an ambient colour and half the diffuse reflectivity",
         [](Material& m, const zdtest::TempFolder&) {
             m.SetDiffuseColor(ledra::KespColor(0.8f, 0.6f, 0.4f, 1, false));
             m.SetAmbientColor(ledra::KespColor(0.2f, 0.5f, 0.9f, 1, false));
             m.SetSpecularColor(ledra::KespColor(0.2f, 0.2f, 0.2f, 1, false));
             m.SetShininess(16);
             m.SetDiffuseReflectivity(50);
         },
         [ambientLight](double, double, const Vec&, const Vec& n, const Vec& l, const Vec& v) {
             const Vec h = Unit(l + v);
             return Expected{ambientLight * Vec{0.2, 0.5, 0.9} + Vec{0.8, 0.6, 0.4} * (0.5 * Dot(n, l))
                             + Vec{0.2, 0.2, 0.2} * std::pow(Dot(n, h), 16.0)};
         }},
        {"Phong with a black ambient colour takes no ambient light",
         [](Material& m, const zdtest::TempFolder&) {
             m.SetDiffuseColor(ledra::KespColor(0.7f, 0.7f, 0.7f, 1, false));
         },
         [](double, double, const Vec&, const Vec& n, const Vec& l, const Vec&) {
             return Expected{Vec{0.7, 0.7, 0.7} * Dot(n, l)};
         }},
        {"Phong with a diffuse map: the ambient colour is not the map's",
         [](Material& m, const zdtest::TempFolder& folder) {
             m.SetDiffuseColor(ledra::KespColor(1, 1, 1, 1, false));
             m.SetAmbientColor(ledra::KespColor(0.3f, 0.3f, 0.3f, 1, false));
             m.SetDiffuseReflectivity(75);
             Map(m, folder, Material::Diffuse, Quadrants(kTl, kTr, kBl, kBr), "diffuse.png");
         },
         [ambientLight](double x, double y, const Vec&, const Vec& n, const Vec& l, const Vec&) {
             return Expected{ambientLight * 0.3 + Diffuse(x, y) * (0.75 * Dot(n, l))};
         }},
        {"Cook-Torrance with an ambient colour and a quarter of the diffuse reflectivity",
         [](Material& m, const zdtest::TempFolder&) {
             m.SetIlluminationModel(ledra::IlluminationType_CookTorrance);
             m.SetDiffuseColor(ledra::KespColor(0.6f, 0.4f, 0.3f, 1, false));
             m.SetAmbientColor(ledra::KespColor(0.4f, 0.1f, 0.6f, 1, false));
             m.SetDiffuseReflectivity(25);
             m.SetCookTorranceSpecularReflectance(40);
             m.SetCookTorranceRoughness(30);
             m.SetCookTorranceFresnel({0.9f, 0.6f, 0.3f});
         },
         [ambientLight](double, double, const Vec&, const Vec& n, const Vec& l, const Vec& v) {
             const Vec h = Unit(l + v);
             const double nl = Dot(n, l), nv = Dot(n, v), nh = Dot(n, h), vh = Dot(v, h);
             const double m2 = 0.3 * 0.3;
             const double d = std::exp((nh * nh - 1) / (m2 * nh * nh)) / (kPi * m2 * std::pow(nh, 4));
             const double g = std::min(1.0, std::min(2 * nh * nv / vh, 2 * nh * nl / vh));
             const Vec f = Schlick(Vec{0.9, 0.6, 0.3}, vh);
             return Expected{ambientLight * Vec{0.4, 0.1, 0.6} + Vec{0.6, 0.4, 0.3} * (0.6 * 0.25 * nl)
                             + f * (0.4 * kPi * d * g / (4 * nv))};
         }},
        {"metallic-roughness: ambient light in the diffuse colour, both weighed by the reflectivity",
         [](Material& m, const zdtest::TempFolder&) {
             m.SetIlluminationModel(ledra::IlluminationType_MetallicRoughness);
             m.SetDiffuseColor(ledra::KespColor(0.8f, 0.5f, 0.2f, 1, false));
             m.SetAmbientColor(ledra::KespColor(1, 1, 1, 1, false)); // not this model's
             m.SetMRMetallicFactor(0);
             m.SetMRRoughnessFactor(60);
             m.SetDiffuseReflectivity(40);
         },
         [ambientLight](double, double, const Vec&, const Vec& n, const Vec& l, const Vec& v) {
             const Vec c{0.8, 0.5, 0.2};
             const Vec h = Unit(l + v);
             const double nl = Dot(n, l), nv = Dot(n, v), nh = Dot(n, h), vh = Dot(v, h);
             const Vec f = Schlick(Vec{0.04, 0.04, 0.04}, vh);
             const double a = 0.36;
             return Expected{ambientLight * c * 0.4
                             + ((white - f) * c * 0.4 + f * (kPi * Ggx(nh, a) * Smith(nl, nv, a))) * nl};
         }},
        {"specular-glossiness: the reflectivity weighs the diffuse colour",
         [](Material& m, const zdtest::TempFolder&) {
             m.SetIlluminationModel(ledra::IlluminationType_SpecularGlossiness);
             m.SetDiffuseColor(ledra::KespColor(0.5f, 0.6f, 0.7f, 1, false));
             m.SetAmbientColor(ledra::KespColor(0, 0, 0, 1, false)); // not this model's
             m.SetSpecularColor(ledra::KespColor(0.3f, 0.2f, 0.1f, 1, false));
             m.SetSGGlossinessFactor(50);
             m.SetDiffuseReflectivity(60);
         },
         [ambientLight](double, double, const Vec&, const Vec& n, const Vec& l, const Vec& v) {
             const Vec s{0.3, 0.2, 0.1};
             const Vec c = Vec{0.5, 0.6, 0.7} * 0.6;
             const double a = 0.25;
             const Vec h = Unit(l + v);
             const double nl = Dot(n, l), nv = Dot(n, v), nh = Dot(n, h), vh = Dot(v, h);
             const Vec f = Schlick(s, vh);
             return Expected{ambientLight * c + (c * (1 - Max3(s)) + f * (kPi * Ggx(nh, a) * Smith(nl, nv, a))) * nl};
         }},
    };
    const auto addAmbientLight = [](RenderFixture& f, ledra::Model3DLayer&) {
        auto light = ledra::LightLayer::Create(L"Fill", ledra::LightType_Ambient, 0, 100);
        light->Properties()->SetStaticValue("color",
                                            ledra::PropertyValue(ledra::KespColor(0.5f, 0.4f, 0.3f, 1, false)));
        light->Properties()->SetStaticValue("intensity", ledra::PropertyValue(80.0f));
        light->SetParentCompositionID(f.composition->ID());
        f.composition->Layers().Insert(0, light);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zdtest::TempFolder folder;
        std::vector<QuadProbe> probes;
        const Picture picture = RenderLitQuad(folder, c.set, addAmbientLight, probes);
        ASSERT_TRUE(picture.delivered);
        for (const QuadProbe& probe : probes) {
            const Expected e =
                c.shade(probe.x, probe.y, probe.p, Vec{0, 0, 1}, Unit(kLight - probe.p), Unit(Eye() - probe.p));
            EXPECT_TRUE(PixelNear(picture, probe.px, probe.py, Premultiplied(e), 3.0f / 255.0f))
                << "probe (" << probe.x << ", " << probe.y << ")";
        }
    }
}

// "Use Layer": the quad mirrors the picture of the layer its "environmentMapLayerID" names, an
// asset or text layer of the shot, shown or not; each probe against the lit colour and that
// picture read along the reflected ray worked out here. A layer of one colour is mirrored as that
// colour every way; naming no layer, a layer of another kind or the model itself, or the
// reflections switch off, leaves the quad only lit.
TEST(GlarnModelShading, TheNamedLayersPictureIsReflectedAsTheMaterialSays)
{
    const QImage picture = EnvironmentPicture();
    enum class Named { Image, Plane, Light, Itself, Nothing };
    struct LayerCase {
        const char* what;
        Named named;
        ledra::ReflectionType mode;
        bool switchOn;
    };
    const LayerCase cases[] = {
        {"a hidden picture, spherical", Named::Image, ledra::ReflectionType_Spherical, true},
        {"a hidden picture, planar", Named::Image, ledra::ReflectionType_Planar, true},
        {"a hidden plane of one colour", Named::Plane, ledra::ReflectionType_Spherical, true},
        {"a light layer", Named::Light, ledra::ReflectionType_Spherical, true},
        {"the model itself", Named::Itself, ledra::ReflectionType_Spherical, true},
        {"no layer", Named::Nothing, ledra::ReflectionType_Spherical, true},
        {"reflections switched off", Named::Image, ledra::ReflectionType_Spherical, false},
    };
    const Vec planeColour{0.2, 0.6, 0.4};
    constexpr double kReflectivity = 0.6;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zdtest::TempFolder folder;
        const QString path = folder.Path("room.png");
        ASSERT_TRUE(picture.save(path, "PNG"));
        const auto set = [&](Material& m, const zdtest::TempFolder& f) {
            m.SetDiffuseColor(ledra::KespColor(0.3f, 0.3f, 0.3f, 1, false));
            m.SetSpecularReflectivity(float(kReflectivity * 100));
            m.SetReflectionMode(c.mode);
            Map(m, f, Material::Normal, Quadrants(kNl, kNr, kNbl, kNbr), "normal.png");
        };
        const auto prepare = [&](RenderFixture& f, ledra::Model3DLayer& layer) {
            f.reflectionsSwitch = c.switchOn;
            qvtl::QvID named = qvtl::QvID::Generate();
            if (c.named == Named::Image || c.named == Named::Plane) {
                const auto shown = c.named == Named::Image
                    ? f.AddLayer(ledra::ImageAsset::Create(path.toStdWString()))
                    : f.AddPlane({float(planeColour.x), float(planeColour.y), float(planeColour.z), 1}, 40, 30);
                shown->SetVisible(false);
                named = shown->ID();
            } else if (c.named == Named::Light) {
                named = f.composition->Layers().At(0)->ID(); // the lamp
            } else if (c.named == Named::Itself) {
                named = layer.ID();
            }
            layer.Properties()->SetStaticValue("environmentMapType", ledra::PropertyValue(1002));
            layer.Properties()->SetStaticValue("environmentMapLayerID", ledra::PropertyValue(named));
        };
        std::vector<QuadProbe> probes;
        const Picture drawn = RenderLitQuad(folder, set, prepare, probes);
        ASSERT_TRUE(drawn.delivered);
        for (const QuadProbe& probe : probes) {
            const Vec n = TiltedNormal(probe.x, probe.y);
            const Vec v = Unit(Eye() - probe.p);
            Vec colour = Vec{0.3, 0.3, 0.3} * std::max(0.0, Dot(n, Unit(kLight - probe.p)));
            if (c.switchOn && c.named == Named::Image)
                colour = colour
                    + Environment(picture, Reflect(v * -1.0, n), c.mode == ledra::ReflectionType_Spherical)
                        * kReflectivity;
            else if (c.switchOn && c.named == Named::Plane)
                colour = colour + planeColour * kReflectivity;
            EXPECT_TRUE(PixelNear(drawn, probe.px, probe.py, Premultiplied(Expected{colour}), 3.0f / 255.0f))
                << "probe (" << probe.x << ", " << probe.y << ")";
        }
    }
}

namespace {

/// A picture of the shot's size whose colour changes smoothly everywhere: red across, green
/// down, blue along the diagonal.
QImage ShotPicture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGBA8888);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.setPixelColor(x, y,
                                QColor(20 + x * 200 / kWidth, 30 + y * 200 / kHeight,
                                       int(128 + 100 * std::sin(2 * kPi * (x + y) / double(kWidth + kHeight))), 255));
    return image;
}

} // namespace

// "Use Composite Shot": the quad mirrors the shot as the shot's camera sees it, drawn of the
// layers that cast reflections and without the quad itself, at the shot's size (the reflection
// map is larger); each probe against the lit colour and the shot's picture read along the
// reflected ray worked out here. The picture is the bottom layer, hidden: it is mirrored only
// while it casts reflections when hidden, and not when it casts none.
TEST(GlarnModelShading, TheShotIsReflectedAsTheMaterialSays)
{
    const QImage picture = ShotPicture();
    struct ShotCase {
        const char* what;
        bool castsReflections, castsWhenHidden;
        ledra::ReflectionType mode;
        bool reflected;
    };
    const ShotCase cases[] = {
        {"a hidden picture casting, spherical", true, true, ledra::ReflectionType_Spherical, true},
        {"a hidden picture casting, planar", true, true, ledra::ReflectionType_Planar, true},
        {"a hidden picture not casting when hidden", true, false, ledra::ReflectionType_Spherical, false},
        {"a hidden picture casting no reflections", false, true, ledra::ReflectionType_Spherical, false},
    };
    constexpr double kReflectivity = 0.6;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zdtest::TempFolder folder;
        const QString path = folder.Path("shot.png");
        ASSERT_TRUE(picture.save(path, "PNG"));
        const auto set = [&](Material& m, const zdtest::TempFolder& f) {
            m.SetDiffuseColor(ledra::KespColor(0.3f, 0.3f, 0.3f, 1, false));
            m.SetSpecularReflectivity(float(kReflectivity * 100));
            m.SetReflectionMode(c.mode);
            Map(m, f, Material::Normal, Quadrants(kNl, kNr, kNbl, kNbr), "normal.png");
        };
        const auto prepare = [&](RenderFixture& f, ledra::Model3DLayer& layer) {
            auto image = ledra::ImageAsset::Create(path.toStdWString());
            f.project->Assets().All().PushBack(image);
            auto below = ledra::AssetLayer::Create(image->ID(), L"Room", 0, 100, true, false);
            below->SetParentCompositionID(f.composition->ID());
            below->SetVisible(false);
            below->Properties()->SetStaticValue("castReflections", ledra::PropertyValue(c.castsReflections));
            below->Properties()->SetStaticValue("castReflectionsIfLayerDisabled",
                                                ledra::PropertyValue(c.castsWhenHidden));
            f.composition->Layers().PushBack(below);
            layer.Properties()->SetStaticValue("environmentMapType", ledra::PropertyValue(1001));
        };
        std::vector<QuadProbe> probes;
        const Picture drawn = RenderLitQuad(folder, set, prepare, probes);
        ASSERT_TRUE(drawn.delivered);
        for (const QuadProbe& probe : probes) {
            const Vec n = TiltedNormal(probe.x, probe.y);
            const Vec v = Unit(Eye() - probe.p);
            Vec colour = Vec{0.3, 0.3, 0.3} * std::max(0.0, Dot(n, Unit(kLight - probe.p)));
            if (c.reflected)
                colour = colour
                    + Environment(picture, Reflect(v * -1.0, n), c.mode == ledra::ReflectionType_Spherical)
                        * kReflectivity;
            EXPECT_TRUE(PixelNear(drawn, probe.px, probe.py, Premultiplied(Expected{colour}), 3.0f / 255.0f))
                << "probe (" << probe.x << ", " << probe.y << ")";
        }
    }
}
