#pragma once

#include "engines/ledra/xml/XmlNode.h"
#include "qvtl/QvID.h"
#include "qvtl/matl/QvPoint.h"

#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {

class AbstractPluginUITreeNode;
using PluginUITreeNodePtr = std::shared_ptr<AbstractPluginUITreeNode>;

/// The description of one control of a plug-in's (or a composite shot's published) user
/// interface: its label, the key of the property it edits (its name), display flags and the keys
/// of the properties whose controls belong to it. The kinds below add what their control needs.
///
///   <PluginUINode Kind="..."> <Label/> <Name/> <Flags/> <LinkedProperties> <Key/>...
///     </LinkedProperties> (the kind's own elements) </PluginUINode>
class AbstractPluginUITreeNode {
public:
    enum Kind : int {
        KindSliderFloat = 0,
        KindAngle = 1,
        KindSliderInt = 2,
        KindButton = 3,
        KindLabel = 4,
        KindString = 5,
        KindMultiLineString = 6,
        KindCheckBox = 7,
        KindComboBox = 8,
        KindPoint = 9,
        KindPoint3D = 10,
        KindScale = 11,
        KindColorPicker = 12,
        KindOrientation = 13,
        KindFilePicker = 14,
        KindDirectoryPicker = 15,
        KindRootContainer = 16,
        KindGroup = 17,
        KindLayerPicker = 18,
        KindColorWheels = 19,
        KindHistogram = 20,
        KindCurves = 21,
        KindCurvePath = 22,
        KindCustomControl = 23,
        KindPreset = 24,
        KindMaskPicker = 25,
    };
    /// What a node stands for in the editor's rows (its kind above is how files store it).
    enum NodeType : int {
        TypeRootContainer = 0,
        TypeGroup = 1,
        TypeSliderInt = 2,
        TypeSliderFloat = 3,
        TypeButton = 4,
        TypeLabel = 5,
        TypeString = 6,
        TypeMultiLineString = 7,
        TypeCheckBox = 8,
        TypeComboBox = 9,
        TypePoint = 10,
        TypePoint3D = 11,
        TypeScale = 12,
        TypeAngle = 13,
        TypeColorPicker = 14,
        TypeLayerPicker = 15,
        TypeFilePicker = 16,
        TypeDirectoryPicker = 17,
        TypeColorWheels = 18,
        TypeHistogram = 19,
        TypeCurves = 20,
        TypeCurvePath = 21,
        TypeCustomControl = 22,
        TypePreset = 23,
        TypeOrientation = 24,
        TypeMaskPicker = 25,
    };
    /// Display flags: 1 read-only, 2 hidden, 0x40 animatable (carried from the property row).
    /// The editor's rows also read: 0x4 and 0x8 the mask picker's extra rows (and the layer
    /// picker's clip filter), 0x10 the layer picker's audio filter, 0x40 edits without undo, 0x100
    /// shown in the settings dialog, 0x200 a layer picker that may show in the sequence, 0x400
    /// offered by the on-canvas controls too, 0x4000 a colour picker with only the pipette,
    /// 0x8000 shown in no tree.
    enum Flags : int {
        FlagReadOnly = 0x1,
        FlagHidden = 0x2,
        FlagAllMasks = 0x4,
        FlagTextOutlines = 0x8,
        FlagAudioClips = 0x10,
        FlagAnimatable = 0x40,
        FlagNoUndo = 0x40,
        FlagInSettingsDialog = 0x100,
        FlagSequenceVisible = 0x200,
        FlagOnCanvas = 0x400,
        FlagPipetteOnly = 0x4000,
        FlagNoTree = 0x8000,
    };
    /// A node type code that no build of this library knows (returned by `TypeOfKind`).
    static constexpr int UnknownType = -1;
    /// The node type of a stored kind; `UnknownType` for any other value.
    static int TypeOfKind(int kind);

    virtual ~AbstractPluginUITreeNode();

    int NodeKind() const { return m_kind; }
    /// The node type (`NodeType`) of the node's kind.
    int Type() const { return TypeOfKind(m_kind); }
    /// The key of the edited property, as the property manager names it.
    std::string PropertyManagerName() const;
    /// The display flags (the editor's option bits).
    int Options() const { return m_flags; }
    /// The nodes under this one (the controls of a group or of the root container), in order.
    const std::vector<PluginUITreeNodePtr>& ChildNodes() const { return m_children; }
    /// Appends `child` (not null) under this node and returns it.
    const PluginUITreeNodePtr& AppendChildNode(PluginUITreeNodePtr child);
    /// Every node of the subtree below this one (itself not included), depth first.
    std::vector<PluginUITreeNodePtr> Descendants() const;
    /// The node this one sits under; null for a top-level control.
    PluginUITreeNodePtr Parent() const { return m_parent.lock(); }
    /// The text the control's row shows.
    const std::wstring& Label() const { return m_label; }
    void SetLabel(std::wstring label) { m_label = std::move(label); }
    /// The key of the property the control edits (empty for a control that edits none).
    const std::wstring& Name() const { return m_name; }
    void SetName(std::wstring name) { m_name = std::move(name); }
    int NodeFlags() const { return m_flags; }
    /// The keys of the properties whose controls are tied to this one.
    const std::vector<std::string>& GetLinkedProperties() const { return m_linked; }

