// The runtime's own effects: their parameters, controls and categories, and the behaviour they
// ask of the host (rows that Colorize shows and hides, Reset as one transaction).

#include "engines/zelk/BuiltInEffects.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/AbstractPluginObject.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/zelk/PluginManager.h"
#include "engines/zelk/View360Effect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kesp;
using namespace kesp::zelk;

namespace {

/// Records the host calls of the effects as text.
class Host : public ledra::AbstractPluginManager::Callbacks {
public:
    void SetPropertyIsVisible(ledra::AbstractPluginInstance&, const char* name, bool visible) override
    {
        calls.push_back(std::string(visible ? "show " : "hide ") + name);
    }
    void BeginTransaction(ledra::AbstractPluginInstance&, const char* text) override
    {
        calls.push_back(std::string("begin ") + text);
    }
    void EndTransaction(ledra::AbstractPluginInstance&) override { calls.push_back("end"); }
    void CommitPropertyValue(ledra::AbstractPluginInstance&, const qvtl::QvID&, const char* name, ledra::TimeMs,
                             const ledra::PropertyValue&, bool, bool) override
    {
        calls.push_back(std::string("commit ") + name);
    }
    std::vector<std::string> calls;
};

} // namespace

TEST(BuiltInEffects, DeclareTheirParametersControlsAndCategories)
{
    const auto effects = BuiltInEffects::Create();
    const struct {
        const wchar_t* name;
        int type;
        const wchar_t* category;
        std::vector<std::string> keys;
    } expected[] = {
        {L"Gaussian Blur", 0, L"Blur & Sharpen", {"radius", "direction"}},
        {L"Brightness & Contrast", 0, L"Color Correction", {"brightness", "contrast"}},
        {L"Hue & Saturation",
         0,
         L"Color Correction",
         {"hue", "saturation", "lightness", "colorize", "colorizeHue", "colorizeSaturation"}},
        {L"Invert", 0, L"Channel", {"channel", "reset"}},
        {L"Gain", 1, L"Audio", {"gain"}},
        {L"Curves",
         0,
         L"Color Correction",
         {"channels", "curves", "curvesPath_master", "curvesPath_red", "curvesPath_green", "curvesPath_blue",
          "curvesPath_alpha"}},
    };
    ASSERT_EQ(effects.size(), std::size(expected));
    for (std::size_t i = 0; i < effects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(effects[i]->Name(), expected[i].name);
        EXPECT_EQ(static_cast<int>(effects[i]->Type()), expected[i].type);
        EXPECT_EQ(BuiltInEffects::Category(effects[i]->ID()), expected[i].category);
        std::vector<std::string> keys;
        for (const auto& parameter : effects[i]->Parameters())
            keys.push_back(parameter.key);
        EXPECT_EQ(keys, expected[i].keys);
        ASSERT_TRUE(effects[i]->UI());
        EXPECT_EQ(effects[i]->UI()->Descendants().size(), keys.size());
    }
    ledra::PropertyManager blur;
    effects[0]->DefineProperties(blur);
    ASSERT_TRUE(blur.HasRange("radius"));
    EXPECT_TRUE(blur.Range("radius").Maximum() == ledra::PropertyValue(500.0f));
    EXPECT_TRUE(blur.CanAnimate("radius"));
    EXPECT_FALSE(blur.CanAnimate("direction"));
    EXPECT_TRUE(BuiltInEffects::Category(qvtl::QvID::Generate()).empty());
}

TEST(BuiltInEffects, ColorizeShowsItsRowsAndResetCommitsTheDefaultsInOneTransaction)
{
    Host host;
    const auto manager = PluginManager::Create({}, {}, {}, {}, {}, 2500, &host);
    for (const auto& effect : BuiltInEffects::Create())
        manager->AddPlugin(effect);

    const auto hue = ledra::EffectInstance::Create(*manager, BuiltInEffects::HueSaturationID);
    ASSERT_TRUE(hue);
    hue->Properties()->SetStaticValue("colorize", ledra::PropertyValue(true));
    hue->PropertyChanged("colorize", 0);
    hue->PropertyChanged("hue", 0); // other parameters change no rows
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"hide hue", "hide saturation", "show colorizeHue", "show colorizeSaturation"}));

    host.calls.clear();
    const auto invert = ledra::EffectInstance::Create(*manager, BuiltInEffects::InvertID);
    ASSERT_TRUE(invert && invert->PluginObject());
    invert->PluginObject()->TriggerProperty(invert, "reset", nullptr, false);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"begin Reset", "commit channel", "end"}));
}

// A parameter that changes an effect's pixels renders the open viewer's frame again when it is
// edited, not only its controls: each one that affects the output asks for a render.
TEST(BuiltInEffects, EveryParameterThatChangesThePictureAsksForARender)
{
    auto effects = BuiltInEffects::Create();
    effects.push_back(View360Effect::Create());
    for (const auto& effect : effects) {
        ledra::PropertyManager properties;
        effect->DefineProperties(properties);
        const std::wstring name = effect->Name();
        for (const std::string& key : properties.PropertyNames()) {
            const int flags = properties.Flags(key);
            if (flags & ledra::PropertyManager::Flag_AffectsOutput)
                EXPECT_TRUE(flags & ledra::PropertyManager::Flag_RequestRender)
                    << std::string(name.begin(), name.end()) << " " << key;
        }
    }
}
