/*
 * Holds a plug-in's description and checks it once, on construction, so that DefineProperties can
 * later create the properties from it without checking again.
 */
#include "engines/zelk/EffectPlugin.h"

#include "engines/ledra/plugin/PluginUITreeNode.h"

#include <set>
#include <stdexcept>

namespace kesp::zelk {

EffectPlugin::EffectPlugin(const qvtl::QvID& id, std::wstring name, PluginType type, unsigned version,
                           std::vector<ParameterDefinition> parameters,
                           std::shared_ptr<const ledra::AbstractPluginUITreeNode> ui)
    : m_id(id)
    , m_name(std::move(name))
    , m_type(type)
    , m_version(version)
    , m_parameters(std::move(parameters))
    , m_ui(std::move(ui))
{
    std::set<std::string> keys;
    for (const ParameterDefinition& parameter : m_parameters) {
        // insert reports false for a key it already holds, so a second "radius" throws just as an
        // empty key does.
        if (parameter.key.empty() || !keys.insert(parameter.key).second)
            throw std::invalid_argument("Duplicate or empty parameter key: " + parameter.key);
    }
    if (!m_ui)
        return;
    for (const ledra::PluginUITreeNodePtr& node : m_ui->Descendants()) {
        const std::string key = node->PropertyManagerName();
        // Nodes with an empty property name are passed over.
        if (!key.empty() && !keys.count(key))
            throw std::invalid_argument("Control without parameter: " + key);
    }
}

void EffectPlugin::DefineProperties(ledra::PropertyManager& properties) const
{
    // A parameter without a range passes null; otherwise the pointer leads into this plug-in's own
    // list.
    for (const ParameterDefinition& parameter : m_parameters)
        properties.CreateProperty(parameter.key, parameter.defaultValue, parameter.flags,
                                  parameter.range ? &*parameter.range : nullptr);
}

} // namespace kesp::zelk
