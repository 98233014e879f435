#pragma once

#include "engines/ledra/plugin/AbstractPluginInstance.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlNode.h"
#include "qvtl/QvID.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kesp::ledra {

class XmlSink;

class AbstractPlugin;
class AbstractPluginManager;
class AbstractCustomControl;
class AbstractPluginObject;
class PluginInstanceData;
class AbstractPluginUITreeNode;
class EffectInstance;
using EffectInstancePtr = std::shared_ptr<EffectInstance>;

/// What an instance takes from its plug-in when it is attached: the plug-in's parameter
/// definitions and the initial shown flag of every control that names a parameter.
struct PluginDefinition {
    /// Made from the plug-in's `DefineProperties` and its user interface.
    explicit PluginDefinition(const AbstractPlugin& plugin);
    PropertyManager properties;
    std::vector<std::pair<std::string, bool>> shown;
};

/// Plug-in definitions made once each: a reader of many instances hands one to
/// `EffectInstance::CreateFromXml` so that the instances of one plug-in share its definition.
/// It holds the plug-ins it was asked about by address: it lives no longer than the read.
class PluginDefinitions {
public:
    const PluginDefinition& Of(const AbstractPlugin& plugin);

private:
    std::vector<std::pair<const AbstractPlugin*, std::unique_ptr<PluginDefinition>>> m_made;
};

/// One use of a plug-in effect on a layer or clip: which plug-in, its name, whether it is on,
/// and the plug-in's animatable parameters.
///
///   <EffectInstance> <ID/> <ParentID/> <ParentTimelineID/> <PluginLocation/> <PluginID/> <PluginType/>
///     <PluginVersion/> <Name/> <Enabled/> <LayerPickerProperties> <Key/>... </LayerPickerProperties>
///     <MaskPickerProperties> <Key/>... </MaskPickerProperties> <PropertyManager/>
///     [<PropertyVisibility> <Property Key="..." Visible="0|1"/>... </PropertyVisibility>] </EffectInstance>
class EffectInstance : public AbstractPluginInstance {
public:
    /// Plug-in types of effects (the values of the plug-in interface).
    enum PluginType : int { VisualEffect = 0, AudioEffect = 1, GeometryEffect = 4, BehaviorEffect = 5 };
    /// Where an effect sits in its owner: 0 picture, 1 sound, 2 geometry, 3 behaviour.
    enum Category : int { CategoryVisual = 0, CategoryAudio = 1, CategoryGeometry = 2, CategoryBehavior = 3 };

    /// A new effect with a fresh identifier and an empty property manager (the plug-in defines
    /// its parameters). Throws std::invalid_argument "Unknown plugin type" for a type other
    /// than 0, 1, 4 and 5.
    static EffectInstancePtr Create(const qvtl::QvID& pluginId, int pluginType, unsigned pluginVersion,
                                    const std::wstring& name);
    /// A new effect of an installed plug-in (its name, type, version, parameters and user
    /// interface); null when the manager knows no plug-in of that identifier. Throws like the other `Create` for a
    /// plug-in that is not an effect.
    static EffectInstancePtr Create(const AbstractPluginManager& plugins, const qvtl::QvID& pluginId);
    /// The same for a plug-in at hand; null for a null plug-in.
    static EffectInstancePtr Create(const std::shared_ptr<AbstractPluginManager>& plugins,
                                    const std::shared_ptr<AbstractPlugin>& plugin);
    static EffectInstancePtr Copy(const EffectInstance& source, unsigned options);
    static EffectInstancePtr Copy(const std::shared_ptr<const EffectInstance>& source, unsigned options)
    {
        return Copy(*source, options);
    }
    /// Gives the instance, its key frames and its own curves fresh identifiers in place, as
    /// `Copy` with option 0 gives its copy; for an instance nothing refers to yet (one just
    /// read). What the plug-in attached to it stays.
    void RenewIdentifiers();
    /// With a plug-in manager, an effect whose plug-in is not installed is kept (so that saving
    /// the project again loses nothing) and its name is recorded as missing; an effect saved by a
    /// newer version of its plug-in throws `XmlException` kind 2 naming the plug-in.
    /// With `definitions`, the plug-in's definition is taken from there (made there once).
    static EffectInstancePtr CreateFromXml(const XmlNode& element,
                                           const std::shared_ptr<AbstractPluginManager>& plugins = nullptr,
                                           PluginDefinitions* definitions = nullptr);
    XmlNode Serialize(XmlNode& parent) const;
    /// The same element written to `sink`.
    void Write(XmlSink& sink) const;

    const qvtl::QvID& ID() const override { return m_id; }
    /// The layer or clip that holds the effect.
    const qvtl::QvID& ParentID() const { return m_parentId; }
    void SetParentID(const qvtl::QvID& id) { m_parentId = id; }
    /// The composite shot or sequence of the owner.
    const qvtl::QvID& ParentTimelineID() const { return m_parentTimelineId; }
    void SetParentTimelineID(const qvtl::QvID& id) { m_parentTimelineId = id; }
    /// Where the owner lives: 0 a layer of a composite shot, 1 a clip of the editing sequence.
    int PluginLocation() const { return m_location; }
    /// Sets owner, timeline and location at once.
    void SetParent(const qvtl::QvID& parentId, const qvtl::QvID& timelineId, int location);
    /// Leaves the effect without owner (null identifiers, location 0).
    void ClearParent() { SetParent(qvtl::QvID::Null(), qvtl::QvID::Null(), 0); }

