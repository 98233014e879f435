/*
 * Converts the two variant-held ends of a property's range into the descriptor of the editor its
 * row opens. Each builder names the single type it expects, reads the minimum and then the maximum
 * as that type, and adds the display settings its kind of editor needs. The builders share no
 * state and do not call one another, so the caller has to pick the one that matches the property's
 * type.
 */
#include "composition/groups/EditorBuilders.h"

#include <boost/variant/get.hpp>

#include <cmath>
#include <utility>

namespace kesp::ui::common {

// boost::get does not convert between alternatives, so both ends must hold exactly int; unsigned
// int or float bounds throw.
IntegerEditor PropertyGroupFactory::MakeIntegerEditor(const ledra::PropertyValueRange& range, QString prefix,
                                                      QString suffix)
{
    IntegerEditor editor;
    editor.minimum = boost::get<int>(range.minimum);
    editor.maximum = boost::get<int>(range.maximum);
    editor.displayMinimum = editor.minimum;
    editor.displayMaximum = editor.maximum;
    editor.prefix = std::move(prefix);
    editor.suffix = std::move(suffix);
    editor.showSlider = true;
    return editor;
}

// Separate from the int builder because the variant tells int and unsigned int apart; bounds above
// the int maximum stay intact this way.
UnsignedIntegerEditor PropertyGroupFactory::MakeUnsignedIntegerEditor(const ledra::PropertyValueRange& range,
                                                                      QString prefix, QString suffix)
{
    UnsignedIntegerEditor editor;
    editor.minimum = boost::get<unsigned int>(range.minimum);
    editor.maximum = boost::get<unsigned int>(range.maximum);
    editor.displayMinimum = editor.minimum;
    editor.displayMaximum = editor.maximum;
    editor.prefix = std::move(prefix);
    editor.suffix = std::move(suffix);
    editor.showSlider = true;
    return editor;
}

FloatEditor PropertyGroupFactory::MakeFloatEditor(const ledra::PropertyValueRange& range, QString prefix,
                                                  QString suffix)
{
    // Each end is read once and passed twice below, as the limit and as the display limit.
    const float minimum = boost::get<float>(range.minimum);
    const float maximum = boost::get<float>(range.maximum);
    return FloatEditor(minimum, maximum, minimum, maximum, 1, std::move(prefix), std::move(suffix), true);
}

// The minimum plays no part in showing turns: 0 to 360 shows them, while 0 to 359.5 and -720 to 90
// do not.
AngleEditor PropertyGroupFactory::MakeAngleEditor(const ledra::PropertyValueRange& range)
{
    AngleEditor editor;
    editor.minimum = boost::get<float>(range.minimum);
    editor.maximum = boost::get<float>(range.maximum);
    // A maximum that is not a number compares false with everything: it winds without limit.
    editor.showTurns = std::isnan(editor.maximum) || editor.maximum >= 360.0f;
    return editor;
}

Point3DEditor PropertyGroupFactory::MakePoint3DEditor(const ledra::PropertyValueRange& range)
{
    Point3DEditor editor;
    editor.minimum = boost::get<qvtl::matl::QvPoint<3, float>>(range.minimum);
    editor.maximum = boost::get<qvtl::matl::QvPoint<3, float>>(range.maximum);
    editor.showZ = 1;
    return editor;
}

Vector3DEditor PropertyGroupFactory::MakeVector3DEditor(const ledra::PropertyValueRange& range)
{
    Vector3DEditor editor;
    editor.minimum = boost::get<qvtl::matl::QvVector<3, float>>(range.minimum);
    editor.maximum = boost::get<qvtl::matl::QvVector<3, float>>(range.maximum);
    return editor;
}

// The dimension is part of the type, so a range of 3D points throws instead of losing its third
// component.
Point2DEditor PropertyGroupFactory::MakePoint2DEditor(const ledra::PropertyValueRange& range)
{
    Point2DEditor editor;
    editor.minimum = boost::get<qvtl::matl::QvPoint<2, float>>(range.minimum);
    editor.maximum = boost::get<qvtl::matl::QvPoint<2, float>>(range.maximum);
    return editor;
}

} // namespace kesp::ui::common
