/*
 * Creates, loads and copies force regions on top of ParticlePart, and works out where a region
 * lies at a given time.
 */
#include "engines/pyxa/parts/ForceShape.h"

#include "engines/pyxa/core/PropertyTables.h"

#include <boost/variant/get.hpp>

#include <cmath>
#include <stdexcept>

namespace kesp::pyxa {

namespace {
constexpr int kTypeCount = 2;
const QString kElement = QStringLiteral("ForceShape");
} // namespace

ForceShape::ForceShape(int type, const ledra::XmlNode* element)
    : ParticlePart(kElement, &PropertyTables::ForceShape, kTypeCount, type, element)
{
}

std::shared_ptr<ForceShape> ForceShape::Create(int type)
{
    // Accepts 0 and 1 and throws for the rest.
    if (type < 0 || type >= kTypeCount)
        throw std::invalid_argument("Unknown force shape type");
    return std::make_shared<ForceShape>(type, nullptr);
}

std::shared_ptr<ForceShape> ForceShape::CreateFromXml(const ledra::XmlNode& element)
{
    return std::make_shared<ForceShape>(0, &element);
}

std::shared_ptr<ForceShape> ForceShape::Copy(const std::shared_ptr<const ForceShape>& source, unsigned options)
{
    return std::make_shared<ForceShape>(*source, options);
}

ledra::Matrix4 ForceShape::TransformationAtTime(double time) const
{
    if (Type() != ForceShapeGlobal)
        return PlacementAtTime(time);
    // The time is rounded to a whole millisecond, so 12.5 reads the value at 13. boost::get throws
    // if "center" holds another type than this point.
    const auto center = boost::get<qvtl::matl::QvPoint<3, float>>(
        Properties()->ValueAtTime("center", false, static_cast<ledra::TimeMs>(std::lround(time))));
    return ledra::TransformMath::Translation(center.x, center.y, center.z);
}

} // namespace kesp::pyxa
