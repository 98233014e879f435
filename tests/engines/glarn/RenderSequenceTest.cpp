#include "GlarnRenderFixture.h"

#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/text/FontCache.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "qvtl/gl/QvTexture.h"

#include <QRect>

#include <algorithm>

using namespace zdtest::glarn;

namespace {

constexpr float kTolerance8 = 1.5f / 255.0f;

std::shared_ptr<kesp::ledra::AssetVisualObject> Clip(RenderFixture& f, const std::array<float, 4>& colour, int size,
                                                     int start, int end, const qvtl::matl::QvPoint<2, float>& position,
                                                     float opacity)
{
    auto solid = kesp::ledra::SolidAsset::Create(
        L"Plane", kesp::ledra::KespColor(colour[0], colour[1], colour[2], colour[3], false), size, size, 1.0);
    f.project->Assets().All().PushBack(solid);
    auto clip = kesp::ledra::AssetVisualObject::Create(solid);
    clip->SetFrames(start, end);
    clip->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(position));
    clip->Properties()->SetStaticValue("opacity", kesp::ledra::PropertyValue(opacity));
    return clip;
}

} // namespace

// Video tracks are drawn from track 0 (the bottom) up; clips show within their span, placed and
// with their opacity.
TEST(GlarnSequence, TracksBottomUpWithPlacementAndOpacity)
{
    RenderFixture f;
    auto sequence = kesp::ledra::EditorSequence::Create(L"Edit", f.composition->Settings());
    auto bottom = kesp::ledra::VideoTrack::Create(L"V1");
    auto top = kesp::ledra::VideoTrack::Create(L"V2");
    sequence->InsertVideoTrack(0, bottom);
    sequence->InsertVideoTrack(1, top);
    bottom->InsertObject(Clip(f, {1, 0, 0, 1}, 20, 0, 10, {0, 0}, 100));
    top->InsertObject(Clip(f, {0, 1, 0, 1}, 10, 5, 10, {5, 0}, 50));

    const auto render = [&](int frame) { return RenderSequenceFrame(f, sequence, frame); };
    Picture picture = render(2);
    EXPECT_TRUE(PixelNear(picture, 37, 24, {1, 0, 0, 1}, kTolerance8));
    EXPECT_TRUE(PixelNear(picture, 21, 24, {0, 0, 0, 1}, kTolerance8));
    picture = render(6);
    // The green clip covers world [0, 10] x [-5, 5] at 50 % over red.
    EXPECT_TRUE(PixelNear(picture, 37, 24, {0.5f, 0.5f, 0, 1}, kTolerance8));
    EXPECT_TRUE(PixelNear(picture, 31, 24, {1, 0, 0, 1}, kTolerance8));
    EXPECT_TRUE(PixelNear(picture, 37, 18, {1, 0, 0, 1}, kTolerance8));
    picture = render(10);
    EXPECT_TRUE(PixelNear(picture, 37, 24, {0, 0, 0, 1}, kTolerance8)) << "after every clip";

    // A view renders the sequence set on it.
    auto view = kesp::glarn::GlarnView::Create(64, 48, 1, 1000);
    ASSERT_EQ(f.engine->SetSequence(sequence, 6, view), 0);
    EXPECT_EQ(f.engine->Render(view), 0);
    EXPECT_EQ(f.engine->LayersDrawn(), 2);
}

