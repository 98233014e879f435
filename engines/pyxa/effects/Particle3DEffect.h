#pragma once

#include "engines/pyxa/effects/Effect3D.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"

namespace kesp::pyxa {

using RootEmitterSystemList = ledra::ListChangeObserver<std::shared_ptr<RootEmitterSystem>>;
using DeflectorList = ledra::ListChangeObserver<std::shared_ptr<Deflector>>;
using ForceList = ledra::ListChangeObserver<std::shared_ptr<Force>>;

/// The particle effect: emitters, deflectors and forces. Content of its "Effect" element:
/// <RootEmitterSystems/> <Deflectors/> <Forces/>.
class Particle3DEffect : public Effect3D {
public:
    static std::shared_ptr<Particle3DEffect> Create();

    Particle3DEffect();
    explicit Particle3DEffect(const ledra::XmlNode& element);
    Particle3DEffect(const Particle3DEffect& source, unsigned options);

    const qvtl::QvID& TypeID() const override;

    /// The lists: the same objects on every call. The effect does not set the holder of what
    /// callers insert; they call SetParentID with the effect's identifier.
    RootEmitterSystemList& RootEmitterSystems() { return m_emitters; }
    const RootEmitterSystemList& RootEmitterSystems() const { return m_emitters; }
    DeflectorList& Deflectors() { return m_deflectors; }
    const DeflectorList& Deflectors() const { return m_deflectors; }
    ForceList& Forces() { return m_forces; }
    const ForceList& Forces() const { return m_forces; }

    void LayerPickerPropertyNames(int selector, std::vector<LayerPickerEntry>& list) const;
    void ClearInvalidLayerPickerValues(const LayerIDSet& valid) override;

protected:
    void SerializeContent(ledra::XmlDocument& document, ledra::XmlNode& element) const override;
    std::shared_ptr<Effect3D> Clone(unsigned options) const override;
    const PropertyTable& Table() const override;

private:
    void FollowLists();

    RootEmitterSystemList m_emitters;
    DeflectorList m_deflectors;
    ForceList m_forces;
};

} // namespace kesp::pyxa
