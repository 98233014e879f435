#pragma once

#include "engines/pyxa/core/PropertySets.h"

#include "engines/ledra/layers/TransformMath.h"
#include "engines/ledra/observe/ChangeObserver.h"

#include <QString>

namespace kesp::pyxa {

/// The common part of the typed sub-objects of particle objects (shapes, trajectories, frame
/// choices, force types): an identifier, the identifier of the holder, a type code that fixes
/// which properties exist, the property manager and a change hub.
///
///   <ElementName Version="1"> <ID/> <Type/> <PropertyManager/> </ElementName>
///
/// The holder's identifier is not written: the holder sets it when it takes the part.
class ParticlePart {
public:
    virtual ~ParticlePart() = default;
    ParticlePart(const ParticlePart&) = delete;
    ParticlePart& operator=(const ParticlePart&) = delete;

    const qvtl::QvID& ID() const { return m_id; }
    /// The identifier of the object that holds this part; null while none does.
    const qvtl::QvID& ParentID() const { return m_parentId; }
    void SetParentID(const qvtl::QvID& id) { m_parentId = id; }
    void ClearParentID() { m_parentId = qvtl::QvID::Null(); }

    const ledra::PropertyManagerPtr& Properties() const { return m_properties; }
    const std::shared_ptr<ledra::ChangeObserver>& Observer() const { return m_observer; }
    int TypeCode() const { return m_type; }

    /// Appends the object's element to `parent` and returns it.
    ledra::XmlNode Serialize(ledra::XmlNode parent) const;
    ledra::XmlNode Serialize(ledra::XmlDocument& /*document*/, ledra::XmlNode parent) const
    {
        return Serialize(parent);
    }

    /// Keys of the part's properties that hold a layer's identifier.
    std::vector<const char*> LayerPickerKeys() const;
    /// Clears layer pickers that name a layer outside `valid` (an empty set checks nothing).
    void ClearInvalidLayerPickerValues(const LayerIDSet& valid);

protected:
    /// The placement of a placed shape at an owner-local time in milliseconds, in the space of
    /// the layer that holds the effect: position, orientation, rotations and scale (100 % where
    /// the type has no scale). The identity for a type without a position.
    ledra::Matrix4 PlacementAtTime(double time) const;

    using TableFunction = PropertyTable (*)(int type);

    /// A new part of `type` at its defaults, or, with an element, the part that Serialize wrote
    /// (a type code of `typeCount` or above is refused as an invalid value).
    ParticlePart(const QString& elementName, TableFunction table, int typeCount, int type,
                 const ledra::XmlNode* element);
    /// A copy of `source`: a fresh identifier unless the options keep them, copied properties.
    ParticlePart(const ParticlePart& source, unsigned options);

private:
    QString m_elementName;
    TableFunction m_table;
    qvtl::QvID m_id;
    qvtl::QvID m_parentId = qvtl::QvID::Null();
    int m_type = 0;
    ledra::PropertyManagerPtr m_properties;
    std::shared_ptr<ledra::ChangeObserver> m_observer = ledra::ChangeObserver::Create();
};

} // namespace kesp::pyxa
