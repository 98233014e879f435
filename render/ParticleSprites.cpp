#include "render/ParticleSprites.h"

#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/properties/PropertySetRevision.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/pyxa/effects/MuzzleFlash3DEffect.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/sim/BuiltinParticles.h"
#include "engines/pyxa/sim/ParticleSimulation.h"

#include "engines/ledra/xml/XmlDocument.h"

#include <QString>

#include <cstdint>
#include <map>
#include <unordered_map>

namespace kesp::ui::viewer {

namespace {

constexpr std::size_t kMaxSimulations = 64;

struct SpriteSource {
    std::shared_ptr<pyxa::Pyxa> engine;
    std::unordered_map<qvtl::QvID, std::unique_ptr<pyxa::ParticleSimulation>> simulations;
    std::map<std::wstring, QImage> images;
    /// The particle effects built-in kinds are drawn as, with the settings they were made from.
    /// Nothing changes a made effect: each is named by a revision of its own, new for every one
    /// made, and is simulated by it.
    struct Built {
        QString settings;
        /// The settings' effect and the edit revision before they were written out: while
        /// neither changes, the settings are not written again.
        const ledra::Abstract3DEffect* source = nullptr;
        std::uint64_t edits = 0;
        std::shared_ptr<pyxa::Particle3DEffect> effect;
        std::uint64_t revision = 0;
    };
    std::unordered_map<qvtl::QvID, Built> built;
    std::uint64_t builtRevisions = 0;

    /// The particle effect of a built-in kind, made again only when its settings change (a new
    /// one would simulate from the start); null for another effect.
    const Built* BuiltEffect(const ledra::Abstract3DEffect& effect)
    {
        const std::uint64_t edits = ledra::PropertyEditRevision();
        if (const auto found = built.find(effect.ID());
            found != built.end() && found->second.source == &effect && found->second.edits == edits)
            return found->second.effect ? &found->second : nullptr;
        ledra::XmlDocument document;
        ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("Settings"));
        effect.Serialize(root);
        const QString settings = document.ToXmlString(ledra::XmlDocument::ScratchFile);
        if (built.size() >= kMaxSimulations && !built.count(effect.ID()))
            built.clear();
        auto& entry = built[effect.ID()];
        entry.source = &effect;
        entry.edits = edits;
        if (!entry.effect || entry.settings != settings) {
            entry.settings = settings;
            entry.effect = pyxa::BuiltinParticleEffect(effect);
            entry.revision = ++builtRevisions;
        }
        return entry.effect ? &entry : nullptr;
    }

    const QImage& Image(const pyxa::ParticleTexture* texture, int set)
    {
        static const QImage none;
        if (!texture || !engine)
            return none;
        const auto& p = *texture->Properties();
        if (boost::get<int>(p.StaticValue("source")) != pyxa::TextureSourceBuiltIn)
            return none;
        const int index = boost::get<int>(p.StaticValue("installerIndex"));
        const auto& textures = set == 1 ? engine->MuzzleFlashTextures() : engine->ParticleTextures();
        if (index < 0 || std::size_t(index) >= textures.size())
            return none;
        const std::wstring& path = textures[std::size_t(index)]->FilePath();
        auto found = images.find(path);
        if (found == images.end())
            found = images.emplace(path, QImage(QString::fromStdWString(path))).first;
        return found->second;
    }

