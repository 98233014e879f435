#pragma once

#include "engines/pyxa/core/LayerPickerEntry.h"
#include "engines/pyxa/core/ParticleObject.h"
#include "engines/pyxa/parts/DeflectorShape.h"

namespace kesp::pyxa {

/// A surface of a particle effect that particles bounce off (or die on).
///
///   <Deflector Version="1"> <ID/> <ParentID/> <Name/> <PropertyManager/> <DeflectorShape/> </Deflector>
class Deflector : public ParticleObject {
public:
    static std::shared_ptr<Deflector> Create(const std::wstring& name);
    /// A new deflector named "Deflector" with a shape of that type (DeflectorShapeType); throws
    /// std::invalid_argument "Unknown deflector shape type" for any other value.
    static std::shared_ptr<Deflector> Create(int shapeType);
    /// Layer pickers naming a layer outside `validLayers` are cleared (an empty set keeps them).
    static std::shared_ptr<Deflector> CreateFromXml(const ledra::XmlNode& element,
                                                    const LayerIDSet& validLayers = LayerIDSet());
    static std::shared_ptr<Deflector> Copy(const std::shared_ptr<const Deflector>& source, unsigned options);

    explicit Deflector(const std::wstring& name);
    explicit Deflector(const ledra::XmlNode& element);
    Deflector(const Deflector& source, unsigned options);

    const std::shared_ptr<DeflectorShape>& Shape() const { return m_shape; }
    /// Replaces the shape (null is refused with std::invalid_argument); the deflector becomes its holder.
    void SetShape(const std::shared_ptr<DeflectorShape>& shape);

    /// Appends the object's element to `parent` and returns it.
    ledra::XmlNode Serialize(ledra::XmlNode parent) const;
    ledra::XmlNode Serialize(ledra::XmlDocument& /*document*/, ledra::XmlNode parent) const
    {
        return Serialize(parent);
    }
    void LayerPickerPropertyNames(int selector, std::vector<LayerPickerEntry>& list) const;
    void ClearInvalidLayerPickerValues(const LayerIDSet& valid);
    /// Clears the layer shape's pick when it names one of `unrolled`; returns how many.
    int ClearInvalid3DUnrolledLayerPickerValues(const LayerIDSet& unrolled);

private:
    std::shared_ptr<DeflectorShape> m_shape;
};

} // namespace kesp::pyxa
