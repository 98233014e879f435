/*
 * Tests the property value variant and its conversion to and from XML text. One fixture list, with
 * a sample for each alternative in index order, feeds the index, equality and round-trip tests;
 * the round trips go once through Qt's DOM and once through the XmlDocument tree. The number tests
 * compare PropertyValueXml with a reference: NumberText::WriteSignificant for writing,
 * std::from_chars for reading. Text that must be refused is expected to raise std::runtime_error
 * with "Invalid property value" in its message. The tests share no mutable state, so they can run
 * in any order.
 */
#include "engines/ledra/properties/PropertyValue.h"
#include "engines/ledra/properties/PropertyValueXml.h"
#include "engines/ledra/xml/NumberText.h"
#include "engines/ledra/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QTextStream>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

using namespace kesp::ledra;
using qvtl::matl::QvMatrix;
using qvtl::matl::QvPoint;
using qvtl::matl::QvVector;

namespace {

// One value of every alternative, in index order.
std::vector<PropertyValue> OneOfEach()
{
    // Runs from -3.25 to 4.25 in steps of 0.5. The sixteen elements all differ, so a transposed or
    // shifted matrix would not compare equal after a round trip.
    float elements[16];
    for (int i = 0; i < 16; ++i)
        elements[i] = 0.5f * static_cast<float>(i) - 3.25f;
    // The position in this list is the expected which() of the value, so a new alternative's
    // sample has to go where its index says. Several samples are picked to be awkward: 4000000000
    // does not fit a signed 32-bit int, 0.1f and 1.0 / 3.0 have no short exact decimal form, and
    // the string holds non-ASCII characters and XML markup.
    return {
        PropertyValue(-7),
        PropertyValue(4000000000u),
        PropertyValue(0.1f),
        PropertyValue(1.0 / 3.0),
        PropertyValue(true),
        PropertyValue(Scale3D(100.0, 50.5, -25.125)),
        PropertyValue(Orientation3D(10.0f, 359.5f, -0.001f)),
        PropertyValue(KespColor(0.2f, 0.4f, 0.6f, 0.8f, false)),
        PropertyValue(QvPoint<2, float>{1.5f, -2.25f}),
        PropertyValue(QvPoint<3, float>{1.0f, 2.0f, 3.0e-7f}),
        PropertyValue(QvVector<2, float>{-1.0f, 1e20f}),
        PropertyValue(QvVector<3, float>{0.0f, -0.0f, 7.0f}),
        PropertyValue(qvtl::QvID("0123abcd-4567-89ef-0123-456789abcdef")),
        PropertyValue(QvMatrix<4, 4, float>(elements)),
        PropertyValue(std::wstring(L"Tëxt \u263A <&> \"quoted\"")),
        PropertyValue(CustomProperty(L"curve", L"0 0;1 1")),
    };
}

} // namespace