// A clip renders alone into a texture: its content centred, over transparent black.
TEST(GlarnSequence, VisualObjectIntoATexture)
{
    RenderFixture f;
    auto clip = Clip(f, {1, 0, 0, 1}, 20, 0, 10, {15, 0}, 40);
    auto texture = std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, 40, 40, GL_RGBA, GL_UNSIGNED_BYTE);
    ASSERT_EQ(f.engine->RenderVisualObject(clip, 2, texture, kesp::glarn::RenderOptions(), 1), 0);
    const Texels texels = ReadTexels(*texture);
    const auto texel = [&](int x, int y) { return texels.At(x, y); };
    EXPECT_EQ(texel(10, 10), (std::array<int, 4>{255, 0, 0, 255})) << "placement and opacity are the sequence's";
    EXPECT_EQ(texel(29, 29), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(texel(9, 20), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(texel(30, 20), (std::array<int, 4>{0, 0, 0, 0}));
}

// A clip rendered alone shows its own enabled effects, in list order, over its picture; around
// the picture the texture stays transparent.
TEST(GlarnSequence, AClipRenderedAloneShowsItsEnabledEffects)
{
    const std::array<float, 4> colour{0.8f, 0.2f, 0.4f, 1.0f};
    struct Row {
        const char* what;
        std::vector<std::pair<int, bool>> inverts; // channel (0 RGB, 1 red) and enabled, in list order
        std::array<bool, 3> inverted; // which of red, green, blue end up inverted
    };
    const Row rows[] = {
        {"no effects", {}, {false, false, false}},
        {"an enabled invert", {{0, true}}, {true, true, true}},
        {"a disabled invert", {{0, false}}, {false, false, false}},
        {"invert, then invert red", {{0, true}, {1, true}}, {false, true, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RenderFixture f;
        auto clip = Clip(f, colour, 20, 0, 10, {0, 0}, 100);
        for (const auto& [channel, enabled] : row.inverts)
            clip->Dazezov().PushBack(Invert(channel, enabled));
        auto texture =
            std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, 40, 40, GL_RGBA, GL_UNSIGNED_BYTE);
        ASSERT_EQ(f.engine->RenderVisualObject(clip, 2, texture, kesp::glarn::RenderOptions(), 1), 0);
        const Texels texels = ReadTexels(*texture);
        std::array<int, 4> expected{0, 0, 0, 255};
        for (int c = 0; c < 3; ++c) {
            const int source = static_cast<int>(std::lround(colour[static_cast<std::size_t>(c)] * 255.0f));
            expected[static_cast<std::size_t>(c)] = row.inverted[static_cast<std::size_t>(c)] ? 255 - source : source;
        }
        for (const auto& [x, y] : {std::pair{10, 10}, std::pair{20, 20}, std::pair{29, 29}}) {
            const std::array<int, 4> got = texels.At(x, y);
            for (std::size_t c = 0; c < 4; ++c)
                EXPECT_NEAR(got[c], expected[c], 1) << x << "," << y << " channel " << c;
        }
        EXPECT_EQ(texels.At(5, 20), (std::array<int, 4>{0, 0, 0, 0})) << "outside the clip";
    }
}

// The render thread's texture form: the clip at an asset size of width x height, filling that
// size divided by the options' downsample from the texture's origin.
TEST(GlarnSequence, VisualObjectIntoPartOfATexture)
{
    struct Row {
        int downsample;
        int inside, outside; // a texel on the diagonal inside the clip, and one outside it
        int filled; // the filled corner's side
    };
    const Row rows[] = {{1, 5, 4, 20}, {2, 3, 1, 10}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.downsample);
        RenderFixture f;
        auto clip = Clip(f, {1, 0, 0, 1}, 10, 0, 10, {15, 0}, 40);
        const std::vector<std::uint8_t> grey(40 * 40 * 4, 128);
        auto texture = std::make_shared<qvtl::gl::QvTexture>(GL_TEXTURE_2D, GL_RGBA8, 40, 40, GL_RGBA, GL_UNSIGNED_BYTE,
                                                             160, grey.data(), GL_NEAREST);
        kesp::glarn::RenderOptions options;
        options.downsample = row.downsample;
        ASSERT_EQ(f.engine->RenderVisualObject(clip, 2, texture, 20, 20, options, 1, qvtl::QvID::Null(), false), 0);
        const Texels texels = ReadTexels(*texture);
        EXPECT_EQ(texels.At(row.inside, row.inside), (std::array<int, 4>{255, 0, 0, 255}));
        EXPECT_EQ(texels.At(row.outside, row.outside), (std::array<int, 4>{0, 0, 0, 0}));
        EXPECT_EQ(texels.At(row.filled, row.filled), (std::array<int, 4>{128, 128, 128, 128})) << "beyond the corner";
    }
    EXPECT_EQ(RenderFixture().engine->RenderVisualObject(nullptr, 2, nullptr, 20, 20, {}, 0, qvtl::QvID::Null(), false),
              1);
}

// A text clip is painted at the sequence's size and placed like any clip: moving it moves its
// coloured pixels by exactly the move, with its opacity.
TEST(GlarnSequence, TextClipsArePlaced)
{
    RenderFixture f(128, 96);
    f.engine = kesp::glarn::Glarn::Create({}, kesp::ledra::FontCache::Create(), "test", "test", false, false, false);
    f.engine->SetProject(f.project);
    auto format = std::make_shared<kesp::ledra::TextTokenFormat>();
    format->SetFamilyName(L"DejaVu Sans");
    format->SetFaceName(L"DejaVu Sans");
    format->SetFaceKey(L"Book");
    format->SetSize(30);
    format->SetColor(kesp::ledra::KespColor(0, 1, 0, 1, false));
    auto box = kesp::ledra::TextBox::Create(format);
    const auto own = box->GetOrAddFormat(format);
    for (const QChar c : QStringLiteral("Hi"))
        box->Tokens().Append(kesp::ledra::TextToken::CreateCharacter(c.unicode(), own));

    struct Placed {
        QRect bounds;
        float greenest = 0;
    };
    const auto render = [&](const qvtl::matl::QvPoint<2, float>& position, float opacity) {
        auto sequence = kesp::ledra::EditorSequence::Create(L"Edit", f.composition->Settings());
        auto track = kesp::ledra::VideoTrack::Create(L"V1");
        sequence->InsertVideoTrack(0, track);
        auto clip = kesp::ledra::TextVisualObject::Create(box);
        clip->SetFrames(0, 10);
        clip->Properties()->SetStaticValue("position", kesp::ledra::PropertyValue(position));
        clip->Properties()->SetStaticValue("opacity", kesp::ledra::PropertyValue(opacity));
        track->InsertObject(clip);
        kesp::glarn::FrameRequest request;
        request.width = 128;
        request.height = 96;
        request.options.backgroundColor = {0, 0, 0, 0};
        Placed placed;
        request.deliver = [&](const void* pixels, int w, int h, int rowBytes) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const auto* p = static_cast<const std::uint8_t*>(pixels) + y * rowBytes + x * 4;
                    if (p[3] > 8) {
                        placed.bounds |= QRect(x, y, 1, 1);
                        EXPECT_EQ(p[0], 0) << "green text has no red";
                    }
                    placed.greenest = std::max(placed.greenest, p[1] / 255.0f);
                }
        };
        EXPECT_EQ(f.engine->RenderFrame(sequence, 2, request, nullptr), 0);
        return placed;
    };
    const Placed centred = render({0, 0}, 100);
    ASSERT_FALSE(centred.bounds.isEmpty());
    EXPECT_NEAR(centred.greenest, 1.0f, 1.5f / 255);
    const Placed moved = render({10, -5}, 100);
    EXPECT_EQ(moved.bounds, centred.bounds.translated(10, 5)) << "+y is up";
    EXPECT_NEAR(render({0, 0}, 50).greenest, 0.5f, 1.5f / 255);
}

