#pragma once

#include "engines/pyxa/core/LayerPickerEntry.h"
#include "engines/pyxa/core/ParticleObject.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "engines/pyxa/parts/EmitterShape.h"

#include "engines/ledra/observe/ListChangeObserver.h"

namespace kesp::pyxa {

using ParticleSystemList = ledra::ListChangeObserver<std::shared_ptr<ParticleSystem>>;

/// What root and mobile emitters share: a shape, a trajectory and the particle systems they release.
class EmitterSystem : public ParticleObject {
public:
    const std::shared_ptr<EmitterShape>& Shape() const { return m_shape; }
    /// Replaces the shape (null is refused with std::invalid_argument); the emitter becomes its holder.
    void SetShape(const std::shared_ptr<EmitterShape>& shape);
    /// Replaces the shape by a new one of the type at its defaults.
    void SetShape(EmitterShapeType type) { SetShape(EmitterShape::Create(type)); }

    const std::shared_ptr<pyxa::DirectionStrategy>& DirectionStrategy() const { return m_direction; }
    void SetDirectionStrategy(const std::shared_ptr<pyxa::DirectionStrategy>& strategy);

    /// The emitter's particle systems: the same list object on every call.
    ParticleSystemList& ParticleSystems() { return m_systems; }
    const ParticleSystemList& ParticleSystems() const { return m_systems; }

    /// Appends an entry for each object of this emitter (and below it) that has layer pickers of the selector.
    virtual void LayerPickerPropertyNames(int selector, std::vector<LayerPickerEntry>& list) const;
    virtual void ClearInvalidLayerPickerValues(const LayerIDSet& valid);
    /// Clears the pickers of this emitter (and below it) that take no "3D Unrolled" layer where
    /// they name one of `unrolled`; returns how many.
    int ClearInvalid3DUnrolledLayerPickerValues(const LayerIDSet& unrolled);

protected:
    EmitterSystem(const std::wstring& name, const PropertyTable& table);
    EmitterSystem(const ledra::XmlNode& element, const QString& elementName, const PropertyTable& table);
    EmitterSystem(const EmitterSystem& source, unsigned options);

    /// Writes the shape, the trajectory and the "ParticleSystems" element.
    void SerializeParts(ledra::XmlNode& element) const;

private:
    std::shared_ptr<EmitterShape> m_shape;
    std::shared_ptr<pyxa::DirectionStrategy> m_direction;
    ParticleSystemList m_systems;
};

} // namespace kesp::pyxa
