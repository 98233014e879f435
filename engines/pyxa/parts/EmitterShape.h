#pragma once

#include "engines/pyxa/core/ParticlePart.h"
#include "engines/pyxa/core/PyxaTypes.h"

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
class Project;
} // namespace kesp::ledra

namespace kesp::pyxa {

/// The shape of an emitter: point, circle, quad, sphere, cube or layer.
/// Its properties are those of its type; a different type is a new object.
class EmitterShape : public ParticlePart {
public:
    /// A new object of the type at its default properties; throws std::invalid_argument
    /// "Unknown emitter shape type" for a type outside the enumeration.
    static std::shared_ptr<EmitterShape> Create(int type);
    static std::shared_ptr<EmitterShape> CreateFromXml(const ledra::XmlNode& element);
    /// A deep copy (fresh identifiers unless the options keep them).
    static std::shared_ptr<EmitterShape> Copy(const std::shared_ptr<const EmitterShape>& source, unsigned options);

    virtual EmitterShapeType Type() const { return static_cast<EmitterShapeType>(TypeCode()); }

    /// The shape's placement in the space of its layer at an owner-local time in milliseconds
    /// (see PlacementAtTime); a layer shape lies where its source layer is, so its own
    /// placement is the identity. The project, the layer and the flag take no part in it.
    ledra::Matrix4 TransformationAtTime(const std::shared_ptr<ledra::Project>& project,
                                        const std::shared_ptr<ledra::AbstractLayer>& layer, double time,
                                        bool flag) const
    {
        return PlacementAtTime(time);
    }

    /// Use Create, CreateFromXml or Copy; these are public for std::make_shared.
    EmitterShape(int type, const ledra::XmlNode* element);
    EmitterShape(const EmitterShape& source, unsigned options)
        : ParticlePart(source, options)
    {
    }
};

} // namespace kesp::pyxa
