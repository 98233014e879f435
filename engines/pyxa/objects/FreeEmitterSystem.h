#pragma once

#include "engines/pyxa/objects/EmitterSystem.h"

namespace kesp::pyxa {

class Pyxa;

/// A mobile emitter: an emitter that travels like a particle of its root emitter and
/// releases particle systems of its own. Its property manager holds the particle settings
/// it moves with, the activation settings and the over-life curves.
///
///   <FreeEmitterSystem Version="1"> <ID/> <ParentID/> <Name/> <PropertyManager/>
///     <EmitterShape/> <DirectionStrategy/> <ParticleSystems/> <ColorSettings/> <ParticleTexture/>
///   </FreeEmitterSystem>
class FreeEmitterSystem : public EmitterSystem {
public:
    static std::shared_ptr<FreeEmitterSystem> Create(const std::wstring& name);
    /// A new mobile emitter named "Mobile Emitter" with the default shape and settings.
    static std::shared_ptr<FreeEmitterSystem> Create(const std::shared_ptr<Pyxa>& engine);
    /// Layer pickers naming a layer outside `validLayers` are cleared (an empty set keeps them).
    static std::shared_ptr<FreeEmitterSystem> CreateFromXml(const ledra::XmlNode& element,
                                                            const LayerIDSet& validLayers = LayerIDSet());
    static std::shared_ptr<FreeEmitterSystem> Copy(const std::shared_ptr<const FreeEmitterSystem>& source,
                                                   unsigned options);

    explicit FreeEmitterSystem(const std::wstring& name);
    explicit FreeEmitterSystem(const ledra::XmlNode& element);
    FreeEmitterSystem(const FreeEmitterSystem& source, unsigned options);

    const std::shared_ptr<ParticleTexture>& Texture() const { return m_texture; }
    void SetTexture(const std::shared_ptr<ParticleTexture>& texture);

    ColorSettings& Color() { return m_color; }
    const ColorSettings& Color() const { return m_color; }

    /// Appends the object's element to `parent` and returns it.
    ledra::XmlNode Serialize(ledra::XmlNode parent) const;
    ledra::XmlNode Serialize(ledra::XmlDocument& /*document*/, ledra::XmlNode parent) const
    {
        return Serialize(parent);
    }
    void LayerPickerPropertyNames(int selector, std::vector<LayerPickerEntry>& list) const override;
    void ClearInvalidLayerPickerValues(const LayerIDSet& valid) override;

private:
    std::shared_ptr<ParticleTexture> m_texture;
    ColorSettings m_color;
};

} // namespace kesp::pyxa