    /// A new node equal to this one with copies of its child nodes (its parent is not copied).
    virtual PluginUITreeNodePtr Clone() const = 0;
    /// Same kind, same values and equal child nodes.
    bool Equals(const AbstractPluginUITreeNode& other) const;

    XmlNode Serialize(XmlNode& parent) const;
    /// Reads a "PluginUINode" element; throws XmlException for an unknown kind or a bad value.
    static PluginUITreeNodePtr CreateFromXml(const XmlNode& element);

protected:
    AbstractPluginUITreeNode(int kind, const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name,
                             int flags);
    AbstractPluginUITreeNode(const AbstractPluginUITreeNode& other);

    virtual void WriteValues(XmlNode& element) const;
    virtual void ReadValues(const XmlNode& element);
    /// The kind's own values as text, for comparison.
    virtual std::wstring ValuesText() const;
    bool ChildrenEqual(const AbstractPluginUITreeNode& other) const;
    /// Gives `copy` (a new copy of this node without children) copies of this node's children.
    void CloneChildrenInto(const PluginUITreeNodePtr& copy) const;

    std::vector<std::string> m_linked;

private:
    std::vector<PluginUITreeNodePtr> m_children;
    int m_kind;
    std::weak_ptr<AbstractPluginUITreeNode> m_parent;
    std::wstring m_label;
    std::wstring m_name;
    int m_flags;
};

/// Shares Clone among the kinds.
template <class Derived>
class PluginUITreeNodeT : public AbstractPluginUITreeNode {
public:
    PluginUITreeNodePtr Clone() const override
    {
        PluginUITreeNodePtr copy = std::make_shared<Derived>(static_cast<const Derived&>(*this));
        CloneChildrenInto(copy);
        return copy;
    }

protected:
    using AbstractPluginUITreeNode::AbstractPluginUITreeNode;
};

/// A control that shows only its label, or a value without range.
template <int K>
class PluginUIPlainNode : public PluginUITreeNodeT<PluginUIPlainNode<K>> {
public:
    PluginUIPlainNode(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags)
        : PluginUITreeNodeT<PluginUIPlainNode<K>>(K, parent, std::move(label), std::move(name), flags)
    {
    }
};

using PluginUIButton = PluginUIPlainNode<AbstractPluginUITreeNode::KindButton>;
using PluginUILabel = PluginUIPlainNode<AbstractPluginUITreeNode::KindLabel>;
using PluginUIString = PluginUIPlainNode<AbstractPluginUITreeNode::KindString>;
using PluginUIMultiLineString = PluginUIPlainNode<AbstractPluginUITreeNode::KindMultiLineString>;
using PluginUICheckBox = PluginUIPlainNode<AbstractPluginUITreeNode::KindCheckBox>;
using PluginUIColorPicker = PluginUIPlainNode<AbstractPluginUITreeNode::KindColorPicker>;
using PluginUIOrientation = PluginUIPlainNode<AbstractPluginUITreeNode::KindOrientation>;
using PluginUIDirectoryPicker = PluginUIPlainNode<AbstractPluginUITreeNode::KindDirectoryPicker>;
/// The root of a plug-in's tree: its children are the top-level controls and groups.
using PluginUIRootContainer = PluginUIPlainNode<AbstractPluginUITreeNode::KindRootContainer>;
/// A named group of controls (its label is the group's title).
using PluginUIGroup = PluginUIPlainNode<AbstractPluginUITreeNode::KindGroup>;
/// A control that picks a layer (or, in the editing sequence, a clip or track).
using PluginUILayerPicker = PluginUIPlainNode<AbstractPluginUITreeNode::KindLayerPicker>;
/// The tonal-range curves of a curves effect (the curve editor writes the properties itself).
using PluginUICurves = PluginUIPlainNode<AbstractPluginUITreeNode::KindCurves>;
/// One curve of a curves effect; its property names the channel.
using PluginUICurvePath = PluginUIPlainNode<AbstractPluginUITreeNode::KindCurvePath>;

/// Colour-correction wheels: the keys of the twelve properties they drive.
class PluginUIColorWheels : public PluginUITreeNodeT<PluginUIColorWheels> {
public:
    static constexpr int NameCount = 12;
    PluginUIColorWheels(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags,
                        std::vector<std::string> names);
    /// The twelve keys in wheel order (missing ones empty).
    const std::vector<std::string>& Names() const { return m_names; }

protected:
    void WriteValues(XmlNode& element) const override;
    void ReadValues(const XmlNode& element) override;
    std::wstring ValuesText() const override;

private:
    std::vector<std::string> m_names;
};