// A clip with its motion blur on uses the shot settings' defaults (180 degrees open from -90,
// adaptive samples up to 20): a 10 x 10 clip moving 16 px a frame travels 8 px across the open
// shutter, so 4 samples, and its streak is the mean of the 4 boxes. With the clip's blur or the
// render's switch off, the clip is one sharp box.
TEST(GlarnSequence, ClipMotionBlurUsesTheShotDefaults)
{
    constexpr int kFrame = 5;
    constexpr double kSpeed = 16.0;
    constexpr int kWidth = 96;
    constexpr int kHeight = 32;
    RenderFixture f(kWidth, kHeight);
    auto sequence = kesp::ledra::EditorSequence::Create(L"Edit", f.composition->Settings());
    auto track = kesp::ledra::VideoTrack::Create(L"V1");
    sequence->InsertVideoTrack(0, track);
    auto clip = Clip(f, {1, 0, 0, 1}, 10, 0, 20, {0, 0}, 100);
    using Point2 = qvtl::matl::QvPoint<2, float>;
    for (const int frame : {0, 10})
        clip->Properties()
            ->KeyFrames("position")
            .Add(kesp::ledra::KeyFrame::Create(frame * 40,
                                               kesp::ledra::PropertyValue(Point2{float(kSpeed * (frame - kFrame)), 0}),
                                               kesp::ledra::KeyFrame::TemporalLinear));
    track->InsertObject(clip);
    const auto render = [&](bool blurSwitch) {
        kesp::glarn::FrameRequest request;
        request.width = kWidth;
        request.height = kHeight;
        request.options.motionBlur = blurSwitch;
        Picture picture;
        ReadInto(request, picture);
        EXPECT_EQ(f.engine->RenderFrame(sequence, kFrame, request, nullptr), 0);
        return picture;
    };
    const int row = kHeight / 2;
    const auto expectSharp = [&](const Picture& picture) {
        EXPECT_TRUE(PixelNear(picture, kWidth / 2 - 5, row, {1, 0, 0, 1}, kTolerance8));
        EXPECT_TRUE(PixelNear(picture, kWidth / 2 + 4, row, {1, 0, 0, 1}, kTolerance8));
        EXPECT_TRUE(PixelNear(picture, kWidth / 2 - 6, row, {0, 0, 0, 1}, kTolerance8));
        EXPECT_TRUE(PixelNear(picture, kWidth / 2 + 5, row, {0, 0, 0, 1}, kTolerance8));
    };
    expectSharp(render(true)); // the clip's own blur is off
    clip->SetMotionBlurEnabled(true);
    expectSharp(render(false));
    const Picture blurred = render(true);
    constexpr int kSamples = 4;
    for (int x = 0; x < kWidth; ++x) {
        double red = 0.0;
        for (int i = 0; i < kSamples; ++i) {
            const double t = -90.0 / 360.0 + 180.0 / 360.0 * (i + 0.5) / kSamples;
            const double left = kWidth / 2.0 + kSpeed * t - 5.0;
            red += std::max(0.0, std::min<double>(x + 1, left + 10.0) - std::max<double>(x, left)) / kSamples;
        }
        EXPECT_NEAR(blurred.At(x, row)[0], red, 1.5 / 255.0) << "column " << x;
    }
    // Still, the blurred clip renders once, exactly as without blur.
    clip->Properties()->KeyFrames("position").Clear();
    const Picture still = render(true);
    clip->SetMotionBlurEnabled(false);
    EXPECT_EQ(still.values, render(true).values);
}

