#pragma once

#include "engines/ledra/plugin/AbstractEffect3DEngine.h"
#include "qvtl/QvID.h"
#include "qvtl/QvList.h"

#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {
class Effect3DLayer;
} // namespace kesp::ledra

namespace kesp::pyxa {

/// A texture installed with the particle engine: an image file of the textures folder.
class InstallerTexture {
public:
    InstallerTexture(std::wstring displayName, std::wstring filePath);

    /// The file's name without its extension.
    const std::wstring& DisplayName() const { return m_displayName; }
    const std::wstring& FilePath() const { return m_filePath; }

private:
    std::wstring m_displayName;
    std::wstring m_filePath;
};

/// The particle engine of a run: the textures installed with it, read once from the textures
/// folder. Particle sprites are the image files of its "Particles" folder, muzzle flashes those
/// of its "MuzzleFlash" folder; each list is sorted by name. It is the engine that the data
/// model's readers are handed for the 3D effect layers of what they read.
class Pyxa : public ledra::AbstractEffect3DEngine {
public:
    /// The name the effects browser shows for a built-in 3D effect (its type identifier,
    /// `EffectGUID`); empty for any other identifier.
    static std::wstring Effect3DName(const qvtl::QvID& effectId);
    /// Search words of a built-in 3D effect, separated by spaces; empty for any other identifier.
    static std::wstring Effect3DKeywords(const qvtl::QvID& effectId);
    /// Whether a built-in 3D effect is kept only for older projects: every quick 3D effect is
    /// (all but the particle effect and the muzzle flash).
    static bool Effect3DDeprecated(const qvtl::QvID& effectId);

    /// A new 3D effect layer of `width` x `height` holding a built-in 3D effect of that type with
    /// its default properties, named as the effects browser names the effect; its frames are for
    /// the caller to set. Null for an identifier that is no built-in 3D effect. A particle effect
    /// holds one point emitter with one particle system of 200 particles a second, so the new
    /// layer draws a plume. The engine is not needed by the built-in effects.
    static std::shared_ptr<ledra::Effect3DLayer> CreateEffect3DLayer(
        const qvtl::QvID& effectId, const std::shared_ptr<ledra::AbstractEffect3DEngine>& engine, int width,
        int height);

    /// `imagePatterns` are file-name patterns such as "*.png"; a missing folder gives empty lists.
    /// Making the engine registers the library's effect kinds with the data model
    /// (`EffectTypes::Register`), so a project read afterwards holds effects that draw.
    static std::shared_ptr<Pyxa> Create(const std::vector<std::wstring>& imagePatterns,
                                        const std::wstring& texturesFolder);

    const qvtl::QvList<std::shared_ptr<InstallerTexture>>& ParticleTextures() const { return m_particleTextures; }
    const qvtl::QvList<std::shared_ptr<InstallerTexture>>& MuzzleFlashTextures() const { return m_muzzleFlashTextures; }
    const std::wstring& TexturesFolder() const { return m_texturesFolder; }

private:
    Pyxa() = default;

    std::wstring m_texturesFolder;
    qvtl::QvList<std::shared_ptr<InstallerTexture>> m_particleTextures;
    qvtl::QvList<std::shared_ptr<InstallerTexture>> m_muzzleFlashTextures;
};

} // namespace kesp::pyxa
