/*
 * Creates, copies, saves and loads one use of a plug-in on a timeline object. The plug-in supplies
 * property definitions, a UI tree and default visibility, which AttachPlugin merges into the
 * instance once its property manager exists. Curves effects also own a Curves2DInstanceData, whose
 * curves name the effect as parent, so the effect's identifier has to be settled before they are
 * made or copied. Loading works without a plug-in manager or an installed plug-in; the effect then
 * keeps just what the XML holds.
 */
#include "engines/ledra/effects/EffectInstance.h"

#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/Curves2DInstanceData.h"
#include "engines/ledra/layers/ObjectXml.h"
#include "engines/ledra/plugin/AbstractCustomControl.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/plugin/AbstractPluginObject.h"
#include "engines/ledra/plugin/AbstractPluginUIServices.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/xml/XmlException.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlSink.h"
#include "engines/ledra/xml/XmlText.h"

#include <cstring>
#include <stdexcept>

namespace kesp::ledra {

namespace {

// A Curves effect's own curves, owned by the effect.
void AttachCurves(EffectInstance& effect)
{
    if (effect.PluginID() == BuiltIn2DPluginQvID::Curves2DPluginID)
        effect.SetEffectInstanceData(Curves2DInstanceData::Create(effect.ID()));
}

// The element is written even for an empty list, because ReadKeys requires it to be there.
void WriteKeys(XmlSink& sink, const char* name, const std::vector<std::string>& keys)
{
    sink.Start(name);
    for (const std::string& key : keys)
        XmlHelper::Append(sink, "Key", QString::fromStdString(key));
    sink.End();
}

std::vector<std::string> ReadKeys(const XmlNode& element, const QString& name)
{
    std::vector<std::string> keys;
    const XmlNode holder = XmlHelper::RequiredChild(element, name);
    for (XmlNode key = holder.ChildNode(QStringLiteral("Key")); !key.IsNull();
         key = key.NextSiblingNode(QStringLiteral("Key")))
        keys.push_back(key.Text().toStdString());
    return keys;
}

} // namespace

// The gate for Create and CreateFromXml: a type it rejects never gets into an instance through
// them.
bool EffectInstance::IsEffectPluginType(int type)
{
    return type == VisualEffect || type == AudioEffect || type == GeometryEffect || type == BehaviorEffect;
}

// Makes the effect from bare values, with no plug-in attached; the other two overloads build on
// it. An unknown type throws std::invalid_argument before anything is allocated.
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
    AttachCurves(*effect);
    return effect;
}

// Returns null when the manager does not know the identifier. The version recorded is that of the
// installed plug-in, which CreateFromXml later compares with the one installed at load time.
EffectInstancePtr EffectInstance::Create(const AbstractPluginManager& plugins, const qvtl::QvID& pluginId)
{
    const std::shared_ptr<AbstractPlugin> plugin = plugins.FindPlugin(pluginId);
    if (!plugin)
        return nullptr;
    EffectInstancePtr effect = Create(pluginId, static_cast<int>(plugin->Type()), plugin->Version(), plugin->Name());
    effect->AttachPlugin(*plugin);
    effect->SetPlugin(plugin);
    // Comes last, so the manager is handed an effect that already has its definitions and its
    // plug-in.
    plugins.AttachInstance(*effect);
    return effect;
}

// Takes a plug-in already found. A null plug-in gives null, while a null manager just skips the
// AttachInstance step.
EffectInstancePtr EffectInstance::Create(const std::shared_ptr<AbstractPluginManager>& plugins,
                                         const std::shared_ptr<AbstractPlugin>& plugin)
{
    if (!plugin)
        return nullptr;
    EffectInstancePtr effect =
        Create(plugin->ID(), static_cast<int>(plugin->Type()), plugin->Version(), plugin->Name());
    effect->AttachPlugin(*plugin);
    effect->SetPlugin(plugin);
    if (plugins)
        plugins->AttachInstance(*effect);
    return effect;
}

