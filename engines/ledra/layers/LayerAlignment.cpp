#include "engines/ledra/layers/LayerAlignment.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"

#include <cmath>

namespace kesp::ledra {

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

double Length(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

} // namespace

bool AlignmentPoint(const AbstractLayer& layer, double time, const std::shared_ptr<Project>& project,
                    const CompositionAsset* shot, Point3& point)
{
    if (layer.AutoOrientation() == AutoOrient_TowardsTargetPosition) {
        if (!layer.Properties() || !layer.Properties()->HasProperty("target"))
            return false;
        const PropertyValue value = layer.Properties()->ValueAtFractionalTime("target", false, time);
        const Point3* target = boost::get<Point3>(&value);
        if (!target)
            return false;
        point = *target;
    } else if (layer.AutoOrientation() == AutoOrient_TowardsLayer && shot) {
        const auto& layers = shot->Layers();
        const AbstractLayer* other = nullptr;
        for (std::size_t i = 0; i < layers.Count() && !other; ++i) {
            if (layers.At(i) && layers.At(i)->ID() == layer.AutoOrientationLayerID() && layers.At(i).get() != &layer)
                other = layers.At(i).get();
        }
        if (!other)
            return false;
        point = other->WorldTransformationAtFractionalTime(time, project).TransformPoint(Point3{0, 0, 0});
    } else {
        return false;
    }
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

Matrix4 TurnedTowards(const Matrix4& world, const Point3& point)
{
    const double px = world(0, 3), py = world(1, 3), pz = world(2, 3);
    const double dx = point.x - px, dy = point.y - py, dz = point.z - pz;
    const double distance = Length(dx, dy, dz);
    if (!(distance > 1e-6) || !std::isfinite(distance))
        return world;
    // The placement's -z looks at the point: its +z points back from it.
    const double z[3] = {-dx / distance, -dy / distance, -dz / distance};
    double x[3] = {z[2], 0.0, -z[0]}; // up (0, 1, 0) crossed with z
    double xl = Length(x[0], x[1], x[2]);
    if (xl < 1e-9) {
        // Looking straight up or down: the x axis stays the world's.
        x[0] = 1.0;
        x[1] = x[2] = 0.0;
        xl = 1.0;
    }
    for (double& c : x)
        c /= xl;
    const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    const double* axes[3] = {x, y, z};
    Matrix4 turned = world;
    for (int c = 0; c < 3; ++c) {
        const double scale = Length(world(0, c), world(1, c), world(2, c));
        for (int r = 0; r < 3; ++r)
            turned(r, c) = static_cast<float>(axes[c][r] * scale);
    }
    return turned;
}

Matrix4 AlignedWorldTransformation(const AbstractLayer& layer, double time, const std::shared_ptr<Project>& project,
                                   const CompositionAsset* shot)
{
    const Matrix4 world = layer.WorldTransformationAtFractionalTime(time, project);
    Point3 point;
    if (!AlignmentPoint(layer, time, project, shot, point))
        return world;
    return TurnedTowards(world, point);
}

} // namespace kesp::ledra
