#pragma once

#include "engines/pyxa/core/ParticlePart.h"
#include "engines/pyxa/core/PyxaTypes.h"

#include <memory>

namespace kesp::pyxa {

/// The frame choice of a particle texture: single, random or animated.
/// Its properties are those of its type; a different type is a new object.
class FrameStrategy : public ParticlePart {
public:
    /// A new object of the type at its default properties; throws std::invalid_argument
    /// "Unknown frame strategy type" for a type outside the enumeration.
    static std::shared_ptr<FrameStrategy> Create(int type);
    static std::shared_ptr<FrameStrategy> CreateFromXml(const ledra::XmlNode& element);
    /// A deep copy (fresh identifiers unless the options keep them).
    static std::shared_ptr<FrameStrategy> Copy(const std::shared_ptr<const FrameStrategy>& source, unsigned options);

    virtual FrameStrategyType Type() const { return static_cast<FrameStrategyType>(TypeCode()); }

    /// Use Create, CreateFromXml or Copy; these are public for std::make_shared.
    FrameStrategy(int type, const ledra::XmlNode* element);
    FrameStrategy(const FrameStrategy& source, unsigned options)
        : ParticlePart(source, options)
    {
    }
};

} // namespace kesp::pyxa
