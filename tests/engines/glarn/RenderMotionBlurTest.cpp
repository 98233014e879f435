// Linked after GlarnOpenGLInfoTest.cpp, which needs the process before any context is made.
#include "GlarnRenderFixture.h"

#include "engines/ledra/layers/CameraLayer.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace zdtest::glarn;

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 32;
constexpr double kFrameMs = 40.0; // 25 fps
constexpr int kFrame = 5;
const std::array<float, 4> kRed{1, 0, 0, 1};

/// The sample times of the open shutter as fractions of a frame after the frame's start.
std::vector<double> SampleFractions(double angle, double phase, int samples)
{
    std::vector<double> t;
    for (int i = 0; i < samples; ++i)
        t.push_back(phase / 360.0 + angle / 360.0 * (i + 0.5) / samples);
    return t;
}

/// A shot whose red 10 x 10 plane moves `speed` pixels a frame to the right and sits at x =
/// `centre` on frame kFrame; its motion blur and the shot's are on.
struct MovingPlane {
    explicit MovingPlane(double speed, double centre = 0.0)
        : f(kWidth, kHeight)
        , speed(speed)
        , centre(centre)
    {
        layer = f.AddPlane(kRed, 10, 10);
        auto& keys = layer->Properties()->KeyFrames("position");
        const auto at = [&](int frame) {
            return kesp::ledra::PropertyValue(Point3{float(centre + speed * (frame - kFrame)), 0, 0});
        };
        keys.Add(kesp::ledra::KeyFrame::Create(0, at(0), kesp::ledra::KeyFrame::TemporalLinear));
        keys.Add(kesp::ledra::KeyFrame::Create(int(10 * kFrameMs), at(10), kesp::ledra::KeyFrame::TemporalLinear));
        layer->SetMotionBlur(true);
        auto& settings = f.composition->RenderSettings();
        settings.SetMotionBlurEnabled(true);
        settings.SetShutterAngle(180.0f);
        settings.SetShutterPhase(-90.0f);
        settings.SetMaxNumOfSamples(8);
        settings.SetUseAdaptiveSamples(false);
    }

    /// Reference: the mean over the samples of a 10 x 10 box, each pixel covered by its area.
    std::vector<float> Expected(const std::vector<double>& fractions) const
    {
        std::vector<float> red(static_cast<std::size_t>(kWidth * kHeight), 0.0f);
        for (double t : fractions) {
            const double x = centre + speed * t;
            const double left = kWidth / 2.0 + x - 5.0;
            const double right = left + 10.0;
            for (int py = kHeight / 2 - 5; py < kHeight / 2 + 5; ++py)
                for (int px = 0; px < kWidth; ++px) {
                    const double cover = std::max(0.0, std::min<double>(px + 1, right) - std::max<double>(px, left));
                    red[static_cast<std::size_t>(py * kWidth + px)] += float(cover / fractions.size());
                }
        }
        return red;
    }

    RenderFixture f;
    double speed;
    double centre;
    std::shared_ptr<kesp::ledra::AssetLayer> layer;
};

/// Whether the picture is the expected red over opaque black, from row `firstRow` down.
::testing::AssertionResult RedEquals(const Picture& picture, const std::vector<float>& red, float tolerance,
                                     int firstRow = 0)
{
    for (int y = firstRow; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const auto p = picture.At(x, y);
            const float e = red[static_cast<std::size_t>(y * kWidth + x)];
            if (std::fabs(p[0] - e) > tolerance || p[1] > tolerance || std::fabs(p[3] - 1.0f) > tolerance)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << p[0] << ", " << p[1]
                                                     << ", " << p[2] << ", " << p[3] << "), red expected " << e;
        }
    return ::testing::AssertionSuccess();
}

bool SamePictures(const Picture& a, const Picture& b) { return a.width == b.width && a.values == b.values; }

} // namespace

// 16 px a frame, 180 degrees, -90 degrees, 8 samples: the mean of 8 rectangles, on 8-bit and
// float canvases. The sample positions fall on whole pixels, so each rectangle is exact.
TEST(GlarnMotionBlur, StreakIsTheMeanOfTheSampleRectangles)
{
    MovingPlane shot(16.0, 0.5);
    const auto expected = shot.Expected(SampleFractions(180.0, -90.0, 8));
    EXPECT_TRUE(RedEquals(shot.f.Render(kFrame), expected, 1.0f / 255.0f + 1e-6f));
    EXPECT_TRUE(RedEquals(shot.f.Render(kFrame, {0, 0, 0, 1}, 1, 1002), expected, 1e-5f));
}

