/*
 * Registers the properties that place a clip window and turns their values into a matrix. The
 * class keeps no state: each call works on the PropertyManager it is given, and Transformation and
 * ParentLayerID look up the keys that DefineProperties creates there. The matrix is relative to
 * the window's parent, so a caller that needs world space has to multiply it by the parent's
 * matrix itself.
 */
#include "engines/ledra/layers/ClipWindow.h"

#include <boost/variant/get.hpp>

namespace kesp::ledra {

namespace {

using Point3 = qvtl::matl::QvPoint<3, float>;

} // namespace

void ClipWindow::DefineProperties(PropertyManager& p)
{
    const int animated =
        PropertyManager::Flag_AffectsOutput | PropertyManager::Flag_RequestRender | PropertyManager::Flag_CanAnimate;
    const PropertyValueRange space(PropertyValue(Point3{-1.0e6f, -1.0e6f, -1.0e6f}),
                                   PropertyValue(Point3{1.0e6f, 1.0e6f, 1.0e6f}));
    const PropertyValueRange angle(PropertyValue(-36000.0f), PropertyValue(36000.0f));
    p.CreateProperty("clipAnchorPoint", PropertyValue(Point3()), animated, &space);
    p.CreateProperty("clipPosition", PropertyValue(Point3()), animated | PropertyManager::Flag_Spatial, &space);
    p.CreateProperty("clipScale", PropertyValue(Scale3D(100.0, 100.0, 100.0)), animated);
    // With no flags this switch cannot be animated, and Transformation does not read it.
    p.CreateProperty("clipScaleLinked", PropertyValue(true), 0);
    p.CreateProperty("clipOrientation", PropertyValue(Orientation3D()), animated);
    p.CreateProperty("clipRotationX", PropertyValue(0.0f), animated, &angle);
    p.CreateProperty("clipRotationY", PropertyValue(0.0f), animated, &angle);
    p.CreateProperty("clipRotationZ", PropertyValue(0.0f), animated, &angle);
    p.CreateProperty("clipWindowParentLayerID", PropertyValue(qvtl::QvID::Null()), PropertyManager::Flag_AffectsOutput);
}

Matrix4 ClipWindow::Transformation(const PropertyManager& p, RelativeTime time)
{
    // The type asked for must be the one the default was created with: boost::get throws bad_get
    // on a variant holding another type, so a default of 0.0 instead of 0.0f would break this
    // read.
    const auto floatAt = [&p, time](const char* key) { return boost::get<float>(p.ValueAtTime(key, false, time)); };
    return TransformMath::Placement(boost::get<Point3>(p.ValueAtTime("clipAnchorPoint", false, time)),
                                    boost::get<Point3>(p.ValueAtTime("clipPosition", false, time)),
                                    boost::get<Scale3D>(p.ValueAtTime("clipScale", false, time)),
                                    boost::get<Orientation3D>(p.ValueAtTime("clipOrientation", false, time)),
                                    floatAt("clipRotationX"), floatAt("clipRotationY"), floatAt("clipRotationZ"));
}

qvtl::QvID ClipWindow::ParentLayerID(const PropertyManager& p)
{
    // The parent is not animatable, hence one static value and no time parameter.
    return boost::get<qvtl::QvID>(p.StaticValue("clipWindowParentLayerID"));
}

} // namespace kesp::ledra
