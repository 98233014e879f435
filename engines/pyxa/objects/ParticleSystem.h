#pragma once

#include "engines/pyxa/core/ParticleObject.h"
#include "engines/pyxa/objects/ColorSettings.h"
#include "engines/pyxa/objects/ParticleTexture.h"

#include <memory>

namespace kesp::pyxa {

class Pyxa;

/// A stream of particles released by an emitter: its settings (general, appearance, movement,
/// their variations and the over-life curves), its texture and its colour settings.
///
///   <ParticleSystem Version="1"> <ID/> <ParentID/> <Name/> <PropertyManager/>
///     <ColorSettings/> <ParticleTexture/> </ParticleSystem>
class ParticleSystem : public ParticleObject {
public:
    static std::shared_ptr<ParticleSystem> Create(const std::wstring& name);
    /// A new particle system named "Particle System" that releases `particlesPerSecond`
    /// particles a second, its other settings the defaults.
    static std::shared_ptr<ParticleSystem> Create(const std::shared_ptr<Pyxa>& engine, double particlesPerSecond);
    /// Layer pickers naming a layer outside `validLayers` are cleared (an empty set keeps them).
    static std::shared_ptr<ParticleSystem> CreateFromXml(const ledra::XmlNode& element,
                                                         const LayerIDSet& validLayers = LayerIDSet());
    static std::shared_ptr<ParticleSystem> Copy(const std::shared_ptr<const ParticleSystem>& source, unsigned options);

    explicit ParticleSystem(const std::wstring& name);
    explicit ParticleSystem(const ledra::XmlNode& element);
    ParticleSystem(const ParticleSystem& source, unsigned options);

    const std::shared_ptr<ParticleTexture>& Texture() const { return m_texture; }
    /// Replaces the texture (null is refused with std::invalid_argument); the system becomes its holder.
    void SetTexture(const std::shared_ptr<ParticleTexture>& texture);

    ColorSettings& Color() { return m_color; }
    const ColorSettings& Color() const { return m_color; }

    /// Appends the object's element to `parent` and returns it.
    ledra::XmlNode Serialize(ledra::XmlNode parent) const;
    ledra::XmlNode Serialize(ledra::XmlDocument& /*document*/, ledra::XmlNode parent) const
    {
        return Serialize(parent);
    }
    void ClearInvalidLayerPickerValues(const LayerIDSet& valid);
    /// Clears the texture's layer pick when it names one of `unrolled` (a texture takes no "3D
    /// Unrolled" layer); returns how many picks were cleared.
    int ClearInvalid3DUnrolledLayerPickerValues(const LayerIDSet& unrolled);

private:
    std::shared_ptr<ParticleTexture> m_texture;
    ColorSettings m_color;
};

} // namespace kesp::pyxa
