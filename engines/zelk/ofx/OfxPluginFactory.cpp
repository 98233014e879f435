/*
 * Turns a described OpenFX plug-in into an editor effect: Make walks the described parameters
 * once, adds a property and a UI row for the types it handles, then builds the effect around both.
 * A row finds its property by name, so the two must come from the same param.name. IdOf derives
 * the effect's id from the OpenFX identifier alone; OfxRuntime files its plug-ins under that same
 * id, which is how an effect made here reaches its entry there. Nothing is kept between calls.
 */
#include "engines/zelk/ofx/OfxPluginFactory.h"

#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/zelk/ofx/OfxOverlayPlugin.h"

#include <QCryptographicHash>
#include <QString>

#include <map>

namespace kesp::zelk::ofx {

namespace {

using namespace ledra;
// A parameter changes the plug-in's pixels: its change renders the frame again.
constexpr int kStatic = PropertyManager::Flag_AffectsOutput | PropertyManager::Flag_RequestRender;
constexpr int kAnimated = PropertyManager::Flag_CanAnimate | kStatic;

// Values arrive as lists; a single-valued parameter uses entry 0, and an empty list, such as an
// undeclared minimum, gives the fallback.
double First(const std::vector<double>& values, double fallback) { return values.empty() ? fallback : values[0]; }

// The bytes are read as UTF-8, so labels outside ASCII survive the widening.
std::wstring Wide(const std::string& text) { return QString::fromStdString(text).toStdWString(); }

} // namespace

qvtl::QvID OfxPluginFactory::IdOf(const std::string& identifier)
{
    // The prefix is part of the hashed text: changing it, the hash or the cuts below would give
    // plug-ins new ids, and saved projects would no longer find their effects.
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString("openfx:" + identifier), QCryptographicHash::Md5).toHex();
    // The 32 hex digits are cut 8-4-4-4-12; the last cut starts at 20 and takes the remaining 12,
    // which makes 36 characters with the hyphens.
    const QByteArray text =
        hash.mid(0, 8) + '-' + hash.mid(8, 4) + '-' + hash.mid(12, 4) + '-' + hash.mid(16, 4) + '-' + hash.mid(20, 12);
    return qvtl::QvID(text.constData());
}

std::shared_ptr<EffectPlugin> OfxPluginFactory::Make(const OfxPluginDescription& description)
{
    std::vector<ParameterDefinition> parameters;
    auto root = std::make_shared<PluginUIRootContainer>(nullptr, L"", L"", 0);
    std::map<std::string, std::shared_ptr<AbstractPluginUITreeNode>> groups;
    for (const OfxParamDescription& param : description.params) {
        const std::wstring label = Wide(param.label.empty() ? param.name : param.label);
        const std::wstring key = Wide(param.name);
        const int flags = param.animates ? kAnimated : kStatic;
        std::shared_ptr<AbstractPluginUITreeNode> parent = root;
        const auto group = groups.find(param.parent);
        // A group is found only if it came earlier in the list; a parent that is unknown or not
        // yet seen leaves the row at the root.
        if (!param.parent.empty() && group != groups.end())
            parent = group->second;
        std::shared_ptr<AbstractPluginUITreeNode> row;
        if (param.type == kOfxParamTypeDouble) {
            const float minimum = static_cast<float>(First(param.minimum, -1e6));
            const float maximum = static_cast<float>(First(param.maximum, 1e6));
            parameters.push_back({param.name, PropertyValue(static_cast<float>(First(param.defaults, 0))), flags,
                                  PropertyValueRange(PropertyValue(minimum), PropertyValue(maximum))});
            row = std::make_shared<PluginUISliderFloat>(parent, label, L"", key, 0, minimum, maximum, minimum, maximum,
                                                        2);
        } else if (param.type == kOfxParamTypeInteger) {
            const int minimum = static_cast<int>(First(param.minimum, -1000000));
            const int maximum = static_cast<int>(First(param.maximum, 1000000));
            parameters.push_back({param.name, PropertyValue(static_cast<int>(First(param.defaults, 0))), flags,
                                  PropertyValueRange(PropertyValue(minimum), PropertyValue(maximum))});
            row = std::make_shared<PluginUISliderInt>(parent, label, L"", key, 0, minimum, maximum, minimum, maximum);
        } else if (param.type == kOfxParamTypeBoolean) {
            // Booleans and choices take kStatic whatever param.animates says, so they get no
            // keyframes. Any non-zero default counts as checked.
            parameters.push_back({param.name, PropertyValue(First(param.defaults, 0) != 0), kStatic, std::nullopt});
            row = std::make_shared<PluginUICheckBox>(parent, label, key, 0);
        } else if (param.type == kOfxParamTypeChoice) {
            // Options Add, Mix and Screen give the items Add|Mix|Screen with the values 0, 1, 2:
            // the stored number is the option's index.
            std::wstring items;
            std::vector<int> values;
            for (std::size_t i = 0; i < param.options.size(); ++i) {
                items += (i ? L"|" : L"") + Wide(param.options[i]);
                values.push_back(static_cast<int>(i));
            }
            // Without options, size - 1 would be -1; the clamp keeps the range at 0 to 0.
            const int last = std::max(0, static_cast<int>(param.options.size()) - 1);
            parameters.push_back({param.name, PropertyValue(static_cast<int>(First(param.defaults, 0))), kStatic,
                                  PropertyValueRange(PropertyValue(0), PropertyValue(last))});
            row = std::make_shared<PluginUIComboBox>(parent, label, key, 0, items, values);
        } else if (param.type == kOfxParamTypeRGBA) {
            // The colour is kept as the plug-in gives it; the row shows and edits it as it is.
            std::vector<double> rgba = param.defaults;
            // Missing components become 0, alpha included, so the four reads below stay in bounds:
            // {1, 0.5} becomes {1, 0.5, 0, 0}.
            rgba.resize(4, 0.0);
            const KespColor colour(static_cast<float>(rgba[0]), static_cast<float>(rgba[1]),
                                   static_cast<float>(rgba[2]), static_cast<float>(rgba[3]), false);
            parameters.push_back({param.name, PropertyValue(colour), flags, std::nullopt});
            row = std::make_shared<PluginUIColorPicker>(parent, label, key, 0);
        } else if (param.type == kOfxParamTypeGroup) {
            auto made = std::make_shared<PluginUIGroup>(parent, label, L"", 0);
            // Later parameters that name this group as their parent are placed under it. A group
            // holds no value, so no property is added.
            groups[param.name] = made;
            row = made;
        }
        // A type without a branch above gets neither a property nor a row.
        if (row)
            parent->AppendChildNode(row);
    }
    // One that describes an overlay draws its own controls on the canvas.
    std::shared_ptr<EffectPlugin> plugin;
    if (description.overlay)
        plugin = std::make_shared<OfxOverlayPlugin>(IdOf(description.identifier), Wide(description.label),
                                                    AbstractPlugin::VisualEffect, description.versionMajor,
                                                    std::move(parameters), root);
    else
        plugin = std::make_shared<EffectPlugin>(IdOf(description.identifier), Wide(description.label),
                                                AbstractPlugin::VisualEffect, description.versionMajor,
                                                std::move(parameters), root);
    PluginDetails details;
    details.category = Wide(description.grouping);
    details.ofx = true;
    details.majorVersion = static_cast<int>(description.versionMajor);
    details.minorVersion = static_cast<int>(description.versionMinor);
    plugin->SetDetails(details);
    return plugin;
}

} // namespace kesp::zelk::ofx
