/*
 * Turns a layer's world matrix so that the layer faces a point, another layer, the active camera
 * or its direction of motion. AlignedWorld picks the case from the layer's auto orientation and
 * works out a direction, and TurnedAlong builds the new axes from it. Position and axis lengths
 * are taken from the matrix passed in; only the rotation is replaced. Whenever a direction cannot
 * be found, the matrix comes back unchanged. Times are in milliseconds local to the layer, with
 * fractions.
 */
#include "engines/ledra/layers/LayerAlignment.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/project/Project.h"

#include <cmath>

namespace kesp::ledra {

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

double Length(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

} // namespace

// Finds the point to face for the two "towards" modes that have one, and returns false for any
// other mode, a missing target or layer, or a point that is not finite. `point` may have been
// written even when the result is false, so use it only after true. A null `shot` rules out the
// layer mode but not the target position.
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
            // The layer itself is skipped, since facing its own origin would give no direction.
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
    return TurnedAlong(world, Point3{point.x - world(0, 3), point.y - world(1, 3), point.z - world(2, 3)},
                       AutoOrientPathAxis_Z);
}

// Points the chosen axis along `direction`, which need not be a unit vector, and completes a
// right-handed set of axes by cross products. For example, direction (0, 0, -5) with the Z axis
// gives z = (0, 0, 1), x = (1, 0, 0) and y = (0, 1, 0), the unturned placement. With `flat` the z
// part of the direction is dropped, and every axis choice but Y turns x along the way.
Matrix4 TurnedAlong(const Matrix4& world, const Point3& direction, AutoOrientPathAxis axis, bool flat)
{
    double d[3] = {direction.x, direction.y, flat ? 0.0 : direction.z};
    const double distance = Length(d[0], d[1], d[2]);
    // Written as a negated comparison so that NaN is caught as well; it also keeps the division
    // below away from zero.
    if (!(distance > 1e-6) || !std::isfinite(distance))
        return world;
    for (double& c : d)
        c /= distance;
    const auto cross = [](const double* a, const double* b, double* out) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    // Normalises a cross product, or takes the fallback when the two vectors were parallel and the
    // product has practically no length.
    const auto unit = [](double* v, const double* fallback) {
        double l = Length(v[0], v[1], v[2]);
        if (l < 1e-9) {
            for (int i = 0; i < 3; ++i)
                v[i] = fallback[i];
            l = 1.0;
        }
        for (int i = 0; i < 3; ++i)
            v[i] /= l;
    };
    const double up[3] = {0.0, 1.0, 0.0};
    const double worldX[3] = {1.0, 0.0, 0.0};
    const double worldZ[3] = {0.0, 0.0, 1.0};
    double x[3], y[3], z[3];
    if (flat) {
        // Turning in the picture's plane: z stays the world's.
        for (int i = 0; i < 3; ++i)
            z[i] = worldZ[i];
        if (axis == AutoOrientPathAxis_Y) {
            for (int i = 0; i < 3; ++i)
                y[i] = d[i];
            cross(y, z, x);
        } else {
            for (int i = 0; i < 3; ++i)
                x[i] = d[i];
            cross(z, x, y);
        }
    } else if (axis == AutoOrientPathAxis_X) {
        for (int i = 0; i < 3; ++i)
            x[i] = d[i];
        cross(x, up, z); // level: z across the way and the world's up
        unit(z, worldZ);
        cross(z, x, y);
    } else if (axis == AutoOrientPathAxis_Y) {
        for (int i = 0; i < 3; ++i)
            y[i] = d[i];
        cross(y, worldZ, x);
        unit(x, worldX);
        cross(x, y, z);
    } else {
        // The placement's -z looks along the way: its +z points back.
        for (int i = 0; i < 3; ++i)
            z[i] = -d[i];
        cross(up, z, x);
        unit(x, worldX); // looking straight up or down: the x axis stays the world's
        cross(z, x, y);
    }
    const double* axes[3] = {x, y, z};
    Matrix4 turned = world;
    for (int c = 0; c < 3; ++c) {
        // Each column of the matrix is an axis whose length is the scale. Reading it from `world`
        // keeps a layer scaled to 2 in x at 2 after the turn.
        const double scale = Length(world(0, c), world(1, c), world(2, c));
        for (int r = 0; r < 3; ++r)
            turned(r, c) = static_cast<float>(axes[c][r] * scale);
    }
    return turned;
}

