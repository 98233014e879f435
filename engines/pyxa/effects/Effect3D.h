#pragma once

#include "engines/pyxa/core/PropertySets.h"

#include "engines/ledra/observe/ChangeObserver.h"

#include <memory>

namespace kesp::pyxa {

/// A 3D effect of the particle library, the effect of a 3D effect layer. Its kind is its type
/// identifier (one of `EffectGUID`); it knows its own identifier and its layer's.
///
///   <Effect Version="1"> <TypeID/> <ID/> <LayerID/> <PropertyManager/> ...the kind's content </Effect>
class Effect3D {
public:
    /// A new effect of the kind at its defaults; std::invalid_argument "Unknown 3D effect type"
    /// for an identifier that is no kind of this library.
    static std::shared_ptr<Effect3D> Create(const qvtl::QvID& typeID);
    /// Reads an "Effect" element of any kind; layer pickers naming a layer outside
    /// `validLayers` are cleared (an empty set keeps them).
    static std::shared_ptr<Effect3D> CreateFromXml(const ledra::XmlNode& element,
                                                   const LayerIDSet& validLayers = LayerIDSet());
    /// A deep copy of the same kind (fresh identifiers unless the options keep them).
    static std::shared_ptr<Effect3D> Copy(const std::shared_ptr<const Effect3D>& source, unsigned options);
    /// Whether the identifier names a kind of this library.
    static bool IsEffectType(const qvtl::QvID& typeID);

    virtual ~Effect3D() = default;
    Effect3D(const Effect3D&) = delete;
    Effect3D& operator=(const Effect3D&) = delete;

    const qvtl::QvID& ID() const { return m_id; }
    virtual const qvtl::QvID& TypeID() const = 0;
    /// The identifier of the 3D effect layer that shows the effect; null while none does.
    const qvtl::QvID& LayerID() const { return m_layerId; }
    void SetLayerID(const qvtl::QvID& id) { m_layerId = id; }

    const ledra::PropertyManagerPtr& Properties() const { return m_properties; }
    const std::shared_ptr<ledra::ChangeObserver>& Observer() const { return m_observer; }

    ledra::XmlNode Serialize(ledra::XmlDocument& document, ledra::XmlNode parent) const;
    virtual void ClearInvalidLayerPickerValues(const LayerIDSet& valid);

protected:
    explicit Effect3D(const PropertyTable& table);
    /// Reads the common children of an element whose name, version and type were checked.
    Effect3D(const ledra::XmlNode& element, const PropertyTable& table);
    Effect3D(const Effect3D& source, unsigned options);

    virtual void SerializeContent(ledra::XmlDocument& document, ledra::XmlNode& element) const;
    virtual std::shared_ptr<Effect3D> Clone(unsigned options) const = 0;
    virtual const PropertyTable& Table() const = 0;

    void Follow(const std::shared_ptr<ledra::ChangeObserver>& hub);
    void Unfollow(const std::shared_ptr<ledra::ChangeObserver>& hub);
    void Notify();

private:
    qvtl::QvID m_id;
    qvtl::QvID m_layerId = qvtl::QvID::Null();
    ledra::PropertyManagerPtr m_properties;
    std::shared_ptr<ledra::ChangeObserver> m_observer = ledra::ChangeObserver::Create();
};

} // namespace kesp::pyxa
