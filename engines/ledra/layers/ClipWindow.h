#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "engines/ledra/layers/TransformMath.h"
#include "engines/ledra/properties/PropertyManager.h"

namespace kesp::ledra {

/// The clip window of 3D effect and 3D model layers: the box that limits what the layer
/// shows, placed by "clipAnchorPoint", "clipPosition", "clipScale", "clipScaleLinked",
/// "clipOrientation", "clipRotationX", "clipRotationY", "clipRotationZ" and attached to the
/// layer "clipWindowParentLayerID" (null for none).
class ClipWindow {
public:
    static void DefineProperties(PropertyManager& properties);
    /// The window's placement in its parent's space at an owner-local time.
    static Matrix4 Transformation(const PropertyManager& properties, RelativeTime time);
    static qvtl::QvID ParentLayerID(const PropertyManager& properties);
};

} // namespace kesp::ledra
