#pragma once

#include "engines/pyxa/core/ParticlePart.h"
#include "engines/pyxa/core/PyxaTypes.h"

#include <memory>

namespace kesp::pyxa {

/// The type of a force: direction, attraction, detraction or turbulence.
/// Its properties are those of its type; a different type is a new object.
class ForceStrategy : public ParticlePart {
public:
    /// A new object of the type at its default properties; throws std::invalid_argument
    /// "Unknown force strategy type" for a type outside the enumeration.
    static std::shared_ptr<ForceStrategy> Create(int type);
    static std::shared_ptr<ForceStrategy> CreateFromXml(const ledra::XmlNode& element);
    /// A deep copy (fresh identifiers unless the options keep them).
    static std::shared_ptr<ForceStrategy> Copy(const std::shared_ptr<const ForceStrategy>& source, unsigned options);

    virtual ForceStrategyType Type() const { return static_cast<ForceStrategyType>(TypeCode()); }

    /// Use Create, CreateFromXml or Copy; these are public for std::make_shared.
    ForceStrategy(int type, const ledra::XmlNode* element);
    ForceStrategy(const ForceStrategy& source, unsigned options)
        : ParticlePart(source, options)
    {
    }
};

} // namespace kesp::pyxa