// Every way of not blurring gives the frame's one sharp render, pixel for pixel.
TEST(GlarnMotionBlur, SharpUnlessLayerShotAndSwitchAllAskForIt)
{
    struct Row {
        const char* name;
        void (*change)(MovingPlane&);
    };
    const Row rows[] = {
        {"layer switch off", [](MovingPlane& s) { s.layer->SetMotionBlur(false); }},
        {"shot setting off", [](MovingPlane& s) { s.f.composition->RenderSettings().SetMotionBlurEnabled(false); }},
        {"render switch off", [](MovingPlane& s) { s.f.motionBlurSwitch = false; }},
        {"angle 0", [](MovingPlane& s) { s.f.composition->RenderSettings().SetShutterAngle(0.0f); }},
        {"angle not a number",
         [](MovingPlane& s) {
             s.f.composition->RenderSettings().SetShutterAngle(std::numeric_limits<float>::quiet_NaN());
         }},
        {"phase infinite",
         [](MovingPlane& s) {
             s.f.composition->RenderSettings().SetShutterPhase(std::numeric_limits<float>::infinity());
         }},
    };
    MovingPlane sharp(16.0, 0.5);
    sharp.layer->SetMotionBlur(false);
    const Picture reference = sharp.f.Render(kFrame);
    EXPECT_TRUE(RedEquals(reference, sharp.Expected({0.0}), 1.0f / 255.0f));
    zdtest::ExpectQtMessage warning("shutter angle or phase is not a number");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MovingPlane shot(16.0, 0.5);
        row.change(shot);
        EXPECT_TRUE(SamePictures(shot.f.Render(kFrame), reference));
    }
    // A still blurred plane renders once, identical to no blur, adaptive or not.
    for (bool adaptive : {false, true}) {
        MovingPlane still(0.0, 0.5);
        still.f.composition->RenderSettings().SetUseAdaptiveSamples(adaptive);
        EXPECT_TRUE(SamePictures(still.f.Render(kFrame), reference)) << adaptive;
    }
}

// A moving layer without blur stays sharp beside a blurred one (its own rows).
TEST(GlarnMotionBlur, OnlyBlurredLayersAreSampled)
{
    MovingPlane shot(16.0, 0.5);
    auto sharp = shot.f.AddPlane({0, 1, 0, 1}, 10, 6, {0, 12, 0});
    auto& keys = sharp->Properties()->KeyFrames("position");
    keys.Add(kesp::ledra::KeyFrame::Create(0, kesp::ledra::PropertyValue(Point3{-80, 12, 0}),
                                           kesp::ledra::KeyFrame::TemporalLinear));
    keys.Add(kesp::ledra::KeyFrame::Create(400, kesp::ledra::PropertyValue(Point3{80, 12, 0}),
                                           kesp::ledra::KeyFrame::TemporalLinear));
    const Picture picture = shot.f.Render(kFrame);
    EXPECT_TRUE(RedEquals(picture, shot.Expected(SampleFractions(180.0, -90.0, 8)), 1.0f / 255.0f + 1e-6f, 8));
    // At frame 5 (200 ms) the green plane's centre is at x = 0: rows 1..7 from the top, sharp.
    for (int x = 0; x < kWidth; ++x) {
        const float inside = x >= kWidth / 2 - 5 && x < kWidth / 2 + 5 ? 1.0f : 0.0f;
        EXPECT_TRUE(PixelNear(picture, x, 3, {0, inside, 0, 1}, 1e-6f)) << x;
    }
}

// Phase 0 against -90: the streak moves by a quarter frame (4 px at 16 px a frame).
TEST(GlarnMotionBlur, PhaseShiftsTheStreak)
{
    MovingPlane early(16.0, 0.5);
    MovingPlane late(16.0, 0.5);
    late.f.composition->RenderSettings().SetShutterPhase(0.0f);
    const Picture a = early.f.Render(kFrame);
    const Picture b = late.f.Render(kFrame);
    EXPECT_TRUE(RedEquals(b, late.Expected(SampleFractions(180.0, 0.0, 8)), 1.0f / 255.0f + 1e-6f));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 4; x < kWidth; ++x)
            ASSERT_NEAR(b.At(x, y)[0], a.At(x - 4, y)[0], 1e-6f) << x << ", " << y;
}

