/*
 * Builds, copies and serializes a force made of two replaceable parts, a shape and a strategy.
 * Each constructor sets both through the setters, so Serialize can use them without a null check.
 * The static functions return the result in a shared pointer.
 */
#include "engines/pyxa/objects/Force.h"

#include "engines/pyxa/core/PropertyTables.h"

#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::pyxa {

using ledra::XmlHelper;

namespace {
const QString kElement = QStringLiteral("Force");
}

// Starts as a global shape with a direction strategy, a complete pair that Serialize can write at
// once.
Force::Force(const std::wstring& name)
    : ParticleObject(name, PropertyTables::Force())
{
    SetShape(ForceShape::Create(ForceShapeGlobal));
    SetStrategy(ForceStrategy::Create(ForceDirection));
}

Force::Force(const ledra::XmlNode& element)
    : ParticleObject(element, kElement, PropertyTables::Force())
{
    SetShape(ForceShape::CreateFromXml(XmlHelper::RequiredChild(element, QStringLiteral("ForceShape"))));
    SetStrategy(ForceStrategy::CreateFromXml(XmlHelper::RequiredChild(element, QStringLiteral("ForceStrategy"))));
}

// Both parts are copied with the options given for the force, so the new force does not share them
// with its source.
Force::Force(const Force& source, unsigned options)
    : ParticleObject(source, options)
{
    SetShape(ForceShape::Copy(source.m_shape, options));
    SetStrategy(ForceStrategy::Copy(source.m_strategy, options));
}

std::shared_ptr<Force> Force::Create(const std::wstring& name) { return std::make_shared<Force>(name); }

std::shared_ptr<Force> Force::Create(int shapeType, int strategyType)
{
    // Both parts are made before the force, so a bad type throws before one exists. If both types
    // are unknown, the shape's exception is the one the caller sees.
    auto shape = ForceShape::Create(shapeType);
    auto strategy = ForceStrategy::Create(strategyType);
    auto force = std::make_shared<Force>(L"Force");
    force->SetShape(shape);
    force->SetStrategy(strategy);
    return force;
}

std::shared_ptr<Force> Force::CreateFromXml(const ledra::XmlNode& element) { return std::make_shared<Force>(element); }

std::shared_ptr<Force> Force::Copy(const std::shared_ptr<const Force>& source, unsigned options)
{
    return std::make_shared<Force>(*source, options);
}

// ReplacePart refuses null with this message, which keeps the pointer usable in Serialize and in
// copying.
void Force::SetShape(const std::shared_ptr<ForceShape>& shape) { ReplacePart(m_shape, shape, "A force needs a shape"); }

void Force::SetStrategy(const std::shared_ptr<ForceStrategy>& strategy)
{
    ReplacePart(m_strategy, strategy, "A force needs a strategy");
}

ledra::XmlNode Force::Serialize(ledra::XmlNode parent) const
{
    // Opens the element that both parts are then written into, shape before strategy.
    ledra::XmlNode element = SerializeCommon(parent, kElement);
    m_shape->Serialize(element);
    m_strategy->Serialize(element);
    return element;
}

} // namespace kesp::pyxa
