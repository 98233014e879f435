// The parameter kinds of the test bundle "ZDTestParams" (its effect "Fill": a group holding a
// choice, an RGBA and an integer parameter), described by the real sandbox and offered by the
// editor's side: their properties, their rows, and the values the render action is handed at a
// time, checked through what "Fill" makes of a picture against the fill computed here.
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/zelk/PluginManager.h"
#include "engines/zelk/ofx/OfxPluginFactory.h"
#include "engines/zelk/ofx/OfxRuntime.h"
#include "support/OfxSandboxFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using kesp::ledra::AbstractPluginUITreeNode;
using kesp::ledra::KespColor;
using kesp::ledra::PropertyValue;
using kesp::zelk::PluginManager;
using kesp::zelk::ofx::OfxPluginFactory;
using kesp::zelk::ofx::OfxRuntime;

namespace {

class OfxParameterKinds : public zdtest::OfxSandboxFixture {
protected:
    OfxParameterKinds()
        : OfxSandboxFixture({"ZDTestParams"})
    {
    }
};

TEST_F(OfxParameterKinds, EachKindBecomesAPropertyWithItsDefaultRangeAndRowInItsGroup)
{
    ASSERT_TRUE(m_manager->MissingPlugins().empty());
    const auto plugin = m_manager->FindPlugin(OfxPluginFactory::IdOf("org.zdtest.Fill"));
    ASSERT_TRUE(plugin);
    const auto effect = kesp::ledra::EffectInstance::Create(*m_manager, OfxPluginFactory::IdOf("org.zdtest.Fill"));
    ASSERT_TRUE(effect);
    const auto& properties = *effect->Properties();
    EXPECT_EQ(boost::get<int>(properties.ValueAtTime("mode", 0)), 0);
    EXPECT_EQ(boost::get<KespColor>(properties.ValueAtTime("colour", 0)), KespColor(1.0f, 0.5f, 0.25f, 1.0f, false));
    EXPECT_EQ(boost::get<int>(properties.ValueAtTime("border", 0)), 0);
    EXPECT_FALSE(properties.HasProperty("fill")) << "a group holds rows, no value";

    // One group row "Fill" at the top holding the three rows in the plug-in's order.
    const auto& top = plugin->UI()->ChildNodes();
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0]->Type(), AbstractPluginUITreeNode::TypeGroup);
    EXPECT_EQ(top[0]->Label(), L"Fill");
    const auto& rows = top[0]->ChildNodes();
    ASSERT_EQ(rows.size(), 3u);
    const struct {
        int type;
        const wchar_t* label;
        const wchar_t* key;
    } expected[] = {{AbstractPluginUITreeNode::TypeComboBox, L"Mode", L"mode"},
                    {AbstractPluginUITreeNode::TypeColorPicker, L"Colour", L"colour"},
                    {AbstractPluginUITreeNode::TypeSliderInt, L"Border", L"border"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->Type(), expected[i].type) << i;
        EXPECT_EQ(rows[i]->Label(), expected[i].label) << i;
        EXPECT_EQ(rows[i]->Name(), expected[i].key) << i;
    }
    const auto* mode = dynamic_cast<const kesp::ledra::PluginUIComboBox*>(rows[0].get());
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->Items(), L"Replace|Multiply");
    const auto* border = dynamic_cast<const kesp::ledra::PluginUISliderInt*>(rows[2].get());
    ASSERT_TRUE(border);
}

/// What "Fill" makes of `from` (premultiplied RGBA floats, `width` x `height`).
std::vector<float> ExpectedFill(const std::vector<float>& from, int width, int height, int mode, const float colour[4],
                                int border)
{
    std::vector<float> out = from;
    const float fill[4] = {colour[0] * colour[3], colour[1] * colour[3], colour[2] * colour[3], colour[3]};
    for (int y = border; y < height - border; ++y)
        for (int x = border; x < width - border; ++x)
            for (int c = 0; c < 4; ++c) {
                float& texel = out[(static_cast<std::size_t>(y) * width + x) * 4 + c];
                texel = mode == 1 ? texel * fill[c] : fill[c];
            }
    return out;
}

// The values of each kind reach the render action as the layer has them at the time rendered:
// static values, and keyframes of the animatable colour and border.
TEST_F(OfxParameterKinds, TheRenderActionGetsEachKindsValueAtTheRenderedTime)
{
    const int width = 12, height = 9;
    std::vector<float> picture(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = (i % 4 == 3) ? 1.0f : static_cast<float>((i * 7) % 10) / 10.0f;

    using kesp::ledra::KeyFrame;
    const struct Case {
        const char* what;
        int mode;
        KespColor colour;
        int border;
        bool animated; // border 0 -> 4 and alpha 1 -> 0 over 0..1000 ms, rendered at 500 ms
        float expectedColour[4];
        int expectedBorder;
    } cases[] = {
        {"the defaults", 0, KespColor(1.0f, 0.5f, 0.25f, 1.0f, false), 0, false, {1.0f, 0.5f, 0.25f, 1.0f}, 0},
        {"multiply inside a border",
         1,
         KespColor(0.5f, 1.0f, 0.0f, 1.0f, false),
         2,
         false,
         {0.5f, 1.0f, 0.0f, 1.0f},
         2},
        {"replace with a half-transparent colour",
         0,
         KespColor(0.2f, 0.4f, 0.6f, 0.5f, false),
         1,
         false,
         {0.2f, 0.4f, 0.6f, 0.5f},
         1},
        {"keyframed border and colour at 500 ms", 1, KespColor(), 0, true, {1.0f, 1.0f, 1.0f, 0.5f}, 2},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const auto effect = kesp::ledra::EffectInstance::Create(*m_manager, OfxPluginFactory::IdOf("org.zdtest.Fill"));
        ASSERT_TRUE(effect);
        auto& properties = *effect->Properties();
        properties.SetStaticValue("mode", PropertyValue(each.mode));
        if (each.animated) {
            auto& border = properties.KeyFrames("border");
            border.Add(KeyFrame::Create(0, PropertyValue(0), KeyFrame::TemporalLinear));
            border.Add(KeyFrame::Create(1000, PropertyValue(4), KeyFrame::TemporalLinear));
            auto& colour = properties.KeyFrames("colour");
            colour.Add(KeyFrame::Create(0, PropertyValue(KespColor(1, 1, 1, 1, false)), KeyFrame::TemporalLinear));
            colour.Add(KeyFrame::Create(1000, PropertyValue(KespColor(1, 1, 1, 0, false)), KeyFrame::TemporalLinear));
            ASSERT_EQ(boost::get<int>(properties.ValueAtTime("border", 500)), each.expectedBorder);
        } else {
            properties.SetStaticValue("colour", PropertyValue(each.colour));
            properties.SetStaticValue("border", PropertyValue(each.border));
        }
        std::vector<float> pixels = picture;
        ASSERT_TRUE(OfxRuntime::Instance().Render(effect, each.animated ? 500 : 0, pixels, width, height));
        const std::vector<float> expected =
            ExpectedFill(picture, width, height, each.mode, each.expectedColour, each.expectedBorder);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            ASSERT_NEAR(pixels[i], expected[i], 1e-5) << "texel " << i / 4 << " channel " << i % 4;
    }
}

} // namespace
