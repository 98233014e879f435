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
        std::size_t controls = 0; // 0: one control per parameter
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
        {L"Color Wheels",
         0,
         L"Color Correction",
         {"highlightsHue", "highlightsWheelStrength", "highlightsStrength", "highlightsLightness", "midtonesHue",
          "midtonesWheelStrength", "midtonesStrength", "midtonesLightness", "shadowsHue", "shadowsWheelStrength",
          "shadowsStrength", "shadowsLightness", "colorWheels"},
         1},
        {L"Levels",
         0,
         L"Color Correction",
         {"channel",          "rgbInputBlack",   "rgbInputWhite",   "rgbGamma",   "rgbOutputBlack",
          "rgbOutputWhite",   "redInputBlack",   "redInputWhite",   "redGamma",   "redOutputBlack",
          "redOutputWhite",   "greenInputBlack", "greenInputWhite", "greenGamma", "greenOutputBlack",
          "greenOutputWhite", "blueInputBlack",  "blueInputWhite",  "blueGamma",  "blueOutputBlack",
          "blueOutputWhite",  "alphaInputBlack", "alphaInputWhite", "alphaGamma", "alphaOutputBlack",
          "alphaOutputWhite", "levels"},
         2},
        {L"Cross Dissolve", 2, L"Transitions", {}},
        {L"Wipe", 2, L"Transitions", {"direction", "softness"}},
        {L"Crossfade", 3, L"Transitions", {}},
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
        EXPECT_EQ(effects[i]->UI()->Descendants().size(), expected[i].controls ? expected[i].controls : keys.size());
    }
    ledra::PropertyManager blur;
    effects[0]->DefineProperties(blur);
    ASSERT_TRUE(blur.HasRange("radius"));
    EXPECT_TRUE(blur.Range("radius").Maximum() == ledra::PropertyValue(500.0f));
    EXPECT_TRUE(blur.CanAnimate("radius"));
    EXPECT_FALSE(blur.CanAnimate("direction"));
    EXPECT_TRUE(BuiltInEffects::Category(qvtl::QvID::Generate()).empty());
}

// The wheels and levels controls name their effect's properties in the order they drive them.
TEST(BuiltInEffects, TheWheelsAndLevelsControlsNameTheirProperties)
{
    const auto effects = BuiltInEffects::Create();
    const auto find = [&](const qvtl::QvID& id) {
        for (const auto& effect : effects) {
            if (effect->ID() == id)
                return effect;
        }
        return std::shared_ptr<EffectPlugin>();
    };
    const auto wheels = find(BuiltInEffects::ColorWheelsID);
    ASSERT_TRUE(wheels);
    const auto wheelsNodes = wheels->UI()->Descendants();
    ASSERT_EQ(wheelsNodes.size(), 1u);
    const auto* wheelsNode = dynamic_cast<const ledra::PluginUIColorWheels*>(wheelsNodes[0].get());
    ASSERT_TRUE(wheelsNode);
    std::vector<std::string> keys;
    for (const auto& parameter : wheels->Parameters())
        keys.push_back(parameter.key);
    ASSERT_EQ(keys.back(), "colorWheels");
    keys.pop_back();
    EXPECT_EQ(wheelsNode->Names(), keys);
    ledra::PropertyManager wheelProperties;
    wheels->DefineProperties(wheelProperties);
    EXPECT_TRUE(wheelProperties.StaticValue("midtonesStrength") == ledra::PropertyValue(1.0f));
    EXPECT_TRUE(wheelProperties.StaticValue("shadowsLightness") == ledra::PropertyValue(0.5f));
    EXPECT_TRUE(wheelProperties.Range("highlightsHue").Maximum() == ledra::PropertyValue(360.0f));

    const auto levels = find(BuiltInEffects::LevelsID);
    ASSERT_TRUE(levels);
    const auto levelsNodes = levels->UI()->Descendants();
    ASSERT_EQ(levelsNodes.size(), 2u);
    const auto* combo = dynamic_cast<const ledra::PluginUIComboBox*>(levelsNodes[0].get());
    const auto* histogram = dynamic_cast<const ledra::PluginUIHistogram*>(levelsNodes[1].get());
    ASSERT_TRUE(combo && histogram);
    EXPECT_EQ(combo->Values(), (std::vector<int>{1, 3, 4, 5, 6}));
    EXPECT_EQ(histogram->RedPropertyNames(),
              (ledra::PluginUIHistogram::Names{"redInputBlack", "redInputWhite", "redGamma", "redOutputBlack",
                                               "redOutputWhite"}));
    EXPECT_EQ(histogram->AlphaPropertyNames()[2], "alphaGamma");
    ledra::PropertyManager levelProperties;
    levels->DefineProperties(levelProperties);
    EXPECT_TRUE(levelProperties.StaticValue("blueGamma") == ledra::PropertyValue(1.0f));
    EXPECT_TRUE(levelProperties.StaticValue("rgbInputWhite") == ledra::PropertyValue(1.0f));
    EXPECT_TRUE(levelProperties.StaticValue("channel") == ledra::PropertyValue(1));
}

// A change of the Levels effect's channel hands the channel to its levels control.
TEST(BuiltInEffects, TheLevelsChannelIsHandedToTheLevelsControl)
{
    struct StateHost : Host {
        void SetPropertyUIState(ledra::AbstractPluginInstance&, const char* name, int32_t state) override
        {
            calls.push_back(std::string("state ") + name + " " + std::to_string(state));
        }
    } host;
    const auto manager = PluginManager::Create({}, {}, {}, {}, {}, 2500, &host);
    for (const auto& effect : BuiltInEffects::Create())
        manager->AddPlugin(effect);
    const auto levels = ledra::EffectInstance::Create(*manager, BuiltInEffects::LevelsID);
    ASSERT_TRUE(levels);
    levels->PropertyChanged("rgbGamma", 0); // a value changes no channel
    for (int channel : {3, 6, 1}) {
        levels->Properties()->SetStaticValue("channel", ledra::PropertyValue(channel));
        levels->PropertyChanged("channel", 0);
    }
    EXPECT_EQ(host.calls, (std::vector<std::string>{"state levels 3", "state levels 6", "state levels 1"}));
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
            if (flags & ledra::PropertyManager::Flag_AffectsOutput) {
                EXPECT_TRUE(flags & ledra::PropertyManager::Flag_RequestRender)
                    << std::string(name.begin(), name.end()) << " " << key;
            }
        }
    }
}
