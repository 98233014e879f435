/*
 * Describes the built-in effects and wires up the few that react to their controls. A factory per
 * effect fills a Tree with controls and pairs it with a list of parameters; the EffectPlugin
 * constructor rejects a control whose key has no parameter, so the two have to change together.
 * Create gathers the plug-ins in a fixed order and adds category and search words. Attach works on
 * one instance at a time and goes through the host to show or hide rows, pass on a UI state or
 * commit defaults. Nothing here computes pixels or sound.
 */
#include "engines/zelk/BuiltInEffects.h"

#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/zelk/EffectPluginObject.h"

#include <boost/variant/get.hpp>

namespace kesp::zelk::BuiltInEffects {

// These repeat the IDs that ledra defines instead of making new ones. Category and Attach tell the
// effects apart by comparing against them.
const qvtl::QvID GaussianBlurID = ledra::BuiltIn2DPluginQvID::GaussianBlurPluginID;
const qvtl::QvID BrightnessContrastID = ledra::BuiltIn2DPluginQvID::BrightnessContrastPluginID;
const qvtl::QvID HueSaturationID = ledra::BuiltIn2DPluginQvID::HueSaturationPluginID;
const qvtl::QvID InvertID = ledra::BuiltIn2DPluginQvID::InvertPluginID;
const qvtl::QvID GainID = ledra::BuiltIn2DPluginQvID::GainPluginID;
const qvtl::QvID CurvesID = ledra::BuiltIn2DPluginQvID::Curves2DPluginID;
const qvtl::QvID ColorWheelsID = ledra::BuiltIn2DPluginQvID::ColorWheelsPluginID;
const qvtl::QvID LevelsID = ledra::BuiltIn2DPluginQvID::LevelsPluginID;
const qvtl::QvID CrossDissolveID = ledra::BuiltIn2DPluginQvID::CrossDissolvePluginID;
const qvtl::QvID WipeID = ledra::BuiltIn2DPluginQvID::WipePluginID;
const qvtl::QvID CrossfadeID = ledra::BuiltIn2DPluginQvID::CrossfadePluginID;

namespace {

using namespace ledra;
using PM = PropertyManager;
// A parameter changes the effect's pixels: its change renders the frame again.
constexpr int Static = PM::Flag_AffectsOutput | PM::Flag_RequestRender;
// Float takes this unless told otherwise, while Int stays at Static: a choice such as the blur's
// direction renders again when it changes but takes no key frames.
constexpr int Animated = PM::Flag_CanAnimate | Static;

// The key is copied into the definition's std::string, so a caller may pass the c_str() of a
// string that goes away later, as ColorWheels and Levels do; it must not be null. The default and
// both limits are wrapped as float, so the three hold the same type.
ParameterDefinition Float(const char* key, float value, float minimum, float maximum, int flags = Animated)
{
    return {key, PropertyValue(value), flags, PropertyValueRange(PropertyValue(minimum), PropertyValue(maximum))};
}

// Serves choices stored as a number. The limits have to span the numbers the combo box offers,
// such as 0 to 2 for three directions.
ParameterDefinition Int(const char* key, int value, int minimum, int maximum)
{
    return {key, PropertyValue(value), Static, PropertyValueRange(PropertyValue(minimum), PropertyValue(maximum))};
}

// Collects one effect's controls under a nameless root. The plug-in takes a share in the root, so
// the nodes outlive the Tree, which ends with its factory.
struct Tree {
    std::shared_ptr<PluginUIRootContainer> root = std::make_shared<PluginUIRootContainer>(nullptr, L"", L"", 0);
    template <typename Node, typename... Args>
    void Add(Args&&... args)
    {
        // The root is the node's first argument and then takes the node as its child, so callers
        // of Add give just the arguments that follow the parent.
        root->AppendChildNode(std::make_shared<Node>(root, std::forward<Args>(args)...));
    }
};

std::shared_ptr<EffectPlugin> GaussianBlur()
{
    Tree ui;
    // The key is spelled twice, wide here and narrow in the parameter list, and both must agree or
    // the constructor throws. The first pair of limits repeats the parameter's range, 0 to 500;
    // the second pair is narrower, 0 to 100.
    ui.Add<PluginUISliderFloat>(L"Radius", L"px", L"radius", 0, 0.0f, 500.0f, 0.0f, 100.0f, 1);
    // Labels and numbers run in parallel: "Vertical" is the third label and goes with 2, the upper
    // limit of the parameter.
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
    // Two sets of rows share this tree: hue and saturation, or their colorize counterparts.
    // Lightness belongs to both.
    Tree ui;
    ui.Add<PluginUIAngle>(L"Hue", L"hue", 0, -180.0f, 180.0f, false);
    ui.Add<PluginUISliderFloat>(L"Saturation", L"", L"saturation", 0, -100.0f, 100.0f, -100.0f, 100.0f, 1);
    ui.Add<PluginUISliderFloat>(L"Lightness", L"", L"lightness", 0, -100.0f, 100.0f, -100.0f, 100.0f, 1);
    ui.Add<PluginUICheckBox>(L"Colorize", L"colorize", 0);
    // The colorize rows start hidden because "colorize" defaults to false; ShowColorizeRows swaps
    // the sets when the switch changes. Another default would need the hidden flags moved as well.
    ui.Add<PluginUIAngle>(L"Colorize Hue", L"colorizeHue", AbstractPluginUITreeNode::FlagHidden, 0.0f, 360.0f, false);
    ui.Add<PluginUISliderFloat>(L"Colorize Saturation", L"", L"colorizeSaturation",
                                AbstractPluginUITreeNode::FlagHidden, 0.0f, 100.0f, 0.0f, 100.0f, 1);
    // All six parameters are declared whichever rows are showing, since hiding concerns the
    // controls and not the properties. The switch is a bool and has no range.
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
    // The button has no value of its own, but its row needs a key the constructor can find. So
    // "reset" is declared as 0 without flags, which neither renders nor takes key frames. Its work
    // is done by the trigger that Attach installs.
    ui.Add<PluginUIButton>(L"Reset", L"reset", 0);
    return std::make_shared<EffectPlugin>(
        InvertID, L"Invert", AbstractPlugin::VisualEffect, 1,
        std::vector<ParameterDefinition>{Int("channel", 0, 0, 4), {"reset", PropertyValue(0), 0, std::nullopt}},
        ui.root);
}

std::shared_ptr<EffectPlugin> Gain()
{
    Tree ui;
    // In the usual reckoning of decibels for amplitude, 0 dB is a factor of 1, 24 dB about 15.8
    // and -48 dB about 0.004.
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
    // labels is indexed up to CurveCount, so a channel added to Curves2DInstanceData needs a label
    // here too.
    for (int channel = 0; channel < Curves2DInstanceData::CurveCount; ++channel) {
        const char* key = Curves2DInstanceData::ChannelPropertyNames[channel];
        // The control takes a wide key and the parameter a narrow one. The pair of pointers widens
        // the name char by char, which suits plain ASCII names.
        ui.Add<PluginUICurvePath>(labels[channel], std::wstring(key, key + std::char_traits<char>::length(key)), 0);
        parameters.push_back({key, PropertyValue(false), Animated, std::nullopt});
    }
    return std::make_shared<EffectPlugin>(CurvesID, L"Curves", AbstractPlugin::VisualEffect, 1, std::move(parameters),
                                          ui.root);
}

// Twelve floats, four per tonal range in the order the wheels control takes them: the hue
// (degrees), the dot's distance from the wheel's centre, the strength "S" and the lightness "L".
std::shared_ptr<EffectPlugin> ColorWheels()
{
    Tree ui;
    std::vector<std::string> names;
    std::vector<ParameterDefinition> parameters;
    for (const char* range : {"highlights", "midtones", "shadows"}) {
        const std::string prefix(range);
        // The names go in first and are read back from the end: in the second round names holds 8
        // entries, so size() - 4 is index 4, "midtonesHue". Their order has to match the four
        // Float lines that follow.
        names.insert(names.end(),
                     {prefix + "Hue", prefix + "WheelStrength", prefix + "Strength", prefix + "Lightness"});
        parameters.push_back(Float(names[names.size() - 4].c_str(), 0.0f, 0.0f, 360.0f));
        parameters.push_back(Float(names[names.size() - 3].c_str(), 0.0f, 0.0f, 1.0f));
        // Strength starts at 1 and lightness at 0.5, whereas hue and distance start at 0, which
        // puts the dot at the wheel's centre.
        parameters.push_back(Float(names[names.size() - 2].c_str(), 1.0f, 0.0f, 1.0f));
        parameters.push_back(Float(names[names.size() - 1].c_str(), 0.5f, 0.0f, 1.0f));
    }
    // The wheels' own row, which stores nothing.
    parameters.push_back({"colorWheels", PropertyValue(0), 0, std::nullopt});
    // One control serves twelve properties, handed over as a flat list: highlights at 0 to 3,
    // midtones at 4 to 7, shadows at 8 to 11.
    ui.Add<PluginUIColorWheels>(L"Color Wheels", L"colorWheels", 0, names);
    return std::make_shared<EffectPlugin>(ColorWheelsID, L"Color Wheels", AbstractPlugin::VisualEffect, 1,
                                          std::move(parameters), ui.root);
}

// Five floats per channel group (RGB, red, green, blue, alpha): input black, input white, gamma,
// output black, output white; the "Channel" combo picks the group the levels control shows.
std::shared_ptr<EffectPlugin> Levels()
{
    Tree ui;
    // The stored number comes from this list and is not the row's position: "Green" is the third
    // row and stores 4. Attach hands the same number to the levels control.
    ui.Add<PluginUIComboBox>(L"Channel", L"channel", 0, L"RGB|Red|Green|Blue|Alpha", std::vector<int>{1, 3, 4, 5, 6});
    std::vector<PluginUIHistogram::Names> groups;
    std::vector<ParameterDefinition> parameters{
        {"channel", PropertyValue(1), Static, PropertyValueRange(PropertyValue(1), PropertyValue(6))}};
    for (const char* group : {"rgb", "red", "green", "blue", "alpha"}) {
        const std::string prefix(group);
        groups.push_back({prefix + "InputBlack", prefix + "InputWhite", prefix + "Gamma", prefix + "OutputBlack",
                          prefix + "OutputWhite"});
        // This refers into groups, and the next push_back may move the elements. It is used up
        // within its own round, and Float copies the keys.
        const PluginUIHistogram::Names& keys = groups.back();
        parameters.push_back(Float(keys[0].c_str(), 0.0f, 0.0f, 1.0f));
        parameters.push_back(Float(keys[1].c_str(), 1.0f, 0.0f, 1.0f));
        // The lower limit of 0.01 keeps zero out of gamma's range. With the five defaults 0, 1, 1,
        // 0 and 1, the usual levels formula returns its input: 0.5 stays 0.5.
        parameters.push_back(Float(keys[2].c_str(), 1.0f, 0.01f, 10.0f));
        parameters.push_back(Float(keys[3].c_str(), 0.0f, 0.0f, 1.0f));
        parameters.push_back(Float(keys[4].c_str(), 1.0f, 0.0f, 1.0f));
    }
    // The levels' own row, which stores nothing.
    parameters.push_back({"levels", PropertyValue(0), 0, std::nullopt});
    // groups is moved away here, so nothing may read it afterwards. By now parameters holds 27
    // entries: the channel, five groups of five and the levels row.
    ui.Add<PluginUIHistogram>(L"Levels", L"levels", 0, std::move(groups));
    return std::make_shared<EffectPlugin>(LevelsID, L"Levels", AbstractPlugin::VisualEffect, 1, std::move(parameters),
                                          ui.root);
}

// The two sides mixed evenly over the transition's length.
std::shared_ptr<EffectPlugin> CrossDissolve()
{
    // The tree keeps its bare root and the parameter list is empty, so an instance gets no
    // properties from this plug-in.
    Tree ui;
    return std::make_shared<EffectPlugin>(CrossDissolveID, L"Cross Dissolve", AbstractPlugin::VisualTransition, 1,
                                          std::vector<ParameterDefinition>{}, ui.root);
}

// An edge that travels across the picture, the incoming clip behind it; softness widens the
// edge into a smooth ramp of that many pixels.
std::shared_ptr<EffectPlugin> Wipe()
{
    Tree ui;
    // The combo box and the parameter's range both use WipeDirection. The range runs from WipeLeft
    // to WipeDown, so a direction numbered outside 0 to 3 needs the range widened too.
    ui.Add<PluginUIComboBox>(L"Direction", L"direction", 0, L"Left|Right|Up|Down",
                             std::vector<int>{WipeLeft, WipeRight, WipeUp, WipeDown});
    ui.Add<PluginUISliderFloat>(L"Softness", L"px", L"softness", 0, 0.0f, 1000.0f, 0.0f, 200.0f, 1);
    return std::make_shared<EffectPlugin>(
        WipeID, L"Wipe", AbstractPlugin::VisualTransition, 1,
        std::vector<ParameterDefinition>{Int("direction", WipeLeft, WipeLeft, WipeDown),
                                         Float("softness", 0.0f, 0.0f, 1000.0f)},
        ui.root);
}

// The outgoing clip's sound falls and the incoming clip's rises linearly over the length.
std::shared_ptr<EffectPlugin> Crossfade()
{
    Tree ui;
    return std::make_shared<EffectPlugin>(CrossfadeID, L"Crossfade", AbstractPlugin::AudioTransition, 1,
                                          std::vector<ParameterDefinition>{}, ui.root);
}

// Reads the switch from the instance instead of taking a value from the caller, so repeated calls
// give the same rows.
void ShowColorizeRows(EffectInstance& instance, ledra::AbstractPluginManager::Callbacks& host)
{
    const PropertyValue& value = instance.Properties()->StaticValue("colorize");
    // Given a pointer, boost::get returns null for another type instead of throwing, so a value
    // that is not a bool counts as off.
    const bool* on = boost::get<bool>(&value);
    const bool colorize = on && *on;
    // The two pairs get opposite answers, so one pair shows at a time. Lightness is left alone
    // because it applies in both modes.
    host.SetPropertyIsVisible(instance, "hue", !colorize);
    host.SetPropertyIsVisible(instance, "saturation", !colorize);
    host.SetPropertyIsVisible(instance, "colorizeHue", colorize);
    host.SetPropertyIsVisible(instance, "colorizeSaturation", colorize);
}

} // namespace

std::vector<std::shared_ptr<EffectPlugin>> Create()
{
    std::vector<std::shared_ptr<EffectPlugin>> plugins{
        GaussianBlur(), BrightnessContrast(), HueSaturation(), Invert(),   Gain(), Curves(), ColorWheels(),
        Levels(),       CrossDissolve(),      Wipe(),          Crossfade()};
    // Matched to plugins by position alone: a plug-in inserted, removed or moved above needs the
    // same change here, or later effects get their neighbour's search words.
    const wchar_t* keywords[] = {L"blur soften defocus smooth",
                                 L"brightness contrast levels exposure",
                                 L"hue saturation lightness colorize tint",
                                 L"invert negative channel",
                                 L"gain volume loudness level",
                                 L"curves tone curve grade contrast",
                                 L"color wheels grade shadows midtones highlights tint",
                                 L"levels input output black white gamma",
                                 L"dissolve cross fade mix blend transition",
                                 L"wipe edge slide reveal transition",
                                 L"crossfade audio fade sound transition"};
    for (std::size_t i = 0; i < plugins.size(); ++i) {
        PluginDetails details;
        // Fields not set here keep the defaults of PluginDetails, such as version 1.0 and neither
        // OFX nor AE.
        details.category = Category(plugins[i]->ID());
        details.keywords = keywords[i];
        details.description = L"Built into the effect runtime.";
        plugins[i]->SetDetails(details);
    }
    return plugins;
}

// Create asks this for each plug-in it makes, so a new effect without a branch here ends up with
// an empty category.
std::wstring Category(const qvtl::QvID& pluginId)
{
    if (pluginId == GaussianBlurID)
        return L"Blur & Sharpen";
    if (pluginId == BrightnessContrastID || pluginId == HueSaturationID || pluginId == CurvesID
        || pluginId == ColorWheelsID || pluginId == LevelsID)
        return L"Color Correction";
    if (pluginId == InvertID)
        return L"Channel";
    if (pluginId == GainID)
        return L"Audio";
    if (pluginId == CrossDissolveID || pluginId == WipeID || pluginId == CrossfadeID)
        return L"Transitions";
    return std::wstring();
}

// The lambdas keep the host as a raw pointer, so it has to outlive the handlers and the plug-in
// object set here. Effects without a branch keep their instance unchanged.
void Attach(EffectInstance& instance, ledra::AbstractPluginManager::Callbacks* host)
{
    if (!host)
        return;
    if (instance.PluginID() == HueSaturationID) {
        instance.SetPropertyChangedHandler([host](const EffectInstance& changed, const std::string& key, int) {
            if (key == "colorize")
                ShowColorizeRows(const_cast<EffectInstance&>(changed), *host);
        });
    } else if (instance.PluginID() == LevelsID) {
        // The levels control follows the chosen channel: the state handed to it is the channel.
        instance.SetPropertyChangedHandler([host](const EffectInstance& changed, const std::string& key, int) {
            if (key != "channel")
                return;
            const PropertyValue& value = changed.Properties()->StaticValue("channel");
            const int* channel = boost::get<int>(&value);
            // A value that is not an int falls back to 1, the RGB group, which is also the
            // parameter's default.
            host->SetPropertyUIState(const_cast<EffectInstance&>(changed), "levels", channel ? *channel : 1);
        });
    } else if (instance.PluginID() == InvertID) {
        EffectEntryPoints entries;
        entries.trigger = [host](const std::shared_ptr<EffectInstance>& target, const char* name, const PropertyValue*,
                                 bool) {
            // The target is tested before it is used. The name is known not to be null when the
            // call comes through TriggerProperty, which drops null names.
            if (!target || std::string(name) != "reset")
                return;
            const PropertyManagerPtr& properties = target->Properties();
            // The transaction is closed on both paths: after the loop, or in the catch before the
            // exception goes on. Without the catch, a commit that throws would leave it open.
            host->BeginTransaction(*target, "Reset");
            try {
                // "reset" is skipped because the button stores nothing worth committing. With the
                // channel at 3 (Blue), the loop commits its default, 0 (RGB).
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
        // Just the trigger is filled in. Without a draw entry, CustomControl returns null for this
        // object.
        instance.SetPluginObject(EffectPluginObject::Create(std::move(entries)));
    }
}

} // namespace kesp::zelk::BuiltInEffects
