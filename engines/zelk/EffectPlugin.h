#pragma once

#include "engines/ledra/plugin/AbstractPlugin.h"
#include "engines/ledra/plugin/EffectMenuInterfaces.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kesp::ledra {
class AbstractPluginUITreeNode;
}

namespace kesp::zelk {

/// One parameter an effect plug-in declares: the key of its property, its default value, its
/// property flags and, when it has one, its range.
struct ParameterDefinition {
    std::string key;
    ledra::PropertyValue defaultValue;
    int flags = ledra::PropertyManager::Flag_CanAnimate;
    std::optional<ledra::PropertyValueRange> range;
};

/// What the browser and the menus show of a plug-in beyond its name and type.
struct PluginDetails {
    /// The category folder it is listed in; empty for none.
    std::wstring category;
    /// Search words, separated by spaces.
    std::wstring keywords;
    std::uint32_t flags = 0;
    bool ofx = false;
    bool ae = false;
    int majorVersion = 1;
    int minorVersion = 0;
    std::wstring description;
    std::wstring credits;
};

/// An effect plug-in as the runtime loaded it: who it is, the parameters every instance gets and
/// the tree of controls the editor shows for them. The tree is shared by all instances and is not
/// changed after loading.
class EffectPlugin : public ledra::AbstractPlugin, public ledra::EffectMenuPlugin {
public:
    /// Throws std::invalid_argument for two parameters of one key, and for a control whose
    /// property is not among the parameters.
    EffectPlugin(const qvtl::QvID& id, std::wstring name, PluginType type, unsigned version,
                 std::vector<ParameterDefinition> parameters,
                 std::shared_ptr<const ledra::AbstractPluginUITreeNode> ui);

    qvtl::QvID ID() const override { return m_id; }
    std::wstring Name() const override { return m_name; }
    PluginType Type() const override { return m_type; }
    unsigned Version() const override { return m_version; }
    std::shared_ptr<const ledra::AbstractPluginUITreeNode> UI() const override { return m_ui; }
    void DefineProperties(ledra::PropertyManager& properties) const override;

    const std::vector<ParameterDefinition>& Parameters() const { return m_parameters; }

    const PluginDetails& Details() const { return m_details; }
    void SetDetails(PluginDetails details) { m_details = std::move(details); }

    std::uint32_t Flags() const override { return m_details.flags; }
    const QIcon* Icon() const override { return nullptr; }
    bool IsAePlugin() const override { return m_details.ae; }
    bool IsOfxPlugin() const override { return m_details.ofx; }
    std::wstring Keywords() const override { return m_details.keywords; }
    int MajorVersion() const override { return m_details.majorVersion; }
    int MinorVersion() const override { return m_details.minorVersion; }
    std::wstring Description() const override { return m_details.description; }
    std::wstring Credits() const override { return m_details.credits; }

private:
    qvtl::QvID m_id;
    std::wstring m_name;
    PluginType m_type;
    unsigned m_version;
    std::vector<ParameterDefinition> m_parameters;
    std::shared_ptr<const ledra::AbstractPluginUITreeNode> m_ui;
    PluginDetails m_details;
};

} // namespace kesp::zelk