// Collects what AttachPlugin needs from a plug-in: its property definitions and, from the UI tree,
// a flag per property that is true unless the node is marked hidden. Nodes without a property name
// are passed over, and a plug-in without a UI leaves the list empty.
PluginDefinition::PluginDefinition(const AbstractPlugin& plugin)
{
    plugin.DefineProperties(properties);
    if (const std::shared_ptr<const AbstractPluginUITreeNode> ui = plugin.UI()) {
        for (const PluginUITreeNodePtr& node : ui->Descendants()) {
            std::string key = node->PropertyManagerName();
            if (!key.empty())
                shown.emplace_back(std::move(key), (node->Options() & AbstractPluginUITreeNode::FlagHidden) == 0);
        }
    }
}

// Caches definitions by the plug-in's address, so a plug-in must stay alive as long as the cache
// that has seen it; a new plug-in at a reused address would get the old definition.
const PluginDefinition& PluginDefinitions::Of(const AbstractPlugin& plugin)
{
    // A read meets few plug-ins: a walk finds each.
    for (const auto& [known, definition] : m_made)
        if (known == &plugin)
            return *definition;
    // The definition lives on the heap, so references handed out earlier stay valid when the
    // vector grows.
    m_made.emplace_back(&plugin, std::make_unique<PluginDefinition>(plugin));
    return *m_made.back().second;
}

// Builds a definition for this one effect; when many effects are read, the overload below can
// share one from PluginDefinitions.
void EffectInstance::AttachPlugin(const AbstractPlugin& plugin) { AttachPlugin(plugin, PluginDefinition(plugin)); }

// Needs m_properties to be set, since it is dereferenced without a check.
void EffectInstance::AttachPlugin(const AbstractPlugin& plugin, const PluginDefinition& definition)
{
    m_ui = plugin.UI();
    m_properties->AdoptDefinitions(definition.properties);
    // try_emplace leaves existing entries alone, so a flag loaded from XML wins over the plug-in's
    // default: a property saved as "0" stays hidden even if the plug-in shows it. For a key listed
    // twice in the UI tree, the first node decides.
    for (const auto& [key, shown] : definition.shown)
        m_visibility.try_emplace(key, shown);
}

// A key without an entry counts as visible.
bool EffectInstance::IsPropertyVisible(const std::string& key) const
{
    const auto it = m_visibility.find(key);
    return it == m_visibility.end() || it->second;
}

// An empty key is ignored; CreateFromXml rejects one, so storing it would make the saved effect
// unreadable.
void EffectInstance::SetPropertyVisible(const std::string& key, bool visible)
{
    if (!key.empty())
        m_visibility[key] = visible;
}

// The location should be 0 or 1: it is stored unchecked here, but CreateFromXml refuses any other
// value.
void EffectInstance::SetParent(const qvtl::QvID& parentId, const qvtl::QvID& timelineId, int location)
{
    m_parentId = parentId;
    m_parentTimelineId = timelineId;
    m_location = location;
}

// The pointers refer to the strings held by this effect. They become invalid when
// SetPickerPropertyNames replaces the lists or the effect is destroyed, so callers that keep names
// longer must copy them. The same holds for MaskPickerPropertyNames.
std::vector<const char*> EffectInstance::LayerPickerPropertyNames() const
{
    std::vector<const char*> names;
    for (const std::string& key : m_layerPickers)
        names.push_back(key.c_str());
    return names;
}

std::vector<const char*> EffectInstance::MaskPickerPropertyNames() const
{
    std::vector<const char*> names;
    for (const std::string& key : m_maskPickers)
        names.push_back(key.c_str());
    return names;
}

void EffectInstance::SetPickerPropertyNames(std::vector<std::string> layerPickers, std::vector<std::string> maskPickers)
{
    m_layerPickers = std::move(layerPickers);
    m_maskPickers = std::move(maskPickers);
}

// Forwards the change to the callback, if one is set.
void EffectInstance::PropertyChanged(const std::string& key, int reason) const
{
    if (m_propertyChanged)
        m_propertyChanged(*this, key, reason);
}

// The count stops at zero, so an extra end does not cancel out a later begin.
void EffectInstance::EndInteractiveChange(int kind)
{
    (void)kind;
    if (m_interactiveChanges > 0)
        --m_interactiveChanges;
}

EffectInstance::Category EffectInstance::EffectCategory() const
{
    switch (m_pluginType) {
    case AudioEffect: return CategoryAudio;
    case GeometryEffect: return CategoryGeometry;
    case BehaviorEffect: return CategoryBehavior;
    // Covers VisualEffect, the one remaining type that IsEffectPluginType accepts.
    default: return CategoryVisual;
    }
}

