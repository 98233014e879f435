#pragma once

#include "engines/ledra/assets/CompositionTemplateProperty.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/xml/XmlNode.h"
#include "qvtl/QvID.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kesp::ledra {

class CompositionAsset;
class PropertyManager;

/// The properties a composite shot publishes so that its instances on the editing sequence can
/// set them, each with the control that shows it. A property is named by its layer, the
/// sub-object of the layer that owns it (an effect or a mask; the null identifier for the layer
/// itself), its key and its layer attribute.
///
///   <Template> <PublishedProperty> <LayerID/> <SubObjectID/> <PropertyKey/> <ObjectType/>
///     <LayerAttribute/> [<PluginUINode/>] </PublishedProperty>... </Template>
///   (written only when something is published; files without the last three read as ordinary
///   properties without a control)
class CompositionTemplate {
public:
    using PublishedProperty = CompositionTemplateProperty;

    /// Whether the shot may be opened and edited from a layer that shows it (a shot imported as
    /// a closed template may not). Kept in memory only; a shot read from a file is editable.
    bool IsEditable() const { return m_editable; }
    void SetEditable(bool editable) { m_editable = editable; }

    bool HasPublishedProperties() const { return !m_published.empty(); }
    /// The published properties in publishing order.
    std::vector<CompositionTemplateProperty> PublishedProperties() const;
    bool IsPropertyPublished(const CompositionTemplateProperty& property) const;
    /// Appends the property with its control unless it is published already. The template keeps
    /// the node; callers hand it a node of their own (a clone).
    void PublishProperty(const CompositionTemplateProperty& property, const PluginUITreeNodePtr& node = nullptr);
    /// The same at a position of the publishing order (past the end appends), so that a
    /// withdrawal can be undone exactly.
    void PublishPropertyAt(std::size_t position, const CompositionTemplateProperty& property,
                           const PluginUITreeNodePtr& node);
    /// The position of a published property in the publishing order; npos when not published.
    std::size_t PositionOf(const CompositionTemplateProperty& property) const;
    static constexpr std::size_t npos = std::size_t(-1);
    void UnpublishProperty(const CompositionTemplateProperty& property);
    /// The control of a published property; null when it is not published or has none.
    PluginUITreeNodePtr GetPropertyUINode(const CompositionTemplateProperty& property) const;
    /// The keys of the properties whose controls are tied to the property's control.
    std::vector<std::string> GetPropertiesLinkedTo(const CompositionTemplateProperty& property) const;
    /// The published properties of one sub-object of a layer, in publishing order.
    std::vector<CompositionTemplateProperty> GetLayerSubObjectPublishedProperties(const qvtl::QvID& layerId,
                                                                                  const qvtl::QvID& subObjectId) const;
    /// Every published property of a layer and of its masks and effects, in publishing order.
    std::vector<CompositionTemplateProperty> GetLayerPublishedProperties(const qvtl::QvID& layerId) const;

    /// The name under which a clip that shows the shot holds the value of a published property:
    /// the layer's identifier text, then the sub-object's (when there is one), then the key (or
    /// "attribute" and the layer attribute), joined by "_". Unique within the shot, so that
    /// neither two layers' properties of one key nor the clip's own properties collide.
    static std::string TemplatePropertyName(const CompositionTemplateProperty& property);
    /// The controls of the published properties as one tree for the clips that show the shot: a
    /// root container holding a copy of each published property's control, in publishing order
    /// (properties without a control are left out), each named by its template property name.
    PluginUITreeNodePtr TemplatePropertyUI() const;
    /// Takes the controls of a tree laid out like `TemplatePropertyUI` (a root holding controls
    /// named by template property name, their labels as the clips are to show them): each
    /// published property that the tree names gets a copy of its control there, which keeps the
    /// key of the property's own control. Controls the tree does not name stay; a null tree
    /// changes nothing.
    void SetTemplatePropertyUI(const std::shared_ptr<const AbstractPluginUITreeNode>& root);
    /// Whether the name is the template property name of a published property.
    bool IsTemplatePropertyName(const std::string& name) const;
    /// Carries the value of the clip's property `name` into the published property of that
    /// template property name: the value as the clip holds it (static value and key frames)
    /// replaces the one of the layer, mask or effect. A property the clip or the shot's object
    /// lacks, or of another value type, is left as it is; returns whether the
    /// value was carried. A published visibility or blend mode takes the clip's bool or int into
    /// the layer.
    bool NotifyPropertyChanged(const std::string& name, const PropertyManager& clipProperties,
                               CompositionAsset& composition) const;

    /// Gives a clip that shows the shot its own property for each published property that has a
    /// control, named by its template property name: an ordinary property with the value, key
    /// frames, range and flags it has in the shot; a visibility as a bool and a blend mode as an
    /// int, each as the layer holds it. Properties the shot no longer holds are left out; a
    /// property the clip has already is replaced.
    void MakeClipProperties(PropertyManager& clipProperties, const CompositionAsset& composition) const;
    /// Renames the template properties a clip holds under the names of `source` (a template this
    /// one was copied from, in the same publishing order) to this template's names.
    void RenameClipProperties(PropertyManager& clipProperties, const CompositionTemplate& source) const;
    /// Points the published properties at other layers and sub-objects (a shot's copy, whose layers,
    /// masks and effects have identifiers of their own); identifiers the maps lack stay.
    void RemapIdentifiers(const std::unordered_map<qvtl::QvID, qvtl::QvID>& layers,
                          const std::unordered_map<qvtl::QvID, qvtl::QvID>& subObjects);

    /// Gives the float and integer slider controls of the published properties the range that
    /// the property has in the shot (a file's controls may carry any); the soft range is kept
    /// within it. The controls are replaced by copies, so templates that share them keep theirs.
    /// Properties without a range, of another value type, or no longer in the shot stay as they are.
    void SetTemplatePropertyUIRanges(const CompositionAsset& composition);

    /// Appends the "Template" element to `parent` when something is published.
    void Serialize(XmlNode& parent) const;
    /// Reads a "Template" element; a null element gives an empty template.
    static CompositionTemplate CreateFromXml(const XmlNode& element);

    bool operator==(const CompositionTemplate& other) const;

private:
    struct Entry {
        CompositionTemplateProperty property;
        PluginUITreeNodePtr node;
    };
    const Entry* Find(const CompositionTemplateProperty& property) const;
    /// The published property (with a control) of that template property name; null when none.
    const Entry* FindByTemplateName(const std::string& name) const;
    std::size_t FindPosition(const CompositionTemplateProperty& property) const;

    /// In publishing order; `m_index` holds the same properties for quick look-ups.
    std::vector<Entry> m_published;
    std::unordered_set<CompositionTemplateProperty, CompositionTemplateProperty::Hash> m_index;
    bool m_editable = true;
};

} // namespace kesp::ledra