/// Histogram levels: five property keys for each of the RGB, red, green, blue and alpha channels.
class PluginUIHistogram : public PluginUITreeNodeT<PluginUIHistogram> {
public:
    static constexpr int ChannelCount = 5;
    static constexpr int NamesPerChannel = 5;
    using Names = std::vector<std::string>;
    /// `channels` in the order RGB, red, green, blue, alpha; each padded or cut to five keys.
    PluginUIHistogram(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags,
                      std::vector<Names> channels);
    const Names& RGBPropertyNames() const { return m_channels[0]; }
    const Names& RedPropertyNames() const { return m_channels[1]; }
    const Names& GreenPropertyNames() const { return m_channels[2]; }
    const Names& BluePropertyNames() const { return m_channels[3]; }
    const Names& AlphaPropertyNames() const { return m_channels[4]; }

protected:
    void WriteValues(XmlNode& element) const override;
    void ReadValues(const XmlNode& element) override;
    std::wstring ValuesText() const override;

private:
    std::vector<Names> m_channels;
};

/// A control the plug-in draws itself, with its aspect and its minimum and preferred sizes.
class PluginUICustomControl : public PluginUITreeNodeT<PluginUICustomControl> {
public:
    PluginUICustomControl(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags,
                          double sizeAspect, int minimumWidth, int minimumHeight, int preferredWidth,
                          int preferredHeight);
    double SizeAspect() const { return m_aspect; }
    int MinimumWidth() const { return m_minWidth; }
    int MinimumHeight() const { return m_minHeight; }
    int PreferredWidth() const { return m_prefWidth; }
    int PreferredHeight() const { return m_prefHeight; }

protected:
    void WriteValues(XmlNode& element) const override;
    void ReadValues(const XmlNode& element) override;
    std::wstring ValuesText() const override;

private:
    double m_aspect;
    int m_minWidth, m_minHeight, m_prefWidth, m_prefHeight;
};

/// The plug-in's preset chooser: the keys of the triggered properties that save and delete one.
class PluginUIPreset : public PluginUITreeNodeT<PluginUIPreset> {
public:
    PluginUIPreset(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags,
                   std::string savePropertyName, std::string deletePropertyName);
    const std::string& SavePropertyName() const { return m_save; }
    const std::string& DeletePropertyName() const { return m_delete; }

protected:
    void WriteValues(XmlNode& element) const override;
    void ReadValues(const XmlNode& element) override;
    std::wstring ValuesText() const override;

private:
    std::string m_save, m_delete;
};

/// A float slider with a suffix text, a hard and a soft range and an integer display setting.
class PluginUISliderFloat : public PluginUITreeNodeT<PluginUISliderFloat> {
public:
    PluginUISliderFloat(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring suffix, std::wstring name,
                        int flags, float minimum, float maximum, float softMinimum, float softMaximum, int setting);
    const std::wstring& Suffix() const { return m_suffix; }
    float Minimum() const { return m_min; }
    float Maximum() const { return m_max; }
    float SoftMinimum() const { return m_softMin; }
    float SoftMaximum() const { return m_softMax; }
    int Setting() const { return m_setting; }
    float DisplayMinimum() const { return m_softMin; }
    float DisplayMaximum() const { return m_softMax; }
    /// The decimal places the editor shows (the display setting).
    int DecimalPlaces() const { return m_setting; }
    /// A new hard range (the bounds in either order); the soft range is kept within it.
    void SetRange(float minimum, float maximum);

protected:
    void WriteValues(XmlNode& element) const override;
    void ReadValues(const XmlNode& element) override;
    std::wstring ValuesText() const override;

private:
    std::wstring m_suffix;
    float m_min, m_max, m_softMin, m_softMax;
    int m_setting;
};

/// An angle control with its range and whether it turns past the range.
class PluginUIAngle : public PluginUITreeNodeT<PluginUIAngle> {
public:
    PluginUIAngle(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags, float minimum,
                  float maximum, bool unbounded);
    float Minimum() const { return m_min; }
    float Maximum() const { return m_max; }
    bool Unbounded() const { return m_unbounded; }
    /// Whether the angle turns past its range (the editor shows turns).
    bool AllowTurns() const { return m_unbounded; }

protected:
    void WriteValues(XmlNode& element) const override;
    void ReadValues(const XmlNode& element) override;
    std::wstring ValuesText() const override;

private:
    float m_min, m_max;
    bool m_unbounded;
};

