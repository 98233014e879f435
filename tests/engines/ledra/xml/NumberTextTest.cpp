/*
 * Checks that numbers turn into exactly the expected texts and come back from them unchanged. One
 * table of awkward values drives two of the tests: the first compares its texts with NumberText
 * directly, the last sends the finite values through PropertyValueXml as a double and as a pair of
 * floats. Between them stand the limits of the integer functions and a wide comparison with
 * QString::number, which covers values nobody would list by hand.
 */
#include "engines/ledra/xml/NumberText.h"
#include "engines/ledra/properties/PropertyValue.h"
#include "engines/ledra/properties/PropertyValueXml.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

using namespace kesp::ledra;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// One value with its expected texts from Shortest, from Significant with 17 digits and from
// Significant with 9. Seventeen significant digits bring back every finite double and nine every
// finite float, so those two columns are read back as well.
struct NumberCase {
    double value;
    const char* shortest;
    const char* seventeen;
    const char* nine;
};

// The texts project files hold for these values: the plain form up to the point where the
// exponent form is shorter, two exponent digits at least, and halfway values rounded away
// from zero.
const NumberCase Cases[] = {
    {0.0, "0", "0", "0"},
    {-0.0, "0", "0", "0"},
    {0.1, "0.1", "0.10000000000000001", "0.1"},
    {-0.1, "-0.1", "-0.10000000000000001", "-0.1"},
    {0.5, "0.5", "0.5", "0.5"},
    {1.0 / 3.0, "0.3333333333333333", "0.33333333333333331", "0.333333333"},
    {1e-7, "1e-07", "9.9999999999999995e-08", "1e-07"},
    {0.0001, "0.0001", "0.0001", "0.0001"},
    {0.00001, "1e-05", "1.0000000000000001e-05", "1e-05"},
    {1e21, "1e+21", "1e+21", "1e+21"},
    {1e100, "1e+100", "1e+100", "1e+100"},
    {1e300, "1e+300", "1.0000000000000001e+300", "1e+300"},
    {100000.0, "100000", "100000", "100000"},
    {1000000.0, "1e+06", "1000000", "1000000"},
    {123456789012.0, "123456789012", "123456789012", "1.23456789e+11"},
    {1e16, "1e+16", "10000000000000000", "1e+16"},
    {1e17, "1e+17", "1e+17", "1e+17"},
    {12345678901234567.0, "12345678901234568", "12345678901234568", "1.23456789e+16"},
    {5e-324, "5e-324", "4.9406564584124654e-324", "4.94065646e-324"},
    {2.2250738585072009e-308, "2.225073858507201e-308", "2.2250738585072009e-308", "2.22507386e-308"},
    {1.7976931348623157e308, "1.7976931348623157e+308", "1.7976931348623157e+308", "1.79769313e+308"},
    // Exactly halfway at the last digit kept: away from zero, also when the digits carry over.
    {754963.0625, "754963.0625", "754963.0625", "754963.063"},
    {-754963.0625, "-754963.0625", "-754963.0625", "-754963.063"},
    {9999999.5, "9999999.5", "9999999.5", "9999999.5"},
    {99999999.5, "99999999.5", "99999999.5", "99999999.5"},
    {999999999.5, "999999999.5", "999999999.5", "1e+09"},
    {1316436775194682.25, "1316436775194682.2", "1316436775194682.3", "1.31643678e+15"},
    {Inf, "inf", "inf", "inf"},
    {-Inf, "-inf", "-inf", "-inf"},
    {NaN, "nan", "nan", "nan"},
    {-NaN, "nan", "nan", "nan"},
};

// Reads with the C locale, whatever the system's own is. A text that does not parse is reported
// but does not end the test.
double ReadBack(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return value;
}

} // namespace

TEST(NumberTextTest, TrickyValuesGiveTheWrittenTextsAndReadBackExactly)
{
    for (const NumberCase& c : Cases) {
        SCOPED_TRACE(c.shortest);
        EXPECT_EQ(NumberText::Shortest(c.value).toStdString(), c.shortest);
        EXPECT_EQ(NumberText::Significant(c.value, 17).toStdString(), c.seventeen);
        EXPECT_EQ(NumberText::Significant(c.value, 9).toStdString(), c.nine);
        // Infinity and NaN have their texts checked and no more: NaN is unequal to itself, so
        // comparing it after reading would fail.
        if (!std::isfinite(c.value))
            continue;
        EXPECT_EQ(ReadBack(NumberText::Shortest(c.value)), c.value);
        EXPECT_EQ(ReadBack(NumberText::Significant(c.value, 17)), c.value);
        // 1e100 is beyond float and turns infinite here, so it is left out below; 5e-324 turns
        // into 0 and still takes part.
        const float single = static_cast<float>(c.value);
        if (std::isfinite(single)) {
            // The float is widened, written, read as a double and narrowed again. For 0.1f the
            // text is 0.100000001, which is not the widened value itself but narrows to the same
            // float.
            EXPECT_EQ(static_cast<float>(ReadBack(NumberText::Significant(static_cast<double>(single), 9))), single);
        }
    }
}

