// The editor's side of the runtime with the real sandbox and the test bundles: what it offers,
// what it lists missing, and what the plug-ins' render actions make of a picture, compared with
// a box blur and an inversion computed here.
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/zelk/EffectPlugin.h"
#include "engines/zelk/PluginManager.h"
#include "engines/zelk/ofx/OfxPluginFactory.h"
#include "engines/zelk/ofx/OfxRuntime.h"
#include "support/OfxSandboxFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using kesp::zelk::PluginManager;
using kesp::zelk::ofx::OfxPluginFactory;
using kesp::zelk::ofx::OfxRuntime;

namespace {

// The base fixture gets the names of the bundles to install, the crashing one among them, so every
// test here also runs with a bundle that could not be described.
class OfxEditorRuntime : public zdtest::OfxSandboxFixture {
protected:
    OfxEditorRuntime()
        : OfxSandboxFixture({"ZDTestEffects", "Crash"})
    {
    }

    // Looks the plug-in up by an id derived from its OpenFX identifier, so the same text has to
    // give the same id each time.
    std::shared_ptr<kesp::ledra::EffectInstance> Effect(const char* identifier)
    {
        return kesp::ledra::EffectInstance::Create(*m_manager, OfxPluginFactory::IdOf(identifier));
    }
};

/// A red and white checker of `cell` texels, opaque, bottom row first.
std::vector<float> Checker(int width, int height, int cell)
{
    std::vector<float> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With cells of 5, texel (4,4) is in cell (0,0) and white, (5,0) in cell (1,0) and
            // red, (5,7) in cell (1,1) and white again.
            const bool white = ((x / cell) + (y / cell)) % 2 == 0;
            float* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            // Red and alpha are 1 everywhere, so a correct blur leaves them at 1, edges included;
            // only green and blue carry the pattern.
            p[0] = 1.0f;
            p[1] = p[2] = white ? 1.0f : 0.0f;
            p[3] = 1.0f;
        }
    return pixels;
}

/// The mean over the (2r+1)^2 square, the picture's edge repeated beyond it.
float BoxBlurAt(const std::vector<float>& pixels, int width, int height, int r, int x, int y, int c)
{
    double sum = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            // Clamping repeats the edge: at x = 0 with r = 4, five of the nine columns read column
            // 0.
            const int sx = std::clamp(x + dx, 0, width - 1);
            const int sy = std::clamp(y + dy, 0, height - 1);
            sum += pixels[(static_cast<std::size_t>(sy) * width + sx) * 4 + c];
        }
    // The divisor is the full square, 81 at r = 4, also at the border, because clamped samples are
    // counted too.
    return static_cast<float>(sum / ((2 * r + 1) * (2 * r + 1)));
}

TEST_F(OfxEditorRuntime, OffersTheDescribedPluginsAndListsTheCrashingBundleMissing)
{
    EXPECT_TRUE(m_manager->HasFinishedLoading());
    const std::vector<std::string> log = m_manager->Log();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.find("Crash.ofx.bundle") != std::string::npos; }),
              1);
    // The name listed is the bundle's, without its suffix, since a bundle that crashed has no
    // plug-in labels to offer.
    EXPECT_EQ(m_manager->MissingPlugins(), std::vector<std::wstring>{L"Crash"});
    const auto invert = m_manager->FindPlugin(OfxPluginFactory::IdOf("org.zdtest.Invert"));
    const auto blur = m_manager->FindPlugin(OfxPluginFactory::IdOf("org.zdtest.BoxBlur"));
    ASSERT_TRUE(invert && blur);
    EXPECT_EQ(invert->Name(), L"Invert");
    EXPECT_EQ(blur->Name(), L"Box Blur");
    EXPECT_TRUE(std::dynamic_pointer_cast<const kesp::zelk::EffectPlugin>(blur)->IsOfxPlugin());
    const auto root = m_manager->EffectMenuRoot();
    ASSERT_FALSE(root->children.empty());
    // The menu folder comes from the grouping the plug-ins declare, and both effects of the bundle
    // share it.
    const auto folder = std::find_if(root->children.begin(), root->children.end(),
                                     [](const auto& node) { return node->name == L"ZD Test"; });
    ASSERT_NE(folder, root->children.end());
    EXPECT_EQ((*folder)->children.size(), 2u);

    const auto effect = Effect("org.zdtest.BoxBlur");
    ASSERT_TRUE(effect);
    ASSERT_TRUE(effect->Properties()->HasProperty("radius"));
    EXPECT_EQ(boost::get<float>(effect->Properties()->ValueAtTime("radius", 0)), 2.0f);
}

