#include "engines/pyxa/effects/Builtin3DEffect.h"

#include "engines/pyxa/core/PropertyTables.h"

#include <stdexcept>

namespace kesp::pyxa {

bool Builtin3DEffect::IsBuiltinType(const qvtl::QvID& typeID)
{
    return !PropertyTables::Builtin3DEffect(typeID).empty();
}

std::shared_ptr<Builtin3DEffect> Builtin3DEffect::Create(const qvtl::QvID& typeID)
{
    if (!IsBuiltinType(typeID))
        throw std::invalid_argument("Unknown 3D effect type");
    return std::make_shared<Builtin3DEffect>(typeID);
}

Builtin3DEffect::Builtin3DEffect(const qvtl::QvID& typeID)
    : Effect3D(PropertyTables::Builtin3DEffect(typeID)), m_typeId(typeID), m_table(PropertyTables::Builtin3DEffect(typeID))
{
}

Builtin3DEffect::Builtin3DEffect(const qvtl::QvID& typeID, const ledra::XmlNode& element)
    : Effect3D(element, PropertyTables::Builtin3DEffect(typeID)),
      m_typeId(typeID),
      m_table(PropertyTables::Builtin3DEffect(typeID))
{
}

Builtin3DEffect::Builtin3DEffect(const Builtin3DEffect& source, unsigned options)
    : Effect3D(source, options), m_typeId(source.m_typeId), m_table(source.m_table)
{
}

std::shared_ptr<Effect3D> Builtin3DEffect::Clone(unsigned options) const
{
    return std::make_shared<Builtin3DEffect>(*this, options);
}

} // namespace kesp::pyxa
