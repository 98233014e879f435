/*
 * Holds the behaviour emitters share: one shape, one direction strategy and an observed list of
 * particle systems. Each constructor connects the list first, then sets both parts, and then adds
 * any systems, giving each this emitter's ID as parent. SerializeParts writes the three pieces the
 * XML constructor requires. The layer picker methods cover the shape and the texture of each
 * system, and derived emitters extend them by overriding.
 */
#include "engines/pyxa/objects/EmitterSystem.h"

#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::pyxa {

using ledra::XmlHelper;
using ledra::XmlNode;

EmitterSystem::EmitterSystem(const std::wstring& name, const PropertyTable& table)
    : ParticleObject(name, table)
{
    // Comes before the list is filled, so additions made while reading or copying happen on a list
    // already followed. It stands in the constructor body because m_systems does not exist yet
    // while the base class is being constructed.
    Follow(m_systems.Observer());
    SetShape(EmitterShape::Create(EmitterShapePoint));
    SetDirectionStrategy(DirectionStrategy::Create(DirectionCone));
}

EmitterSystem::EmitterSystem(const XmlNode& element, const QString& elementName, const PropertyTable& table)
    : ParticleObject(element, elementName, table)
{
    Follow(m_systems.Observer());
    SetShape(EmitterShape::CreateFromXml(XmlHelper::RequiredChild(element, QStringLiteral("EmitterShape"))));
    SetDirectionStrategy(
        DirectionStrategy::CreateFromXml(XmlHelper::RequiredChild(element, QStringLiteral("DirectionStrategy"))));
    const XmlNode systems = XmlHelper::RequiredChild(element, QStringLiteral("ParticleSystems"));
    // Keeps document order and steps over children of other names. An empty "ParticleSystems"
    // element gives an empty list.
    for (XmlNode child = systems.ChildNode(QStringLiteral("ParticleSystem")); !child.IsNull();
         child = child.NextSiblingNode(QStringLiteral("ParticleSystem"))) {
        // No layer set is passed here, so picks survive this step; they can be cleared later for
        // the emitter as a whole.
        auto system = ParticleSystem::CreateFromXml(child);
        // Replaces whatever parent the XML gave with the ID the base class has already set up for
        // this emitter.
        system->SetParentID(ID());
        m_systems.PushBack(system);
    }
}

EmitterSystem::EmitterSystem(const EmitterSystem& source, unsigned options)
    : ParticleObject(source, options)
{
    Follow(m_systems.Observer());
    SetShape(EmitterShape::Copy(source.m_shape, options));
    SetDirectionStrategy(DirectionStrategy::Copy(source.m_direction, options));
    for (const auto& system : source.m_systems) {
        auto copy = ParticleSystem::Copy(system, options);
        // The copied system must point to this emitter, not to the source's.
        copy->SetParentID(ID());
        m_systems.PushBack(copy);
    }
}

void EmitterSystem::SetShape(const std::shared_ptr<EmitterShape>& shape)
{
    ReplacePart(m_shape, shape, "An emitter needs a shape");
}

void EmitterSystem::SetDirectionStrategy(const std::shared_ptr<pyxa::DirectionStrategy>& strategy)
{
    ReplacePart(m_direction, strategy, "An emitter needs a direction strategy");
}

void EmitterSystem::SerializeParts(XmlNode& element) const
{
    m_shape->Serialize(element);
    m_direction->Serialize(element);
    // Written even when there are no systems, because the XML constructor requires this element.
    XmlNode systems = element.AppendElementNode(QStringLiteral("ParticleSystems"));
    for (const auto& system : m_systems)
        system->Serialize(systems);
}

void EmitterSystem::LayerPickerPropertyNames(int selector, std::vector<LayerPickerEntry>& list) const
{
    // "Attach to Layer" takes layers of every dimension; a layer shape's source does not.
    const bool shapeRefusesUnrolled = m_shape->Type() == EmitterShapeLayer;
    // With PickersRefusingUnrolled, a point shape is left out and a layer shape is listed; with
    // PickersOfRemovedLayer, both are listed.
    if (selector == PickersOfRemovedLayer || shapeRefusesUnrolled)
        list.push_back({m_shape->ID(), m_shape->LayerPickerKeys(), m_shape->Properties()});
    for (const auto& system : m_systems)
        list.push_back(
            {system->Texture()->ID(), system->Texture()->LayerPickerKeys(), system->Texture()->Properties()});
}

int EmitterSystem::ClearInvalid3DUnrolledLayerPickerValues(const LayerIDSet& unrolled)
{
    if (unrolled.empty())
        return 0;
    std::vector<LayerPickerEntry> entries;
    // The call is virtual, so a derived emitter's own pickers are cleared and counted too.
    LayerPickerPropertyNames(PickersRefusingUnrolled, entries);
    return ClearPicksNaming(entries, unrolled);
}

void EmitterSystem::ClearInvalidLayerPickerValues(const LayerIDSet& valid)
{
    m_shape->ClearInvalidLayerPickerValues(valid);
    for (const auto& system : m_systems)
        system->ClearInvalidLayerPickerValues(valid);
}

} // namespace kesp::pyxa
