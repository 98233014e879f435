#include "GlarnRenderFixture.h"

#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/zelk/BuiltInEffects.h"

#include <algorithm>

using namespace zdtest::glarn;

namespace {

constexpr float kTolerance8 = 1.5f / 255.0f;
using Colour = std::array<float, 4>;
using kesp::ledra::Transition;

const Colour kOut{0.9f, 0.2f, 0.1f, 1.0f};
const Colour kIn{0.1f, 0.3f, 0.8f, 1.0f};
const Colour kBelow{0.0f, 0.6f, 0.2f, 1.0f};

std::shared_ptr<kesp::ledra::AssetVisualObject> Plane(RenderFixture& f, const Colour& colour, int start, int end)
{
    // Larger than the 64 x 48 frame: every pixel shows it.
    auto solid = kesp::ledra::SolidAsset::Create(
        L"Plane", kesp::ledra::KespColor(colour[0], colour[1], colour[2], colour[3], false), 80, 80, 1.0);
    f.project->Assets().All().PushBack(solid);
    auto clip = kesp::ledra::AssetVisualObject::Create(solid);
    clip->SetFrames(start, end);
    return clip;
}

// Where a pixel's centre lies along the wipe's way: from the edge the wipe leaves, in pixels
// (picture rows count from the top).
float Along(int direction, int x, int y, int width, int height)
{
    switch (direction) {
    case kesp::zelk::BuiltInEffects::WipeLeft: return float(width) - (float(x) + 0.5f);
    case kesp::zelk::BuiltInEffects::WipeRight: return float(x) + 0.5f;
    case kesp::zelk::BuiltInEffects::WipeUp: return float(height) - (float(y) + 0.5f);
    default: return float(y) + 0.5f;
    }
}

// The incoming clip's share at a pixel: behind the edge, which travels over the span and the
// soft width together, a smooth ramp of `softness` pixels around it.
float WipeShare(float progress, float along, float span, float softness)
{
    const float edge = progress * (span + softness) - softness / 2;
    if (softness <= 0)
        return along < edge ? 1.0f : 0.0f;
    const float t = std::clamp((along - (edge - softness / 2)) / softness, 0.0f, 1.0f);
    return 1.0f - t * t * (3.0f - 2.0f * t);
}

Colour Lerp(const Colour& a, const Colour& b, float w)
{
    Colour c;
    for (int i = 0; i < 4; ++i)
        c[i] = a[i] + (b[i] - a[i]) * w;
    return c;
}

struct Sequence {
    std::shared_ptr<kesp::ledra::EditorSequence> sequence;
    std::shared_ptr<kesp::ledra::VideoTrack> track;
};

Sequence MakeSequence(RenderFixture& f)
{
    Sequence s;
    s.sequence = kesp::ledra::EditorSequence::Create(L"Edit", f.composition->Settings());
    s.track = kesp::ledra::VideoTrack::Create(L"V1");
    s.sequence->InsertVideoTrack(0, s.track);
    return s;
}

} // namespace

// A shared transition of 20 frames centred on the cut at 20 covers frames 10 to 29; at frame f
// it is (f - 10 + 0.5) / 20 of the way. A dissolve shows the two clips' colours mixed by that
// share on both sides of the cut; outside it each clip shows alone.
TEST(GlarnTransition, ADissolveMixesBothClipsByItsProgress)
{
    RenderFixture f;
    Sequence s = MakeSequence(f);
    auto out = Plane(f, kOut, 0, 20);
    auto in = Plane(f, kIn, 20, 40);
    s.track->InsertObject(out);
    s.track->InsertObject(in);
    s.track->AddTransition(Transition::Create(kesp::zelk::BuiltInEffects::CrossDissolveID, 2, 20, -10), out, in);
    const struct {
        int frame;
        float share; // of the incoming clip
    } rows[] = {{9, 0.0f},    {10, 0.025f}, {14, 0.225f}, {15, 0.275f}, {19, 0.475f},
                {20, 0.525f}, {24, 0.725f}, {25, 0.775f}, {29, 0.975f}, {30, 1.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frame);
        const Picture picture = RenderSequenceFrame(f, s.sequence, row.frame);
        ASSERT_TRUE(picture.delivered);
        const Colour expected = Lerp(kOut, kIn, row.share);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{32, 24}, std::pair{63, 47}})
            EXPECT_TRUE(PixelNear(picture, x, y, expected, kTolerance8)) << x << "," << y;
    }
}