// Box Blur at radius 4 on a checker, float images: equal to the box blur computed here.
// Tolerance: both sum the same floats in another order (a few ulps); 1e-4 is far below one
// 8-bit step.
TEST_F(OfxEditorRuntime, BoxBlurRendersTheBoxBlurOfThePictureAtTheLayersTime)
{
    const auto effect = Effect("org.zdtest.BoxBlur");
    ASSERT_TRUE(effect);
    // Linear keys from 0 at 0 ms to 8 at 1000 ms give 4 at 500 ms. The default radius is 2, so a
    // render that ignored the keys or the time would not match.
    auto& keys = effect->Properties()->KeyFrames("radius");
    keys.Add(kesp::ledra::KeyFrame::Create(0, kesp::ledra::PropertyValue(0.0f), kesp::ledra::KeyFrame::TemporalLinear));
    keys.Add(
        kesp::ledra::KeyFrame::Create(1000, kesp::ledra::PropertyValue(8.0f), kesp::ledra::KeyFrame::TemporalLinear));
    const int width = 40, height = 24;
    const std::vector<float> picture = Checker(width, height, 5);
    // Render overwrites its buffer, so the source is kept apart for the reference blur.
    std::vector<float> pixels = picture;
    ASSERT_TRUE(OfxRuntime::Instance().Render(effect, 500, pixels, width, height)) << "radius 4 at 500 ms";
    EXPECT_EQ(OfxRuntime::Instance().InstanceCount(), 1u);
    // The points cover two opposite corners, the last rows, a cell border and the middle, where
    // the 9 by 9 square lies wholly inside the picture.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {4, 4}, {5, 7}, {20, 12}, {39, 23}, {12, 22}})
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(pixels[(y * width + x) * 4 + c], BoxBlurAt(picture, width, height, 4, x, y, c), 1e-4)
                << x << "," << y << " channel " << c;

    // 10 floats where 40 * 24 * 4 = 3840 are needed: the size is checked and the call refused.
    std::vector<float> wrongSize(10, 0.5f);
    EXPECT_FALSE(OfxRuntime::Instance().Render(effect, 0, wrongSize, width, height));
    const auto other = Effect("org.zdtest.Invert");
    std::vector<float> half(4 * 4, 0.0f);
    for (int i = 0; i < 4; ++i) {
        half[i * 4 + 0] = 0.25f; // premultiplied: colour 0.5 at alpha 0.5
        half[i * 4 + 3] = 0.5f;
    }
    ASSERT_TRUE(OfxRuntime::Instance().Render(other, 0, half, 2, 2));
    EXPECT_NEAR(half[0], 0.25f, 1e-6) << "1 - 0.5 = 0.5, premultiplied 0.25";
    EXPECT_NEAR(half[1], 0.5f, 1e-6) << "1 - 0 = 1, premultiplied 0.5";
    // Alpha stays at 0.5 because invertAlpha is off by default.
    EXPECT_NEAR(half[3], 0.5f, 1e-6);
    EXPECT_EQ(OfxRuntime::Instance().InstanceCount(), 2u);
}

TEST_F(OfxEditorRuntime, InstancesGoWithTheirEffectsAndHearOfTheirEdits)
{
    auto first = Effect("org.zdtest.Invert");
    first->PropertyChanged("invertAlpha", 0); // no instance yet: nobody to tell
    // The result is the number of instances told: 0 before the first render, 1 after it, since it
    // is rendering that makes the instance.
    EXPECT_EQ(OfxRuntime::Instance().ParameterChanged(*first, "invertAlpha", 0), 0);
    std::vector<float> pixels(4, 1.0f);
    ASSERT_TRUE(OfxRuntime::Instance().Render(first, 0, pixels, 1, 1));
    EXPECT_EQ(OfxRuntime::Instance().InstanceCount(), 1u);
    EXPECT_EQ(OfxRuntime::Instance().ParameterChanged(*first, "invertAlpha", 0), 1);
    first.reset();
    auto second = Effect("org.zdtest.Invert");
    ASSERT_TRUE(OfxRuntime::Instance().Render(second, 0, pixels, 1, 1));
    // Without the clean-up the count would be 2, one for each effect rendered.
    EXPECT_EQ(OfxRuntime::Instance().InstanceCount(), 1u) << "the gone effect's instance was destroyed";
    m_manager.reset();
    // The second effect is still alive here, so it is the end of the manager that destroys its
    // instance and withdraws the plug-ins from the runtime.
    EXPECT_EQ(OfxRuntime::Instance().InstanceCount(), 0u);
    EXPECT_FALSE(OfxRuntime::Instance().Serves(OfxPluginFactory::IdOf("org.zdtest.Invert")));
}

} // namespace
