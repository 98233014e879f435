/*
 * Creates, loads and copies the kinds of force on top of ParticlePart, which receives their
 * element name, property table and type count.
 */
#include "engines/pyxa/parts/ForceStrategy.h"

#include "engines/pyxa/core/PropertyTables.h"

#include <stdexcept>

namespace kesp::pyxa {

namespace {
constexpr int kTypeCount = 4;
const QString kElement = QStringLiteral("ForceStrategy");
} // namespace

ForceStrategy::ForceStrategy(int type, const ledra::XmlNode* element)
    : ParticlePart(kElement, &PropertyTables::ForceStrategy, kTypeCount, type, element)
{
}

std::shared_ptr<ForceStrategy> ForceStrategy::Create(int type)
{
    // Accepts 0 to 3. The check belongs to Create alone; loading passes a fixed 0 along with the
    // element.
    if (type < 0 || type >= kTypeCount)
        throw std::invalid_argument("Unknown force strategy type");
    return std::make_shared<ForceStrategy>(type, nullptr);
}

std::shared_ptr<ForceStrategy> ForceStrategy::CreateFromXml(const ledra::XmlNode& element)
{
    return std::make_shared<ForceStrategy>(0, &element);
}

std::shared_ptr<ForceStrategy> ForceStrategy::Copy(const std::shared_ptr<const ForceStrategy>& source, unsigned options)
{
    return std::make_shared<ForceStrategy>(*source, options);
}

} // namespace kesp::pyxa
