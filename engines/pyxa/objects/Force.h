#pragma once

#include "engines/pyxa/core/ParticleObject.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "engines/pyxa/parts/ForceStrategy.h"

namespace kesp::pyxa {

/// A force of a particle effect: where it acts (its shape) and how it pushes (its strategy).
///
///   <Force Version="1"> <ID/> <ParentID/> <Name/> <PropertyManager/> <ForceShape/> <ForceStrategy/> </Force>
class Force : public ParticleObject {
public:
    static std::shared_ptr<Force> Create(const std::wstring& name);
    /// A new force named "Force" with a shape (ForceShapeType) and a strategy (ForceStrategyType)
    /// of those types; an unknown type throws what ForceShape::Create or ForceStrategy::Create throw.
    static std::shared_ptr<Force> Create(int shapeType, int strategyType);
    static std::shared_ptr<Force> CreateFromXml(const ledra::XmlNode& element);
    static std::shared_ptr<Force> Copy(const std::shared_ptr<const Force>& source, unsigned options);

    explicit Force(const std::wstring& name);
    explicit Force(const ledra::XmlNode& element);
    Force(const Force& source, unsigned options);

    const std::shared_ptr<ForceShape>& Shape() const { return m_shape; }
    /// Replaces the shape (null is refused with std::invalid_argument); the force becomes its holder.
    void SetShape(const std::shared_ptr<ForceShape>& shape);
    const std::shared_ptr<ForceStrategy>& Strategy() const { return m_strategy; }
    void SetStrategy(const std::shared_ptr<ForceStrategy>& strategy);

    /// Appends the object's element to `parent` and returns it.
    ledra::XmlNode Serialize(ledra::XmlNode parent) const;
    ledra::XmlNode Serialize(ledra::XmlDocument& /*document*/, ledra::XmlNode parent) const
    {
        return Serialize(parent);
    }

private:
    std::shared_ptr<ForceShape> m_shape;
    std::shared_ptr<ForceStrategy> m_strategy;
};

} // namespace kesp::pyxa
