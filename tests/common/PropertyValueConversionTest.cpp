// Conversions between property values, their alternatives and type-erased values.

#include "common/DataUtilities.h"
#include "engines/ledra/core/Enumerations.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

using namespace kesp::ui::common;
using kesp::ledra::PropertyValue;
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;
using Vector2 = qvtl::matl::QvVector<2, float>;
using Vector3 = qvtl::matl::QvVector<3, float>;
using Matrix = qvtl::matl::QvMatrix<4, 4, float>;

namespace {

/// One value of every alternative, in index order.
std::vector<PropertyValue> OneOfEach()
{
    const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The position of a value must equal its which(), because the tests below pick types by index:
    // 0 to 3 are the numbers, 8 and 9 the points, 10 and 11 the vectors, 15 the custom property.
    return {
        PropertyValue(-3),
        PropertyValue(7u),
        PropertyValue(2.5f),
        PropertyValue(-0.125),
        PropertyValue(true),
        PropertyValue(kesp::ledra::Scale3D(1.0, 2.0, 3.0)),
        PropertyValue(kesp::ledra::Orientation3D()),
        PropertyValue(kesp::ledra::KespColor(0.1f, 0.2f, 0.3f, 0.4f, false)),
        PropertyValue(Point2{1.0f, 2.0f}),
        PropertyValue(Point3{1.0f, 2.0f, 3.0f}),
        PropertyValue(Vector2{4.0f, 5.0f}),
        PropertyValue(Vector3{4.0f, 5.0f, 6.0f}),
        PropertyValue(qvtl::QvID()),
        PropertyValue(Matrix(m)),
        PropertyValue(std::wstring(L"text")),
        PropertyValue(kesp::ledra::CustomProperty(L"curve", L"0 1 2")),
    };
}

// The list is a temporary, but the reference stays valid, since type_info objects live as long as
// the program.
const std::type_info& TypeOf(int index) { return OneOfEach().at(static_cast<std::size_t>(index)).type(); }

struct NumericCase {
    PropertyValue from;
    PropertyValue expected;
};

// Conversion to unsigned takes the magnitude, so -5 gives 5 and -2.7 gives 2. Reals lose their
// fraction towards zero. From unsigned to int the bits are kept, so 4294967295 becomes -1.
TEST(PropertyValueConversion, NumbersConvertByTheTable)
{
    // Some rows sit on edges. The magnitude of INT32_MIN, 2147483648, does not fit an int, so it
    // cannot be found by negating one. A float cannot hold 16777217, which rounds to 16777216.
    // Widening 0.1f to double keeps the float's rounding error.
    const NumericCase cases[] = {
        {PropertyValue(-5), PropertyValue(5u)},
        {PropertyValue(-5), PropertyValue(-5.0f)},
        {PropertyValue(-5), PropertyValue(-5.0)},
        {PropertyValue(INT32_MIN), PropertyValue(2147483648u)},
        {PropertyValue(4294967295u), PropertyValue(-1)},
        {PropertyValue(4294967295u), PropertyValue(4294967295.0)},
        {PropertyValue(16777217u), PropertyValue(16777216.0f)},
        {PropertyValue(-2.7f), PropertyValue(-2)},
        {PropertyValue(-2.7f), PropertyValue(2u)},
        {PropertyValue(0.1f), PropertyValue(static_cast<double>(0.1f))},
        {PropertyValue(3.99), PropertyValue(3)},
        {PropertyValue(-3.99), PropertyValue(3u)},
        {PropertyValue(0.1), PropertyValue(0.1f)},
    };
    for (const NumericCase& c : cases) {
        const PropertyValue result = DataUtilities::ConvertValue(c.from, c.expected.type());
        EXPECT_EQ(result.which(), c.expected.which());
        EXPECT_TRUE(result == c.expected) << "from alternative " << c.from.which() << " to " << c.expected.which();
    }
}

// Values beyond the target's range stop at its limit. For unsigned the magnitude is taken first,
// so -1e20 ends at the maximum and not at zero.
TEST(PropertyValueConversion, OutOfRangeRealsSaturate)
{
    EXPECT_EQ(boost::get<int>(DataUtilities::ConvertValue(PropertyValue(1e20), typeid(int))), INT32_MAX);
    EXPECT_EQ(boost::get<int>(DataUtilities::ConvertValue(PropertyValue(-1e20f), typeid(int))), INT32_MIN);
    EXPECT_EQ(boost::get<unsigned int>(DataUtilities::ConvertValue(PropertyValue(-1e20), typeid(unsigned int))),
              UINT32_MAX);
}

// Going from two components to three fills the last with zero; going from three to two drops it.
TEST(PropertyValueConversion, PointsAndVectorsChangeTheirComponentCount)
{
    const Point3 p3 = boost::get<Point3>(DataUtilities::ConvertValue(PropertyValue(Point2{1, 2}), typeid(Point3)));
    EXPECT_EQ(p3, (Point3{1, 2, 0}));
    const Point2 p2 = boost::get<Point2>(DataUtilities::ConvertValue(PropertyValue(Point3{1, 2, 3}), typeid(Point2)));
    EXPECT_EQ(p2, (Point2{1, 2}));
    const Vector3 v3 = boost::get<Vector3>(DataUtilities::ConvertValue(PropertyValue(Vector2{1, 2}), typeid(Vector3)));
    EXPECT_EQ(v3, (Vector3{1, 2, 0}));
    const Vector2 v2 =
        boost::get<Vector2>(DataUtilities::ConvertValue(PropertyValue(Vector3{1, 2, 3}), typeid(Vector2)));
    EXPECT_EQ(v2, (Vector2{1, 2}));
}

// Covers the alternatives that convert to nothing else as well, such as the matrix and the custom
// property.
TEST(PropertyValueConversion, EverySameAlternativeIsCopied)
{
    for (const PropertyValue& value : OneOfEach()) {
        const PropertyValue result = DataUtilities::ConvertValue(value, value.type());
        EXPECT_EQ(result.which(), value.which());
        EXPECT_TRUE(result == value) << value.which();
    }
}

TEST(PropertyValueConversion, EveryOtherPairIsRefused)
{
    // The pairs that convert: numbers among themselves and the two point and vector pairs.
    auto converts = [](int from, int to) {
        if (from == to)
            return true;
        // The bool at index 4 does not count as a number here, so it converts to nothing but
        // itself.
        if (from <= 3 && to <= 3)
            return true;
        return (from == 8 && to == 9) || (from == 9 && to == 8) || (from == 10 && to == 11) || (from == 11 && to == 10);
    };
    const std::vector<PropertyValue> values = OneOfEach();
    // Of the 256 pairs, 32 convert: 16 equal ones, 12 more among the four numbers, and 4 between
    // points or vectors. The other 224 must throw.
    for (int from = 0; from < 16; ++from) {
        for (int to = 0; to < 16; ++to) {
            if (converts(from, to))
                continue;
            try {
                DataUtilities::ConvertValue(values[static_cast<std::size_t>(from)], TypeOf(to));
                // Records the failure and goes on, so one run lists every pair that wrongly
                // converts.
                ADD_FAILURE() << from << " converted to " << to;
            } catch (const std::logic_error& error) {
                EXPECT_STREQ(error.what(), "invalid conversion") << from << " to " << to;
            }
        }
    }
}

TEST(PropertyValueConversion, AnyRoundTripOfEveryAlternativeButTheCustomOne)
{
    for (const PropertyValue& value : OneOfEach()) {
        const boost::any held = DataUtilities::ValueToAny(value);
        // The holder contains the bare alternative, not a PropertyValue wrapped around it.
        EXPECT_TRUE(held.type() == value.type()) << value.which();
        // Custom properties go one way only: they can be put into a boost::any but are refused on
        // the way back.
        if (value.which() == kesp::ledra::PropertyValueType_Custom) {
            try {
                DataUtilities::AnyToValue(held);
                ADD_FAILURE() << "a custom property was accepted";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "unsupported type");
            }
            continue;
        }
        const PropertyValue back = DataUtilities::AnyToValue(held);
        EXPECT_EQ(back.which(), value.which());
        EXPECT_TRUE(back == value) << value.which();
    }
}

// The held type has to match an alternative exactly. A long is refused although an int is
// accepted, a narrow string although a wide one is, and an empty holder is refused like the rest.
TEST(PropertyValueConversion, OtherHeldTypesAreUnsupported)
{
    const std::vector<boost::any> others = {
        boost::any(),
        boost::any(QString("text")),
        boost::any(std::string("text")),
        boost::any(7L),
        boost::any(std::int64_t(7)),
        boost::any(static_cast<short>(7)),
        boost::any(kesp::ledra::BPC_32BitFloat),
    };
    for (const boost::any& other : others) {
        try {
            DataUtilities::AnyToValue(other);
            ADD_FAILURE() << "accepted " << other.type().name();
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "unsupported type");
        }
    }
}

} // namespace
