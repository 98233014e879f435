/*
 * Looks up the built-in 3D effects in one fixed table, builds new effect layers, and loads the
 * installed textures. The three static lookups share FindEffect3D and turn a failed search into an
 * empty string or false. CreateEffect3DLayer takes its name from the same table, has EffectTypes
 * make the effect, and gives a particle effect its first emitter and system. Create registers the
 * effect kinds, then fills a new engine from two subfolders.
 */
#include "engines/pyxa/Pyxa.h"

#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "qvtl/NaturalOrder.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace kesp::pyxa {

namespace {

/// The rate of a new layer's particle system: the rate the controls give a system they add.
constexpr double kNewParticlesPerSecond = 200.0;

// Makes one texture for each readable file directly in the folder whose name matches a pattern.
// QDir lists nothing for a missing folder, so no check is needed here.
qvtl::QvList<std::shared_ptr<InstallerTexture>> ReadTextures(const QString& folder, const QStringList& patterns)
{
    QFileInfoList files = QDir(folder).entryInfoList(patterns, QDir::Files | QDir::Readable);
    // Sorts by the same text that becomes the display name. completeBaseName cuts only at the last
    // dot, so "fire.v2.png" is sorted and shown as "fire.v2".
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return qvtl::NaturalLess(a.completeBaseName(), b.completeBaseName());
    });
    qvtl::QvList<std::shared_ptr<InstallerTexture>> textures;
    for (const QFileInfo& file : files)
        textures.push_back(std::make_shared<InstallerTexture>(file.completeBaseName().toStdWString(),
                                                              file.absoluteFilePath().toStdWString()));
    return textures;
}

struct Effect3DEntry {
    const qvtl::QvID* id;
    const wchar_t* name;
    const wchar_t* keywords;
    bool deprecated;
};

const Effect3DEntry* FindEffect3D(const qvtl::QvID& effectId)
{
    // The rows hold the addresses of the identifiers, not copies, so building the table reads none
    // of their values. The comparison in the loop does read them, so a lookup must not run before
    // the constants of EffectGUID are constructed.
    static const Effect3DEntry entries[] = {
        {&EffectGUID::Particle3DEffect, L"Particles", L"particle emitter system simulation 3d", false},
        {&EffectGUID::MuzzleFlash3DEffect, L"Muzzle Flash", L"gun shot fire flash weapon 3d", false},
        {&EffectGUID::Smoke3DEffect, L"Smoke", L"smoke fog haze quick 3d", true},
        {&EffectGUID::Bonfire3DEffect, L"Bonfire", L"fire flame camp burn quick 3d", true},
        {&EffectGUID::FlameExplosion3DEffect, L"Flame Explosion", L"explosion blast fire flame quick 3d", true},
        {&EffectGUID::SciFiShockwave3DEffect, L"Sci-Fi Shockwave", L"shockwave wave ring blast quick 3d", true},
        {&EffectGUID::FallingDebris3DEffect, L"Falling Debris", L"debris rubble rocks fall quick 3d", true},
        {&EffectGUID::Sparks3DEffect, L"Sparks", L"spark sparks welding embers quick 3d", true},
        {&EffectGUID::FluffyCloud3DEffect, L"Fluffy Cloud", L"cloud sky weather quick 3d", true},
        {&EffectGUID::StormCloud3DEffect, L"Storm Cloud", L"cloud storm thunder weather quick 3d", true},
        {&EffectGUID::Rain3DEffect, L"Rain", L"rain drops weather quick 3d", true},
        {&EffectGUID::MissileSmoke3DEffect, L"Missile Smoke", L"missile rocket trail smoke quick 3d", true},
    };
    for (const Effect3DEntry& entry : entries) {
        if (*entry.id == effectId)
            return &entry;
    }
    return nullptr;
}

} // namespace

std::wstring Pyxa::Effect3DName(const qvtl::QvID& effectId)
{
    const Effect3DEntry* entry = FindEffect3D(effectId);
    return entry ? entry->name : std::wstring();
}

std::wstring Pyxa::Effect3DKeywords(const qvtl::QvID& effectId)
{
    const Effect3DEntry* entry = FindEffect3D(effectId);
    return entry ? entry->keywords : std::wstring();
}

bool Pyxa::Effect3DDeprecated(const qvtl::QvID& effectId)
{
    const Effect3DEntry* entry = FindEffect3D(effectId);
    // An unknown identifier stops at the null test and counts as not deprecated.
    return entry && entry->deprecated;
}

std::shared_ptr<ledra::Effect3DLayer> Pyxa::CreateEffect3DLayer(const qvtl::QvID& effectId,
                                                                const std::shared_ptr<ledra::AbstractEffect3DEngine>&,
                                                                int width, int height)
{
    // This check and the table in FindEffect3D are separate: an identifier accepted here without a
    // row there would go on with an empty name. A new effect kind needs both.
    if (!EffectTypes::IsEffectType(effectId))
        return nullptr;
    const std::wstring name = Effect3DName(effectId);
    const ledra::Abstract3DEffectPtr effect = EffectTypes::Create(effectId, name);
    // The static_cast below is unchecked: it relies on EffectTypes::Create giving a
    // Particle3DEffect for this identifier.
    if (effectId == EffectGUID::Particle3DEffect) {
        // A new particle layer draws at once: one emitter feeding one particle system, each as
        // the "+" of its list in the controls makes it.
        auto& particles = static_cast<Particle3DEffect&>(*effect);
        const auto emitter = RootEmitterSystem::Create(nullptr, EmitterShapePoint);
        const auto system = ParticleSystem::Create(nullptr, kNewParticlesPerSecond);
        // Each object stores the identifier of its holder: the system takes the emitter's, and the
        // emitter takes the effect's.
        system->SetParentID(emitter->ID());
        emitter->ParticleSystems().PushBack(system);
        emitter->SetParentID(particles.ID());
        particles.RootEmitterSystems().PushBack(emitter);
    }
    return ledra::Effect3DLayer::Create(name, effect, width, height, 0, 0);
}

InstallerTexture::InstallerTexture(std::wstring displayName, std::wstring filePath)
    : m_displayName(std::move(displayName))
    , m_filePath(std::move(filePath))
{
}

std::shared_ptr<Pyxa> Pyxa::Create(const std::vector<std::wstring>& imagePatterns, const std::wstring& texturesFolder)
{
    // The engine of a run exists before its first project is read: from here on, the data model
    // reads the effects of this library as their own classes, not as kept text that draws nothing.
    EffectTypes::Register();
    std::shared_ptr<Pyxa> engine(new Pyxa());
    engine->m_texturesFolder = texturesFolder;
    QStringList patterns;
    for (const std::wstring& pattern : imagePatterns)
        patterns << QString::fromStdWString(pattern);
    const QString folder = QString::fromStdWString(texturesFolder);
    // The engine returned here has its folder name and empty texture lists. Going on would read
    // the wrong files: an empty path makes QDir use the working directory, and an empty pattern
    // list filters nothing out.
    if (folder.isEmpty() || patterns.isEmpty())
        return engine;
    const QDir root(folder);
    engine->m_particleTextures = ReadTextures(root.filePath(QStringLiteral("Particles")), patterns);
    engine->m_muzzleFlashTextures = ReadTextures(root.filePath(QStringLiteral("MuzzleFlash")), patterns);
    return engine;
}

} // namespace kesp::pyxa