// A grade clip adjusts the tracks below it over its span: its enabled picture effects run on
// what they drew (inverting here, 1 - c per colour channel of the opaque frame); without an
// enabled effect, before its span or for tracks above it, nothing changes.
TEST(GlarnSequence, GradeClipsAdjustTheTracksBelow)
{
    const std::array<float, 4> colour{0.8f, 0.2f, 0.4f, 1.0f};
    const std::array<float, 4> inverted{0.2f, 0.8f, 0.6f, 1.0f};
    const std::array<float, 4> black{0, 0, 0, 1};
    const std::array<float, 4> white{1, 1, 1, 1};
    struct Row {
        const char* what;
        int effects; // 0 none, 1 an enabled invert, 2 a disabled one
        bool planeAbove; // a plane on a track over the grade
        int frame;
        std::array<float, 4> inside, outside;
    };
    const Row rows[] = {
        {"inverted within its span", 1, false, 6, inverted, white},
        {"before its span", 1, false, 2, colour, black},
        {"no effects", 0, false, 6, colour, black},
        {"a disabled effect", 2, false, 6, colour, black},
        {"a track above is not graded", 1, true, 6, {0, 1, 0, 1}, white},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RenderFixture f;
        auto sequence = kesp::ledra::EditorSequence::Create(L"Edit", f.composition->Settings());
        auto bottom = kesp::ledra::VideoTrack::Create(L"V1");
        auto middle = kesp::ledra::VideoTrack::Create(L"V2");
        auto top = kesp::ledra::VideoTrack::Create(L"V3");
        sequence->InsertVideoTrack(0, bottom);
        sequence->InsertVideoTrack(1, middle);
        sequence->InsertVideoTrack(2, top);
        bottom->InsertObject(Clip(f, colour, 20, 0, 10, {0, 0}, 100));
        auto grade = kesp::ledra::GradeVisualObject::Create(64, 48);
        grade->SetFrames(5, 10);
        if (row.effects)
            grade->Dazezov().PushBack(Invert(0, row.effects == 1));
        middle->InsertObject(grade);
        if (row.planeAbove)
            top->InsertObject(Clip(f, {0, 1, 0, 1}, 20, 0, 10, {0, 0}, 100));
        kesp::glarn::FrameRequest request;
        request.width = 64;
        request.height = 48;
        Picture picture;
        ReadInto(request, picture);
        ASSERT_EQ(f.engine->RenderFrame(sequence, row.frame, request, nullptr), 0);
        EXPECT_TRUE(PixelNear(picture, 32, 24, row.inside, kTolerance8));
        EXPECT_TRUE(PixelNear(picture, 4, 4, row.outside, kTolerance8));
    }
}

