#pragma once

#include "engines/ledra/layers/TransformMath.h"
#include "engines/ledra/properties/PropertyManager.h"

namespace kesp::pyxa::simvalues {

// The simulation's reads of the particle objects' settings, at a fractional effect time where
// they can be animated.

inline float Float(const ledra::PropertyManager& p, const char* key, double t)
{
    return boost::get<float>(p.ValueAtFractionalTime(key, false, t));
}
inline bool Bool(const ledra::PropertyManager& p, const char* key) { return boost::get<bool>(p.StaticValue(key)); }
inline int Int(const ledra::PropertyManager& p, const char* key) { return boost::get<int>(p.StaticValue(key)); }
inline unsigned UInt(const ledra::PropertyManager& p, const char* key)
{
    return boost::get<unsigned>(p.StaticValue(key));
}
inline qvtl::matl::QvVector<3, float> Vec(const ledra::PropertyManager& p, const char* key, double t)
{
    return boost::get<qvtl::matl::QvVector<3, float>>(p.ValueAtFractionalTime(key, false, t));
}
inline qvtl::matl::QvPoint<3, float> Pt(const ledra::PropertyManager& p, const char* key, double t)
{
    return boost::get<qvtl::matl::QvPoint<3, float>>(p.ValueAtFractionalTime(key, false, t));
}

/// The turn of a part's "orientation" and its three rotations, without a place or a scale.
inline ledra::Matrix4 Turn(const ledra::PropertyManager& p, double t)
{
    return ledra::TransformMath::Placement(
        qvtl::matl::QvPoint<3, float>(), qvtl::matl::QvPoint<3, float>(), ledra::Scale3D(100, 100, 100),
        boost::get<ledra::Orientation3D>(p.ValueAtFractionalTime("orientation", false, t)), Float(p, "rotationX", t),
        Float(p, "rotationY", t), Float(p, "rotationZ", t));
}

} // namespace kesp::pyxa::simvalues
