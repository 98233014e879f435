#include "engines/ledra/effects/EffectInstance.h"

#include "engines/ledra/layers/ObjectXml.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/xml/XmlException.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <stdexcept>

namespace kesp::ledra {

bool EffectInstance::IsEffectPluginType(int type)
{
    return type == VisualEffect || type == AudioEffect || type == GeometryEffect || type == BehaviorEffect;
}

EffectInstancePtr EffectInstance::Create(const qvtl::QvID& pluginId, int pluginType, unsigned pluginVersion,
                                         const std::wstring& name)
{
    if (!IsEffectPluginType(pluginType))
        throw std::invalid_argument("Unknown plugin type");
    EffectInstancePtr effect(new EffectInstance());
    effect->m_pluginId = pluginId;
    effect->m_pluginType = pluginType;
    effect->m_pluginVersion = pluginVersion;
    effect->m_name = name;
    effect->m_properties = PropertyManager::Create();
    return effect;
}

EffectInstancePtr EffectInstance::Create(const AbstractPluginManager& plugins, const qvtl::QvID& pluginId)
{
    const std::shared_ptr<AbstractPlugin> plugin = plugins.FindPlugin(pluginId);
    if (!plugin)
        return nullptr;
    return Create(pluginId, static_cast<int>(plugin->Type()), plugin->Version(), plugin->Name());
}

EffectInstance::Category EffectInstance::EffectCategory() const
{
    switch (m_pluginType) {
    case AudioEffect:
        return CategoryAudio;
    case GeometryEffect:
        return CategoryGeometry;
    case BehaviorEffect:
        return CategoryBehavior;
    default:
        return CategoryVisual;
    }
}

EffectInstancePtr EffectInstance::Copy(const EffectInstance& source, unsigned options)
{
    EffectInstancePtr effect(new EffectInstance());
    if (ObjectXml::KeepsIdentifiers(options))
        effect->m_id = source.m_id;
    effect->m_parentId = source.m_parentId;
    effect->m_parentTimelineId = source.m_parentTimelineId;
    effect->m_pluginId = source.m_pluginId;
    effect->m_pluginType = source.m_pluginType;
    effect->m_pluginVersion = source.m_pluginVersion;
    effect->m_name = source.m_name;
    effect->m_enabled = source.m_enabled;
    effect->m_properties = ObjectXml::CopyProperties(*source.m_properties, options);
    return effect;
}

XmlNode EffectInstance::Serialize(XmlNode& parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("EffectInstance"));
    XmlHelper::Append(element, QStringLiteral("ID"), m_id);
    XmlHelper::Append(element, QStringLiteral("ParentID"), m_parentId);
    XmlHelper::Append(element, QStringLiteral("ParentTimelineID"), m_parentTimelineId);
    XmlHelper::Append(element, QStringLiteral("PluginID"), m_pluginId);
    XmlHelper::Append(element, QStringLiteral("PluginType"), m_pluginType);
    XmlHelper::Append(element, QStringLiteral("PluginVersion"), m_pluginVersion);
    XmlHelper::Append(element, QStringLiteral("Name"), m_name);
    XmlHelper::Append(element, QStringLiteral("Enabled"), m_enabled);
    ObjectXml::AppendProperties(element, *m_properties);
    return element;
}

EffectInstancePtr EffectInstance::CreateFromXml(const XmlNode& element,
                                                const std::shared_ptr<AbstractPluginManager>& plugins)
{
    ObjectXml::ExpectElement(element, QStringLiteral("EffectInstance"));
    EffectInstancePtr effect(new EffectInstance());
    effect->m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    effect->m_parentId = XmlHelper::ReadQvID(element, QStringLiteral("ParentID"));
    effect->m_parentTimelineId = XmlHelper::ReadQvID(element, QStringLiteral("ParentTimelineID"));
    effect->m_pluginId = XmlHelper::ReadQvID(element, QStringLiteral("PluginID"));
    const XmlNode typeNode = XmlHelper::RequiredChild(element, QStringLiteral("PluginType"));
    effect->m_pluginType = XmlHelper::ToInt(typeNode);
    if (!IsEffectPluginType(effect->m_pluginType))
        XmlHelper::ThrowInvalidValue(typeNode);
    effect->m_pluginVersion = XmlHelper::ReadUInt(element, QStringLiteral("PluginVersion"));
    effect->m_name = XmlHelper::ReadWString(element, QStringLiteral("Name"));
    effect->m_enabled = XmlHelper::ReadBool(element, QStringLiteral("Enabled"));
    effect->m_properties = ObjectXml::ReadProperties(element);
    if (plugins) {
        const std::shared_ptr<AbstractPlugin> plugin = plugins->FindPlugin(effect->m_pluginId);
        if (!plugin)
            plugins->AddMissingPlugin(effect->m_name);
        else if (plugin->Version() < effect->m_pluginVersion)
            throw XmlException(XmlException::NewerPluginVersion, plugin->Name());
    }
    return effect;
}

} // namespace kesp::ledra