// Adaptive samples: N = clamp(ceil(m / 2), 1, most), m the corners' movement across the open shutter.
TEST(GlarnMotionBlur, AdaptiveCountFollowsTheSpeed)
{
    struct Row {
        double speed; // px a frame; a 180 degree shutter sees half of it
        int most;
        int expected;
    };
    for (const Row& row :
         {Row{2, 20, 1}, Row{4, 20, 1}, Row{8, 20, 2}, Row{16, 20, 4}, Row{24, 20, 6}, Row{100, 10, 10}}) {
        SCOPED_TRACE(testing::Message() << "speed " << row.speed << " most " << row.most);
        const auto fractions = SampleFractions(180.0, -90.0, row.expected);
        // Put the first sample on a whole pixel; the others follow at whole or half steps.
        const double first = row.speed * fractions.front();
        MovingPlane shot(row.speed, std::ceil(first) - first);
        shot.f.composition->RenderSettings().SetUseAdaptiveSamples(true);
        shot.f.composition->RenderSettings().SetMaxNumOfSamples(row.most);
        const Picture picture = shot.f.Render(kFrame, {0, 0, 0, 1}, 1, 1002);
        EXPECT_TRUE(RedEquals(picture, shot.Expected(fractions), 2e-3f));
        // One sample fewer or more gives another picture.
        if (row.expected > 1) {
            EXPECT_FALSE(RedEquals(picture, shot.Expected(SampleFractions(180.0, -90.0, row.expected - 1)), 2e-3f));
        }
        EXPECT_FALSE(RedEquals(picture, shot.Expected(SampleFractions(180.0, -90.0, row.expected + 1)), 2e-3f));
    }
}

// 360 degrees from the frame's start, 20 samples 2 ms apart: 20 distinct positions.
TEST(GlarnMotionBlur, FullShutterShowsEverySample)
{
    MovingPlane shot(40.0, 0.0);
    auto& rs = shot.f.composition->RenderSettings();
    rs.SetShutterAngle(360.0f);
    rs.SetShutterPhase(0.0f);
    rs.SetMaxNumOfSamples(20);
    // 40 px a frame over 20 samples: 2 px apart; every sample position shows as its own step.
    const Picture picture = shot.f.Render(kFrame, {0, 0, 0, 1}, 1, 1002);
    EXPECT_TRUE(RedEquals(picture, shot.Expected(SampleFractions(360.0, 0.0, 20)), 2e-3f));
}

// A still 3D plane with motion blur seen through a camera moving 16 px a frame to the left: the
// camera is read at each sample time, so the streak is that of the plane moving to the right.
TEST(GlarnMotionBlur, MovingCameraBlursAThreeDLayer)
{
    MovingPlane shot(0.0, 0.0);
    shot.layer->SetDimension(kesp::ledra::LayerDimensions_3DPlane);
    auto camera = kesp::ledra::CameraLayer::Create(L"Camera", 0, 100);
    camera->Properties()->SetStaticValue("zoom", kesp::ledra::PropertyValue(500.0f));
    auto& keys = camera->Properties()->KeyFrames("position");
    const auto at = [](int frame) {
        return kesp::ledra::PropertyValue(Point3{-0.5f - 16.0f * (frame - kFrame), 0, 500});
    };
    keys.Add(kesp::ledra::KeyFrame::Create(0, at(0), kesp::ledra::KeyFrame::TemporalLinear));
    keys.Add(kesp::ledra::KeyFrame::Create(int(10 * kFrameMs), at(10), kesp::ledra::KeyFrame::TemporalLinear));
    camera->SetParentCompositionID(shot.f.composition->ID());
    shot.f.composition->Layers().Insert(0, camera);
    const MovingPlane reference(16.0, 0.5);
    EXPECT_TRUE(
        RedEquals(shot.f.Render(kFrame), reference.Expected(SampleFractions(180.0, -90.0, 8)), 1.0f / 255.0f + 1e-6f));
}

// A still blurred layer showing a nested shot whose plane moves 16 px a frame: each sample draws
// the nested shot at its sub-frame time. With the nested shot's own blur on too, each outer
// sample is itself the mean of the nested samples.
TEST(GlarnMotionBlur, NestedShotIsSampledInsideABlurredLayer)
{
    for (bool innerBlur : {false, true}) {
        SCOPED_TRACE(innerBlur ? "nested shot blurred too" : "nested shot sharp");
        MovingPlane inner(16.0, innerBlur ? 0.0 : 0.5);
        inner.layer->SetMotionBlur(innerBlur);
        inner.f.composition->RenderSettings().SetMotionBlurEnabled(innerBlur);
        // The nested shot moves into the outer fixture's project; its plane's asset with it.
        MovingPlane outer(0.0, 0.0);
        outer.f.composition->Layers().RemoveAt(0);
        auto nested = inner.f.composition;
        outer.f.project->Assets().All().PushBack(inner.f.project->Assets().GetByID(inner.layer->AssetID()));
        auto layer = outer.f.AddLayer(nested);
        layer->SetMotionBlur(true);
        std::vector<double> fractions;
        for (double t : SampleFractions(180.0, -90.0, 8)) {
            if (!innerBlur)
                fractions.push_back(t);
            else
                for (double u : SampleFractions(180.0, -90.0, 8))
                    fractions.push_back(t + u);
        }
        EXPECT_TRUE(RedEquals(outer.f.Render(kFrame, {0, 0, 0, 1}, 1, 1002), inner.Expected(fractions), 1e-4f));
        // With the render's switch off, neither the outer layer nor the nested shot is blurred.
        outer.f.motionBlurSwitch = false;
        EXPECT_TRUE(RedEquals(outer.f.Render(kFrame, {0, 0, 0, 1}, 1, 1002), inner.Expected({0.0}), 1e-4f));
    }
}

