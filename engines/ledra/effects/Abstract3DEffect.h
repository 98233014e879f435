#pragma once

#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlNode.h"
#include "qvtl/QvID.h"

#include <QDomDocument>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace kesp::ledra {

class Abstract3DEffect;
using Abstract3DEffectPtr = std::shared_ptr<Abstract3DEffect>;

/// The effect of a 3D effect layer. Its kind is named by a type identifier; the engine that
/// implements a kind registers a factory for it (`RegisterType`) and derives from this class.
/// An effect whose kind has no factory is read as this base class, which keeps the kind's
/// content element as it was read and writes it back unchanged.
///
///   <Effect3D> <ID/> <ParentLayerID/> <TypeID/> <Name/> <PropertyManager/> <Content>...</Content> </Effect3D>
class Abstract3DEffect {
public:
    using Factory = std::function<Abstract3DEffectPtr()>;

    virtual ~Abstract3DEffect() = default;

    /// Makes `factory` the maker of effects of a type (replacing an earlier one). Registration
    /// is meant for start-up, before any project is read.
    static void RegisterType(const qvtl::QvID& typeId, Factory factory);
    /// A new effect of a registered type, or of the base class when the type has none.
    static Abstract3DEffectPtr Create(const qvtl::QvID& typeId, const std::wstring& name);
    static Abstract3DEffectPtr Copy(const Abstract3DEffect& source, unsigned options);
    static Abstract3DEffectPtr Copy(const std::shared_ptr<const Abstract3DEffect>& source, unsigned options)
    {
        return Copy(*source, options);
    }
    static Abstract3DEffectPtr CreateFromXml(const XmlNode& element);
    XmlNode Serialize(XmlNode& parent) const;
    /// The effect in a preset: its "Effect3D" element inside `effect` (the preset's "Effect"
    /// element). Returns the "Effect3D" element.
    XmlNode SerializePreset(XmlNode& effect) const;
    /// Reads what `SerializePreset` wrote into an "Effect" element; throws as `CreateFromXml`,
    /// and `XmlParseException` when the "Effect3D" element is missing.
    static Abstract3DEffectPtr CreateFromPresetXml(const XmlNode& effect);

    const qvtl::QvID& ID() const { return m_id; }
    const qvtl::QvID& ParentLayerID() const { return m_parentLayerId; }
    void SetParentLayerID(const qvtl::QvID& id) { m_parentLayerId = id; }
    /// The kind of effect, compared whole with the identifiers the engines export.
    const qvtl::QvID& TypeID() const { return m_typeId; }
    const std::wstring& Name() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    const PropertyManagerPtr& Properties() const { return m_properties; }

    /// Points the layer pickers of the kind's own objects (emitters, textures, deflectors) at
    /// other layers by `map` (old layer identifier to new), as its layer's copy does; picks of a
    /// layer outside the map are left alone. The effect's own properties are its layer's part.
    virtual void RemapLayerPickers(const std::unordered_map<qvtl::QvID, qvtl::QvID>& map);
    /// Clears the layer pickers of the kind's own objects (emitters, textures, deflectors) that
    /// name a layer outside `valid`; an empty set checks nothing. A kind without such objects
    /// clears nothing.
    virtual void ClearInvalidLayerPickerValues(const std::unordered_set<qvtl::QvID>& valid);
    /// Clears the layer pickers of the kind's own objects that take no "3D Unrolled" layer (a
    /// layer-shaped emitter's or deflector's source, a texture's layer) where they name a layer of
    /// `unrolled`, the shot's "3D Unrolled" layers. Returns the number of picks cleared; a kind
    /// without such pickers clears nothing.
    virtual int ClearInvalid3DUnrolledLayerPickerValues(const std::unordered_set<qvtl::QvID>& unrolled);

protected:
    Abstract3DEffect();
    /// Copies the kind's own data from `source` (same dynamic type); options as `Copy`.
    virtual void CopyContent(const Abstract3DEffect& source, unsigned options);
    /// Writes the kind's own data into the "Content" element.
    virtual void WriteContent(XmlNode& content) const;
    /// Reads what `WriteContent` wrote.
    virtual void ReadContent(const XmlNode& content);
    /// Called once after the base parts are set, to define the kind's properties.
    virtual void DefineProperties(PropertyManager& properties);

private:
    static Abstract3DEffectPtr Make(const qvtl::QvID& typeId);

    qvtl::QvID m_id;
    qvtl::QvID m_parentLayerId = qvtl::QvID::Null();
    qvtl::QvID m_typeId = qvtl::QvID::Null();
    std::wstring m_name;
    PropertyManagerPtr m_properties;
    QDomDocument m_keptContent;
};

} // namespace kesp::ledra
