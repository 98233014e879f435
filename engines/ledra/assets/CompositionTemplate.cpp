/*
 * Keeps the ordered list of properties that a composite shot publishes, each with an optional
 * control, and carries their values between the shot and the property manager of a clip.
 * `m_published` holds the order and `m_index` the membership, and whatever changes the one must
 * change the other. A name generated from the identifiers of an entry links it to its control in
 * the template's UI tree and to its value in the clip. `MakeClipProperties` fills the clip from
 * the shot, and `NotifyPropertyChanged` carries one value back. Since names depend on identifiers,
 * `RemapIdentifiers` changes them, and `RenameClipProperties` then moves the clip's values to the
 * new names.
 */
#include "engines/ledra/assets/CompositionTemplate.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <algorithm>

namespace kesp::ledra {

namespace {

/// The property manager of the layer, mask or effect that owns a published property; null when
/// the shot no longer holds it.
PropertyManager* OwnerProperties(const CompositionTemplateProperty& property, const CompositionAsset& composition)
{
    // The owner is looked up afresh by identifier on each call. The result is a plain pointer that
    // keeps nothing alive, so use it at once and don't store it.
    const LayerPtr layer = composition.FindLayerByID(property.LayerID());
    if (!layer)
        return nullptr;
    switch (property.Type()) {
    case CompositionTemplateProperty::ObjectLayer: return layer->Properties().get();
    case CompositionTemplateProperty::ObjectMask:
        if (const auto mask = layer->Masks().GetByID(property.SubObjectID()))
            return mask->Properties().get();
        return nullptr;
    case CompositionTemplateProperty::ObjectEffect:
        // The property doesn't record which of the layer's three effect lists holds the effect, so
        // they are tried in turn and the first match wins.
        for (const auto* list : {&layer->Dazezov(), &layer->GeometryDazezov(), &layer->BehaviorDazezov()})
            if (const auto effect = list->GetByID(property.SubObjectID()))
                return effect->Properties().get();
        return nullptr;
    }
    // Reached when the type matches none of the cases above; callers treat it like an owner that
    // is gone.
    return nullptr;
}

} // namespace

std::size_t CompositionTemplate::FindPosition(const CompositionTemplateProperty& property) const
{
    // The index settles a miss without walking the list.
    if (!m_index.count(property))
        return npos;
    // From the end: withdrawals mostly undo the latest publications.
    for (std::size_t i = m_published.size(); i-- > 0;) {
        // The loop condition tests `i` before lowering it, so three entries are visited as 2, 1,
        // 0, and an empty list is not entered although the counter is unsigned.
        if (m_published[i].property == property)
            return i;
    }
    return npos;
}

const CompositionTemplate::Entry* CompositionTemplate::Find(const CompositionTemplateProperty& property) const
{
    const std::size_t position = FindPosition(property);
    // Points into the vector, so it holds only until the list of published properties next
    // changes.
    return position == npos ? nullptr : &m_published[position];
}

std::vector<CompositionTemplateProperty> CompositionTemplate::PublishedProperties() const
{
    std::vector<CompositionTemplateProperty> properties;
    properties.reserve(m_published.size());
    for (const Entry& entry : m_published)
        properties.push_back(entry.property);
    return properties;
}

bool CompositionTemplate::IsPropertyPublished(const CompositionTemplateProperty& property) const
{
    return m_index.count(property) != 0;
}

void CompositionTemplate::PublishProperty(const CompositionTemplateProperty& property, const PluginUITreeNodePtr& node)
{
    // Publishing a property a second time changes nothing: the first position and the first node
    // stay, and the new node is dropped.
    if (!IsPropertyPublished(property)) {
        m_published.push_back(Entry{property, node});
        m_index.insert(property);
    }
}

void CompositionTemplate::PublishPropertyAt(std::size_t position, const CompositionTemplateProperty& property,
                                            const PluginUITreeNodePtr& node)
{
    if (IsPropertyPublished(property))
        return;
    // A position past the end appends: with 3 entries, position 10 becomes 3. A position taken
    // with `PositionOf` before `UnpublishProperty` puts an entry back where it was, provided the
    // list did not change in between.
    m_published.insert(m_published.begin() + std::ptrdiff_t(std::min(position, m_published.size())),
                       Entry{property, node});
    m_index.insert(property);
}

std::size_t CompositionTemplate::PositionOf(const CompositionTemplateProperty& property) const
{
    return FindPosition(property);
}

void CompositionTemplate::UnpublishProperty(const CompositionTemplateProperty& property)
{
    const std::size_t position = FindPosition(property);
    if (position == npos)
        return;
    // Later entries move down by one, so positions taken earlier may no longer fit. The index
    // entry has to go as well, or the property would still count as published and could not be
    // published again.
    m_published.erase(m_published.begin() + std::ptrdiff_t(position));
    m_index.erase(property);
}

PluginUITreeNodePtr CompositionTemplate::GetPropertyUINode(const CompositionTemplateProperty& property) const
{
    // A null result has two meanings, not published or published without a control;
    // `IsPropertyPublished` tells them apart.
    const Entry* entry = Find(property);
    return entry ? entry->node : nullptr;
}

std::vector<std::string> CompositionTemplate::GetPropertiesLinkedTo(const CompositionTemplateProperty& property) const
{
    const Entry* entry = Find(property);
    if (!entry || !entry->node)
        return {};
    return entry->node->GetLinkedProperties();
}

std::vector<CompositionTemplateProperty> CompositionTemplate::GetLayerSubObjectPublishedProperties(
    const qvtl::QvID& layerId, const qvtl::QvID& subObjectId) const
{
    std::vector<CompositionTemplateProperty> found;
    for (const Entry& entry : m_published) {
        // A null `subObjectId` finds the entries of this layer that name no mask or effect.
        if (entry.property.LayerID() == layerId && entry.property.SubObjectID() == subObjectId)
            found.push_back(entry.property);
    }
    return found;
}

std::vector<CompositionTemplateProperty> CompositionTemplate::GetLayerPublishedProperties(
    const qvtl::QvID& layerId) const
{
    std::vector<CompositionTemplateProperty> found;
    for (const Entry& entry : m_published) {
        // Only the layer is compared, so entries for its masks and effects are found too.
        if (entry.property.LayerID() == layerId)
            found.push_back(entry.property);
    }
    return found;
}

std::string CompositionTemplate::TemplatePropertyName(const CompositionTemplateProperty& property)
{
    // For layer L, sub-object S and key Opacity the name is L_S_Opacity, or L_Opacity without a
    // sub-object. A layer attribute with number 1 gives L_attribute1 and leaves the key out.
    // Controls and clip values are found by this exact text, so a change of the scheme cuts them
    // off from their entries.
    std::string name = property.LayerID().ToStdString();
    if (!property.SubObjectID().IsNull())
        name += "_" + property.SubObjectID().ToStdString();
    if (property.LayerAttribute() != CompositionTemplateProperty::AttributeNone)
        return name + "_attribute" + std::to_string(property.LayerAttribute());
    return name + "_" + property.Name();
}

void CompositionTemplate::SetTemplatePropertyUIRanges(const CompositionAsset& composition)
{
    for (Entry& entry : m_published) {
        // Layer attributes are not held in a property manager, so there is no range to look up for
        // them.
        if (!entry.node || entry.property.LayerAttribute() != CompositionTemplateProperty::AttributeNone)
            continue;
        const PropertyManager* owner = OwnerProperties(entry.property, composition);
        const std::string& key = entry.property.Name();
        if (!owner || !owner->HasProperty(key) || !owner->HasRange(key))
            continue;
        const PropertyValueRange range = owner->Range(key);
        if (dynamic_cast<const PluginUISliderFloat*>(entry.node.get())) {
            // Accepts a float or a double bound; any other type returns false and leaves `out`
            // alone.
            const auto bound = [](const PropertyValue& value, float& out) {
                if (const float* f = boost::get<float>(&value))
                    out = *f;
                else if (const double* d = boost::get<double>(&value))
                    out = static_cast<float>(*d);
                else
                    return false;
                return true;
            };
            float low = 0.0f;
            float high = 0.0f;
            if (!bound(range.minimum, low) || !bound(range.maximum, high))
                continue;
            // The node is shared, for instance with callers of `GetPropertyUINode`, so the range
            // is set on a clone that then replaces it. Other holders keep the old range.
            auto copy = std::static_pointer_cast<PluginUISliderFloat>(entry.node->Clone());
            copy->SetRange(low, high);
            entry.node = copy;
        } else if (dynamic_cast<const PluginUISliderInt*>(entry.node.get())) {
            // Integer sliders take int bounds only; with any other type in either bound the
            // control stays as it was.
            const int* low = boost::get<int>(&range.minimum);
            const int* high = boost::get<int>(&range.maximum);
            if (!low || !high)
                continue;
            auto copy = std::static_pointer_cast<PluginUISliderInt>(entry.node->Clone());
            copy->SetRange(*low, *high);
            entry.node = copy;
        }
    }
}

PluginUITreeNodePtr CompositionTemplate::TemplatePropertyUI() const
{
    auto root = std::make_shared<PluginUIRootContainer>(nullptr, L"", L"", 0);
    for (const Entry& entry : m_published) {
        if (!entry.node)
            continue;
        // The clone is renamed, not the entry's own node, whose name `SetTemplatePropertyUI` still
        // needs.
        PluginUITreeNodePtr control = entry.node->Clone();
        control->SetName(QString::fromStdString(TemplatePropertyName(entry.property)).toStdWString());
        root->AppendChildNode(control);
    }
    return root;
}

void CompositionTemplate::SetTemplatePropertyUI(const std::shared_ptr<const AbstractPluginUITreeNode>& root)
{
    if (!root)
        return;
    // Holds plain pointers into the tree, which `root` keeps alive for the length of the call.
    // Only direct children are entered, matching the flat tree of `TemplatePropertyUI`, and of two
    // controls with the same name the first is kept.
    std::unordered_map<std::string, const AbstractPluginUITreeNode*> byName;
    for (const PluginUITreeNodePtr& control : root->ChildNodes())
        if (control)
            byName.emplace(control->PropertyManagerName(), control.get());
    for (Entry& entry : m_published) {
        if (!entry.node)
            continue;
        const auto found = byName.find(TemplatePropertyName(entry.property));
        // An entry without a matching control keeps the one it has.
        if (found == byName.end())
            continue;
        PluginUITreeNodePtr control = found->second->Clone();
        // The incoming control carries the generated template name, so the entry's own name is put
        // back on the clone. This undoes the renaming done in `TemplatePropertyUI`.
        control->SetName(entry.node->Name());
        entry.node = control;
    }
}

const CompositionTemplate::Entry* CompositionTemplate::FindByTemplateName(const std::string& name) const
{
    // Generated names always contain an underscore, so an empty name can't match and the search is
    // spared.
    if (name.empty())
        return nullptr;
    // Entries without a control are passed over here just as in `MakeClipProperties`, which
    // creates no clip property for them. The names are built anew for each search.
    for (const Entry& entry : m_published)
        if (entry.node && TemplatePropertyName(entry.property) == name)
            return &entry;
    return nullptr;
}

bool CompositionTemplate::IsTemplatePropertyName(const std::string& name) const
{
    return FindByTemplateName(name) != nullptr;
}

bool CompositionTemplate::NotifyPropertyChanged(const std::string& name, const PropertyManager& clipProperties,
                                                CompositionAsset& composition) const
{
    const Entry* entry = FindByTemplateName(name);
    // False tells the caller that the shot was not changed; the same holds for every later `return
    // false`.
    if (!entry || !clipProperties.HasProperty(name))
        return false;
    const int attribute = entry->property.LayerAttribute();
    // Visibility and blend mode are set through the layer itself rather than through a property
    // manager.
    if (attribute == CompositionTemplateProperty::AttributeVisibility
        || attribute == CompositionTemplateProperty::AttributeBlendMode) {
        const LayerPtr layer = composition.FindLayerByID(entry->property.LayerID());
        const PropertyValue& value = clipProperties.StaticValue(name);
        if (!layer)
            return false;
        if (attribute == CompositionTemplateProperty::AttributeVisibility) {
            const bool* visible = boost::get<bool>(&value);
            if (!visible)
                return false;
            layer->SetVisible(*visible);
            return true;
        }
        const int* mode = boost::get<int>(&value);
        // The number is checked before the cast, so -1 or anything above `Blend_Luminosity` is
        // refused and the layer keeps its mode. A blend mode added after that enumerator needs
        // this limit moved.
        if (!mode || *mode < 0 || *mode > Blend_Luminosity)
            return false;
        layer->SetBlendMode(static_cast<Blend>(*mode));
        return true;
    }
    if (attribute != CompositionTemplateProperty::AttributeNone)
        return false;
    const std::string& key = entry->property.Name();
    PropertyManager* target = OwnerProperties(entry->property, composition);
    // The value is taken over only when both sides hold the same type; a float in the clip does
    // not reach an int in the shot.
    if (!target || !target->HasProperty(key) || target->ValueType(key) != clipProperties.ValueType(name))
        return false;
    target->TakeValueOf(key, clipProperties, name);
    return true;
}

void CompositionTemplate::MakeClipProperties(PropertyManager& clipProperties, const CompositionAsset& composition) const
{
    for (const Entry& entry : m_published) {
        if (!entry.node)
            continue;
        const std::string name = TemplatePropertyName(entry.property);
        const int attribute = entry.property.LayerAttribute();
        if (attribute == CompositionTemplateProperty::AttributeVisibility
            || attribute == CompositionTemplateProperty::AttributeBlendMode) {
            const LayerPtr layer = composition.FindLayerByID(entry.property.LayerID());
            if (!layer)
                continue;
            // Visibility is stored as a bool and the blend mode as an int, the very types that
            // `NotifyPropertyChanged` asks for on the way back.
            const PropertyValue value = attribute == CompositionTemplateProperty::AttributeVisibility
                ? PropertyValue(layer->IsVisible())
                : PropertyValue(static_cast<int>(layer->BlendMode()));
            clipProperties.CreateProperty(name, value, 0);
            continue;
        }
        if (attribute != CompositionTemplateProperty::AttributeNone)
            continue;
        const std::string& key = entry.property.Name();
        const PropertyManager* owner = OwnerProperties(entry.property, composition);
        if (!owner || !owner->HasProperty(key))
            continue;
        const PropertyValueRange range = owner->Range(key);
        // The property is created with the owner's default, flags and range, and takes the present
        // value in a second step. The clip thus keeps the owner's default apart from the value it
        // starts with.
        clipProperties.CreateProperty(name, owner->DefaultValue(key), owner->Flags(key),
                                      owner->HasRange(key) ? &range : nullptr);
        clipProperties.TakeValueOf(name, *owner, key);
    }
}

void CompositionTemplate::RenameClipProperties(PropertyManager& clipProperties, const CompositionTemplate& source) const
{
    // Entries are paired by position, not by identifier, so both templates must list the same
    // properties in the same order, as a template and its remapped copy do. Entries beyond the
    // shorter list are left alone.
    const std::size_t count = std::min(m_published.size(), source.m_published.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::string from = TemplatePropertyName(source.m_published[i].property);
        const std::string to = TemplatePropertyName(m_published[i].property);
        // Equal names must be skipped: the steps below would otherwise end by removing the very
        // property they had just filled.
        if (from == to || !clipProperties.HasProperty(from))
            continue;
        // A local copy, so the pointer passed below doesn't refer to storage of the manager that
        // is being added to.
        const PropertyValueRange range = clipProperties.Range(from);
        clipProperties.CreateProperty(to, clipProperties.DefaultValue(from), clipProperties.Flags(from),
                                      clipProperties.HasRange(from) ? &range : nullptr);
        clipProperties.TakeValueOf(to, clipProperties, from);
        // Comes last because the value is taken from the old property just before.
        clipProperties.RemoveProperty(from);
    }
}

void CompositionTemplate::RemapIdentifiers(const std::unordered_map<qvtl::QvID, qvtl::QvID>& layers,
                                           const std::unordered_map<qvtl::QvID, qvtl::QvID>& subObjects)
{
    const auto mapped = [](const std::unordered_map<qvtl::QvID, qvtl::QvID>& map, const qvtl::QvID& id) {
        const auto it = map.find(id);
        // An identifier without a mapping stays as it is, so a partial map is allowed.
        return it == map.end() ? id : it->second;
    };
    // The index holds properties with their old identifiers, so it is emptied and refilled with
    // the changed ones. Otherwise lookups by the new identifiers would miss.
    m_index.clear();
    for (Entry& entry : m_published) {
        entry.property.SetLayerID(mapped(layers, entry.property.LayerID()));
        // A null sub-object marks an entry without a mask or effect and has to stay null, since
        // the generated name depends on it.
        if (!entry.property.SubObjectID().IsNull())
            entry.property.SetSubObjectID(mapped(subObjects, entry.property.SubObjectID()));
        m_index.insert(entry.property);
    }
}

void CompositionTemplate::Serialize(XmlNode& parent) const
{
    if (m_published.empty())
        return;
    XmlNode element = parent.AppendElementNode(QStringLiteral("Template"));
    for (const Entry& entry : m_published) {
        const CompositionTemplateProperty& property = entry.property;
        XmlNode child = element.AppendElementNode(QStringLiteral("PublishedProperty"));
        XmlHelper::Append(child, QStringLiteral("LayerID"), property.LayerID());
        XmlHelper::Append(child, QStringLiteral("SubObjectID"), property.SubObjectID());
        XmlHelper::Append(child, QStringLiteral("PropertyKey"), property.Name().c_str());
        XmlHelper::Append(child, QStringLiteral("ObjectType"), property.Type());
        XmlHelper::Append(child, QStringLiteral("LayerAttribute"), property.LayerAttribute());
        // An entry without a control writes no node and is read back with a null one.
        if (entry.node)
            entry.node->Serialize(child);
    }
}

CompositionTemplate CompositionTemplate::CreateFromXml(const XmlNode& element)
{
    CompositionTemplate result;
    if (element.IsNull())
        return result;
    // Expects the "Template" element itself, not its parent. Entries are read in document order,
    // which becomes the order of the list.
    for (XmlNode child = element.ChildNode(QStringLiteral("PublishedProperty")); !child.IsNull();
         child = child.NextSiblingNode(QStringLiteral("PublishedProperty"))) {
        CompositionTemplateProperty property(XmlHelper::ReadQvID(child, QStringLiteral("LayerID")),
                                             XmlHelper::ReadQvID(child, QStringLiteral("SubObjectID")),
                                             XmlHelper::ReadWString(child, QStringLiteral("PropertyKey")));
        // The type and the attribute are set only when their elements are present; otherwise the
        // values given by the constructor stand.
        if (!child.ChildNode(QStringLiteral("ObjectType")).IsNull())
            property.SetType(XmlHelper::ReadInt(child, QStringLiteral("ObjectType")));
        if (!child.ChildNode(QStringLiteral("LayerAttribute")).IsNull())
            property.SetLayerAttribute(XmlHelper::ReadInt(child, QStringLiteral("LayerAttribute")));
        const XmlNode node = child.ChildNode(QStringLiteral("PluginUINode"));
        // Going through `PublishProperty` fills the index along with the list, and a property that
        // occurs twice in the document keeps its first entry.
        result.PublishProperty(property, node.IsNull() ? nullptr : AbstractPluginUITreeNode::CreateFromXml(node));
    }
    return result;
}

bool CompositionTemplate::operator==(const CompositionTemplate& other) const
{
    if (m_published.size() != other.m_published.size())
        return false;
    // Order counts: the same properties in another order are unequal. The index is not compared,
    // as it follows from the list.
    for (std::size_t i = 0; i < m_published.size(); ++i) {
        const Entry& a = m_published[i];
        const Entry& b = other.m_published[i];
        // The test that both or neither have a node comes before `Equals`, so `b.node` is never
        // null when it is dereferenced.
        if (a.property != b.property || bool(a.node) != bool(b.node) || (a.node && !a.node->Equals(*b.node)))
            return false;
    }
    return true;
}

} // namespace kesp::ledra
