// OpenFX effects on a layer: the picture is read back, the plug-in renders it on the CPU and the
// result is composited. The viewer's pixels against a box blur computed here.

#include "GlarnRenderFixture.h"

#include "engines/ledra/effects/EffectInstance.h"
#include "engines/zelk/EffectProfiler.h"
#include "engines/zelk/PluginManager.h"
#include "engines/zelk/ofx/OfxPluginFactory.h"
#include "support/OfxSandboxFixture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zdtest::glarn;
using kesp::ledra::EffectInstance;
using kesp::ledra::PropertyValue;
using kesp::zelk::PluginManager;
using kesp::zelk::ofx::OfxPluginFactory;

namespace {

// One 8-bit step: the picture is read back from half floats and written to an 8-bit canvas.
constexpr float kOneStep = 1.01f / 255.0f;

constexpr int kWidth = 40, kHeight = 24, kCell = 5;

bool WhiteAt(int x, int y) { return ((x / kCell) + (y / kCell)) % 2 == 0; }

/// Channel c of the box blur of radius r of the red and white checker at (x, y), rows top-down,
/// edges repeated.
float BlurredChecker(int r, int x, int y, int c)
{
    if (c == 0 || c == 3)
        return 1.0f;
    int white = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            white += WhiteAt(std::clamp(x + dx, 0, kWidth - 1), std::clamp(y + dy, 0, kHeight - 1)) ? 1 : 0;
    return static_cast<float>(white) / static_cast<float>((2 * r + 1) * (2 * r + 1));
}

class GlarnOfxEffects : public zdtest::OfxSandboxFixture {
protected:
    GlarnOfxEffects()
        : OfxSandboxFixture({"ZDTestEffects"})
    {
    }

    void SetUp() override
    {
        OfxSandboxFixture::SetUp();
        QImage checker(kWidth, kHeight, QImage::Format_ARGB32);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                checker.setPixel(x, y, WhiteAt(x, y) ? qRgba(255, 255, 255, 255) : qRgba(255, 0, 0, 255));
        m_image = m_folder.Path("checker.png");
        ASSERT_TRUE(checker.save(m_image));
    }

    QString m_image;
};

TEST_F(GlarnOfxEffects, ABoxBlurPluginBlursTheLayerAndItsTimeIsProfiled)
{
    ASSERT_EQ(m_manager->Plugins().size(), 2u);
    RenderFixture f;
    const auto layer = f.AddLayer(kesp::ledra::ImageAsset::Create(m_image.toStdWString()));
    const auto blur = EffectInstance::Create(*m_manager, OfxPluginFactory::IdOf("org.zdtest.BoxBlur"));
    ASSERT_TRUE(blur);
    blur->Properties()->SetStaticValue("radius", PropertyValue(4.0f));
    layer->Dazezov().PushBack(blur);
    kesp::zelk::EffectProfiler& profiler = m_manager->GetEffectProfiler();
    f.engine->SetEffectRuntime(m_manager);
    profiler.SetEffect(blur);

    const Picture picture = f.Render(0, {0, 0, 0, 1});
    ASSERT_TRUE(picture.delivered);
    // The 40 x 24 picture is centred in the 64 x 48 shot: columns [12, 52), rows [12, 36).
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {2, 3}, {7, 9}, {19, 11}, {39, 23}, {30, 0}}) {
        const auto actual = picture.At(12 + x, 12 + y);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual[c], BlurredChecker(4, x, y, c), kOneStep) << x << "," << y << " channel " << c;
    }
    EXPECT_TRUE(PixelNear(picture, 11, 20, {0, 0, 0, 1}, kOneStep)) << "nothing spreads past the picture";
    const auto frames = profiler.GetPerformanceData();
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].passes.size(), 1u) << "the plug-in's render is one pass";
    EXPECT_GT(frames[0].passes[0].cpuTime, 0.0);
}

TEST_F(GlarnOfxEffects, ADisabledOrFailingPluginLeavesThePictureAsItIs)
{
    RenderFixture f;
    const auto layer = f.AddLayer(kesp::ledra::ImageAsset::Create(m_image.toStdWString()));
    const auto blur = EffectInstance::Create(*m_manager, OfxPluginFactory::IdOf("org.zdtest.BoxBlur"));
    ASSERT_TRUE(blur);
    blur->Properties()->SetStaticValue("radius", PropertyValue(4.0f));
    layer->Dazezov().PushBack(blur);
    blur->SetEnabled(false);
    Picture picture = f.Render(0, {0, 0, 0, 1});
    EXPECT_TRUE(PixelNear(picture, 12 + 5, 12, {1, 0, 0, 1}, kOneStep));
    EXPECT_TRUE(PixelNear(picture, 12, 12, {1, 1, 1, 1}, kOneStep));

    // Unloaded, the plug-in is no longer served: the layer draws without it.
    blur->SetEnabled(true);
    m_manager.reset();
    picture = f.Render(0, {0, 0, 0, 1});
    EXPECT_TRUE(PixelNear(picture, 12 + 5, 12, {1, 0, 0, 1}, kOneStep));
}

} // namespace