// Properties and curves are duplicated, while the UI tree and the plug-in are shared with the
// source. The change callback and the count of running interactive changes are not carried over.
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
    effect->m_location = source.m_location;
    effect->m_layerPickers = source.m_layerPickers;
    effect->m_maskPickers = source.m_maskPickers;
    effect->m_properties = ObjectXml::CopyProperties(*source.m_properties, options);
    effect->m_ui = source.m_ui;
    effect->SetPlugin(source.Plugin());
    effect->m_visibility = source.m_visibility;
    // Runs after m_id is settled, because the copied curves take it as their parent. The cast also
    // fails on null data, in which case a Curves effect gets straight curves and other effects get
    // nothing.
    if (const auto curves = std::dynamic_pointer_cast<Curves2DInstanceData>(source.m_instanceData))
        effect->m_instanceData = Curves2DInstanceData::Copy(*curves, effect->m_id, options);
    else
        AttachCurves(*effect);
    return effect;
}

// Turns this object into a distinct effect in place. The new identifier is generated first, since
// the curves copied below are given it as their parent.
void EffectInstance::RenewIdentifiers()
{
    m_id = qvtl::QvID::Generate();
    m_properties->RenewKeyFrameIdentifiers();
    // The curves are the effect's own parts: copies of them with fresh identifiers, owned by the
    // renewed effect, as a copy of the effect gets.
    if (const auto curves = std::dynamic_pointer_cast<Curves2DInstanceData>(m_instanceData))
        m_instanceData = Curves2DInstanceData::Copy(*curves, m_id, 0);
    else if (!m_instanceData)
        AttachCurves(*this);
}

XmlNode EffectInstance::Serialize(XmlNode& parent) const { return WriteTree(*this, parent); }

// CreateFromXml looks elements up by name, and apart from the curves and the visibility list it
// expects them to be present; an element dropped here makes the saved effect fail to load.
void EffectInstance::Write(XmlSink& sink) const
{
    sink.Start("EffectInstance");
    XmlHelper::Append(sink, "ID", m_id);
    XmlHelper::Append(sink, "ParentID", m_parentId);
    XmlHelper::Append(sink, "ParentTimelineID", m_parentTimelineId);
    XmlHelper::Append(sink, "PluginLocation", m_location);
    XmlHelper::Append(sink, "PluginID", m_pluginId);
    XmlHelper::Append(sink, "PluginType", m_pluginType);
    XmlHelper::Append(sink, "PluginVersion", m_pluginVersion);
    XmlHelper::Append(sink, "Name", m_name);
    XmlHelper::Append(sink, "Enabled", m_enabled);
    WriteKeys(sink, "LayerPickerProperties", m_layerPickers);
    WriteKeys(sink, "MaskPickerProperties", m_maskPickers);
    m_properties->Write(sink);
    if (const auto curves = std::dynamic_pointer_cast<Curves2DInstanceData>(m_instanceData))
        curves->Write(sink);
    // Left out when there are no flags; the reader takes a missing element as an empty list.
    if (!m_visibility.empty()) {
        sink.Start("PropertyVisibility");
        std::string utf8;
        for (const auto& [key, visible] : m_visibility) {
            sink.Start("Property");
            utf8.clear();
            XmlText::AppendUtf8(QString::fromStdString(key), utf8);
            sink.Attribute("Key", utf8.c_str());
            sink.Attribute("Visible", visible ? "1" : "0");
            sink.End();
        }
        sink.End();
    }
    sink.End();
}

