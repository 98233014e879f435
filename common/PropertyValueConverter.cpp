/*
 * Converts property values between number types and between 2D and 3D points or vectors, and moves
 * them in and out of boost::any. Convert hands back a value that already has the wanted type,
 * sends numbers to FromNumber, handles the four geometry pairs itself and throws std::logic_error
 * for the rest. FromAny and ToAny change only the wrapping, not the type inside.
 */
#include "common/PropertyValueConverter.h"

#include <boost/mp11/algorithm.hpp>
#include <boost/mp11/list.hpp>
#include <boost/mp11/utility.hpp>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

namespace kesp::ui::common {

namespace {

using kesp::ledra::PropertyValue;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Vector2 = qvtl::matl::QvVector<2, float>;
using Vector3 = qvtl::matl::QvVector<3, float>;

[[noreturn]] void InvalidConversion() { throw std::logic_error("invalid conversion"); }

// Truncation toward zero of a float or double into an int; values beyond the range of int
// saturate instead of being undefined.
template <typename Real>
int TruncateToInt(Real value)
{
    // NaN has to be caught first: the range comparisons are false for it, so it would reach the
    // cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    const Real truncated = std::trunc(value);
    // As a float the limit rounds up to 2147483648, and >= still catches it; the largest float
    // below, 2147483520, casts without overflow.
    if (truncated >= static_cast<Real>(2147483647.0))
        return INT32_MAX;
    if (truncated <= static_cast<Real>(-2147483648.0))
        return INT32_MIN;
    return static_cast<int>(truncated);
}

// The absolute value truncated toward zero into an unsigned int, saturating likewise.
template <typename Real>
unsigned int TruncateToUnsigned(Real value)
{
    if (std::isnan(value))
        return 0u;
    const Real truncated = std::trunc(std::fabs(value));
    // The sign is already gone: -3.7 gives 3, not 0 or a wrapped value. As a float the limit
    // becomes 4294967296, which >= also catches.
    if (truncated >= static_cast<Real>(4294967295.0))
        return UINT32_MAX;
    return static_cast<unsigned int>(truncated);
}

unsigned int AbsoluteValue(int value)
{
    // The magnitude of INT_MIN fits in an unsigned int.
    return value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
}

// The switch picks the source type at run time, if constexpr picks the rule for Target at compile
// time. A negative int turned unsigned gives its magnitude, so -5 becomes 5.
template <typename Target>
PropertyValue FromNumber(const PropertyValue& value)
{
    switch (value.which()) {
    case kesp::ledra::PropertyValueType_Int: {
        const int v = boost::get<int>(value);
        if constexpr (std::is_same_v<Target, unsigned int>)
            return AbsoluteValue(v);
        else
            return static_cast<Target>(v);
    }
    case kesp::ledra::PropertyValueType_UnsignedInt: {
        // To int the bits are kept rather than saturated: 4294967295 becomes -1.
        const unsigned int v = boost::get<unsigned int>(value);
        if constexpr (std::is_same_v<Target, int>)
            return static_cast<int>(static_cast<std::int32_t>(v));
        else
            return static_cast<Target>(v);
    }
    case kesp::ledra::PropertyValueType_Float: {
        const float v = boost::get<float>(value);
        if constexpr (std::is_same_v<Target, int>)
            return TruncateToInt(v);
        else if constexpr (std::is_same_v<Target, unsigned int>)
            return TruncateToUnsigned(v);
        else
            return static_cast<Target>(v);
    }
    case kesp::ledra::PropertyValueType_Double: {
        const double v = boost::get<double>(value);
        if constexpr (std::is_same_v<Target, int>)
            return TruncateToInt(v);
        else if constexpr (std::is_same_v<Target, unsigned int>)
            return TruncateToUnsigned(v);
        else
            return static_cast<Target>(v);
    }
    default: InvalidConversion();
    }
}

// The alternatives 0 to 14, in index order.
using AcceptedAlternatives =
    boost::mp11::mp_list<int, unsigned int, float, double, bool, kesp::ledra::Scale3D, kesp::ledra::Orientation3D,
                         kesp::ledra::KespColor, Point2, Point3, Vector2, Vector3, qvtl::QvID,
                         qvtl::matl::QvMatrix<4, 4, float>, std::wstring>;

// Relies on int, unsigned int, float and double being the variant's first four alternatives; bool
// comes after them and so does not count as a number.
bool IsNumber(const PropertyValue& value) { return value.which() <= kesp::ledra::PropertyValueType_Double; }

} // namespace

PropertyValue PropertyValueConverter::Convert(const PropertyValue& value, const std::type_info& wanted)
{
    if (value.type() == wanted)
        return value;

    if (IsNumber(value)) {
        if (wanted == typeid(int))
            return FromNumber<int>(value);
        if (wanted == typeid(unsigned int))
            return FromNumber<unsigned int>(value);
        if (wanted == typeid(float))
            return FromNumber<float>(value);
        if (wanted == typeid(double))
            return FromNumber<double>(value);
        // A number is never turned into a bool, a point or another non-numeric type.
        InvalidConversion();
    }

    // Going to 3D sets z to 0 and going to 2D drops z, so (1, 2, 3) comes back from a round trip
    // as (1, 2, 0). Points and vectors do not convert into each other.
    if (const auto* p = boost::get<Point2>(&value); p && wanted == typeid(Point3))
        return Point3{p->x, p->y, 0.0f};
    if (const auto* p = boost::get<Point3>(&value); p && wanted == typeid(Point2))
        return Point2{p->x, p->y};
    if (const auto* v = boost::get<Vector2>(&value); v && wanted == typeid(Vector3))
        return Vector3{v->x, v->y, 0.0f};
    if (const auto* v = boost::get<Vector3>(&value); v && wanted == typeid(Vector2))
        return Vector2{v->x, v->y};
    InvalidConversion();
}

PropertyValue PropertyValueConverter::FromAny(const boost::any& value)
{
    // Alternatives 0 to 14 in index order; a custom property is refused although ToAny makes one.
    PropertyValue result;
    bool found = false;
    // mp_for_each visits every type and cannot stop early, hence the found flag. The mp_identity
    // wrapper means that only empty tags are constructed, not the alternatives.
    boost::mp11::mp_for_each<boost::mp11::mp_transform<boost::mp11::mp_identity, AcceptedAlternatives>>([&](auto tag) {
        using Alternative = typename decltype(tag)::type;
        if (found)
            return;
        // boost::any_cast matches the exact type: a short is not taken as an int, and an empty any
        // matches nothing and ends in the throw.
        if (const Alternative* held = boost::any_cast<Alternative>(&value)) {
            result = *held;
            found = true;
        }
    });
    if (!found)
        throw std::runtime_error("unsupported type");
    return result;
}

boost::any PropertyValueConverter::ToAny(const PropertyValue& value)
{
    return boost::apply_visitor([](const auto& alternative) { return boost::any(alternative); }, value);
}

} // namespace kesp::ui::common
