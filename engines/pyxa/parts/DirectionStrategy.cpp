/*
 * Creates, loads and copies emitter directions by handing ParticlePart the element name, property
 * table and type count that describe them.
 */
#include "engines/pyxa/parts/DirectionStrategy.h"

#include "engines/pyxa/core/PropertyTables.h"

#include <stdexcept>

namespace kesp::pyxa {

namespace {
// Serves both the check in Create and the base constructor, so it has to grow along with the
// enumeration.
constexpr int kTypeCount = 6;
const QString kElement = QStringLiteral("DirectionStrategy");
} // namespace

DirectionStrategy::DirectionStrategy(int type, const ledra::XmlNode* element)
    : ParticlePart(kElement, &PropertyTables::DirectionStrategy, kTypeCount, type, element)
{
}

std::shared_ptr<DirectionStrategy> DirectionStrategy::Create(int type)
{
    // Accepts 0 to 5; 6 already throws.
    if (type < 0 || type >= kTypeCount)
        throw std::invalid_argument("Unknown direction strategy type");
    return std::make_shared<DirectionStrategy>(type, nullptr);
}

std::shared_ptr<DirectionStrategy> DirectionStrategy::CreateFromXml(const ledra::XmlNode& element)
{
    return std::make_shared<DirectionStrategy>(0, &element);
}

std::shared_ptr<DirectionStrategy> DirectionStrategy::Copy(const std::shared_ptr<const DirectionStrategy>& source,
                                                           unsigned options)
{
    return std::make_shared<DirectionStrategy>(*source, options);
}

} // namespace kesp::pyxa