// Throws on malformed values and on an effect saved by a newer plug-in. Both plugins and
// definitions may be null.
EffectInstancePtr EffectInstance::CreateFromXml(const XmlNode& element,
                                                const std::shared_ptr<AbstractPluginManager>& plugins,
                                                PluginDefinitions* definitions)
{
    ObjectXml::ExpectElement(element, QStringLiteral("EffectInstance"));
    EffectInstancePtr effect(new EffectInstance());
    effect->m_id = XmlHelper::ReadQvID(element, QStringLiteral("ID"));
    effect->m_parentId = XmlHelper::ReadQvID(element, QStringLiteral("ParentID"));
    effect->m_parentTimelineId = XmlHelper::ReadQvID(element, QStringLiteral("ParentTimelineID"));
    const XmlNode location = XmlHelper::RequiredChild(element, QStringLiteral("PluginLocation"));
    effect->m_location = XmlHelper::ToInt(location);
    if (effect->m_location != 0 && effect->m_location != 1)
        XmlHelper::ThrowInvalidValue(location);
    effect->m_pluginId = XmlHelper::ReadQvID(element, QStringLiteral("PluginID"));
    const XmlNode typeNode = XmlHelper::RequiredChild(element, QStringLiteral("PluginType"));
    effect->m_pluginType = XmlHelper::ToInt(typeNode);
    if (!IsEffectPluginType(effect->m_pluginType))
        XmlHelper::ThrowInvalidValue(typeNode);
    effect->m_pluginVersion = XmlHelper::ReadUInt(element, QStringLiteral("PluginVersion"));
    effect->m_name = XmlHelper::ReadWString(element, QStringLiteral("Name"));
    effect->m_enabled = XmlHelper::ReadBool(element, QStringLiteral("Enabled"));
    effect->m_layerPickers = ReadKeys(element, QStringLiteral("LayerPickerProperties"));
    effect->m_maskPickers = ReadKeys(element, QStringLiteral("MaskPickerProperties"));
    effect->m_properties = ObjectXml::ReadProperties(element);
    const XmlNode visibility = element.ChildNode(QStringLiteral("PropertyVisibility"));
    // One entry a property: the key and the flag are read as the tree's UTF-8 as it stands. The
    // entries are written in key order, so each goes at the end in one step; a key given twice
    // keeps its last flag.
    for (XmlNode property = visibility.IsNull() ? XmlNode() : visibility.ChildNode("Property"); !property.IsNull();
         property = property.NextSiblingNode("Property")) {
        const pugi::xml_node node = property.PugiNode();
        const char* key = node.attribute("Key").value();
        const char* visible = node.attribute("Visible").value();
        // Just "1" and "0" are accepted. pugixml returns an empty string for a missing attribute,
        // so an entry without a key or without a flag fails the check below as well.
        const bool shown = std::strcmp(visible, "1") == 0;
        if (!*key || (!shown && std::strcmp(visible, "0") != 0))
            throw XmlException(XmlException::ParseError, L"Invalid property visibility");
        // emplace_hint does not overwrite an existing entry; the assignment through the returned
        // iterator is what lets the later flag win.
        effect->m_visibility.emplace_hint(effect->m_visibility.end(), key, shown)->second = shown;
    }
    // Gets the whole effect element, because Curves2DInstanceData looks for its own child and
    // falls back to straight curves when it is absent.
    if (effect->m_pluginId == BuiltIn2DPluginQvID::Curves2DPluginID)
        effect->SetEffectInstanceData(Curves2DInstanceData::CreateFromXml(element, effect->m_id));
    // Done after the properties and visibility are read, so the plug-in's definitions are merged
    // into the saved state.
    if (plugins) {
        const std::shared_ptr<AbstractPlugin> plugin = plugins->FindPlugin(effect->m_pluginId);
        // A missing plug-in is not an error: its effect's name is reported to the manager and the
        // effect is still returned with its saved values. An installed version 2 for an effect
        // saved with version 3 does throw, whereas version 3 for one saved with version 2 is
        // accepted.
        if (!plugin)
            plugins->AddMissingPlugin(effect->m_name);
        else if (plugin->Version() < effect->m_pluginVersion)
            throw XmlException(XmlException::NewerPluginVersion, plugin->Name());
        else {
            // A shared cache saves building the same plug-in's definition again for every effect
            // that uses it.
            if (definitions)
                effect->AttachPlugin(*plugin, definitions->Of(*plugin));
            else
                effect->AttachPlugin(*plugin);
            effect->SetPlugin(plugin);
            plugins->AttachInstance(*effect);
        }
    }
    return effect;
}

// Returns null while the effect has no plug-in object.
std::shared_ptr<AbstractCustomControl> EffectInstance::CustomControl(const void* handle) const
{
    return m_pluginObject ? m_pluginObject->CustomControl(handle) : nullptr;
}

} // namespace kesp::ledra