TEST(NumberTextTest, IntegersAtTheirLimits)
{
    EXPECT_EQ(NumberText::Integer(0), QStringLiteral("0"));
    EXPECT_EQ(NumberText::Integer(-7), QStringLiteral("-7"));
    // The smallest long long has no positive counterpart, so a writer that negates first and then
    // prints the digits would overflow here.
    EXPECT_EQ(NumberText::Integer(std::numeric_limits<long long>::min()), QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(NumberText::Unsigned(std::numeric_limits<unsigned long long>::max()),
              QStringLiteral("18446744073709551615"));
    EXPECT_EQ(NumberText::Unsigned(4000000000u), QStringLiteral("4000000000"));
}

// Files written before keep their bytes: every text equals what Qt's own number formatting
// gives, over doubles of every bit pattern, short decimals, whole numbers and floats.
TEST(NumberTextTest, TextsEqualQtNumberFormattingOverManyValues)
{
    // The fixed seed gives the same random bits in each run, so a mismatch can be repeated.
    std::mt19937_64 random(20261231);
    std::uniform_real_distribution<double> spread(-1e6, 1e6);
    int mismatches = 0;
    const auto check = [&](double value) {
        // Nine digits are compared on the value narrowed to float, the others on the double
        // itself.
        const double single = static_cast<double>(static_cast<float>(value));
        // Texts are compared, not numbers, so NaN and the infinities can take part too.
        const bool same = NumberText::Shortest(value) == QString::number(value, 'g', QLocale::FloatingPointShortest)
            && NumberText::Significant(value, 17) == QString::number(value, 'g', 17)
            && NumberText::Significant(single, 9) == QString::number(single, 'g', 9)
            && NumberText::Significant(value, 6) == QString::number(value, 'g', 6);
        // The counter goes up for a mismatch only, and the first five are printed. The total is
        // still checked at the end.
        if (!same && ++mismatches <= 5)
            ADD_FAILURE() << "differs for " << QString::number(value, 'g', 17).toStdString();
    };
    for (int i = 0; i < 30000; ++i) {
        const std::uint64_t bits = random();
        double value = 0;
        // Copies the raw bits into the double, which reaches subnormals, infinities and NaN. One
        // exponent in 2048 stands for the last two, so about 15 of the 30000 values.
        std::memcpy(&value, &bits, sizeof value);
        check(value);
        const double near = spread(random);
        check(near);
        check(std::round(near));
        check(std::round(near * 100) / 100);
        // Sixteenths are exact in binary and can end in 5 at the fourth decimal. 754963.0625 has
        // ten digits and fits a float exactly, so nine digits must round a true halfway value.
        check(std::round(near * 16) / 16);
        check(near * 1e-9);
    }
    // Runs past both ends of double: 10 to the power -325 gives 0, and 309 gives infinity.
    for (int exponent = -325; exponent <= 309; ++exponent)
        for (int digits = 1; digits <= 25; ++digits) {
            const double value = digits * std::pow(10.0, exponent);
            check(value);
            check(-value);
            // The neighbour towards zero needs many more digits: next to 0.1 lies
            // 0.09999999999999999.
            check(std::nextafter(value, 0.0));
        }
    EXPECT_EQ(mismatches, 0);
}

TEST(NumberTextTest, PropertyValuesWithTrickyNumbersReadBackExactly)
{
    for (const NumberCase& c : Cases) {
        if (!std::isfinite(c.value))
            continue;
        SCOPED_TRACE(c.shortest);
        const PropertyValue number(c.value);
        // The type index from which() goes along with the text to choose the type to read.
        // boost::get throws if another type comes back.
        EXPECT_EQ(boost::get<double>(PropertyValueXml::FromText(number.which(), PropertyValueXml::ToText(number))),
                  c.value);
        const float single = static_cast<float>(c.value);
        if (!std::isfinite(single))
            continue;
        // The negated second coordinate tests both signs in one text and shows up swapped
        // coordinates.
        const PropertyValue point(qvtl::matl::QvPoint<2, float>{single, -single});
        const auto back = boost::get<qvtl::matl::QvPoint<2, float>>(
            PropertyValueXml::FromText(point.which(), PropertyValueXml::ToText(point)));
        EXPECT_EQ(back.x, single);
        EXPECT_EQ(back.y, -single);
    }
}
