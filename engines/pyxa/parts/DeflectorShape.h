#pragma once

#include "engines/pyxa/core/ParticlePart.h"
#include "engines/pyxa/core/PyxaTypes.h"

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
class Project;
} // namespace kesp::ledra

namespace kesp::pyxa {

/// The shape of a deflector: a cuboid or a layer.
/// Its properties are those of its type; a different type is a new object.
class DeflectorShape : public ParticlePart {
public:
    /// A new object of the type at its default properties; throws std::invalid_argument
    /// "Unknown deflector shape type" for a type outside the enumeration.
    static std::shared_ptr<DeflectorShape> Create(int type);
    static std::shared_ptr<DeflectorShape> CreateFromXml(const ledra::XmlNode& element);
    /// A deep copy (fresh identifiers unless the options keep them).
    static std::shared_ptr<DeflectorShape> Copy(const std::shared_ptr<const DeflectorShape>& source, unsigned options);

    virtual DeflectorShapeType Type() const { return static_cast<DeflectorShapeType>(TypeCode()); }

    /// The cuboid's placement in the space of its layer at an owner-local time in milliseconds;
    /// the identity for a layer deflector, which lies where its source layer is.
    ledra::Matrix4 TransformationAtTime(const std::shared_ptr<ledra::Project>& project,
                                        const std::shared_ptr<ledra::AbstractLayer>& layer, double time) const
    {
        return PlacementAtTime(time);
    }

    /// Use Create, CreateFromXml or Copy; these are public for std::make_shared.
    DeflectorShape(int type, const ledra::XmlNode* element);
    DeflectorShape(const DeflectorShape& source, unsigned options)
        : ParticlePart(source, options)
    {
    }
};

} // namespace kesp::pyxa