// A turning, fading blurred plane over a still one: the frame equals the test's own average of
// N renders with motion blur off, each with the blurred plane's values set to those at t_i. The
// still plane is blurred too (drawn in every sample) or not (drawn once below the samples).
class SampleAverage : public ::testing::TestWithParam<bool> { };

TEST_P(SampleAverage, FrameIsTheAverageOfSharpRendersAtTheSampleTimes)
{
    const auto build = [](RenderFixture& f) {
        auto still = f.AddPlane({0, 0, 1, 1}, 30, 20, {-20, 0, 0});
        auto turning = f.AddPlane({1, 1, 0, 1}, 20, 20, {12, 0, 0});
        auto& settings = f.composition->RenderSettings();
        settings.SetMotionBlurEnabled(true);
        settings.SetMaxNumOfSamples(6);
        settings.SetUseAdaptiveSamples(false);
        return std::make_pair(still, turning);
    };
    // rotationZ 0 -> 360 degrees and opacity 100 -> 0 % over the first 400 ms (10 frames).
    const auto rotation = [](double ms) { return float(360.0 * ms / 400.0); };
    const auto opacity = [](double ms) { return float(100.0 - 100.0 * ms / 400.0); };
    RenderFixture blurred(kWidth, kHeight);
    auto layers = build(blurred);
    layers.second->SetMotionBlur(true);
    layers.first->SetMotionBlur(GetParam());
    auto& p = *layers.second->Properties();
    using kesp::ledra::KeyFrame;
    p.KeyFrames("rotationZ").Add(KeyFrame::Create(0, kesp::ledra::PropertyValue(0.0f), KeyFrame::TemporalLinear));
    p.KeyFrames("rotationZ").Add(KeyFrame::Create(400, kesp::ledra::PropertyValue(360.0f), KeyFrame::TemporalLinear));
    p.KeyFrames("opacity").Add(KeyFrame::Create(0, kesp::ledra::PropertyValue(100.0f), KeyFrame::TemporalLinear));
    p.KeyFrames("opacity").Add(KeyFrame::Create(400, kesp::ledra::PropertyValue(0.0f), KeyFrame::TemporalLinear));
    const Picture picture = blurred.Render(kFrame, {0, 0, 0, 1}, 1, 1002);

    std::vector<float> sum;
    const auto fractions = SampleFractions(180.0, -90.0, 6);
    for (double t : fractions) {
        RenderFixture sharp(kWidth, kHeight);
        auto sharpLayers = build(sharp);
        const double ms = kFrame * kFrameMs + t * kFrameMs;
        sharpLayers.second->Properties()->SetStaticValue("rotationZ", kesp::ledra::PropertyValue(rotation(ms)));
        sharpLayers.second->Properties()->SetStaticValue("opacity", kesp::ledra::PropertyValue(opacity(ms)));
        sharp.motionBlurSwitch = false;
        const Picture one = sharp.Render(kFrame, {0, 0, 0, 1}, 1, 1002);
        sum.resize(one.values.size(), 0.0f);
        for (std::size_t i = 0; i < sum.size(); ++i)
            sum[i] += one.values[i] / float(fractions.size());
    }
    ASSERT_EQ(picture.values.size(), sum.size());
    float worst = 0.0f;
    for (std::size_t i = 0; i < sum.size(); ++i)
        worst = std::max(worst, std::fabs(picture.values[i] - sum[i]));
    EXPECT_LE(worst, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(GlarnMotionBlur, SampleAverage, ::testing::Values(true, false));

// A picture file whose asset has no size of its own yet is measured by its pixels: its layer is
// blurred like a plane (the adaptive count needs its corners).
TEST(GlarnMotionBlur, PictureWithoutStoredSizeIsBlurred)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("red.png");
    QImage red(10, 10, QImage::Format_RGBA8888);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(path));
    MovingPlane shot(16.0, 0.0);
    shot.f.composition->RenderSettings().SetUseAdaptiveSamples(true);
    auto picture = kesp::ledra::ImageAsset::Create(path.toStdWString());
    shot.f.project->Assets().All().PushBack(picture);
    shot.layer->SetAssetID(picture->ID());
    // 8 px across the open shutter: 4 samples.
    EXPECT_TRUE(
        RedEquals(shot.f.Render(kFrame), shot.Expected(SampleFractions(180.0, -90.0, 4)), 1.0f / 255.0f + 1e-6f));
}
