#pragma once

#include "engines/ledra/properties/PropertyValue.h"
#include "inspector/EditorDescriptors.h"

#include <QString>

namespace kesp::ui::common {

/// Turns a property's value range into the descriptor of the editor its row opens. Each builder
/// reads one alternative from both ends of the range (boost::bad_get for another) and copies the
/// values unchanged: no ordering, clamping or widening.
class PropertyGroupFactory {
public:
    /// Display range equal to the range, slider shown.
    static IntegerEditor MakeIntegerEditor(const ledra::PropertyValueRange& range, QString prefix, QString suffix);
    static UnsignedIntegerEditor MakeUnsignedIntegerEditor(const ledra::PropertyValueRange& range, QString prefix,
                                                           QString suffix);
    /// Display range equal to the range, one decimal place, slider shown.
    static FloatEditor MakeFloatEditor(const ledra::PropertyValueRange& range, QString prefix, QString suffix);
    /// Turns shown when the maximum is 360 or more, or not a number.
    static AngleEditor MakeAngleEditor(const ledra::PropertyValueRange& range);
    /// Z shown.
    static Point3DEditor MakePoint3DEditor(const ledra::PropertyValueRange& range);
    static Vector3DEditor MakeVector3DEditor(const ledra::PropertyValueRange& range);
    /// The 2D point ends of the range.
    static Point2DEditor MakePoint2DEditor(const ledra::PropertyValueRange& range);
};

} // namespace kesp::ui::common
