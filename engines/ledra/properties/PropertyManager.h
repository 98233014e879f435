#pragma once

#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "engines/ledra/xml/XmlNode.h"

#include <QDomDocument>
#include <QDomElement>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kesp::ledra {

class PropertyManager;
class XmlSink;
using PropertyManagerPtr = std::shared_ptr<PropertyManager>;

/// The animatable properties of one object, in the order they were created. A property has a
/// default value, a static value (used while it has no keyframes), an optional range, flags and a
/// keyframe list; its value alternative is fixed by its default value.
///
/// Unknown keys throw std::invalid_argument "Unknown property: <key>"; a value of another
/// alternative than the property's throws std::invalid_argument "Property value type mismatch: <key>".
class PropertyManager {
public:
    /// Flags of a property.
    enum PropertyFlag : int {
        /// The value is part of the rendered output.
        Flag_AffectsOutput = 0x1,
        /// A change asks for a new render of the frame.
        Flag_RequestRender = 0x2,
        Flag_CanAnimate = 0x4,
        /// The property is a position that moves along a path.
        Flag_Spatial = 0x8,
        /// Resetting leaves the property alone.
        Flag_ResetDisabled = 0x10,
    };
    static constexpr int RenderOptionsMask = Flag_AffectsOutput | Flag_RequestRender;

    static PropertyManagerPtr Create() { return std::make_shared<PropertyManager>(); }
    /// An independent copy of every property; option as KeyFrame::Copy (0: keyframes get fresh identifiers).
    static PropertyManagerPtr Copy(const PropertyManager& source, int option);
    static PropertyManagerPtr Copy(const PropertyManagerPtr& source, int option);

    PropertyManager() = default;
    PropertyManager(const PropertyManager&) = delete;
    PropertyManager& operator=(const PropertyManager&) = delete;

    /// Creates a property, or redefines an existing one in place (its keyframe list stays the same object).
    void CreateProperty(std::string_view key, const PropertyValue& defaultValue, int flags,
                        const PropertyValueRange* range);
    void CreateProperty(std::string_view key, const PropertyValue& defaultValue, int flags = Flag_CanAnimate)
    {
        CreateProperty(key, defaultValue, flags, nullptr);
    }
    bool HasProperty(std::string_view key) const;
    void RemoveProperty(std::string_view key);
    /// Keys in creation order.
    std::vector<std::string> PropertyNames() const;
    /// Calls visit(key, valueType, staticValue, keyFrames) for every property in creation order,
    /// copying nothing. The manager must not change while the walk runs.
    template <typename Visit>
    void ForEachProperty(Visit&& visit) const
    {
        for (const auto& property : m_order)
            visit(std::string_view(property->key), property->defaultValue.which(), property->staticValue,
                  property->keyFrames);
    }
    /// Calls visit(key, flags) for every property in creation order, copying nothing: a walk that
    /// asks each property's flags reads them in place instead of looking each key up again. The
    /// manager must not change while the walk runs.
    template <typename Visit>
    void ForEachPropertyFlags(Visit&& visit) const
    {
        for (const auto& property : m_order)
            visit(std::string_view(property->key), property->flags);
    }
    /// Calls visit(key, valueType, staticValue, keyFrames) as ForEachProperty does, for the
    /// properties of identifier values only (those that can name another object), in creation
    /// order. The manager keeps the list of them as properties come and go, so a walk over many
    /// managers looking for references reads none of their other properties.
    template <typename Visit>
    void ForEachIdentifierProperty(Visit&& visit) const
    {
        for (const Property* property : m_identifiers)
            visit(std::string_view(property->key), property->defaultValue.which(), property->staticValue,
                  property->keyFrames);
    }
    int Count() const { return static_cast<int>(m_order.size()); }

    const PropertyValue& StaticValue(std::string_view key) const;
    void SetStaticValue(std::string_view key, const PropertyValue& value);
    const PropertyValue& DefaultValue(std::string_view key) const;
    void SetDefaultValue(std::string_view key, const PropertyValue& value);
    /// The value at an owner-local time: the static value without keyframes, else the keyframes'
    /// interpolation (colours mixed in linear light when linearColor is set).
    PropertyValue ValueAtTime(std::string_view key, bool linearColor, TimeMs time) const;
    PropertyValue ValueAtTime(std::string_view key, TimeMs time) const { return ValueAtTime(key, false, time); }
    /// The same at a fractional owner-local millisecond (sub-frame samples); keyframes are
    /// interpolated continuously, so that two times a fraction apart give different values.
    PropertyValue ValueAtFractionalTime(std::string_view key, bool linearColor, double time) const;
    /// The property's keyframes: the same object on every call, changed in place.
    KeyFrameList& KeyFrames(std::string_view key);
    const KeyFrameList& KeyFrames(std::string_view key) const;
    /// True while the property has no keyframes.
    bool IsStatic(std::string_view key) const;
    /// True when the static value is the default and there are no keyframes.
    bool IsDefault(std::string_view key) const;
    /// True when the property exists and has keyframes or a static value other than its default
    /// (one look-up: HasProperty and not IsDefault).
    bool IsChanged(std::string_view key) const;
    int ValueType(std::string_view key) const;

