/*
 * Creates, loads and copies emitter shapes on top of ParticlePart, to which it supplies the
 * element name, property table and type count.
 */
#include "engines/pyxa/parts/EmitterShape.h"

#include "engines/pyxa/core/PropertyTables.h"

#include <stdexcept>

namespace kesp::pyxa {

namespace {
constexpr int kTypeCount = 6;
const QString kElement = QStringLiteral("EmitterShape");
} // namespace

EmitterShape::EmitterShape(int type, const ledra::XmlNode* element)
    : ParticlePart(kElement, &PropertyTables::EmitterShape, kTypeCount, type, element)
{
}

std::shared_ptr<EmitterShape> EmitterShape::Create(int type)
{
    // Checked here so that an unknown value, such as -1 or 6, throws before the base constructor
    // sees it.
    if (type < 0 || type >= kTypeCount)
        throw std::invalid_argument("Unknown emitter shape type");
    return std::make_shared<EmitterShape>(type, nullptr);
}

std::shared_ptr<EmitterShape> EmitterShape::CreateFromXml(const ledra::XmlNode& element)
{
    return std::make_shared<EmitterShape>(0, &element);
}

std::shared_ptr<EmitterShape> EmitterShape::Copy(const std::shared_ptr<const EmitterShape>& source, unsigned options)
{
    return std::make_shared<EmitterShape>(*source, options);
}

} // namespace kesp::pyxa
