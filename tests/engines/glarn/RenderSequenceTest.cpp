#include "GlarnRenderFixture.h"

#include "engines/glarn/view/GlarnView.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "qvtl/gl/QvTexture.h"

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

    const auto render = [&](int frame) {
        kesp::glarn::FrameRequest request;
        request.width = 64;
        request.height = 48;
        Picture picture;
        request.deliver = [&](const void* pixels, int w, int h, int rowBytes) {
            picture.delivered = true;
            picture.width = w;
            picture.height = h;
            for (int y = 0; y < h; ++y)
                for (int i = 0; i < w * 4; ++i)
                    picture.values.push_back(static_cast<const std::uint8_t*>(pixels)[y * rowBytes + i] / 255.0f);
        };
        EXPECT_EQ(f.engine->RenderFrame(sequence, frame, request, nullptr), 0);
        return picture;
    };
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