    /// The range set for the property; without one, the widest range of its alternative
    /// (both ends the default value for alternatives without an order).
    PropertyValueRange Range(std::string_view key) const;
    bool HasRange(std::string_view key) const;
    void SetRange(std::string_view key, const PropertyValue& minimum, const PropertyValue& maximum);
    void SetRange(std::string_view key, const PropertyValueRange& range)
    {
        SetRange(key, range.minimum, range.maximum);
    }

    int Flags(std::string_view key) const;
    void SetFlags(std::string_view key, int flags);
    /// The output bits of the flags (Flag_AffectsOutput, Flag_RequestRender).
    int RenderOptionsFlags(std::string_view key) const { return Flags(key) & RenderOptionsMask; }
    /// Takes in the properties `defined` holds (a plug-in's definition): one this lacks is made
    /// with its default, flags and range; one it has keeps its value and takes the render options
    /// of its definition (whether a change repaints or renders is the definition's to say,
    /// whatever a file written by an older definition holds).
    void AdoptDefinitions(const PropertyManager& defined);
    bool CanAnimate(std::string_view key) const { return CanAnimateFlags(Flags(key)); }
    /// What `CanAnimate` answers for a property of these flags (as `ForEachPropertyFlags` gives them).
    static bool CanAnimateFlags(int flags) { return (flags & Flag_CanAnimate) != 0; }
    bool IsSpatial(std::string_view key) const { return (Flags(key) & Flag_Spatial) != 0; }
    bool IsPropertyResetDisabled(std::string_view key) const { return (Flags(key) & Flag_ResetDisabled) != 0; }

    /// Back to the default value without keyframes (every property whose reset is not disabled).
    void Reset();
    void Reset(std::string_view key);

    /// Takes a copy of every property of another manager (adding those it lacks, replacing the
    /// others; keyframe lists stay the same objects). Option as KeyFrame::Copy.
    void TakeCopyOf(const PropertyManager& source, int option);
    void TakeCopyOf(const PropertyManagerPtr& source, int option);
    /// Gives every keyframe of every property a fresh identifier in place, as `Copy` with
    /// option 0 gives the copy's keyframes.
    void RenewKeyFrameIdentifiers();
    /// Gives the property `key` the value of the source's property `sourceKey`: its static value
    /// and copies of its key frames (fresh identifiers); its own default, range and flags stay.
    /// std::out_of_range when either lacks the property, std::invalid_argument when the value
    /// types differ.
    void TakeValueOf(std::string_view key, const PropertyManager& source, std::string_view sourceKey);

    /// Appends a "PropertyManager" element with one "Property" element per property and returns it.
    XmlNode Serialize(XmlNode& parent) const;
    /// The same element written to `sink`.
    void Write(XmlSink& sink) const;
    /// Reads what Serialize wrote. Throws std::runtime_error with a message naming the fault on bad content.
    static PropertyManagerPtr CreateFromXml(const XmlNode& element);
    /// The same into this manager (its properties are replaced only when the whole element reads).
    void Deserialize(const XmlNode& element);

    /// The same on DOM elements (copied into and out of the data model's XML).
    QDomElement Serialize(QDomDocument& document) const;
    static PropertyManagerPtr CreateFromXml(const QDomElement& element);
    void Deserialize(const QDomElement& element);

private:
    struct Property {
        std::string key;
        /// The key's hash, kept for the index.
        std::size_t hash = 0;
        PropertyValue defaultValue;
        PropertyValue staticValue;
        bool hasRange = false;
        PropertyValueRange range;
        int flags = 0;
        KeyFrameList keyFrames;
    };

    Property& Get(std::string_view key);
    const Property& Get(std::string_view key) const;
    /// The property of a key, null when there is none.
    Property* Find(std::string_view key) const;
    /// A new property at the end of the order, in the index, with an empty list of keyframes of
    /// the value type.
    Property& Append(std::string_view key, int valueType);
    void Index(Property* property);
    void CheckType(const Property& property, const PropertyValue& value) const;
    /// Copies the source's property into the target; true when that changed the target's value type.
    bool CopyProperty(Property& target, const Property& source, int option);
    /// Lists the identifier properties of m_order again (after a property changed its value type).
    void ListIdentifiers();

    /// A property made in the blocks (one the manager let go of first), at its default state.
    Property* NewProperty();
    /// Makes the property a default one again and keeps it for the next one made.
    void ReleaseProperty(Property* property);
    /// Room for `count` properties more in one block.
    void ReserveProperties(std::size_t count);
    /// Makes the index again from m_order (none while the manager holds few properties).
    void Reindex();

    /// Properties in creation order; they live in m_blocks.
    std::vector<Property*> m_order;
    /// The properties of m_order whose value type is PropertyValueType_ID, in the same order.
    std::vector<Property*> m_identifiers;
    /// Open-addressed index of m_order by key: a power-of-two number of slots, at most half
    /// full. Empty while the manager holds no more than kUnindexed properties, which a look-up
    /// compares one by one.
    std::vector<Property*> m_slots;
    static constexpr std::size_t kUnindexed = 8;
    /// The properties' storage: blocks of several properties each, so that making a property
    /// allocates nothing while the last block has room. A property keeps its place (and its
    /// keyframe list its address) as long as it lives.
    std::vector<std::unique_ptr<Property[]>> m_blocks;
    /// How many of the last block's properties are in use, and its size.
    std::size_t m_blockUsed = 0;
    std::size_t m_blockSize = 0;
    /// Properties removed, at their default state, used again before the blocks' room.
    std::vector<Property*> m_free;
};

} // namespace kesp::ledra
