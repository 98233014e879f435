/*
 * Creates, loads and copies frame choices on top of ParticlePart, which receives their element
 * name, property table and type count.
 */
#include "engines/pyxa/parts/FrameStrategy.h"

#include "engines/pyxa/core/PropertyTables.h"

#include <stdexcept>

namespace kesp::pyxa {

namespace {
constexpr int kTypeCount = 3;
const QString kElement = QStringLiteral("FrameStrategy");
} // namespace

FrameStrategy::FrameStrategy(int type, const ledra::XmlNode* element)
    : ParticlePart(kElement, &PropertyTables::FrameStrategy, kTypeCount, type, element)
{
}

std::shared_ptr<FrameStrategy> FrameStrategy::Create(int type)
{
    // Accepts 0 to 2; a 3 throws here, so the constructor is not reached with it.
    if (type < 0 || type >= kTypeCount)
        throw std::invalid_argument("Unknown frame strategy type");
    return std::make_shared<FrameStrategy>(type, nullptr);
}

std::shared_ptr<FrameStrategy> FrameStrategy::CreateFromXml(const ledra::XmlNode& element)
{
    return std::make_shared<FrameStrategy>(0, &element);
}

std::shared_ptr<FrameStrategy> FrameStrategy::Copy(const std::shared_ptr<const FrameStrategy>& source, unsigned options)
{
    return std::make_shared<FrameStrategy>(*source, options);
}

} // namespace kesp::pyxa