// Each side of a dissolve shows its own enabled effects, in list order, before the two are mixed:
// at the transition's middle frames the mix is of the sides' effected colours.
TEST(GlarnTransition, EachSideShowsItsOwnEffectsBeforeTheMix)
{
    const auto inverted = [](const Colour& c, bool red, bool green, bool blue) {
        return Colour{red ? 1 - c[0] : c[0], green ? 1 - c[1] : c[1], blue ? 1 - c[2] : c[2], c[3]};
    };
    struct Row {
        const char* what;
        std::vector<std::pair<int, bool>> outEffects, inEffects; // invert channel (0 RGB, 1 red), enabled
        Colour outShows, inShows;
    };
    const Row rows[] = {
        {"the outgoing clip inverted", {{0, true}}, {}, inverted(kOut, true, true, true), kIn},
        {"the incoming clip inverted", {}, {{0, true}}, kOut, inverted(kIn, true, true, true)},
        {"a disabled invert", {{0, false}}, {}, kOut, kIn},
        {"invert, then invert red, on the incoming clip",
         {},
         {{0, true}, {1, true}},
         kOut,
         inverted(kIn, false, true, true)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RenderFixture f;
        Sequence s = MakeSequence(f);
        auto out = Plane(f, kOut, 0, 20);
        auto in = Plane(f, kIn, 20, 40);
        for (const auto& [channel, enabled] : row.outEffects)
            out->Dazezov().PushBack(Invert(channel, enabled));
        for (const auto& [channel, enabled] : row.inEffects)
            in->Dazezov().PushBack(Invert(channel, enabled));
        s.track->InsertObject(out);
        s.track->InsertObject(in);
        s.track->AddTransition(Transition::Create(kesp::zelk::BuiltInEffects::CrossDissolveID, 2, 20, -10), out, in);
        // The transition covers frames 10 to 29: frame f is (f - 10 + 0.5) / 20 of the way.
        for (const int frame : {19, 20}) {
            SCOPED_TRACE(frame);
            const Picture picture = RenderSequenceFrame(f, s.sequence, frame);
            ASSERT_TRUE(picture.delivered);
            const Colour expected = Lerp(row.outShows, row.inShows, (float(frame) - 10.0f + 0.5f) / 20.0f);
            for (const auto& [x, y] : {std::pair{0, 0}, std::pair{32, 24}, std::pair{63, 47}})
                EXPECT_TRUE(PixelNear(picture, x, y, expected, kTolerance8)) << x << "," << y;
        }
    }
}

// A wipe shows the incoming clip behind an edge travelling in its direction; with softness the
// edge is a smooth ramp that many pixels wide. Whole rows and columns are compared.
TEST(GlarnTransition, AWipeSplitsWhereItsEdgeHasTravelled)
{
    using namespace kesp::zelk::BuiltInEffects;
    const struct {
        int direction;
        float softness;
        int frame;
    } rows[] = {
        {WipeRight, 0, 19},  {WipeLeft, 0, 14},    {WipeUp, 0, 24},    {WipeDown, 0, 29},
        {WipeRight, 16, 20}, {WipeLeft, 8.5f, 11}, {WipeDown, 12, 25}, {WipeUp, 30, 10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "direction " << row.direction << " softness " << row.softness << " frame "
                                        << row.frame);
        RenderFixture f;
        Sequence s = MakeSequence(f);
        auto out = Plane(f, kOut, 0, 20);
        auto in = Plane(f, kIn, 20, 40);
        s.track->InsertObject(out);
        s.track->InsertObject(in);
        auto wipe = Transition::Create(WipeID, 2, 20, -10);
        wipe->Properties()->CreateProperty("direction", kesp::ledra::PropertyValue(row.direction), 0);
        wipe->Properties()->CreateProperty("softness", kesp::ledra::PropertyValue(row.softness),
                                           kesp::ledra::PropertyManager::Flag_CanAnimate);
        s.track->AddTransition(wipe, out, in);
        const Picture picture = RenderSequenceFrame(f, s.sequence, row.frame);
        ASSERT_TRUE(picture.delivered);
        const float progress = (row.frame - 10 + 0.5f) / 20.0f;
        const bool across = row.direction == WipeLeft || row.direction == WipeRight;
        const float span = across ? 64.0f : 48.0f;
        int mixed = 0;
        for (int i = 0; i < (across ? 64 : 48); ++i) {
            const int x = across ? i : 20;
            const int y = across ? 30 : i;
            const float share = WipeShare(progress, Along(row.direction, x, y, 64, 48), span, row.softness);
            mixed += share > 0.0f && share < 1.0f;
            ASSERT_TRUE(PixelNear(picture, x, y, Lerp(kOut, kIn, share), kTolerance8)) << x << "," << y;
        }
        if (row.softness >= 8 && progress > 0.05f) {
            EXPECT_GE(mixed, 4) << "a soft edge mixes the pixels under it";
        }
    }
}

// A fade has one clip: the missing side is transparent, and the mix is composited normally over
// the tracks below. A fade-in of 10 frames at the clip's start, at its third frame, shows
// 0.25 of the clip over what is below; a fade-out over its last 10 frames the rest.
TEST(GlarnTransition, AFadeMixesWithTransparencyOverTheTracksBelow)
{
    RenderFixture f;
    Sequence s = MakeSequence(f);
    auto upper = kesp::ledra::VideoTrack::Create(L"V2");
    s.sequence->InsertVideoTrack(1, upper);
    s.track->InsertObject(Plane(f, kBelow, 0, 100));
    auto clip = Plane(f, kIn, 40, 80);
    upper->InsertObject(clip);
    upper->AddTransition(Transition::Create(kesp::zelk::BuiltInEffects::CrossDissolveID, 2, 10, 0), nullptr, clip);
    upper->AddTransition(Transition::Create(kesp::zelk::BuiltInEffects::CrossDissolveID, 2, 10, 0), clip, nullptr);
    const auto over = [](const Colour& top, float coverage, const Colour& below) {
        Colour c;
        for (int i = 0; i < 4; ++i)
            c[i] = top[i] * coverage + below[i] * (1.0f - coverage);
        return c;
    };
    const struct {
        int frame;
        float coverage;
    } rows[] = {{39, 0.0f}, {42, 0.25f}, {47, 0.75f}, {55, 1.0f}, {72, 0.75f}, {77, 0.25f}, {80, 0.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frame);
        const Picture picture = RenderSequenceFrame(f, s.sequence, row.frame);
        EXPECT_TRUE(PixelNear(picture, 32, 24, over(kIn, row.coverage, kBelow), kTolerance8));
    }
}

// A grade clip beside a transition takes part in it: its side is the picture of the tracks below
// as it grades them (here inverted), mixed with the other side by the transition's progress and
// composited over the tracks below; a fade of a grade clip mixes the graded picture with the
// ungraded one. The dissolves cover frames 10 to 29 around the cut at 20, the fade-in the grade's
// first 10 frames from 40; a frame's share is (frame - first + 0.5) / length.
TEST(GlarnTransition, AGradeClipBesideATransitionIsMixedAsItsGradedPicture)
{
    const Colour graded{1.0f - kBelow[0], 1.0f - kBelow[1], 1.0f - kBelow[2], 1.0f};
    enum Layout { MediaToGrade, GradeToMedia, GradeFadeIn };
    const struct {
        const char* what;
        Layout layout;
        int frame;
        Colour from, to;
        float share; // of `to`
    } rows[] = {
        {"media to grade, before the transition", MediaToGrade, 9, kOut, graded, 0.0f},
        {"media to grade, before the cut", MediaToGrade, 14, kOut, graded, 0.225f},
        {"media to grade, after the cut", MediaToGrade, 25, kOut, graded, 0.775f},
        {"media to grade, the grade alone", MediaToGrade, 30, kOut, graded, 1.0f},
        {"grade to media, before the cut", GradeToMedia, 12, graded, kIn, 0.125f},
        {"grade to media, after the cut", GradeToMedia, 27, graded, kIn, 0.875f},
        {"grade fading in", GradeFadeIn, 42, kBelow, graded, 0.25f},
        {"grade faded in", GradeFadeIn, 55, kBelow, graded, 1.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RenderFixture f;
        Sequence s = MakeSequence(f);
        auto upper = kesp::ledra::VideoTrack::Create(L"V2");
        s.sequence->InsertVideoTrack(1, upper);
        s.track->InsertObject(Plane(f, kBelow, 0, 100));
        auto grade = kesp::ledra::GradeVisualObject::Create(64, 48);
        grade->Dazezov().PushBack(Invert(0));
        const auto dissolve = [](int length, int relative) {
            return Transition::Create(kesp::zelk::BuiltInEffects::CrossDissolveID, 2, length, relative);
        };
        if (row.layout == MediaToGrade) {
            auto media = Plane(f, kOut, 0, 20);
            grade->SetFrames(20, 40);
            upper->InsertObject(media);
            upper->InsertObject(grade);
            upper->AddTransition(dissolve(20, -10), media, grade);
        } else if (row.layout == GradeToMedia) {
            auto media = Plane(f, kIn, 20, 40);
            grade->SetFrames(0, 20);
            upper->InsertObject(grade);
            upper->InsertObject(media);
            upper->AddTransition(dissolve(20, -10), grade, media);
        } else {
            grade->SetFrames(40, 80);
            upper->InsertObject(grade);
            upper->AddTransition(dissolve(10, 0), nullptr, grade);
        }
        const Picture picture = RenderSequenceFrame(f, s.sequence, row.frame);
        ASSERT_TRUE(picture.delivered);
        const Colour expected = Lerp(row.from, row.to, row.share);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{32, 24}, std::pair{63, 47}})
            EXPECT_TRUE(PixelNear(picture, x, y, expected, kTolerance8)) << x << "," << y;
    }
}
