/*
 * Ties the effect classes to the data model and gives layer-picker work one entry point for all
 * kinds. Register hands the data model a maker per type identifier, and Create relies on those
 * makers. The picker functions branch on the type identifier, which is what makes their static
 * casts valid. Clearing unrolled layers and remapping both collect picker entries first and then
 * change the properties through them, so they share one description of which keys are pickers.
 */
#include "engines/pyxa/effects/EffectTypes.h"

#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/core/PropertyTables.h"
#include "engines/pyxa/effects/Builtin3DEffect.h"
#include "engines/pyxa/effects/MuzzleFlash3DEffect.h"
#include "engines/pyxa/effects/Particle3DEffect.h"

#include <boost/variant/get.hpp>

#include <mutex>
#include <stdexcept>

namespace kesp::pyxa {

void EffectTypes::Register()
{
    static std::once_flag once;
    // One thread runs the registration while others calling at the same time wait for it; if it
    // throws, the next call tries again.
    std::call_once(once, [] {
        ledra::Abstract3DEffect::RegisterType(EffectGUID::Particle3DEffect,
                                              [] { return std::make_shared<Particle3DEffect>(); });
        ledra::Abstract3DEffect::RegisterType(EffectGUID::MuzzleFlash3DEffect,
                                              [] { return std::make_shared<MuzzleFlash3DEffect>(); });
        // These kinds share one maker, which is not told the type. A new built-in kind needs an
        // entry here as well as a property table, because IsEffectType looks only at the table.
        for (const qvtl::QvID* type :
             {&EffectGUID::Smoke3DEffect, &EffectGUID::Bonfire3DEffect, &EffectGUID::FlameExplosion3DEffect,
              &EffectGUID::SciFiShockwave3DEffect, &EffectGUID::FallingDebris3DEffect, &EffectGUID::Sparks3DEffect,
              &EffectGUID::FluffyCloud3DEffect, &EffectGUID::StormCloud3DEffect, &EffectGUID::Rain3DEffect,
              &EffectGUID::MissileSmoke3DEffect})
            ledra::Abstract3DEffect::RegisterType(*type, [] { return std::make_shared<Builtin3DEffect>(); });
    });
}

bool EffectTypes::IsEffectType(const qvtl::QvID& typeID)
{
    return typeID == EffectGUID::Particle3DEffect || typeID == EffectGUID::MuzzleFlash3DEffect
        || Builtin3DEffect::IsBuiltinType(typeID);
}

ledra::Abstract3DEffectPtr EffectTypes::Create(const qvtl::QvID& typeID, const std::wstring& name)
{
    // The check comes before registration, so an unknown identifier never reaches the data model.
    if (!IsEffectType(typeID))
        throw std::invalid_argument("Unknown 3D effect type");
    Register();
    return ledra::Abstract3DEffect::Create(typeID, name);
}

void EffectTypes::ClearInvalidLayerPickerValues(ledra::Abstract3DEffect& effect, const LayerIDSet& valid)
{
    if (effect.TypeID() == EffectGUID::Particle3DEffect) {
        static_cast<Particle3DEffect&>(effect).ClearInvalidLayerPickerValues(valid);
    } else if (effect.TypeID() == EffectGUID::MuzzleFlash3DEffect) {
        static_cast<MuzzleFlash3DEffect&>(effect).ClearInvalidLayerPickerValues(valid);
    } else if (Builtin3DEffect::IsBuiltinType(effect.TypeID())) {
        // Works on the properties directly: Builtin3DEffect's own override calls this function, so
        // calling it from here would recurse without end. The two branches above call overrides
        // that do the work themselves.
        PropertySets::ClearInvalidLayerIDs(*effect.Properties(), PropertyTables::Builtin3DEffect(effect.TypeID()),
                                           valid);
    }
}

void EffectTypes::LayerPickerPropertyNames(const ledra::Abstract3DEffect& effect, int selector,
                                           std::vector<LayerPickerEntry>& list)
{
    if (effect.TypeID() == EffectGUID::Particle3DEffect) {
        static_cast<const Particle3DEffect&>(effect).LayerPickerPropertyNames(selector, list);
        return;
    }
    if (effect.TypeID() == EffectGUID::MuzzleFlash3DEffect) {
        const auto& texture = static_cast<const MuzzleFlash3DEffect&>(effect).Texture();
        // The entry carries the texture's identifier and properties, not the effect's, because the
        // picker belongs to the texture. The selector plays no part here.
        list.push_back({texture->ID(), texture->LayerPickerKeys(), texture->Properties()});
        return;
    }
    // The falling debris floor takes 2D and 3D-plane layers only; missile smoke attaches to any layer.
    if (effect.TypeID() == EffectGUID::FallingDebris3DEffect)
        list.push_back({effect.ID(), {"floorPlaneID"}, effect.Properties()});
    else if (effect.TypeID() == EffectGUID::MissileSmoke3DEffect && selector == PickersOfRemovedLayer)
        list.push_back({effect.ID(), {"layerID"}, effect.Properties()});
}

int EffectTypes::ClearInvalid3DUnrolledLayerPickerValues(const ledra::Abstract3DEffect& effect,
                                                         const LayerIDSet& unrolled)
{
    if (unrolled.empty())
        return 0;
    std::vector<LayerPickerEntry> entries;
    // The effect is const, yet its picks can change, because the entries carry the property
    // managers. Missile smoke adds no entry under this selector, so its pick stays.
    LayerPickerPropertyNames(effect, PickersRefusingUnrolled, entries);
    return ClearPicksNaming(entries, unrolled);
}

void EffectTypes::RemapLayerPickers(const ledra::Abstract3DEffect& effect,
                                    const std::unordered_map<qvtl::QvID, qvtl::QvID>& map)
{
    std::vector<LayerPickerEntry> entries;
    // This selector also lists the missile smoke's "layerID", so that pick is remapped too.
    LayerPickerPropertyNames(effect, PickersOfRemovedLayer, entries);
    ChangePicks(entries, [&map](const qvtl::QvID& picked) {
        // One lookup, not a chain: if the map sends A to B and B to C, a pick of A becomes B.
        const auto found = map.find(picked);
        return found != map.end() ? found->second : picked;
    });
}

} // namespace kesp::pyxa
