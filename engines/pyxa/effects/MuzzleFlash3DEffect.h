#pragma once

#include "engines/pyxa/effects/Effect3D.h"
#include "engines/pyxa/objects/ParticleTexture.h"

namespace kesp::pyxa {

/// The muzzle flash: a core flare and side flares drawn with a texture of the muzzle-flash set.
/// Content of its "Effect" element: <ParticleTexture/>.
class MuzzleFlash3DEffect : public Effect3D {
public:
    static std::shared_ptr<MuzzleFlash3DEffect> Create();

    MuzzleFlash3DEffect();
    explicit MuzzleFlash3DEffect(const ledra::XmlNode& element);
    MuzzleFlash3DEffect(const MuzzleFlash3DEffect& source, unsigned options);

    const qvtl::QvID& TypeID() const override;

    const std::shared_ptr<ParticleTexture>& Texture() const { return m_texture; }
    /// Replaces the texture (null is refused with std::invalid_argument); the effect becomes its holder.
    void SetTexture(const std::shared_ptr<ParticleTexture>& texture);

    void ClearInvalidLayerPickerValues(const LayerIDSet& valid) override;

protected:
    void SerializeContent(ledra::XmlDocument& document, ledra::XmlNode& element) const override;
    std::shared_ptr<Effect3D> Clone(unsigned options) const override;
    const PropertyTable& Table() const override;

private:
    std::shared_ptr<ParticleTexture> m_texture;
};

} // namespace kesp::pyxa
