#pragma once

#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/core/Orientation3D.h"
#include "engines/ledra/core/Scale3D.h"
#include "engines/ledra/properties/CustomProperty.h"
#include "qvtl/QvID.h"
#include "qvtl/matl/QvMatrix.h"
#include "qvtl/matl/QvPoint.h"
#include "qvtl/matl/QvVector.h"

#include <boost/variant.hpp>

#include <string>

namespace kesp::ledra {

/// The value of a property or keyframe. The order of the alternatives is fixed: their index
/// (`which()`) is stored in project files and compared by callers.
using PropertyValue = boost::variant<int, // 0
                                     unsigned int, // 1
                                     float, // 2
                                     double, // 3
                                     bool, // 4
                                     Scale3D, // 5
                                     Orientation3D, // 6
                                     KespColor, // 7
                                     qvtl::matl::QvPoint<2, float>, // 8
                                     qvtl::matl::QvPoint<3, float>, // 9
                                     qvtl::matl::QvVector<2, float>, // 10
                                     qvtl::matl::QvVector<3, float>, // 11
                                     qvtl::QvID, // 12
                                     qvtl::matl::QvMatrix<4, 4, float>, // 13
                                     std::wstring, // 14
                                     CustomProperty>; // 15

/// Alternative indices of PropertyValue.
enum PropertyValueType : int {
    PropertyValueType_Int = 0,
    PropertyValueType_UnsignedInt = 1,
    PropertyValueType_Float = 2,
    PropertyValueType_Double = 3,
    PropertyValueType_Bool = 4,
    PropertyValueType_Scale3D = 5,
    PropertyValueType_Orientation3D = 6,
    PropertyValueType_Color = 7,
    PropertyValueType_Point2 = 8,
    PropertyValueType_Point3 = 9,
    PropertyValueType_Vector2 = 10,
    PropertyValueType_Vector3 = 11,
    PropertyValueType_ID = 12,
    PropertyValueType_Matrix = 13,
    PropertyValueType_String = 14,
    PropertyValueType_Custom = 15,
    PropertyValueType_Count = 16,
};

/// Equality of two values: the same alternative and equal by that alternative's rule
/// (floats and doubles exactly, points, vectors and matrices within 1e-5 relative, scales within 1e-12 relative).
bool PropertyValuesEqual(const PropertyValue& a, const PropertyValue& b);

/// The smallest and largest value a property accepts.
struct PropertyValueRange {
    PropertyValue minimum;
    PropertyValue maximum;

    PropertyValueRange() = default;
    PropertyValueRange(PropertyValue min, PropertyValue max)
        : minimum(std::move(min))
        , maximum(std::move(max))
    {
    }
    const PropertyValue& Minimum() const { return minimum; }
    const PropertyValue& Maximum() const { return maximum; }
};

} // namespace kesp::ledra
