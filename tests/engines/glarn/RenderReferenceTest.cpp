// Whole pictures at 320 x 180 against a reference worked out here, pixel by pixel, from the
// model's own formulas: a layer's content is w x h centred on its origin, placed by
// T(position) Rz(-rotation) S(scale) T(-anchor) (a positive rotation turns clockwise on screen,
// y up), 3D turns by Rx(-x) Ry(-y); the default camera sits at z = +zoom (the viewer's side)
// looking along -z with zoom = h / 2 / tan 20 degrees; layers are composited over by
// co = cs + cb (1 - as) on premultiplied colours, in linear light when the project says so.
// Each pixel's share of a layer is found by sampling it 8 x 8 times. A video layer shows its
// frame's straight colours, one frame pixel a canvas pixel where it lies unturned on whole
// pixels, its alpha weighting them like a layer's opacity. Pixels that lie wholly inside or
// outside every layer must match within two 8-bit steps, edge pixels within the smoothing's
// tolerance.
#include "GlarnRenderFixture.h"
#include "TestVideoWriter.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/layers/PointLayer.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/qvmedia/QvMediaBackend.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <functional>

using namespace zdtest::glarn;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr float kSteps = 2.0f / 255.0f;
constexpr float kEdge = 0.2f;

struct Vec3 {
    double x, y, z;
};

Vec3 TurnX(const Vec3& v, double a)
{
    return {v.x, v.y * std::cos(a) - v.z * std::sin(a), v.y * std::sin(a) + v.z * std::cos(a)};
}
Vec3 TurnY(const Vec3& v, double a)
{
    return {v.x * std::cos(a) + v.z * std::sin(a), v.y, -v.x * std::sin(a) + v.z * std::cos(a)};
}
Vec3 TurnZ(const Vec3& v, double a)
{
    return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a), v.z};
}
double Rad(double degrees) { return degrees * M_PI / 180.0; }

/// A video whose frames are all the same picture: straight RGBA bytes by column and row (row 0
/// on top), written to `path`.
struct VideoPicture {
    int width, height;
    std::function<std::array<int, 4>(int x, int y)> texel;
    QString path;
};

/// One layer of a reference scene: a flat colour w x h, or the picture of a video.
struct Plane {
    std::array<float, 4> colour;
    float width, height;
    Point3 position;
    Point3 anchor{0, 0, 0};
    float rotation = 0; // about z, degrees
    float scaleX = 100, scaleY = 100;
    float opacity = 100;
    float turnX = 0, turnY = 0; // 3D turns, degrees
    bool threeD = false;
    // An optional parent point layer: position and rotation.
    bool parented = false;
    Point3 parentPosition{0, 0, 0};
    float parentRotation = 0;
    float parentScale = 100;
    const VideoPicture* video = nullptr; // shown instead of the colour; w x h its size
    bool hidden = false; // as a clip: its track's "Visible" is off, so it draws nothing
};

/// The plane's own point (u, v) of world point `world`, or false; 2D layers only.
bool ToLocal2D(const Plane& p, double x, double y, double& u, double& v)
{
    Vec3 q{x, y, 0};
    if (p.parented) {
        q = {q.x - p.parentPosition.x, q.y - p.parentPosition.y, 0};
        q = TurnZ(q, Rad(p.parentRotation)); // undoes the clockwise turn
        q = {q.x * 100 / p.parentScale, q.y * 100 / p.parentScale, 0};
    }
    q = {q.x - p.position.x, q.y - p.position.y, 0};
    q = TurnZ(q, Rad(p.rotation));
    if (p.scaleX == 0 || p.scaleY == 0)
        return false;
    u = q.x * 100 / p.scaleX + p.anchor.x;
    v = q.y * 100 / p.scaleY + p.anchor.y;
    return true;
}