    const qvtl::QvID& PluginID() const { return m_pluginId; }
    int Type() const { return m_pluginType; }
    int PluginType() const { return m_pluginType; }
    Category EffectCategory() const;
    unsigned PluginVersion() const { return m_pluginVersion; }

    const std::wstring& Name() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

    const PropertyManagerPtr& Properties() const override { return m_properties; }

    /// The user interface of the effect's plug-in (the root of its tree of controls); null when
    /// the plug-in has none or is not installed. Given when the effect is made from or read with
    /// its plug-in; copies share it.
    const std::shared_ptr<const AbstractPluginUITreeNode>& UI() const { return m_ui; }
    /// Takes the user interface and parameters of `plugin`: the tree of controls, the parameters
    /// the instance lacks, and a visibility record for every control that has none yet (shown
    /// unless the control is hidden by its flags). Nothing happens for a null plug-in.
    void AttachPlugin(const AbstractPlugin& plugin);
    /// The same with the plug-in's definition at hand.
    void AttachPlugin(const AbstractPlugin& plugin, const PluginDefinition& definition);

    /// Whether the control of property `key` is shown: the instance's own record, kept per
    /// property and saved with the effect; true for a key without a record.
    bool IsPropertyVisible(const std::string& key) const;
    void SetPropertyVisible(const std::string& key, bool visible);
    bool HasPropertyVisibility(const std::string& key) const { return m_visibility.count(key) != 0; }

    /// The keys of the properties whose static value (a `QvID`) picks a layer, or a mask; the
    /// effect runtime names them when it defines the properties.
    std::vector<const char*> LayerPickerPropertyNames() const;
    std::vector<const char*> MaskPickerPropertyNames() const;
    void SetPickerPropertyNames(std::vector<std::string> layerPickers, std::vector<std::string> maskPickers);

    /// Tells the effect runtime (through the handler it set) that a property changed; `reason`
    /// is passed on unchanged. Nothing happens without a handler.
    using PropertyChangedHandler = std::function<void(const EffectInstance&, const std::string& key, int reason)>;
    void SetPropertyChangedHandler(PropertyChangedHandler handler) { m_propertyChanged = std::move(handler); }
    void PropertyChanged(const std::string& key, int reason) const;
    /// Tells the effect runtime (through the handler it set) that the clip a layer picker names
    /// may have moved, changed length or come back: `reason` 0 after an insertion, 1 after the
    /// undo of a move, 2 after the redo of a move and after a resize. Nothing happens without a
    /// handler.
    using LayerPickerRefreshHandler = std::function<void(const EffectInstance&, const std::string& key, int reason)>;
    void SetLayerPickerRefreshHandler(LayerPickerRefreshHandler handler) { m_refreshPicker = std::move(handler); }
    void RefreshLayerPicker(const std::string& key, int reason) const
    {
        if (m_refreshPicker)
            m_refreshPicker(*this, key, reason);
    }
    /// An interactive change (a drag on a control) begins or ends; the calls nest. `kind` is
    /// passed by the on-canvas controls (0) and is the effect runtime's to read.
    void BeginInteractiveChange(int kind = 0)
    {
        (void)kind;
        ++m_interactiveChanges;
    }
    void EndInteractiveChange(int kind = 0);
    bool IsInInteractiveChange() const { return m_interactiveChanges > 0; }

    static bool IsEffectPluginType(int type);

    /// The data a built-in plug-in keeps for this instance (a Curves effect's curves); null for
    /// the others. A Curves effect gets its data when it is made, copied or read.
    const std::shared_ptr<PluginInstanceData>& EffectInstanceData() const { return m_instanceData; }
    void SetEffectInstanceData(std::shared_ptr<PluginInstanceData> data) { m_instanceData = std::move(data); }
    /// The services record of the plug-in's user interface; null until the plug-in host makes one.
    /// The earlier names of `HostServices` and `SetHostServices`.
    const std::shared_ptr<Services>& UIServices() const { return HostServices(); }
    void SetUIServices(std::shared_ptr<Services> services) { SetHostServices(std::move(services)); }
    /// The effect runtime's object for this instance (plug-in properties, triggered properties,
    /// custom controls); null until the runtime sets one. Copies do not share it.
    const std::shared_ptr<AbstractPluginObject>& PluginObject() const { return m_pluginObject; }
    void SetPluginObject(std::shared_ptr<AbstractPluginObject> object) { m_pluginObject = std::move(object); }
    /// The custom control that the host `handle` shows; null without a plug-in object or when
    /// the plug-in draws no control.
    std::shared_ptr<AbstractCustomControl> CustomControl(const void* handle) const;

private:
    EffectInstance() = default;

    qvtl::QvID m_id;
    qvtl::QvID m_parentId = qvtl::QvID::Null();
    qvtl::QvID m_parentTimelineId = qvtl::QvID::Null();
    qvtl::QvID m_pluginId = qvtl::QvID::Null();
    int m_pluginType = VisualEffect;
    unsigned m_pluginVersion = 0;
    std::wstring m_name;
    bool m_enabled = true;
    PropertyManagerPtr m_properties;
    int m_location = 0;
    std::vector<std::string> m_layerPickers;
    std::vector<std::string> m_maskPickers;
    PropertyChangedHandler m_propertyChanged;
    LayerPickerRefreshHandler m_refreshPicker;
    int m_interactiveChanges = 0;
    std::shared_ptr<PluginInstanceData> m_instanceData;
    std::shared_ptr<AbstractPluginObject> m_pluginObject;
    std::shared_ptr<const AbstractPluginUITreeNode> m_ui;
    std::map<std::string, bool> m_visibility;
};

} // namespace kesp::ledra
