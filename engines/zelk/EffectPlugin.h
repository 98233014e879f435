#pragma once

#include "engines/ledra/plugin/AbstractPlugin.h"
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

/// An effect plug-in as the runtime loaded it: who it is, the parameters every instance gets and
/// the tree of controls the editor shows for them. The tree is shared by all instances and is not
/// changed after loading.
class EffectPlugin : public ledra::AbstractPlugin {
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

private:
    qvtl::QvID m_id;
    std::wstring m_name;
    PluginType m_type;
    unsigned m_version;
    std::vector<ParameterDefinition> m_parameters;
    std::shared_ptr<const ledra::AbstractPluginUITreeNode> m_ui;
};

} // namespace kesp::zelk
