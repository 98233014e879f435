/*
 * Builds a translation by the negated anchor coordinates: an anchor of (10, 20, 0) gives a move by
 * (-10, -20, 0). A missing property, or one that holds another type, gives the identity.
 */
#include "engines/ledra/layers/LayerOrigin.h"

#include "engines/ledra/layers/AbstractLayer.h"

namespace kesp::ledra {

Matrix4 LayerOriginAtTime(const AbstractLayer& layer, RelativeTime time, const std::shared_ptr<Project>&)
{
    if (!layer.Properties() || !layer.Properties()->HasProperty("anchorPoint"))
        return Matrix4();
    const PropertyValue value = layer.Properties()->ValueAtTime("anchorPoint", false, time);
    const auto* anchor = boost::get<qvtl::matl::QvPoint<3, float>>(&value);
    if (!anchor)
        return Matrix4();
    return TransformMath::Translation(-anchor->x, -anchor->y, -anchor->z);
}

} // namespace kesp::ledra
