/*
 * Builds, copies and serializes a deflector around one replaceable shape. Each constructor
 * finishes by calling SetShape, so m_shape is set before any other method uses it without a null
 * check. The static functions wrap these constructors in a shared pointer and add what must happen
 * afterwards. Layer pickers belong to the shape, so the picker methods work through it.
 */
#include "engines/pyxa/objects/Deflector.h"

#include "engines/pyxa/core/PropertyTables.h"

#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::pyxa {

namespace {
const QString kElement = QStringLiteral("Deflector");
}

// A cuboid is the starting shape, so a deflector made from just a name can be serialized at once.
Deflector::Deflector(const std::wstring& name)
    : ParticleObject(name, PropertyTables::Deflector())
{
    SetShape(DeflectorShape::Create(DeflectorShapeCuboid));
}

Deflector::Deflector(const ledra::XmlNode& element)
    : ParticleObject(element, kElement, PropertyTables::Deflector())
{
    SetShape(DeflectorShape::CreateFromXml(ledra::XmlHelper::RequiredChild(element, QStringLiteral("DeflectorShape"))));
}

// The shape is copied with the same options instead of being shared, since a shape has the
// deflector as its holder.
Deflector::Deflector(const Deflector& source, unsigned options)
    : ParticleObject(source, options)
{
    SetShape(DeflectorShape::Copy(source.m_shape, options));
}

std::shared_ptr<Deflector> Deflector::Create(const std::wstring& name) { return std::make_shared<Deflector>(name); }

std::shared_ptr<Deflector> Deflector::Create(int shapeType)
{
    // Made first, so an unknown type throws before a deflector exists. The cuboid from the
    // constructor is then replaced.
    auto shape = DeflectorShape::Create(shapeType);
    auto deflector = std::make_shared<Deflector>(L"Deflector");
    deflector->SetShape(shape);
    return deflector;
}

std::shared_ptr<Deflector> Deflector::CreateFromXml(const ledra::XmlNode& element, const LayerIDSet& validLayers)
{
    auto deflector = std::make_shared<Deflector>(element);
    // Has to wait for the constructor, which reads the shape that holds the pickers.
    deflector->ClearInvalidLayerPickerValues(validLayers);
    return deflector;
}

std::shared_ptr<Deflector> Deflector::Copy(const std::shared_ptr<const Deflector>& source, unsigned options)
{
    return std::make_shared<Deflector>(*source, options);
}

void Deflector::SetShape(const std::shared_ptr<DeflectorShape>& shape)
{
    ReplacePart(m_shape, shape, "A deflector needs a shape");
}

ledra::XmlNode Deflector::Serialize(ledra::XmlNode parent) const
{
    // The common part comes first because it yields the element into which the shape is written.
    ledra::XmlNode element = SerializeCommon(parent, kElement);
    m_shape->Serialize(element);
    return element;
}

void Deflector::LayerPickerPropertyNames(int /*selector*/, std::vector<LayerPickerEntry>& list) const
{
    // A layer deflector takes 2D and 3D-plane layers only, so both selectors list it.
    const std::vector<const char*> keys = m_shape->LayerPickerKeys();
    // A shape without picker keys adds nothing, so callers get no entry with an empty key list.
    if (!keys.empty())
        list.push_back({m_shape->ID(), keys, m_shape->Properties()});
}

int Deflector::ClearInvalid3DUnrolledLayerPickerValues(const LayerIDSet& unrolled)
{
    std::vector<LayerPickerEntry> entries;
    // Reuses the listing above, so the picks cleared are those it reports for the shape.
    LayerPickerPropertyNames(PickersRefusingUnrolled, entries);
    return ClearPicksNaming(entries, unrolled);
}

void Deflector::ClearInvalidLayerPickerValues(const LayerIDSet& valid)
{
    m_shape->ClearInvalidLayerPickerValues(valid);
}

} // namespace kesp::pyxa
