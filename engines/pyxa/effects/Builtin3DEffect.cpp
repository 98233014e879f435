/*
 * Serves several settings-only effects with one class: the type identifier picks the property
 * table, so the content methods have nothing to write, read or copy.
 */
#include "engines/pyxa/effects/Builtin3DEffect.h"
#include "engines/pyxa/effects/EffectTypes.h"

#include "engines/pyxa/core/PropertySets.h"
#include "engines/pyxa/core/PropertyTables.h"

namespace kesp::pyxa {

bool Builtin3DEffect::IsBuiltinType(const qvtl::QvID& typeID)
{
    // A kind counts as built in exactly when its table has keys.
    return !PropertyTables::Builtin3DEffect(typeID).empty();
}

void Builtin3DEffect::WriteContent(ledra::XmlNode&) const { }

void Builtin3DEffect::ReadContent(const ledra::XmlNode&) { }

void Builtin3DEffect::CopyContent(const ledra::Abstract3DEffect&, unsigned) { }

void Builtin3DEffect::DefineProperties(ledra::PropertyManager& properties)
{
    // TypeID() must already be set when this runs, since it selects the table.
    PropertySets::Define(properties, PropertyTables::Builtin3DEffect(TypeID()));
}

void Builtin3DEffect::ClearInvalidLayerPickerValues(const std::unordered_set<qvtl::QvID>& valid)
{
    EffectTypes::ClearInvalidLayerPickerValues(*this, valid);
}

int Builtin3DEffect::ClearInvalid3DUnrolledLayerPickerValues(const std::unordered_set<qvtl::QvID>& unrolled)
{
    return EffectTypes::ClearInvalid3DUnrolledLayerPickerValues(*this, unrolled);
}

} // namespace kesp::pyxa
