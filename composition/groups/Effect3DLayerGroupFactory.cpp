/*
 * Supplies the group rows that a 3D effect layer shows for its clip window and for its built-in
 * effect. EffectGroups picks by the effect's type identifier: the particle effect has a branch of
 * its own, and the other kinds are looked up in a static table of factory functions, which are
 * called in table order. The resulting rows are returned as a list for the caller to place.
 */
#include "composition/groups/Effect3DLayerGroupFactory.h"

#include "common/DataType.h"
#include "common/rows/TreeItem.h"
#include "composition/groups/AssetLayerGroupFactory.h"
#include "composition/groups/EditorBuilders.h"
#include "composition/groups/RowTable.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/core/EffectGUID.h"

#include <QCoreApplication>

namespace kesp::ui::common {

// A null disambiguation and a count of -1 ask for a plain lookup without plural handling; Qt
// returns the source text when no translation is found.
QString Effect3DLayerGroupFactory::tr(const char* text)
{
    return QCoreApplication::translate("Effect3DLayerGroupFactory", text, nullptr, -1);
}

std::shared_ptr<TreeItem> Effect3DLayerGroupFactory::ClipWindowGroup(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    // The same rows as a 3D model layer's clip window, labelled in this class's context.
    return ClipWindowRows(LayerRowContext(layer, "Effect3DLayerGroupFactory"), TypeClipWindowGroup);
}

// Passing the layer on converts its pointer to one to the base class, which needs the full
// definition of Effect3DLayer and not just the header's forward declaration.
std::shared_ptr<TreeItem> PropertyGroupFactory::Effect3DLayerClipWindowGroup(
    const std::shared_ptr<ledra::Effect3DLayer>& layer)
{
    return Effect3DLayerGroupFactory::ClipWindowGroup(layer);
}

namespace {

using GroupFactory = std::shared_ptr<TreeItem> (*)(const std::shared_ptr<ledra::Abstract3DEffect>&);

// One empty container row of the particle effect: the untranslated label, the word that completes
// its key, and its data type.
struct ContainerGroup {
    const char* label;
    const char* suffix;
    int dataType;
};

/// The built-in kinds in the order they are tried, each with its group factories in the order
/// their groups follow the effect's row.
struct EffectKind {
    // A reference, not a copy: the identifier it names must outlive the static table.
    const qvtl::QvID& kind;
    std::vector<GroupFactory> groups;
};

// The table is built on the first call and shared by later ones. The particle effect has no entry
// because EffectGroups handles it before searching here; a kind added without an entry would get
// no groups.
const std::vector<EffectKind>& EffectKinds()
{
    using G = pyxa::EffectGUID;
    using F = PropertyGroupFactory;
    static const std::vector<EffectKind> kinds = {
        {G::MuzzleFlash3DEffect,
         {&F::MuzzleFlash3DAppearanceGroup, &F::MuzzleFlash3DCoreFlareGroup, &F::MuzzleFlash3DSideFlaresGroup}},
        {G::Smoke3DEffect, {&F::Smoke3DGeneralGroup, &F::Smoke3DSmokeGroup}},
        {G::Bonfire3DEffect,
         {&F::Bonfire3DGeneralGroup, &F::Bonfire3DFireGroup, &F::Bonfire3DSmokeGroup, &F::Bonfire3DEmbersGroup}},
        {G::FlameExplosion3DEffect, {&F::FlameExplosion3DGeneralGroup, &F::FlameExplosion3DFireExplosionGroup}},
        {G::SciFiShockwave3DEffect,
         {&F::SciFiShockwave3DGeneralGroup, &F::SciFiShockwave3DBandGroup, &F::SciFiShockwave3DTrailGroup}},
        {G::FallingDebris3DEffect,
         {&F::FallingDebris3DGeneralGroup, &F::FallingDebris3DDebrisGroup, &F::FallingDebris3DDustGroup}},
        {G::Sparks3DEffect, {&F::Sparks3DGeneralGroup, &F::Sparks3DSparksGroup}},
        {G::FluffyCloud3DEffect, {&F::FluffyCloud3DCloudGroup}},
        {G::StormCloud3DEffect, {&F::StormCloud3DCloudGroup}},
        {G::Rain3DEffect, {&F::Rain3DRainGroup}},
        {G::MissileSmoke3DEffect, {&F::MissileSmoke3DGeneralGroup, &F::MissileSmoke3DSmokeGroup}},
    };
    return kinds;
}

} // namespace

// A null effect and an unknown kind both give an empty list, not an error. The particle effect
// gives four groups (its general one and three containers), a bonfire gives four from the table,
// and rain gives one.
std::vector<std::shared_ptr<TreeItem>> Effect3DLayerGroupFactory::EffectGroups(
    const std::shared_ptr<ledra::Abstract3DEffect>& effect)
{
    std::vector<std::shared_ptr<TreeItem>> groups;
    if (!effect)
        return groups;
    if (effect->TypeID() == pyxa::EffectGUID::Particle3DEffect) {
        // The particle effect's settings, then the containers the composition model fills; these
        // are labelled in that model's factory's context.
        groups.push_back(PropertyGroupFactory::Particle3DEffectGeneralGroup(effect));
        static const ContainerGroup containers[] = {
            {QT_TRANSLATE_NOOP("CompositionFactory", "Emitters"), "rootEmitters", TypeEmittersGroup},
            {QT_TRANSLATE_NOOP("CompositionFactory", "Deflectors"), "deflectors", TypeDeflectorsGroup},
            {QT_TRANSLATE_NOOP("CompositionFactory", "Forces"), "forces", TypeForcesGroup},
        };
        // The context name must equal the one in the QT_TRANSLATE_NOOP marks above, or the lookup
        // would miss the translations collected under it.
        const RowContext context(effect->ID(), effect->Properties().get(), "CompositionFactory");
        for (const ContainerGroup& container : containers)
            groups.push_back(MakeGroup(context, container.label, container.dataType, 4099, container.suffix));
        return groups;
    }
    for (const EffectKind& kind : EffectKinds()) {
        if (effect->TypeID() != kind.kind)
            continue;
        for (GroupFactory factory : kind.groups)
            groups.push_back(factory(effect));
        // Identifiers are tried one after another and the first match ends the search, so a second
        // entry for the same kind would never be reached.
        break;
    }
    return groups;
}

} // namespace kesp::ui::common
