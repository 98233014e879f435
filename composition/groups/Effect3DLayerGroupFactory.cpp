#include "composition/groups/Effect3DLayerGroupFactory.h"

#include "common/DataType.h"
#include "composition/groups/AssetLayerGroupFactory.h"
#include "composition/groups/EditorBuilders.h"
#include "composition/groups/RowTable.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "inspector/TreeItem.h"

#include <QCoreApplication>

namespace kesp::ui::common {

QString Effect3DLayerGroupFactory::tr(const char* text)
{
    return QCoreApplication::translate("Effect3DLayerGroupFactory", text, nullptr, -1);
}

std::shared_ptr<TreeItem> Effect3DLayerGroupFactory::ClipWindowGroup(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    // The same rows as a 3D model layer's clip window, labelled in this class's context.
    return ClipWindowRows(LayerRowContext(layer, "Effect3DLayerGroupFactory"), TypeClipWindowGroup);
}

std::shared_ptr<TreeItem> PropertyGroupFactory::Effect3DLayerClipWindowGroup(
    const std::shared_ptr<ledra::Effect3DLayer>& layer)
{
    return Effect3DLayerGroupFactory::ClipWindowGroup(layer);
}

namespace {

struct EffectGroup {
    const char* label;
    const char* suffix;
    int dataType;
};

struct EffectKind {
    const qvtl::QvID& kind;
    const char* context;
    std::vector<EffectGroup> groups;
};

const std::vector<EffectKind>& EffectKinds()
{
    using G = pyxa::EffectGUID;
    constexpr int P = TypePropertyGroup;
    static const std::vector<EffectKind> kinds = {
        {G::Particle3DEffect,
         "Particle3DEffectGroupFactory",
         {{QT_TRANSLATE_NOOP("Particle3DEffectGroupFactory", "General"), "general", P},
          {QT_TRANSLATE_NOOP("CompositionFactory", "Emitters"), "rootEmitters", TypeEmittersGroup},
          {QT_TRANSLATE_NOOP("CompositionFactory", "Deflectors"), "deflectors", TypeDeflectorsGroup},
          {QT_TRANSLATE_NOOP("CompositionFactory", "Forces"), "forces", TypeForcesGroup}}},
        {G::MuzzleFlash3DEffect,
         "MuzzleFlash3DEffectGroupFactory",
         {{QT_TRANSLATE_NOOP("MuzzleFlash3DEffectGroupFactory", "Appearance"), "appearance", P},
          {QT_TRANSLATE_NOOP("MuzzleFlash3DEffectGroupFactory", "Core Flare"), "coreFlare", P},
          {QT_TRANSLATE_NOOP("MuzzleFlash3DEffectGroupFactory", "Side Flares"), "sideFlares", P}}},
        {G::Smoke3DEffect,
         "Smoke3DEffectGroupFactory",
         {{QT_TRANSLATE_NOOP("Smoke3DEffectGroupFactory", "General"), "general", P},
          {QT_TRANSLATE_NOOP("Smoke3DEffectGroupFactory", "Smoke"), "smoke", P}}},
        {G::Bonfire3DEffect,
         "Bonfire3DEffectGroupFactory",
         {{QT_TRANSLATE_NOOP("Bonfire3DEffectGroupFactory", "General"), "general", P},
          {QT_TRANSLATE_NOOP("Bonfire3DEffectGroupFactory", "Fire"), "fire", P},
          {QT_TRANSLATE_NOOP("Bonfire3DEffectGroupFactory", "Smoke"), "smoke", P},
          {QT_TRANSLATE_NOOP("Bonfire3DEffectGroupFactory", "Embers"), "embers", P}}},
        {G::FlameExplosion3DEffect,
         "FlameExplosion3DEffectGroupFactory",
         {{QT_TRANSLATE_NOOP("FlameExplosion3DEffectGroupFactory", "General"), "general", P},
          {QT_TRANSLATE_NOOP("FlameExplosion3DEffectGroupFactory", "Fire Explosion"), "fireExplosion", P}}},
        {G::SciFiShockwave3DEffect,
         "SciFiShockwave3DEffectGroupFactory",
         {{QT_TRANSLATE_NOOP("SciFiShockwave3DEffectGroupFactory", "General"), "general", P},
          {QT_TRANSLATE_NOOP("SciFiShockwave3DEffectGroupFactory", "Band"), "band", P},
          {QT_TRANSLATE_NOOP("SciFiShockwave3DEffectGroupFactory", "Trail"), "trail", P}}},
        {G::FallingDebris3DEffect,
         "FallingDebris3DEffectGroupFactory",
         {{QT_TRANSLATE_NOOP("FallingDebris3DEffectGroupFactory", "General"), "general", P},
          {QT_TRANSLATE_NOOP("FallingDebris3DEffectGroupFactory", "Debris"), "debris", P},
          {QT_TRANSLATE_NOOP("FallingDebris3DEffectGroupFactory", "Dust"), "dust", P}}},
        {G::Sparks3DEffect,
         "Sparks3DEffectGroupFactory",
         {{QT_TRANSLATE_NOOP("Sparks3DEffectGroupFactory", "General"), "general", P},
          {QT_TRANSLATE_NOOP("Sparks3DEffectGroupFactory", "Sparks"), "sparks", P}}},
        {G::FluffyCloud3DEffect,
         "FluffyCloud3DEffectGroupFactory",
         {{QT_TRANSLATE_NOOP("FluffyCloud3DEffectGroupFactory", "Cloud"), "cloud", P}}},
        {G::StormCloud3DEffect,
         "StormCloud3DEffectGroupFactory",
         {{QT_TRANSLATE_NOOP("StormCloud3DEffectGroupFactory", "Cloud"), "cloud", P}}},
        {G::Rain3DEffect,
         "Rain3DEffectGroupFactory",
         {{QT_TRANSLATE_NOOP("Rain3DEffectGroupFactory", "Rain"), "rain", P}}},
        {G::MissileSmoke3DEffect,
         "MissileSmoke3DEffectGroupFactory",
         {{QT_TRANSLATE_NOOP("MissileSmoke3DEffectGroupFactory", "General"), "general", P},
          {QT_TRANSLATE_NOOP("MissileSmoke3DEffectGroupFactory", "Smoke"), "smoke", P}}},
    };
    return kinds;
}

} // namespace

std::vector<std::shared_ptr<TreeItem>> Effect3DLayerGroupFactory::EffectGroups(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    std::vector<std::shared_ptr<TreeItem>> groups;
    if (!effect)
        return groups;
    for (const EffectKind& kind : EffectKinds()) {
        if (effect->TypeID() != kind.kind)
            continue;
        for (const EffectGroup& group : kind.groups) {
            if (kind.kind == pyxa::EffectGUID::Particle3DEffect && group.dataType == TypePropertyGroup) {
                groups.push_back(PropertyGroupFactory::Particle3DEffectGeneralGroup(effect));
                continue;
            }
            // The container groups of the particle effect are labelled in this factory's context.
            const bool container = group.dataType != TypePropertyGroup;
            RowContext context(effect->ID(), effect->Properties().get(),
                               container ? "CompositionFactory" : kind.context);
            auto row = MakeGroup(context, group.label, group.dataType, 4099, group.suffix);
            // The effect's settings are edited in its first group.
            if (groups.empty() && effect->Properties())
                for (const std::string& key : effect->Properties()->PropertyNames())
                    row->AppendChild(
                        TreeItem::CreatePropertyItem(effect->ID(), QString::fromStdString(key), key, boost::any(), 3));
            groups.push_back(row);
        }
        break;
    }
    return groups;
}

} // namespace kesp::ui::common
