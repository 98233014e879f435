#pragma once

#include "engines/pyxa/effects/Effect3D.h"

namespace kesp::pyxa {

/// One of the built-in 3D effects that are settings only (smoke, bonfire, flame explosion,
/// shockwave, falling debris, sparks, clouds, rain, missile smoke); the type identifier
/// chooses the properties. Its "Effect" element has no content of its own.
class Builtin3DEffect : public Effect3D {
public:
    /// std::invalid_argument "Unknown 3D effect type" for an identifier without a property table.
    static std::shared_ptr<Builtin3DEffect> Create(const qvtl::QvID& typeID);
    static bool IsBuiltinType(const qvtl::QvID& typeID);

    explicit Builtin3DEffect(const qvtl::QvID& typeID);
    Builtin3DEffect(const qvtl::QvID& typeID, const ledra::XmlNode& element);
    Builtin3DEffect(const Builtin3DEffect& source, unsigned options);

    const qvtl::QvID& TypeID() const override { return m_typeId; }

protected:
    std::shared_ptr<Effect3D> Clone(unsigned options) const override;
    const PropertyTable& Table() const override { return m_table; }

private:
    qvtl::QvID m_typeId;
    PropertyTable m_table;
};

} // namespace kesp::pyxa