// The same numbers appear as the Type attribute in XML, so reordering the alternatives would make
// stored values read back as another type.
TEST(PropertyValue, AlternativesKeepTheirFixedIndices)
{
    const std::vector<PropertyValue> values = OneOfEach();
    ASSERT_EQ(values.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(values[static_cast<std::size_t>(i)].which(), i);
    // Ties the variant's type list and the enum's count to the size of the sample list; adding an
    // alternative in just one place fails here.
    EXPECT_EQ(boost::mpl::size<PropertyValue::types>::value, 16);
    EXPECT_EQ(PropertyValueType_Count, 16);
    // Literals land where callers expect them.
    EXPECT_EQ(PropertyValue(2.0f).which(), PropertyValueType_Float);
    EXPECT_EQ(PropertyValue(2.0).which(), PropertyValueType_Double);
    EXPECT_EQ(PropertyValue(2u).which(), PropertyValueType_UnsignedInt);
    // boost::get matches the stored type exactly: a float is not widened to double on the way out,
    // it throws.
    EXPECT_THROW(boost::get<double>(PropertyValue(2.0f)), boost::bad_get);
}

TEST(PropertyValue, EqualityPerAlternative)
{
    // Compares all 256 ordered pairs, so equality must hold on the diagonal and fail in both
    // directions everywhere else.
    const auto values = OneOfEach();
    for (std::size_t i = 0; i < values.size(); ++i) {
        for (std::size_t j = 0; j < values.size(); ++j)
            EXPECT_EQ(PropertyValuesEqual(values[i], values[j]), i == j) << i << " vs " << j;
    }
    // Points are compared with a tolerance: a coordinate off by about 0.000001 still counts as
    // equal, one off by 0.001 does not.
    EXPECT_TRUE(PropertyValuesEqual(QvPoint<2, float>{1.0f, 2.0f}, QvPoint<2, float>{1.000001f, 2.0f}));
    EXPECT_FALSE(PropertyValuesEqual(QvPoint<2, float>{1.0f, 2.0f}, QvPoint<2, float>{1.001f, 2.0f}));
    // Plain floats get no such tolerance. 1.0000001f is the next float after 1, and that single
    // step already makes the values unequal.
    EXPECT_FALSE(PropertyValuesEqual(1.0f, 1.0000001f));
    // The same number held as int and as unsigned int is unequal, because the alternative is part
    // of the value.
    EXPECT_FALSE(PropertyValuesEqual(PropertyValue(1), PropertyValue(1u)));
}

TEST(PropertyValueXml, EveryAlternativeReadsBackEqual)
{
    QDomDocument document;
    for (const PropertyValue& value : OneOfEach()) {
        QDomElement element = document.createElement(QStringLiteral("Value"));
        PropertyValueXml::Write(document, element, value);
        // Through text, as a file would carry it.
        QDomDocument reread;
        // Gives the element a parent so that the lambda below can fetch it with
        // firstChildElement() and save just that element, without the Root tag.
        QDomElement root = document.createElement(QStringLiteral("Root"));
        root.appendChild(element);
        ASSERT_TRUE(reread.setContent(QStringLiteral("<R>%1</R>").arg([&] {
            QString s;
            QTextStream t(&s);
            root.firstChildElement().save(t, 0);
            return s;
        }())));
        // The reparsed document has R as its root, so the value is R's first child element.
        const PropertyValue back = PropertyValueXml::Read(reread.documentElement().firstChildElement());
        EXPECT_TRUE(PropertyValuesEqual(back, value)) << value.which();
        // The tolerant comparison above could hide digits lost in writing a point, so operator==
        // is checked as well.
        EXPECT_TRUE(back == value) << "exact after the round trip: " << value.which();
    }
}

TEST(PropertyValueXml, EveryAlternativeReadsBackExactlyThroughTheTree)
{
    // Here the value is the root element itself, and a second document parses the serialized text,
    // so nothing can be carried over from the first one in memory.
    for (const PropertyValue& value : OneOfEach()) {
        XmlDocument document;
        XmlNode element = document.AppendRootElementNode(QStringLiteral("Value"));
        PropertyValueXml::Write(element, value);
        XmlDocument reread;
        ASSERT_TRUE(reread.Read(document.ToXmlString()));
        EXPECT_TRUE(PropertyValueXml::Read(reread.RootElementNode()) == value) << value.which();
    }
}

// The cases sit on either side of the limits. 999999936 is the last float below 1e9 and has nine
// digits, while 1e9 needs ten; 99999999999999984 is the last double below 1e17 and has seventeen
// digits, while 1e17 needs eighteen.
TEST(PropertyValueXml, NumbersAreWrittenAsTheGeneralNumberWriterWritesThem)
{
    // Whole numbers take a shorter road; each text must stay the one the general writer gives,
    // at the edges of that road too (as many digits as asked for, one more, zero of both signs).
    const double cases[] = {0.0,
                            -0.0,
                            1,
                            -1,
                            100,
                            -250,
                            16777216,
                            123456792,
                            999999936,
                            1e9,
                            -1e9,
                            99999999999999984.0,
                            1e17,
                            -1e17,
                            1e18,
                            9007199254740993.0,
                            0.5,
                            -2.5,
                            1e-7,
                            1.0 / 3,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    // Compares the two texts by their returned lengths, so neither buffer has to be
    // null-terminated. Comparing text also lets NaN match itself, which comparing the numbers
    // would not.
    const auto check = [](double value, int digits) {
        char expected[NumberText::Room];
        char written[NumberText::Room];
        const int expectedLength = NumberText::WriteSignificant(value, digits, expected);
        const int writtenLength = PropertyValueXml::WriteNumber(value, digits, written);
        return std::string(written, static_cast<std::size_t>(writtenLength))
            == std::string(expected, static_cast<std::size_t>(expectedLength));
    };
    for (const double value : cases) {
        for (const int digits : {1, 6, 9, 17}) {
            EXPECT_TRUE(check(value, digits)) << value << " with " << digits << " digits";
            // Values that come from float properties carry float rounding: 1.0 / 3 becomes
            // 0.3333333432674408, which has different digits to write than the double.
            const double single = static_cast<double>(static_cast<float>(value));
            EXPECT_TRUE(check(single, digits)) << single << " as a float with " << digits << " digits";
        }
    }
    // Every power of ten and its neighbours, for the digit counts the values use.
    for (int exponent = 0; exponent <= 18; ++exponent) {
        // For exponent 9, power - 1 is 999999999 and fits nine digits, while power does not. From
        // exponent 16 up, adding or subtracting 1 is lost in double rounding, so the neighbours
        // repeat the power itself.
        const double power = std::pow(10.0, exponent);
        for (const double value : {power - 1, power, power + 1, -power + 1, -power})
            for (const int digits : {9, 17})
                EXPECT_TRUE(check(value, digits)) << value << " with " << digits << " digits";
    }
    // A value's text goes through the same writer.
    EXPECT_EQ(PropertyValueXml::ToText(QvPoint<3, float>{100.0f, -0.0f, 1e9f}), QStringLiteral("100 0 1e+09"));
    // Eighteen digits exceed the seventeen used for doubles, hence the exponent form; the next
    // value has exactly seventeen and stays plain.
    EXPECT_EQ(PropertyValueXml::ToText(1e17), QStringLiteral("1e+17"));
    EXPECT_EQ(PropertyValueXml::ToText(99999999999999984.0), QStringLiteral("99999999999999984"));
}

/// The value read from an element of that type holding `text`, through the XML tree.
PropertyValue ReadThroughTree(int type, const char* text)
{
    XmlDocument document;
    // The text goes in unescaped so that character references reach the XML parser. It is
    // substituted last, so a percent sign in it could not be taken for a placeholder.
    const QString xml = QStringLiteral("<Value Type=\"%1\">%2</Value>").arg(type).arg(QString::fromUtf8(text));
    if (!document.Read(xml))
        throw std::runtime_error("not XML");
    // A parse failure above throws the same exception type as a refused value; callers tell them
    // apart by the message.
    return PropertyValueXml::Read(document.RootElementNode());
}

TEST(PropertyValueXml, NumbersAreReadBetweenRunsOfSpaces)
{
    struct Row {
        int type;
        const char* text;
        PropertyValue expected;
    };
    const Row rows[] = {
        {PropertyValueType_Float, "  0.25 ", PropertyValue(0.25f)},
        {PropertyValueType_Float, "0.1", PropertyValue(0.1f)},
        {PropertyValueType_Double, "-2e3", PropertyValue(-2000.0)},
        {PropertyValueType_Double, "0.30000000000000004", PropertyValue(0.30000000000000004)},
        {PropertyValueType_Point3, "1   2 3", PropertyValue(QvPoint<3, float>{1.0f, 2.0f, 3.0f})},
        {PropertyValueType_Point3, " -1.5 0 1e-3  ", PropertyValue(QvPoint<3, float>{-1.5f, 0.0f, 1e-3f})},
        {PropertyValueType_Point3, "+1 2.5E+1 .5", PropertyValue(QvPoint<3, float>{1.0f, 25.0f, 0.5f})},
        {PropertyValueType_Scale3D, "100 50.5 -25.125", PropertyValue(Scale3D(100.0, 50.5, -25.125))},
        {PropertyValueType_Color, "0.2 0.4 0.6 0.8", PropertyValue(KespColor(0.2f, 0.4f, 0.6f, 0.8f, false))},
        {PropertyValueType_Vector2, "&#49; 2", PropertyValue(QvVector<2, float>{1.0f, 2.0f})},
    };
    for (const Row& row : rows) {
        // "&#49;" becomes the digit 1 only when an XML parser resolves it, so rows with a
        // reference are checked through the tree alone.
        if (!std::strchr(row.text, '&')) {
            EXPECT_TRUE(PropertyValueXml::FromText(row.type, QString::fromLatin1(row.text)) == row.expected)
                << row.text;
        }
        EXPECT_TRUE(ReadThroughTree(row.type, row.text) == row.expected) << "through the tree: " << row.text;
    }
    // A word short or over, or one that is no number, is refused whatever the spacing, as text
    // and through the tree alike.
    for (const char* text : {"1  2", "1 2 3 4", " 1 2 x ", "1 2 3e", "1 2 --3", "1 2 1e999"}) {
        for (bool tree : {false, true}) {
            try {
                if (tree)
                    ReadThroughTree(PropertyValueType_Point3, text);
                else
                    PropertyValueXml::FromText(PropertyValueType_Point3, QString::fromLatin1(text));
                // Reached only when nothing was thrown. The failure is non-fatal, so the remaining
                // texts are still tried.
                ADD_FAILURE() << text << (tree ? " through the tree" : "");
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("Invalid property value"), std::string::npos) << text;
            }
        }
    }
}

TEST(PropertyValueXml, PlainNumbersReadExactlyAsTheGeneralDecimalReadingTakesThem)
{
    // Whole numbers take a shorter road up to 15 digits; each must give the very double (sign of
    // zero included) that the general decimal reading gives.
    const char* words[] = {"0",
                           "-0",
                           "007",
                           "-007",
                           "1",
                           "-250",
                           "999999999999999",
                           "-999999999999999",
                           "9007199254740993",
                           "1234567890123456789",
                           "0.5",
                           "-0.0",
                           "1e3",
                           "123456789012345e-3"};
    for (const char* word : words) {
        SCOPED_TRACE(word);
        double expected = 0;
        std::from_chars(word, word + std::strlen(word), expected, std::chars_format::general);
        // Starts at 1, a value "0" must overwrite, so an output left untouched cannot pass.
        double got = 1;
        ASSERT_TRUE(PropertyValueXml::ReadPlainNumbers(word, 1, &got));
        // Compares bytes because 0.0 == -0.0 is true and would hide a lost sign for "-0".
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " " << expected;
        // The same word three times with uneven spacing, such as "007  007 007", checks that words
        // are split properly and each one is converted on its own.
        const std::string three = std::string(word) + "  " + word + " " + word;
        double numbers[3] = {1, 1, 1};
        ASSERT_TRUE(PropertyValueXml::ReadPlainNumbers(three.c_str(), 3, numbers));
        for (const double n : numbers)
            EXPECT_EQ(std::memcmp(&n, &expected, sizeof n), 0) << n;
    }
    // Counts and words that do not fit are left to the general reading.
    double numbers[3];
    // False does not mean the text is invalid: a leading plus sign is turned down here, yet
    // FromText accepts "+1 2.5E+1 .5" for a point.
    for (const char* text : {"", "1 2", "1 2 3 4", "+1 2 3", "1 2 x", "1 2 3."})
        EXPECT_FALSE(PropertyValueXml::ReadPlainNumbers(text, 3, numbers)) << text;
}

TEST(PropertyValueXml, BadTextIsRefused)
{
    struct Row {
        int type;
        const char* text;
    };
    // Covers wrong words, wrong counts and numbers out of range: 99999999999 is beyond a 32-bit
    // int. The last two rows use types just outside the valid indices 0 to 15.
    const Row rows[] = {
        {PropertyValueType_Int, "x"},
        {PropertyValueType_Int, "99999999999"},
        {PropertyValueType_UnsignedInt, "-1"},
        {PropertyValueType_Float, "1 2"},
        {PropertyValueType_Bool, "yes"},
        {PropertyValueType_Point3, "1 2"},
        {PropertyValueType_ID, "not-an-id"},
        {PropertyValueType_Matrix, "1 2 3"},
        {PropertyValueType_Color, "1 1 1 nan?"},
        {16, "0"},
        {-1, "0"},
    };
    for (const Row& row : rows) {
        try {
            PropertyValueXml::FromText(row.type, QString::fromLatin1(row.text));
            // Without this, text that was accepted by mistake would let the test pass silently.
            ADD_FAILURE() << row.type << " " << row.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Invalid property value"), std::string::npos);
        }
    }
}
