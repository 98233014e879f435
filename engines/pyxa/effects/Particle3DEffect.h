#pragma once

#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"

#include "engines/ledra/effects/Abstract3DEffect.h"

namespace kesp::pyxa {

using RootEmitterSystemList = ledra::ListChangeObserver<std::shared_ptr<RootEmitterSystem>>;
using DeflectorList = ledra::ListChangeObserver<std::shared_ptr<Deflector>>;
using ForceList = ledra::ListChangeObserver<std::shared_ptr<Force>>;

/// The particle effect: emitters, deflectors and forces. Its content element holds
/// <RootEmitterSystems/> <Deflectors/> <Forces/>.
class Particle3DEffect : public ledra::Abstract3DEffect {
public:
    /// A new effect without emitters, at its defaults.
    static std::shared_ptr<Particle3DEffect> Create(const std::wstring& name = L"Particles");

    Particle3DEffect();

    /// The lists: the same objects on every call. What callers insert is told its holder with
    /// SetParentID (the effect's identifier) by the caller.
    RootEmitterSystemList& RootEmitterSystems() { return m_emitters; }
    const RootEmitterSystemList& RootEmitterSystems() const { return m_emitters; }
    DeflectorList& Deflectors() { return m_deflectors; }
    const DeflectorList& Deflectors() const { return m_deflectors; }
    ForceList& Forces() { return m_forces; }
    const ForceList& Forces() const { return m_forces; }

    /// The effect's change hub; its lists pass their notifications to it.
    const std::shared_ptr<ledra::ChangeObserver>& Observer() const { return m_observer; }

    void LayerPickerPropertyNames(int selector, std::vector<LayerPickerEntry>& list) const;
    void ClearInvalidLayerPickerValues(const LayerIDSet& valid) override;
    void RemapLayerPickers(const std::unordered_map<qvtl::QvID, qvtl::QvID>& map) override;
    int ClearInvalid3DUnrolledLayerPickerValues(const std::unordered_set<qvtl::QvID>& unrolled) override;

protected:
    void CopyContent(const ledra::Abstract3DEffect& source, unsigned options) override;
    void WriteContent(ledra::XmlNode& content) const override;
    void ReadContent(const ledra::XmlNode& content) override;
    void DefineProperties(ledra::PropertyManager& properties) override;

private:
    RootEmitterSystemList m_emitters;
    DeflectorList m_deflectors;
    ForceList m_forces;
    std::shared_ptr<ledra::ChangeObserver> m_observer = ledra::ChangeObserver::Create();
};

} // namespace kesp::pyxa