/// The same for a 3D plane seen through the default camera: the ray from the eye through the
/// point (x, y) of the z = 0 plane, met with the layer's plane.
bool ToLocal3D(const Plane& p, double x, double y, double& u, double& v)
{
    const double zoom = kHeight * 0.5 / std::tan(Rad(20));
    const auto toLocal = [&](Vec3 a, bool point) {
        if (point)
            a = {a.x - p.position.x, a.y - p.position.y, a.z - p.position.z};
        // The placement turns by Rx(-x) Ry(-y); its inverse is Ry(y) Rx(x), Rx(x) applied first.
        a = TurnX(a, Rad(p.turnX));
        a = TurnY(a, Rad(p.turnY));
        return Vec3{a.x * 100 / p.scaleX, a.y * 100 / p.scaleY, a.z};
    };
    const Vec3 eye = toLocal({0, 0, zoom}, true);
    const Vec3 dir = toLocal({x, y, -zoom}, false);
    if (std::abs(dir.z) < 1e-12)
        return false;
    const double t = -eye.z / dir.z;
    if (t <= 0)
        return false;
    u = eye.x + t * dir.x + p.anchor.x;
    v = eye.y + t * dir.y + p.anchor.y;
    return true;
}

/// The straight colour of the plane at the centre of canvas pixel (px, py), with its alpha.
std::array<float, 4> ColourAt(const Plane& p, int px, int py)
{
    if (!p.video)
        return p.colour;
    double u = 0, v = 0;
    if (!ToLocal2D(p, px - kWidth / 2.0 + 0.5, kHeight / 2.0 - py - 0.5, u, v))
        return {0, 0, 0, 0};
    const int x = std::clamp(static_cast<int>(std::floor(u + p.width / 2)), 0, p.video->width - 1);
    const int y = std::clamp(static_cast<int>(std::floor(p.height / 2 - v)), 0, p.video->height - 1);
    const auto t = p.video->texel(x, y);
    return {t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f};
}

double Coverage(const Plane& p, int px, int py)
{
    int in = 0;
    for (int sy = 0; sy < 8; ++sy) {
        for (int sx = 0; sx < 8; ++sx) {
            const double x = px - kWidth / 2.0 + (sx + 0.5) / 8.0;
            const double y = kHeight / 2.0 - py - (sy + 0.5) / 8.0;
            double u = 0, v = 0;
            const bool ok = p.threeD ? ToLocal3D(p, x, y, u, v) : ToLocal2D(p, x, y, u, v);
            in += ok && std::abs(u) <= p.width / 2 && std::abs(v) <= p.height / 2 ? 1 : 0;
        }
    }
    return in / 64.0;
}

float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float FromLinear(float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f; }

struct Scene {
    const char* name;
    std::array<float, 4> background;
    std::vector<Plane> planes; // bottom first
    int bitDepth = 1000;
    bool linear = false;
    bool sequence = false; // each plane a clip on its own track of an editing sequence, bottom first
    bool halfSize = false; // the frame requested at half the shot's width and height
};

/// The shot rendered into a request of half its width and height.
Picture RenderHalfSize(RenderFixture& f, const Scene& scene)
{
    kesp::glarn::FrameRequest request;
    request.width = kWidth / 2;
    request.height = kHeight / 2;
    request.options.backgroundColor = scene.background;
    Picture picture;
    ReadInto(request, picture);
    EXPECT_EQ(f.engine->RenderFrame(f.composition, 0, request, nullptr), 0);
    return picture;
}