namespace {

/// The world position of the layer's origin at `time`.
bool OriginAt(const AbstractLayer& layer, double time, const std::shared_ptr<Project>& project, Point3& origin)
{
    const Matrix4 world = layer.WorldTransformationAtFractionalTime(time, project);
    origin = {world(0, 3), world(1, 3), world(2, 3)};
    return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z);
}

} // namespace

// Passing the shot in spares a lookup. When it is null, the layer and camera modes return `world`,
// while the target position and motion path modes still work.
Matrix4 AlignedWorld(const AbstractLayer& layer, const Matrix4& world, double time,
                     const std::shared_ptr<Project>& project, const CompositionAsset* shot)
{
    switch (layer.AutoOrientation()) {
    case AutoOrient_TowardsTargetPosition:
    case AutoOrient_TowardsLayer: {
        Point3 point;
        return AlignmentPoint(layer, time, project, shot, point) ? TurnedTowards(world, point) : world;
    }
    case AutoOrient_TowardsActiveCamera: {
        if (!shot || layer.Dimension() == LayerDimensions_2D || layer.Type() == LayerType_Camera
            || layer.Type() == LayerType_Light || !std::isfinite(time))
            return world;
        // The camera at its own time of the same moment of the shot.
        const double rate = shot->Settings().FrameRate();
        // Layer time goes to shot time by adding the layer's start, then to camera time by
        // subtracting the camera's. At 25 frames per second, 400 ms in a layer starting at frame
        // 50 is 2400 ms in the shot, and 1400 ms for a camera starting at frame 25.
        const double shotTime = time + KespTime::FrameToMilliseconds(layer.StartFrame(), rate);
        // The time is floored only to choose the camera; its position is taken at the fractional
        // time.
        const auto camera = shot->ActiveCameraLayer(KespTime::MillisecondsToFrame(TimeMs(std::floor(shotTime)), rate));
        Point3 eye;
        if (!camera || camera.get() == &layer
            || !OriginAt(*camera, shotTime - KespTime::FrameToMilliseconds(camera->StartFrame(), rate), project, eye))
            return world;
        // Turned as the camera looking at the origin would be: its -z runs from the camera on.
        return TurnedAlong(world, Point3{world(0, 3) - eye.x, world(1, 3) - eye.y, world(2, 3) - eye.z},
                           AutoOrientPathAxis_Z);
    }
    case AutoOrient_AlongMotionPath: {
        // The way the origin goes: from a millisecond before to one after.
        Point3 before, after;
        if (!std::isfinite(time) || !OriginAt(layer, time - 1.0, project, before)
            || !OriginAt(layer, time + 1.0, project, after))
            return world;
        // A layer at rest yields a zero direction, which TurnedAlong answers with the unchanged
        // matrix.
        return TurnedAlong(world, Point3{after.x - before.x, after.y - before.y, after.z - before.z},
                           layer.AutoOrientationAxis(), layer.Dimension() == LayerDimensions_2D);
    }
    default: return world;
    }
}

Matrix4 AlignedWorld(const AbstractLayer& layer, const Matrix4& world, double time,
                     const std::shared_ptr<Project>& project)
{
    if (layer.AutoOrientation() == AutoOrient_None || !project)
        return world;
    // Keep the result in a variable: the raw pointer passed on must stay valid during the call.
    const auto shot = layer.ParentComposition(project->Assets());
    return AlignedWorld(layer, world, time, project, shot.get());
}

Matrix4 AlignedWorldTransformation(const AbstractLayer& layer, double time, const std::shared_ptr<Project>& project,
                                   const CompositionAsset* shot)
{
    // Without auto orientation the plain world matrix is the answer, whatever the shot.
    if (layer.AutoOrientation() == AutoOrient_None)
        return layer.WorldTransformationAtFractionalTime(time, project);
    return AlignedWorld(layer, layer.WorldTransformationAtFractionalTime(time, project), time, project, shot);
}

} // namespace kesp::ledra