/// An integer slider with a suffix text and a hard and a soft range.
class PluginUISliderInt : public PluginUITreeNodeT<PluginUISliderInt> {
public:
    PluginUISliderInt(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring suffix, std::wstring name,
                      int flags, int minimum, int maximum, int softMinimum, int softMaximum);
    const std::wstring& Suffix() const { return m_suffix; }
    int Minimum() const { return m_min; }
    int Maximum() const { return m_max; }
    int SoftMinimum() const { return m_softMin; }
    int SoftMaximum() const { return m_softMax; }
    int DisplayMinimum() const { return m_softMin; }
    int DisplayMaximum() const { return m_softMax; }
    /// A new hard range (the bounds in either order); the soft range is kept within it.
    void SetRange(int minimum, int maximum);

protected:
    void WriteValues(XmlNode& element) const override;
    void ReadValues(const XmlNode& element) override;
    std::wstring ValuesText() const override;

private:
    std::wstring m_suffix;
    int m_min, m_max, m_softMin, m_softMax;
};

/// A list of entries: their texts joined by "|" and their values in the same order.
class PluginUIComboBox : public PluginUITreeNodeT<PluginUIComboBox> {
public:
    PluginUIComboBox(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags,
                     std::wstring items, std::vector<int> values);
    const std::wstring& Items() const { return m_items; }
    const std::vector<int>& Values() const { return m_values; }
    /// One entry of the list: its text and its value.
    struct MenuItem {
        std::wstring text;
        int value = 0;
    };
    /// The entries in order; an entry without a value of its own takes its position.
    std::vector<MenuItem> MenuItems() const;

protected:
    void WriteValues(XmlNode& element) const override;
    void ReadValues(const XmlNode& element) override;
    std::wstring ValuesText() const override;

private:
    std::wstring m_items;
    std::vector<int> m_values;
};

/// A 2D point with its range.
class PluginUIPoint : public PluginUITreeNodeT<PluginUIPoint> {
public:
    using Point = qvtl::matl::QvPoint<2, float>;
    PluginUIPoint(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags, Point minimum,
                  Point maximum);
    const Point& Minimum() const { return m_min; }
    const Point& Maximum() const { return m_max; }

protected:
    void WriteValues(XmlNode& element) const override;
    void ReadValues(const XmlNode& element) override;
    std::wstring ValuesText() const override;

private:
    Point m_min, m_max;
};

/// A 3D point with its range and the editor's flag.
class PluginUIPoint3D : public PluginUITreeNodeT<PluginUIPoint3D> {
public:
    using Point = qvtl::matl::QvPoint<3, float>;
    PluginUIPoint3D(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags, Point minimum,
                    Point maximum, bool flag);
    const Point& Minimum() const { return m_min; }
    const Point& Maximum() const { return m_max; }
    bool Flag() const { return m_flag; }
    /// Whether the Z component is shown.
    bool Is3D() const { return m_flag; }

protected:
    void WriteValues(XmlNode& element) const override;
    void ReadValues(const XmlNode& element) override;
    std::wstring ValuesText() const override;

private:
    Point m_min, m_max;
    bool m_flag;
};

/// A 3D scale whose components may be linked by another property; that property is the node's
/// linked property.
class PluginUIScale : public PluginUITreeNodeT<PluginUIScale> {
public:
    PluginUIScale(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags,
                  std::string linkKey, bool option);
    const std::string& LinkKey() const { return m_linkKey; }
    bool Option() const { return m_option; }
    /// The key of the bool property that links the components.
    const std::string& LinkedPropertyName() const { return m_linkKey; }
    /// Whether the Z component is shown.
    bool Is3D() const { return m_option; }

protected:
    void WriteValues(XmlNode& element) const override;
    void ReadValues(const XmlNode& element) override;
    std::wstring ValuesText() const override;

private:
    std::string m_linkKey;
    bool m_option;
};

/// A file chooser: its mode and its file filter.
class PluginUIFilePicker : public PluginUITreeNodeT<PluginUIFilePicker> {
public:
    enum Mode : int { ModeOpen = 0, ModeSave = 1 };
    PluginUIFilePicker(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags, int mode,
                       std::wstring filter);
    int FileMode() const { return m_mode; }
    /// 0 opens an existing file, anything else names a file to write.
    int Behavior() const { return m_mode; }
    const std::wstring& Filter() const { return m_filter; }

protected:
    void WriteValues(XmlNode& element) const override;
    void ReadValues(const XmlNode& element) override;
    std::wstring ValuesText() const override;

private:
    int m_mode;
    std::wstring m_filter;
};

/// The mask picker control of effects. Its fixed identifier picks the paths of a text instead of
/// a mask.
class PluginUIMaskPicker : public PluginUITreeNodeT<PluginUIMaskPicker> {
public:
    PluginUIMaskPicker(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags);
    static const qvtl::QvID& TextPathsPickedID();
};

} // namespace kesp::ledra