/// The scene as clips of an editing sequence, one track each, read back as 8-bit colours.
Picture RenderSequence(RenderFixture& f, const Scene& scene)
{
    auto sequence = kesp::ledra::EditorSequence::Create(L"Edit", f.composition->Settings());
    int index = 0;
    for (const Plane& p : scene.planes) {
        auto solid = kesp::ledra::SolidAsset::Create(
            L"Plane", kesp::ledra::KespColor(p.colour[0], p.colour[1], p.colour[2], p.colour[3], false),
            static_cast<int>(p.width), static_cast<int>(p.height), 1.0);
        f.project->Assets().All().PushBack(solid);
        auto clip = kesp::ledra::AssetVisualObject::Create(solid);
        clip->SetFrames(0, 10);
        auto& props = *clip->Properties();
        using Point2 = qvtl::matl::QvPoint<2, float>;
        props.SetStaticValue("position", kesp::ledra::PropertyValue(Point2{p.position.x, p.position.y}));
        props.SetStaticValue("anchorPoint", kesp::ledra::PropertyValue(Point2{p.anchor.x, p.anchor.y}));
        props.SetStaticValue("rotationZ", kesp::ledra::PropertyValue(p.rotation));
        props.SetStaticValue("scale", kesp::ledra::PropertyValue(kesp::ledra::Scale3D(p.scaleX, p.scaleY, 100.0)));
        props.SetStaticValue("opacity", kesp::ledra::PropertyValue(p.opacity));
        auto track = kesp::ledra::VideoTrack::Create(L"V");
        track->SetVisible(!p.hidden);
        sequence->InsertVideoTrack(index++, track);
        track->InsertObject(clip);
    }
    kesp::glarn::FrameRequest request;
    request.width = kWidth;
    request.height = kHeight;
    request.options.backgroundColor = scene.background;
    Picture picture;
    ReadInto(request, picture);
    EXPECT_EQ(f.engine->RenderFrame(sequence, 2, request, nullptr), 0);
    return picture;
}

