#pragma once

#include "engines/pyxa/core/ParticlePart.h"
#include "engines/pyxa/core/PyxaTypes.h"

#include <memory>

namespace kesp::pyxa {

/// The region of a force: everywhere (global) or a cuboid.
/// Its properties are those of its type; a different type is a new object.
class ForceShape : public ParticlePart {
public:
    /// A new object of the type at its default properties; throws std::invalid_argument
    /// "Unknown force shape type" for a type outside the enumeration.
    static std::shared_ptr<ForceShape> Create(int type);
    static std::shared_ptr<ForceShape> CreateFromXml(const ledra::XmlNode& element);
    /// A deep copy (fresh identifiers unless the options keep them).
    static std::shared_ptr<ForceShape> Copy(const std::shared_ptr<const ForceShape>& source, unsigned options);

    virtual ForceShapeType Type() const { return static_cast<ForceShapeType>(TypeCode()); }

    /// The cuboid's placement in the space of its layer at an owner-local time in milliseconds;
    /// for a global force, the translation to its "center".
    ledra::Matrix4 TransformationAtTime(double time) const;

    /// Use Create, CreateFromXml or Copy; these are public for std::make_shared.
    ForceShape(int type, const ledra::XmlNode* element);
    ForceShape(const ForceShape& source, unsigned options)
        : ParticlePart(source, options)
    {
    }
};

} // namespace kesp::pyxa