    std::vector<glarn::Effect3DSpriteBatch> operator()(const ledra::Effect3DLayer& layer, double time,
                                                       const glarn::Effect3DScene& scene)
    {
        if (!layer.Effect())
            return {};
        if (const auto* flash = dynamic_cast<const pyxa::MuzzleFlash3DEffect*>(layer.Effect().get()))
            return Batches(pyxa::MuzzleFlashFrame(*flash, time));
        const auto* effect = dynamic_cast<const pyxa::Particle3DEffect*>(layer.Effect().get());
        const Built* kind = effect ? nullptr : BuiltEffect(*layer.Effect());
        if (kind)
            effect = kind->effect.get();
        if (!effect)
            return {};
        const qvtl::QvID id = layer.Effect()->ID();
        // Effects that left the project keep no simulation for long: past the bound all are
        // dropped and the live ones simulated again from the start (to the same particles).
        if (simulations.size() >= kMaxSimulations && !simulations.count(id))
            simulations.clear();
        auto& simulation = simulations[id];
        if (!simulation)
            simulation = std::make_unique<pyxa::ParticleSimulation>();
        // Layer deflectors lie where their layers are. The simulation asks at the effect's own
        // time, which runs from the layer's by the effect's time scale and shift as they are now.
        const double scale = pyxa::ParticleSimulation::EffectTime(*effect, time)
            - pyxa::ParticleSimulation::EffectTime(*effect, time - 1.0);
        const double shift = pyxa::ParticleSimulation::EffectTime(*effect, time) - time * scale;
        QString revision = QString::number(scale) + QLatin1Char(' ') + QString::number(shift);
        for (const auto& deflector : effect->Deflectors()) {
            if (deflector->Shape() && deflector->Shape()->Type() == pyxa::DeflectorShapeLayer)
                revision += scene.LayerRevision(
                    boost::get<qvtl::QvID>(deflector->Shape()->Properties()->StaticValue("layerID")));
        }
        const pyxa::LayerPlaneLookup planes = [&](const qvtl::QvID& id, double effectTime, pyxa::LayerPlane& plane) {
            const double layerTime = scale > 0 ? (effectTime - shift) / scale : time;
            return scene.LayerPlane(id, layerTime, plane.centre, plane.halfWidth, plane.halfHeight);
        };
        if (kind)
            return Batches(simulation->FrameAt(*effect, kind->revision, time, planes, revision));
        return Batches(simulation->FrameAt(*effect, time, planes, revision));
    }

    std::vector<glarn::Effect3DSpriteBatch> Batches(const pyxa::ParticleFrame& frame)
    {
        std::vector<glarn::Effect3DSpriteBatch> batches(frame.streams.size());
        std::vector<float> sides(frame.streams.size(), kUntexturedSide);
        for (std::size_t i = 0; i < frame.streams.size(); ++i) {
            batches[i].image = Image(frame.streams[i].texture.get(), frame.streams[i].textureSet);
            batches[i].blend = frame.streams[i].blend;
            if (frame.streams[i].naturalSide > 0)
                sides[i] = frame.streams[i].naturalSide;
            else if (!batches[i].image.isNull())
                sides[i] = float(batches[i].image.width());
        }
        // Each batch holds its stream's sprites: counted first, so that each is allocated once.
        std::vector<std::size_t> counts(frame.streams.size(), 0);
        for (const auto& particle : frame.sprites)
            ++counts[std::size_t(particle.stream)];
        for (std::size_t i = 0; i < batches.size(); ++i)
            batches[i].sprites.reserve(counts[i]);
        for (const auto& particle : frame.sprites) {
            glarn::Effect3DSprite sprite;
            for (int k = 0; k < 3; ++k)
                sprite.position[k] = particle.position[k];
            for (int k = 0; k < 4; ++k)
                sprite.colour[k] = particle.colour[k];
            sprite.size = sides[std::size_t(particle.stream)] * particle.scale / 100.0f;
            sprite.angle = particle.angle;
            sprite.billboard = frame.streams[std::size_t(particle.stream)].billboard;
            for (int k = 0; k < 3; ++k) {
                sprite.orientation[k] = particle.orientation[k];
                sprite.centreOfMass[k] = particle.centreOfMass[k];
            }
            batches[std::size_t(particle.stream)].sprites.push_back(sprite);
        }
        return batches;
    }
};

} // namespace

glarn::Effect3DSpriteSource ParticleSpriteSource(const std::shared_ptr<pyxa::Pyxa>& engine)
{
    auto source = std::make_shared<SpriteSource>();
    source->engine = engine;
    return [source](const ledra::Effect3DLayer& layer, double time, const glarn::Effect3DScene& scene) {
        return (*source)(layer, time, scene);
    };
}

} // namespace kesp::ui::viewer