// A clip's own enabled effects work on its picture before it is placed: the background around it
// stays as it was.
TEST(GlarnSequence, AClipsEnabledEffectsChangeItsPictureOnly)
{
    const std::array<float, 4> colour{0.8f, 0.2f, 0.4f, 1.0f};
    const std::array<float, 4> black{0, 0, 0, 1};
    struct Row {
        const char* what;
        std::vector<std::pair<int, bool>> inverts; // channel (0 RGB, 1 red) and enabled, in list order
        std::array<float, 4> inside;
    };
    const Row rows[] = {
        {"no effects", {}, colour},
        {"an enabled invert", {{0, true}}, {0.2f, 0.8f, 0.6f, 1}},
        {"a disabled invert", {{0, false}}, colour},
        {"invert, then invert red", {{0, true}, {1, true}}, {0.8f, 0.8f, 0.6f, 1}},
        {"a disabled one among them", {{0, true}, {1, false}}, {0.2f, 0.8f, 0.6f, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RenderFixture f;
        auto sequence = kesp::ledra::EditorSequence::Create(L"Edit", f.composition->Settings());
        auto track = kesp::ledra::VideoTrack::Create(L"V1");
        sequence->InsertVideoTrack(0, track);
        auto clip = Clip(f, colour, 20, 0, 10, {0, 0}, 100);
        for (const auto& [channel, enabled] : row.inverts)
            clip->Dazezov().PushBack(Invert(channel, enabled));
        track->InsertObject(clip);
        kesp::glarn::FrameRequest request;
        request.width = 64;
        request.height = 48;
        Picture picture;
        ReadInto(request, picture);
        ASSERT_EQ(f.engine->RenderFrame(sequence, 5, request, nullptr), 0);
        EXPECT_TRUE(PixelNear(picture, 32, 24, row.inside, kTolerance8));
        EXPECT_TRUE(PixelNear(picture, 4, 4, black, kTolerance8)) << "outside the clip";
    }
}

// A grade clip's own opacity, blend mode and masks decide how its graded picture goes over the
// ungraded one: at opacity o the result is o * graded + (1 - o) * ungraded, a blend mode B gives
// B(ungraded, graded) in place of the graded picture, and outside its masks (in the clip's own
// plane, origin at the frame's centre, +y up, its size stretched over the frame) nothing changes.
TEST(GlarnSequence, AGradeClipsOpacityBlendModeAndMasksLimitItsGrade)
{
    using Colour = std::array<float, 3>;
    const Colour below{0.8f, 0.2f, 0.4f};
    const auto graded = [&](kesp::ledra::Blend mode, float opacity) {
        Colour out{};
        for (int c = 0; c < 3; ++c) {
            const float inverted = 1.0f - below[c];
            const float blended = mode == kesp::ledra::Blend_Multiply ? below[c] * inverted : inverted;
            out[c] = opacity * blended + (1.0f - opacity) * below[c];
        }
        return out;
    };
    struct Row {
        const char* what;
        float opacity; // percent
        kesp::ledra::Blend mode;
        std::array<int, 2> size; // the grade's own
        std::vector<std::array<float, 4>> masks; // left, right, bottom, top in the grade's plane
        int downsample = 1;
    };
    const Row rows[] = {
        {"opaque", 100, kesp::ledra::Blend_Normal, {64, 48}, {}},
        {"at 50 %", 50, kesp::ledra::Blend_Normal, {64, 48}, {}},
        {"at 25 %", 25, kesp::ledra::Blend_Normal, {64, 48}, {}},
        {"multiplied", 100, kesp::ledra::Blend_Multiply, {64, 48}, {}},
        {"multiplied at 50 %", 50, kesp::ledra::Blend_Multiply, {64, 48}, {}},
        {"masked to the upper right", 100, kesp::ledra::Blend_Normal, {64, 48}, {{0, 20, 0, 15}}},
        {"masked, at 50 %", 50, kesp::ledra::Blend_Normal, {64, 48}, {{0, 20, 0, 15}}},
        {"masked in a plane twice the frame", 100, kesp::ledra::Blend_Normal, {128, 96}, {{0, 40, 0, 30}}},
        {"masked at half resolution", 50, kesp::ledra::Blend_Normal, {64, 48}, {{0, 20, 0, 15}}, 2},
    };
    // Probes: the frame's pixel, and whether it lies in the upper-right rectangle (frame x 32 to
    // 52, rows 9 to 24) the masked rows keep.
    struct Probe {
        int x, y;
        bool inMask;
    };
    const Probe probes[] = {{42, 18, true},  {34, 10, true},  {50, 22, true}, {22, 18, false},
                            {42, 30, false}, {56, 18, false}, {4, 44, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RenderFixture f;
        auto sequence = kesp::ledra::EditorSequence::Create(L"Edit", f.composition->Settings());
        auto bottom = kesp::ledra::VideoTrack::Create(L"V1");
        auto middle = kesp::ledra::VideoTrack::Create(L"V2");
        sequence->InsertVideoTrack(0, bottom);
        sequence->InsertVideoTrack(1, middle);
        bottom->InsertObject(Clip(f, {below[0], below[1], below[2], 1}, 64, 0, 10, {0, 0}, 100));
        auto grade = kesp::ledra::GradeVisualObject::Create(row.size[0], row.size[1]);
        grade->SetFrames(0, 10);
        grade->Dazezov().PushBack(Invert(0));
        grade->Properties()->SetStaticValue("opacity", kesp::ledra::PropertyValue(row.opacity));
        grade->SetBlendMode(row.mode);
        for (const auto& r : row.masks)
            AddRectangle(*grade, r[0], r[1], r[2], r[3], 0);
        middle->InsertObject(grade);
        kesp::glarn::FrameRequest request;
        request.width = 64 / row.downsample;
        request.height = 48 / row.downsample;
        request.downsample = row.downsample;
        Picture picture;
        ReadInto(request, picture);
        ASSERT_EQ(f.engine->RenderFrame(sequence, 5, request, nullptr), 0);
        const Colour inside = graded(row.mode, row.opacity / 100.0f);
        for (const Probe& probe : probes) {
            const Colour& expected = row.masks.empty() || probe.inMask ? inside : below;
            const int x = probe.x / row.downsample;
            const int y = probe.y / row.downsample;
            EXPECT_TRUE(PixelNear(picture, x, y, {expected[0], expected[1], expected[2], 1}, kTolerance8))
                << "at " << x << "," << y;
        }
    }
}
