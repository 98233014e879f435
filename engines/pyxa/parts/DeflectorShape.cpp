/*
 * Creates, loads and copies deflector shapes, leaving their properties to ParticlePart, which gets
 * the element name, property table and type count from here.
 */
#include "engines/pyxa/parts/DeflectorShape.h"

#include "engines/pyxa/core/PropertyTables.h"

#include <stdexcept>

namespace kesp::pyxa {

namespace {
constexpr int kTypeCount = 2;
const QString kElement = QStringLiteral("DeflectorShape");
} // namespace

DeflectorShape::DeflectorShape(int type, const ledra::XmlNode* element)
    : ParticlePart(kElement, &PropertyTables::DeflectorShape, kTypeCount, type, element)
{
}

std::shared_ptr<DeflectorShape> DeflectorShape::Create(int type)
{
    // Accepts 0 and 1; both -1 and 2 throw before an object exists.
    if (type < 0 || type >= kTypeCount)
        throw std::invalid_argument("Unknown deflector shape type");
    return std::make_shared<DeflectorShape>(type, nullptr);
}

std::shared_ptr<DeflectorShape> DeflectorShape::CreateFromXml(const ledra::XmlNode& element)
{
    // The non-null element tells the base to load; Create passes null instead.
    return std::make_shared<DeflectorShape>(0, &element);
}

std::shared_ptr<DeflectorShape> DeflectorShape::Copy(const std::shared_ptr<const DeflectorShape>& source,
                                                     unsigned options)
{
    return std::make_shared<DeflectorShape>(*source, options);
}

} // namespace kesp::pyxa
