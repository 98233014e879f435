#pragma once

#include "engines/pyxa/objects/ParticleTexture.h"

#include "engines/ledra/effects/Abstract3DEffect.h"

namespace kesp::pyxa {

/// The muzzle flash: a core flare and side flares drawn with a texture of the muzzle-flash set.
/// Its content element holds <ParticleTexture/>.
class MuzzleFlash3DEffect : public ledra::Abstract3DEffect {
public:
    static std::shared_ptr<MuzzleFlash3DEffect> Create(const std::wstring& name = L"Muzzle Flash");

    MuzzleFlash3DEffect();

    const std::shared_ptr<ParticleTexture>& Texture() const { return m_texture; }
    /// Replaces the texture (null is refused with std::invalid_argument); the effect becomes its holder.
    void SetTexture(const std::shared_ptr<ParticleTexture>& texture);
    /// The object the editor shows as the holder of the texture's rows: the effect's layer.
    const qvtl::QvID& TextureOwnerID() const { return ParentLayerID(); }

    void ClearInvalidLayerPickerValues(const LayerIDSet& valid) override;
    void RemapLayerPickers(const std::unordered_map<qvtl::QvID, qvtl::QvID>& map) override;
    int ClearInvalid3DUnrolledLayerPickerValues(const std::unordered_set<qvtl::QvID>& unrolled) override;

protected:
    void CopyContent(const ledra::Abstract3DEffect& source, unsigned options) override;
    void WriteContent(ledra::XmlNode& content) const override;
    void ReadContent(const ledra::XmlNode& content) override;
    void DefineProperties(ledra::PropertyManager& properties) override;

private:
    std::shared_ptr<ParticleTexture> m_texture;
};

} // namespace kesp::pyxa