void CompareWithReference(const Scene& scene)
{
    SCOPED_TRACE(scene.name);
    RenderFixture f(kWidth, kHeight);
    f.project->Settings().SetUseLinearColor(scene.linear);
    for (const Plane& p : scene.sequence ? std::vector<Plane>() : scene.planes) {
        std::shared_ptr<kesp::ledra::AssetLayer> layer;
        if (p.video) {
            auto media = kesp::ledra::MediaAsset::Create(p.video->path.toStdWString());
            media->Open(std::make_shared<tso::media::QvMediaBackend>());
            ASSERT_FALSE(media->IsOffline());
            layer = f.AddLayer(media, p.position, p.opacity);
        } else {
            layer = f.AddPlane(p.colour, static_cast<int>(p.width), static_cast<int>(p.height), p.position, p.opacity);
        }
        auto& props = *layer->Properties();
        props.SetStaticValue("anchorPoint", kesp::ledra::PropertyValue(p.anchor));
        props.SetStaticValue("rotationZ", kesp::ledra::PropertyValue(p.rotation));
        props.SetStaticValue("rotationX", kesp::ledra::PropertyValue(p.turnX));
        props.SetStaticValue("rotationY", kesp::ledra::PropertyValue(p.turnY));
        props.SetStaticValue("scale", kesp::ledra::PropertyValue(kesp::ledra::Scale3D(p.scaleX, p.scaleY, 100.0)));
        if (p.threeD)
            layer->SetDimension(kesp::ledra::LayerDimensions_3DPlane);
        if (p.parented) {
            auto parent = kesp::ledra::PointLayer::Create(L"Parent", 0, 100);
            auto& pp = *parent->Properties();
            pp.SetStaticValue("position", kesp::ledra::PropertyValue(p.parentPosition));
            pp.SetStaticValue("rotationZ", kesp::ledra::PropertyValue(p.parentRotation));
            pp.SetStaticValue("scale",
                              kesp::ledra::PropertyValue(kesp::ledra::Scale3D(p.parentScale, p.parentScale, 100.0)));
            parent->SetParentCompositionID(f.composition->ID());
            f.composition->Layers().PushBack(parent);
            layer->SetParentLayerID(parent->ID());
        }
    }
    const Picture picture = scene.sequence ? RenderSequence(f, scene)
        : scene.halfSize                   ? RenderHalfSize(f, scene)
                                           : f.Render(0, scene.background, 1, scene.bitDepth);
    ASSERT_TRUE(picture.delivered);
    ASSERT_EQ(picture.width, scene.halfSize ? kWidth / 2 : kWidth);
    ASSERT_EQ(picture.height, scene.halfSize ? kHeight / 2 : kHeight);
    // Each plane's share of every pixel; a pixel is on an edge when it or a neighbour is not
    // wholly inside or outside a plane, or the two differ.
    std::vector<std::vector<double>> shares;
    for (const Plane& p : scene.planes) {
        std::vector<double> share(static_cast<std::size_t>(kWidth) * kHeight);
        for (int py = 0; py < kHeight; ++py)
            for (int px = 0; px < kWidth; ++px)
                share[static_cast<std::size_t>(py) * kWidth + px] = Coverage(p, px, py);
        shares.push_back(std::move(share));
    }
    const auto onEdge = [&](int px, int py) {
        for (const auto& share : shares) {
            const double c = share[static_cast<std::size_t>(py) * kWidth + px];
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = std::clamp(px + dx, 0, kWidth - 1);
                    const int y = std::clamp(py + dy, 0, kHeight - 1);
                    const double n = share[static_cast<std::size_t>(y) * kWidth + x];
                    if ((n > 0 && n < 1) || n != c)
                        return true;
                }
        }
        return false;
    };
    std::vector<std::array<float, 4>> expected(static_cast<std::size_t>(kWidth) * kHeight);
    std::vector<bool> edges(expected.size());
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            const auto& bg = scene.background;
            std::array<float, 4> out{bg[0] * bg[3], bg[1] * bg[3], bg[2] * bg[3], bg[3]};
            for (std::size_t k = 0; k < scene.planes.size(); ++k) {
                const Plane& p = scene.planes[k];
                const double c = p.hidden ? 0.0 : shares[k][static_cast<std::size_t>(py) * kWidth + px];
                const auto colour = c > 0 ? ColourAt(p, px, py) : p.colour;
                const float as = static_cast<float>(c) * colour[3] * p.opacity / 100.0f;
                if (as <= 0)
                    continue;
                const float ao = as + out[3] * (1 - as);
                for (int i = 0; i < 3; ++i) {
                    float cs = colour[i], cb = out[3] > 0 ? out[i] / out[3] : 0;
                    if (scene.linear) {
                        cs = ToLinear(cs);
                        cb = ToLinear(cb);
                    }
                    float co = (as * cs + out[3] * (1 - as) * cb) / ao;
                    if (scene.linear)
                        co = FromLinear(co);
                    out[i] = co * ao;
                }
                out[3] = ao;
            }
            expected[static_cast<std::size_t>(py) * kWidth + px] = out;
            edges[static_cast<std::size_t>(py) * kWidth + px] = onEdge(px, py);
        }
    }
    // A request of half the shot's size gets each 2 x 2 block's mean.
    const int step = scene.halfSize ? 2 : 1;
    int badInside = 0, badEdge = 0;
    float worstInside = 0, worstEdge = 0;
    for (int py = 0; py < picture.height; ++py) {
        for (int px = 0; px < picture.width; ++px) {
            std::array<float, 4> out{0, 0, 0, 0};
            bool edge = false;
            for (int dy = 0; dy < step; ++dy)
                for (int dx = 0; dx < step; ++dx) {
                    const std::size_t at = static_cast<std::size_t>(py * step + dy) * kWidth + px * step + dx;
                    for (int i = 0; i < 4; ++i)
                        out[i] += expected[at][i] / static_cast<float>(step * step);
                    edge = edge || edges[at];
                }
            const auto actual = picture.At(px, py);
            float diff = 0;
            for (int i = 0; i < 4; ++i)
                diff = std::max(diff, std::abs(actual[i] - out[i]));
            if (edge) {
                worstEdge = std::max(worstEdge, diff);
                badEdge += diff > kEdge ? 1 : 0;
            } else {
                worstInside = std::max(worstInside, diff);
                badInside += diff > kSteps ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(badInside, 0) << "worst difference inside or outside the layers " << worstInside * 255 << " steps";
    EXPECT_EQ(badEdge, 0) << "worst difference on an edge " << worstEdge;
}

} // namespace

TEST(GlarnReference, ScenesMatchTheReference)
{
    Plane wide{{0.2f, 0.6f, 1.0f, 1}, 120, 60, {-40, 10, 0}};
    wide.rotation = 30;
    Plane anchored{{1, 0.5f, 0, 1}, 50, 50, {30, -20, 0}};
    anchored.anchor = {20, -15, 0};
    anchored.rotation = -70;
    anchored.scaleX = 150;
    anchored.scaleY = 80;
    anchored.opacity = 60;
    Plane child{{0.9f, 0.1f, 0.5f, 1}, 40, 20, {30, 0, 0}};
    child.parented = true;
    child.parentPosition = {-20, 30, 0};
    child.parentRotation = 45;
    child.parentScale = 150;
    child.opacity = 80;
    Plane turned{{0.3f, 0.9f, 0.3f, 1}, 100, 70, {10, 5, 0}};
    turned.threeD = true;
    turned.turnX = 35;
    turned.turnY = -25;
    Plane halfRed{{1, 0, 0, 1}, 100, 100, {-20, 0, 0}};
    halfRed.opacity = 50;
    Plane green{{0, 1, 0, 1}, 100, 100, {20, 0, 0}};

    // A 96 x 64 video with alpha (run-length coded ARGB in a .mov file): 16 x 16 blocks of six
    // alphas across and four colours down, and a clear top row.
    zdtest::TempFolder folder;
    VideoPicture picture{
        96, 64,
        [](int x, int y) {
            static const int alphas[] = {0, 64, 128, 192, 255, 100};
            static const std::array<int, 3> colours[] = {{255, 0, 0}, {20, 240, 60}, {40, 80, 250}, {250, 250, 250}};
            if (y == 0)
                return std::array<int, 4>{255, 255, 255, 0};
            const auto& c = colours[y / 16];
            return std::array<int, 4>{c[0], c[1], c[2], alphas[x / 16]};
        },
        folder.Path("alpha.mov")};
    zdtest::video::VideoSpec spec;
    spec.width = picture.width;
    spec.height = picture.height;
    spec.frames = 3;
    spec.codec = AV_CODEC_ID_QTRLE;
    spec.pixelFormat = AV_PIX_FMT_ARGB;
    std::string error;
    ASSERT_TRUE(zdtest::video::WriteVideo(
        picture.path.toStdString(), spec,
        [&](int, AVFrame& frame) {
            for (int y = 0; y < frame.height; ++y)
                for (int x = 0; x < frame.width; ++x) {
                    const auto t = picture.texel(x, y);
                    std::uint8_t* at = frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0] + x * 4;
                    at[0] = static_cast<std::uint8_t>(t[3]);
                    for (int i = 0; i < 3; ++i)
                        at[1 + i] = static_cast<std::uint8_t>(t[i]);
                }
        },
        &error))
        << error;
    Plane video{{0, 0, 0, 1}, 96, 64, {20, -10, 0}};
    video.video = &picture;
    Plane hiddenWide = wide;
    hiddenWide.hidden = true;
    Plane seenThrough = video;
    seenThrough.opacity = 70;
    seenThrough.anchor = {-8, 4, 0};

    const Scene scenes[] = {
        {"2D layers turned, scaled and anchored", {0, 0, 0, 1}, {wide, anchored}},
        {"a child of a turned and scaled parent", {0.5f, 0.5f, 0.5f, 1}, {wide, child}},
        {"over a transparent background", {0, 0, 0, 0}, {anchored, child}},
        {"the 16-bit float canvas", {0.1f, 0.2f, 0.3f, 1}, {wide, anchored, child}, 1001},
        {"a 3D plane turned about X and Y through the default camera", {0, 0, 0, 1}, {turned}},
        {"in linear light", {0, 0, 0, 1}, {green, halfRed}, 1000, true},
        {"in linear light on a float canvas", {0, 0, 0, 1}, {green, halfRed, anchored}, 1001, true},
        {"two clips on two tracks of an editing sequence", {0, 0, 0, 1}, {wide, anchored}, 1000, false, true},
        {"a clip on a hidden track under a shown one", {0, 0, 0, 1}, {hiddenWide, anchored}, 1000, false, true},
        {"a request at half the shot's size", {0, 0, 0, 1}, {wide, anchored}, 1000, false, false, true},
        {"video with alpha over a layer", {0.1f, 0.1f, 0.4f, 1}, {green, video}},
        {"video with alpha at 70% over a transparent background", {0, 0, 0, 0}, {wide, seenThrough}},
        {"video with alpha on a float canvas", {0.3f, 0.3f, 0.3f, 1}, {green, video}, 1001},
    };
    for (const Scene& scene : scenes)
        CompareWithReference(scene);
}
