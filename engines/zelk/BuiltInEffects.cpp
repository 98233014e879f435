#include "engines/zelk/BuiltInEffects.h"

#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/zelk/EffectPluginObject.h"

#include <boost/variant/get.hpp>

namespace kesp::zelk::BuiltInEffects {

const qvtl::QvID GaussianBlurID = ledra::BuiltIn2DPluginQvID::GaussianBlurPluginID;
const qvtl::QvID BrightnessContrastID = ledra::BuiltIn2DPluginQvID::BrightnessContrastPluginID;
const qvtl::QvID HueSaturationID = ledra::BuiltIn2DPluginQvID::HueSaturationPluginID;
const qvtl::QvID InvertID = ledra::BuiltIn2DPluginQvID::InvertPluginID;
const qvtl::QvID GainID = ledra::BuiltIn2DPluginQvID::GainPluginID;
const qvtl::QvID CurvesID = ledra::BuiltIn2DPluginQvID::Curves2DPluginID;

namespace {

using namespace ledra;
using PM = PropertyManager;
// A parameter changes the effect's pixels: its change renders the frame again.
constexpr int Static = PM::Flag_AffectsOutput | PM::Flag_RequestRender;
constexpr int Animated = PM::Flag_CanAnimate | Static;

ParameterDefinition Float(const char* key, float value, float minimum, float maximum, int flags = Animated)
{
    return {key, PropertyValue(value), flags, PropertyValueRange(PropertyValue(minimum), PropertyValue(maximum))};
}

ParameterDefinition Int(const char* key, int value, int minimum, int maximum)
{
    return {key, PropertyValue(value), Static, PropertyValueRange(PropertyValue(minimum), PropertyValue(maximum))};
}

struct Tree {
    std::shared_ptr<PluginUIRootContainer> root = std::make_shared<PluginUIRootContainer>(nullptr, L"", L"", 0);
    template <typename Node, typename... Args>
    void Add(Args&&... args)
    {
        root->AppendChildNode(std::make_shared<Node>(root, std::forward<Args>(args)...));
    }
};

std::shared_ptr<EffectPlugin> GaussianBlur()
{
    Tree ui;
    ui.Add<PluginUISliderFloat>(L"Radius", L"px", L"radius", 0, 0.0f, 500.0f, 0.0f, 100.0f, 1);
    ui.Add<PluginUIComboBox>(L"Direction", L"direction", 0, L"Both|Horizontal|Vertical", std::vector<int>{0, 1, 2});
    return std::make_shared<EffectPlugin>(
        GaussianBlurID, L"Gaussian Blur", AbstractPlugin::VisualEffect, 1,
        std::vector<ParameterDefinition>{Float("radius", 0.0f, 0.0f, 500.0f), Int("direction", 0, 0, 2)}, ui.root);
}

std::shared_ptr<EffectPlugin> BrightnessContrast()
{
    Tree ui;
    ui.Add<PluginUISliderFloat>(L"Brightness", L"", L"brightness", 0, -100.0f, 100.0f, -100.0f, 100.0f, 1);
    ui.Add<PluginUISliderFloat>(L"Contrast", L"", L"contrast", 0, -100.0f, 100.0f, -100.0f, 100.0f, 1);
    return std::make_shared<EffectPlugin>(BrightnessContrastID, L"Brightness & Contrast", AbstractPlugin::VisualEffect,
                                          1,
                                          std::vector<ParameterDefinition>{Float("brightness", 0.0f, -100.0f, 100.0f),
                                                                           Float("contrast", 0.0f, -100.0f, 100.0f)},
                                          ui.root);
}

std::shared_ptr<EffectPlugin> HueSaturation()
{
    Tree ui;
    ui.Add<PluginUIAngle>(L"Hue", L"hue", 0, -180.0f, 180.0f, false);
    ui.Add<PluginUISliderFloat>(L"Saturation", L"", L"saturation", 0, -100.0f, 100.0f, -100.0f, 100.0f, 1);
    ui.Add<PluginUISliderFloat>(L"Lightness", L"", L"lightness", 0, -100.0f, 100.0f, -100.0f, 100.0f, 1);
    ui.Add<PluginUICheckBox>(L"Colorize", L"colorize", 0);
    ui.Add<PluginUIAngle>(L"Colorize Hue", L"colorizeHue", AbstractPluginUITreeNode::FlagHidden, 0.0f, 360.0f, false);
    ui.Add<PluginUISliderFloat>(L"Colorize Saturation", L"", L"colorizeSaturation",
                                AbstractPluginUITreeNode::FlagHidden, 0.0f, 100.0f, 0.0f, 100.0f, 1);
    return std::make_shared<EffectPlugin>(
        HueSaturationID, L"Hue & Saturation", AbstractPlugin::VisualEffect, 1,
        std::vector<ParameterDefinition>{Float("hue", 0.0f, -180.0f, 180.0f),
                                         Float("saturation", 0.0f, -100.0f, 100.0f),
                                         Float("lightness", 0.0f, -100.0f, 100.0f),
                                         {"colorize", PropertyValue(false), Static, std::nullopt},
                                         Float("colorizeHue", 0.0f, 0.0f, 360.0f),
                                         Float("colorizeSaturation", 25.0f, 0.0f, 100.0f)},
        ui.root);
}

std::shared_ptr<EffectPlugin> Invert()
{
    Tree ui;
    ui.Add<PluginUIComboBox>(L"Channel", L"channel", 0, L"RGB|Red|Green|Blue|Alpha", std::vector<int>{0, 1, 2, 3, 4});
    ui.Add<PluginUIButton>(L"Reset", L"reset", 0);
    return std::make_shared<EffectPlugin>(
        InvertID, L"Invert", AbstractPlugin::VisualEffect, 1,
        std::vector<ParameterDefinition>{Int("channel", 0, 0, 4), {"reset", PropertyValue(0), 0, std::nullopt}},
        ui.root);
}

std::shared_ptr<EffectPlugin> Gain()
{
    Tree ui;
    ui.Add<PluginUISliderFloat>(L"Gain", L"dB", L"gain", 0, -48.0f, 24.0f, -48.0f, 24.0f, 1);
    return std::make_shared<EffectPlugin>(GainID, L"Gain", AbstractPlugin::AudioEffect, 1,
                                          std::vector<ParameterDefinition>{Float("gain", 0.0f, -48.0f, 24.0f)},
                                          ui.root);
}

// The curves themselves are the effect's own data (Curves2DInstanceData); its properties are the
// channel the editor shows and one switch per channel, whose key frames stand for the curve's.
std::shared_ptr<EffectPlugin> Curves()
{
    Tree ui;
    ui.Add<PluginUIComboBox>(L"Channels", L"channels", 0, L"Master|Red|Green|Blue|Alpha",
                             std::vector<int>{0, 1, 2, 3, 4});
    ui.Add<PluginUICurves>(L"Curves", L"curves", 0);
    const wchar_t* labels[] = {L"Master", L"Red", L"Green", L"Blue", L"Alpha"};
    std::vector<ParameterDefinition> parameters{Int("channels", 0, 0, 4),
                                                {"curves", PropertyValue(0), 0, std::nullopt}};
    for (int channel = 0; channel < Curves2DInstanceData::CurveCount; ++channel) {
        const char* key = Curves2DInstanceData::ChannelPropertyNames[channel];
        ui.Add<PluginUICurvePath>(labels[channel], std::wstring(key, key + std::char_traits<char>::length(key)), 0);
        parameters.push_back({key, PropertyValue(false), Animated, std::nullopt});
    }
    return std::make_shared<EffectPlugin>(CurvesID, L"Curves", AbstractPlugin::VisualEffect, 1, std::move(parameters),
                                          ui.root);
}

void ShowColorizeRows(EffectInstance& instance, ledra::AbstractPluginManager::Callbacks& host)
{
    const PropertyValue& value = instance.Properties()->StaticValue("colorize");
    const bool* on = boost::get<bool>(&value);
    const bool colorize = on && *on;
    host.SetPropertyIsVisible(instance, "hue", !colorize);
    host.SetPropertyIsVisible(instance, "saturation", !colorize);
    host.SetPropertyIsVisible(instance, "colorizeHue", colorize);
    host.SetPropertyIsVisible(instance, "colorizeSaturation", colorize);
}

} // namespace

std::vector<std::shared_ptr<EffectPlugin>> Create()
{
    std::vector<std::shared_ptr<EffectPlugin>> plugins{
        GaussianBlur(), BrightnessContrast(), HueSaturation(), Invert(), Gain(), Curves()};
    const wchar_t* keywords[] = {L"blur soften defocus smooth",
                                 L"brightness contrast levels exposure",
                                 L"hue saturation lightness colorize tint",
                                 L"invert negative channel",
                                 L"gain volume loudness level",
                                 L"curves tone curve grade contrast"};
    for (std::size_t i = 0; i < plugins.size(); ++i) {
        PluginDetails details;
        details.category = Category(plugins[i]->ID());
        details.keywords = keywords[i];
        details.description = L"Built into the effect runtime.";
        plugins[i]->SetDetails(details);
    }
    return plugins;
}

std::wstring Category(const qvtl::QvID& pluginId)
{
    if (pluginId == GaussianBlurID)
        return L"Blur & Sharpen";
    if (pluginId == BrightnessContrastID || pluginId == HueSaturationID || pluginId == CurvesID)
        return L"Color Correction";
    if (pluginId == InvertID)
        return L"Channel";
    if (pluginId == GainID)
        return L"Audio";
    return std::wstring();
}

void Attach(EffectInstance& instance, ledra::AbstractPluginManager::Callbacks* host)
{
    if (!host)
        return;
    if (instance.PluginID() == HueSaturationID) {
        instance.SetPropertyChangedHandler([host](const EffectInstance& changed, const std::string& key, int) {
            if (key == "colorize")
                ShowColorizeRows(const_cast<EffectInstance&>(changed), *host);
        });
    } else if (instance.PluginID() == InvertID) {
        EffectEntryPoints entries;
        entries.trigger = [host](const std::shared_ptr<EffectInstance>& target, const char* name, const PropertyValue*,
                                 bool) {
            if (!target || std::string(name) != "reset")
                return;
            const PropertyManagerPtr& properties = target->Properties();
            host->BeginTransaction(*target, "Reset");
            try {
                for (const std::string& key : properties->PropertyNames()) {
                    if (key != "reset")
                        host->CommitPropertyValue(*target, target->ID(), key.c_str(), 0, properties->DefaultValue(key),
                                                  false, false);
                }
            } catch (...) {
                host->EndTransaction(*target);
                throw;
            }
            host->EndTransaction(*target);
        };
        instance.SetPluginObject(EffectPluginObject::Create(std::move(entries)));
    }
}

} // namespace kesp::zelk::BuiltInEffects
