#pragma once

#include <vector>

namespace kesp::pyxa {

/// The value kind of a particle property; it fixes the alternative of the property value.
enum class PropertyKind {
    Bool, ///< bool
    Int, ///< int (choices, frame numbers)
    UInt, ///< unsigned int (seeds, counts)
    Float, ///< float (lengths, percentages, angles in degrees, seconds)
    Point3D, ///< QvPoint<3, float>
    Vector3D, ///< QvVector<3, float>
    Color, ///< KespColor
    Orientation, ///< Orientation3D, degrees
    Scale, ///< Scale3D in percent (100 is the natural size)
    LayerID ///< QvID of a layer of the composite shot; the null identifier picks none
};

/// One property of a particle object: key, kind, default and range. Vector kinds take their
/// components from `value` (x, y, z; colours r, g, b, a) and apply the range to each component.
/// Booleans, orientations, colours and layer identifiers have no range.
struct PropertySpec {
    const char* key;
    PropertyKind kind;
    double value[4];
    double minimum;
    double maximum;
    /// A position that can move along a motion path.
    bool spatial = false;

    bool HasRange() const
    {
        return kind != PropertyKind::Bool && kind != PropertyKind::Orientation && kind != PropertyKind::Color
            && kind != PropertyKind::LayerID;
    }
    /// Whether the property may have keyframes: values that vary smoothly do, switches,
    /// choices, seeds and picked layers do not.
    bool CanAnimate() const
    {
        return kind == PropertyKind::Float || kind == PropertyKind::Point3D || kind == PropertyKind::Vector3D
            || kind == PropertyKind::Color || kind == PropertyKind::Orientation || kind == PropertyKind::Scale;
    }
};

using PropertyTable = std::vector<PropertySpec>;

} // namespace kesp::pyxa
