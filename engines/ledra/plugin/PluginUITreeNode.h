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
    };
    /// Display flags: 1 read-only, 2 hidden, 0x40 animatable (carried from the property row).
    enum Flags : int { FlagReadOnly = 0x1, FlagHidden = 0x2, FlagAnimatable = 0x40 };

    virtual ~AbstractPluginUITreeNode();

    int NodeKind() const { return m_kind; }
    /// The node this one sits under; null for a top-level control.
    PluginUITreeNodePtr Parent() const { return m_parent.lock(); }
    const std::wstring& Label() const { return m_label; }
    /// The key of the property the control edits (empty for a control that edits none).
    const std::wstring& Name() const { return m_name; }
    int NodeFlags() const { return m_flags; }
    /// The keys of the properties whose controls are tied to this one.
    const std::vector<std::string>& GetLinkedProperties() const { return m_linked; }

    /// A new node equal to this one (its parent is not copied).
    virtual PluginUITreeNodePtr Clone() const = 0;
    /// Same kind and same values.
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

    std::vector<std::string> m_linked;

private:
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
    PluginUITreeNodePtr Clone() const override { return std::make_shared<Derived>(static_cast<const Derived&>(*this)); }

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
class PluginUIMaskPicker {
public:
    static const qvtl::QvID& TextPathsPickedID();
};

} // namespace kesp::ledra
