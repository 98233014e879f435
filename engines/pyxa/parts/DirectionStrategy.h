#pragma once

#include "engines/pyxa/core/ParticlePart.h"
#include "engines/pyxa/core/PyxaTypes.h"

#include <memory>

namespace kesp::pyxa {

/// The trajectory of an emitter: cone, explode, implode, disc, random or target.
/// Its properties are those of its type; a different type is a new object.
class DirectionStrategy : public ParticlePart {
public:
    /// A new object of the type at its default properties; throws std::invalid_argument
    /// "Unknown direction strategy type" for a type outside the enumeration.
    static std::shared_ptr<DirectionStrategy> Create(int type);
    static std::shared_ptr<DirectionStrategy> CreateFromXml(const ledra::XmlNode& element);
    /// A deep copy (fresh identifiers unless the options keep them).
    static std::shared_ptr<DirectionStrategy> Copy(const std::shared_ptr<const DirectionStrategy>& source,
                                                   unsigned options);

    virtual DirectionStrategyType Type() const { return static_cast<DirectionStrategyType>(TypeCode()); }

    /// Use Create, CreateFromXml or Copy; these are public for std::make_shared.
    DirectionStrategy(int type, const ledra::XmlNode* element);
    DirectionStrategy(const DirectionStrategy& source, unsigned options)
        : ParticlePart(source, options)
    {
    }
};

} // namespace kesp::pyxa
