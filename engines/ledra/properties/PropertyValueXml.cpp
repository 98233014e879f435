/*
 * Turns property values into XML and back, on DOM elements, on pugixml nodes and, for writing, on
 * a sink. A value becomes a "Type" attribute holding its alternative index, a "CustomType"
 * attribute for custom values, and a text child. ToText and FromText define the text form that the
 * three routes share; the pugixml and sink routes add shortcuts that skip the QString for numbers
 * and similar plain values. On reading, a shortcut that does not recognise its text gives way to
 * FromText, which accepts more spellings and throws std::runtime_error on bad content.
 */
#include "engines/ledra/properties/PropertyValueXml.h"

#include "engines/ledra/xml/NumberText.h"
#include "engines/ledra/xml/XmlName.h"
#include "engines/ledra/xml/XmlSink.h"
#include "engines/ledra/xml/XmlText.h"

#include <QDomDocument>
#include <QDomText>
#include <QStringList>
#include <QStringRef>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kesp::ledra {

namespace {

using qvtl::matl::QvMatrix;
using qvtl::matl::QvPoint;
using qvtl::matl::QvVector;

// Being noreturn, it may end a branch of a function that has to return a value, as FromText does
// in several cases.
[[noreturn]] void Fail(const QString& detail)
{
    throw std::runtime_error(std::string("Invalid property value: ") + detail.toStdString());
}

// The numbers of one value, written side by side with a space between into one buffer and
// made a string once.
class Words {
public:
    // 17 significant digits are enough to bring any finite double back unchanged, and 9 are enough
    // for a float, even though the float is widened to double before it is written.
    Words& operator<<(double x) { return Add(x, 17); }
    Words& operator<<(float x) { return Add(static_cast<double>(x), 9); }
    QString Text() const { return QString::fromLatin1(m_text, m_length); }
    const char* Data() const { return m_text; }
    int Size() const { return m_length; }
    /// The text with a null byte after it (the buffer has room for it).
    const char* Terminated()
    {
        // m_length stays as it is, so Data and Size go on describing the text without the null
        // byte.
        m_text[m_length] = 0;
        return m_text;
    }

private:
    Words& Add(double x, int digits)
    {
        // The separator goes before every number but the first, so 1 and 2.5 give "1 2.5" with no
        // space at the end. Sixteen numbers need fifteen separators, which leaves the byte
        // Terminated writes to.
        if (m_length > 0)
            m_text[m_length++] = ' ';
        m_length += PropertyValueXml::WriteNumber(x, digits, m_text + m_length);
        return *this;
    }

    // Room for the sixteen numbers of a matrix.
    char m_text[16 * (NumberText::Room + 1)];
    int m_length = 0;
};

/// The numbers of a value made of numbers, written into one buffer; other values give nothing.
class NumberWords : public boost::static_visitor<void> {
public:
    void operator()(float x) { m_words << x; }
    void operator()(double x) { m_words << x; }
    void operator()(const Scale3D& s) { m_words << s.x << s.y << s.z; }
    void operator()(const Orientation3D& o) { m_words << o.x << o.y << o.z; }
    // R, G and B are asked for with false, and FromNumbers builds the colour with false as well.
    // The two must agree, or a colour would change between saving and loading.
    void operator()(const KespColor& c) { m_words << c.R(false) << c.G(false) << c.B(false) << c.A(); }
    void operator()(const QvPoint<2, float>& p) { m_words << p.x << p.y; }
    void operator()(const QvPoint<3, float>& p) { m_words << p.x << p.y << p.z; }
    void operator()(const QvVector<2, float>& p) { m_words << p.x << p.y; }
    void operator()(const QvVector<3, float>& p) { m_words << p.x << p.y << p.z; }
    void operator()(const QvMatrix<4, 4, float>& m)
    {
        for (int i = 0; i < 16; ++i)
            m_words << m[i];
    }
    // Also catches int, unsigned int and bool: as an exact match it beats a conversion to float or
    // double, which would be ambiguous between the two.
    template <typename Other>
    void operator()(const Other&)
    {
    }

    const char* Data() const { return m_words.Data(); }
    int Size() const { return m_words.Size(); }
    QString Text() const { return m_words.Text(); }
    const char* Terminated() { return m_words.Terminated(); }

private:
    Words m_words;
};

template <typename Value>
QString Join(const Value& value)
{
    NumberWords words;
    words(value);
    return words.Text();
}

class ToTextVisitor : public boost::static_visitor<QString> {
public:
    QString operator()(int x) const { return NumberText::Integer(x); }
    QString operator()(unsigned int x) const { return NumberText::Unsigned(x); }
    QString operator()(float x) const { return Join(x); }
    QString operator()(double x) const { return Join(x); }
    QString operator()(bool x) const { return x ? QStringLiteral("1") : QStringLiteral("0"); }
    QString operator()(const Scale3D& s) const { return Join(s); }
    QString operator()(const Orientation3D& o) const { return Join(o); }
    QString operator()(const KespColor& c) const { return Join(c); }
    QString operator()(const QvPoint<2, float>& p) const { return Join(p); }
    QString operator()(const QvPoint<3, float>& p) const { return Join(p); }
    QString operator()(const QvVector<2, float>& p) const { return Join(p); }
    QString operator()(const QvVector<3, float>& p) const { return Join(p); }
    QString operator()(const qvtl::QvID& id) const { return QString::fromStdString(id.ToStdString()); }
    QString operator()(const QvMatrix<4, 4, float>& m) const { return Join(m); }
    QString operator()(const std::wstring& s) const { return QString::fromStdWString(s); }
    // Only the data is text; the type name travels in the "CustomType" attribute, written and read
    // by the functions that have the element.
    QString operator()(const CustomProperty& c) const { return QString::fromStdWString(c.Data()); }
};

// Splits the text into exactly `count` numbers and fails on more, fewer or an unreadable one. With
// `integral` each word has to be a whole number in the range of long long.
std::vector<double> Numbers(const QString& text, int count, bool integral)
{
    // The words between spaces, found in place: no list of copies per value.
    QVarLengthArray<std::pair<int, int>, 16> words;
    const int length = text.size();
    const QChar* chars = text.constData();
    // Runs of spaces count as one separator and spaces at the ends are skipped: "1  25" gives the
    // words (0, 1) and (3, 2) as start and length. Only the space character separates.
    for (int at = 0; at < length;) {
        if (chars[at] == QLatin1Char(' ')) {
            ++at;
            continue;
        }
        int end = at;
        while (end < length && chars[end] != QLatin1Char(' '))
            ++end;
        words.append({at, end - at});
        at = end;
    }
    if (words.size() != count)
        Fail(QStringLiteral("expected %1 numbers in \"%2\"").arg(count).arg(text.left(64)));
    std::vector<double> numbers;
    numbers.reserve(static_cast<std::size_t>(count));
    for (const auto& [at, size] : words) {
        const QStringRef part = text.midRef(at, size);
        bool ok = false;
        const double x = integral ? static_cast<double>(part.toLongLong(&ok)) : part.toDouble(&ok);
        if (!ok)
            Fail(QStringLiteral("\"%1\" is not a number").arg(part.left(64)));
        numbers.push_back(x);
    }
    return numbers;
}

float F(double x) { return static_cast<float>(x); }

/// How many numbers a value of that type is written as; 0 for the other types.
int NumberCount(int type)
{
    // Callers also use the count as a test for "made of numbers", and Read keeps a buffer of
    // sixteen doubles for it, so a larger count would need a larger buffer there.
    switch (type) {
    case PropertyValueType_Float:
    case PropertyValueType_Double: return 1;
    case PropertyValueType_Point2:
    case PropertyValueType_Vector2: return 2;
    case PropertyValueType_Scale3D:
    case PropertyValueType_Orientation3D:
    case PropertyValueType_Point3:
    case PropertyValueType_Vector3: return 3;
    case PropertyValueType_Color: return 4;
    case PropertyValueType_Matrix: return 16;
    default: return 0;
    }
}

/// The value of a type of `NumberCount` numbers from them.
PropertyValue FromNumbers(int type, const double* n)
{
    switch (type) {
    case PropertyValueType_Float: return F(n[0]);
    case PropertyValueType_Double: return n[0];
    // Scale3D gets the doubles as read, while the types built through F are narrowed to float.
    case PropertyValueType_Scale3D: return Scale3D(n[0], n[1], n[2]);
    case PropertyValueType_Orientation3D: return Orientation3D(F(n[0]), F(n[1]), F(n[2]));
    case PropertyValueType_Color: return KespColor(F(n[0]), F(n[1]), F(n[2]), F(n[3]), false);
    case PropertyValueType_Point2: return QvPoint<2, float>{F(n[0]), F(n[1])};
    case PropertyValueType_Point3: return QvPoint<3, float>{F(n[0]), F(n[1]), F(n[2])};
    case PropertyValueType_Vector2: return QvVector<2, float>{F(n[0]), F(n[1])};
    case PropertyValueType_Vector3: return QvVector<3, float>{F(n[0]), F(n[1]), F(n[2])};
    // Stands for the matrix, the one remaining type with a count. A type newly given a count in
    // NumberCount needs its own case here, or sixteen elements would be read from a shorter array.
    default: {
        float elements[16];
        for (int i = 0; i < 16; ++i)
            elements[i] = F(n[i]);
        return QvMatrix<4, 4, float>(elements);
    }
    }
}

} // namespace

int PropertyValueXml::WriteNumber(double value, int digits, char* out)
{
    // Most numbers are whole and have no more digits than asked for: their text is their digits
    // as they stand (the plain form, nothing rounded). Zero of either sign is "0" either way.
    constexpr double kTenToThe[] = {1,   1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                    1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
    // The digits test also keeps the index inside the table. With 9 digits 123456789 passes but
    // 1000000000 does not; infinities and NaN fail the comparison and go on to WriteSignificant.
    // Anything that passes is below 1e17 and fits a long long.
    if (digits >= 1 && digits <= 17 && std::fabs(value) < kTenToThe[digits] && value == std::trunc(value)) {
        // No null byte is written: the returned length is the only mark of where the text ends.
        const char* end = std::to_chars(out, out + NumberText::Room, static_cast<long long>(value)).ptr;
        return static_cast<int>(end - out);
    }
    return NumberText::WriteSignificant(value, digits, out);
}

// Never throws: false means that the text is not `count` plain numbers, and the caller then reads
// it another way. On false, `out` may already hold some of the numbers and must not be used.
bool PropertyValueXml::ReadPlainNumbers(const char* text, int count, double* out)
{
    int read = 0;
    for (const char* p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        // Checked before anything is stored, since `out` has room for `count` numbers only.
        if (read == count)
            return false;
        // Whole numbers of up to 15 digits (most of what is written) are exact as they stand:
        // they are read in the pass that finds their end.
        {
            const bool negative = *p == '-';
            const char* first = negative ? p + 1 : p;
            const char* d = first;
            std::uint64_t whole = 0;
            // Stopping at 16 digits keeps `whole` from overflowing on a long run and still shows
            // that there were more than 15.
            while (*d >= '0' && *d <= '9' && d - first < 16) {
                whole = whole * 10 + static_cast<std::uint64_t>(*d - '0');
                ++d;
            }
            // For "-12 3" the first word ends at the space with whole = 12 and stores -12. "1.5"
            // stops at the point, so it fails here and is read again from its start below. Numbers
            // of 15 digits lie below 2^53, so the conversion to double is exact.
            if (d > first && d - first <= 15 && (*d == ' ' || *d == 0)) {
                const double magnitude = static_cast<double>(whole);
                // The sign is applied to the double, so "-0" gives negative zero, which an integer
                // could not hold.
                out[read++] = negative ? -magnitude : magnitude;
                p = d;
                continue;
            }
        }
        const char* end = p;
        while (*end && *end != ' ')
            ++end;
        if (!NumberText::IsPlainDecimal(p, end))
            return false;
        // from_chars ignores the locale, so the point is the decimal sign on every system. The
        // word must be used up to its end; a partly read one is refused.
        const auto [stop, error] = std::from_chars(p, end, out[read], std::chars_format::general);
        if (error != std::errc() || stop != end)
            return false;
        ++read;
        p = end;
    }
    return read == count;
}

QString PropertyValueXml::ToText(const PropertyValue& value) { return boost::apply_visitor(ToTextVisitor(), value); }

// The type usually comes straight from a file, so an index outside the enumeration has to end in
// an exception, not in a default value.
PropertyValue PropertyValueXml::FromText(int type, const QString& text)
{
    if (const int count = NumberCount(type))
        return FromNumbers(type, Numbers(text, count, false).data());
    switch (type) {
    case PropertyValueType_Int: {
        bool ok = false;
        const int x = text.trimmed().toInt(&ok);
        if (!ok)
            Fail(QStringLiteral("\"%1\" is not an integer").arg(text.left(64)));
        return x;
    }
    case PropertyValueType_UnsignedInt: {
        bool ok = false;
        const unsigned int x = text.trimmed().toUInt(&ok);
        if (!ok)
            Fail(QStringLiteral("\"%1\" is not an unsigned integer").arg(text.left(64)));
        return x;
    }
    case PropertyValueType_Bool: {
        const QString t = text.trimmed();
        if (t == QLatin1String("1") || t == QLatin1String("true"))
            return true;
        if (t == QLatin1String("0") || t == QLatin1String("false"))
            return false;
        Fail(QStringLiteral("\"%1\" is not a truth value").arg(t.left(64)));
    }
    case PropertyValueType_ID: {
        const std::string t = text.trimmed().toStdString();
        try {
            // The constructor's own std::runtime_error is replaced by one that quotes the text, so
            // that bad identifiers are reported like other bad values.
            return qvtl::QvID(t.c_str());
        } catch (const std::runtime_error&) {
            Fail(QStringLiteral("\"%1\" is not an identifier").arg(text.left(64)));
        }
    }
    // Not trimmed, unlike the cases above: spaces at the ends belong to the string.
    case PropertyValueType_String: return text.toStdWString();
    // The type name is left empty because the text does not hold it; both Read functions set it
    // afterwards.
    case PropertyValueType_Custom: return CustomProperty(std::wstring(), text.toStdWString());
    default: Fail(QStringLiteral("unknown value type %1").arg(type));
    }
}

// Attributes are replaced but the text node is appended, so the element should have no text yet:
// Read takes all of its text together.
void PropertyValueXml::Write(QDomDocument& document, QDomElement& element, const PropertyValue& value)
{
    element.setAttribute(QStringLiteral("Type"), value.which());
    if (value.which() == PropertyValueType_Custom)
        element.setAttribute(QStringLiteral("CustomType"),
                             QString::fromStdWString(boost::get<CustomProperty>(value).TypeName()));
    element.appendChild(document.createTextNode(ToText(value)));
}

PropertyValue PropertyValueXml::Read(const QDomElement& element)
{
    // A missing attribute reads as an empty string, which is no integer, so it is reported just
    // like a malformed one.
    bool ok = false;
    const int type = element.attribute(QStringLiteral("Type")).toInt(&ok);
    if (!ok)
        Fail(QStringLiteral("element \"%1\" has no value type").arg(element.tagName()));
    PropertyValue value = FromText(type, element.text());
    if (type == PropertyValueType_Custom)
        boost::get<CustomProperty>(value).SetTypeName(element.attribute(QStringLiteral("CustomType")).toStdWString());
    return value;
}

namespace {

/// Sets the attribute, replacing one of the name the element already has.
void SetAttribute(pugi::xml_node element, const char* name, const char* value, std::size_t size)
{
    // A new element has no attributes to look through.
    pugi::xml_attribute attribute = element.first_attribute() ? element.attribute(name) : pugi::xml_attribute();
    // An empty handle stands for "not found" in both cases above, the element without attributes
    // and the one lacking this name.
    if (!attribute)
        attribute = element.append_attribute(name);
    attribute.set_value(value, size);
}

} // namespace

void PropertyValueXml::Write(XmlNode& element, const PropertyValue& value) { Write(element.PugiNode(), value); }

void PropertyValueXml::Write(pugi::xml_node element, const PropertyValue& value)
{
    // An empty handle has nowhere to put the value, so the call does nothing.
    if (!element)
        return;
    // Eleven characters hold any 32-bit int with its sign, and the twelfth is for the null byte,
    // which to_chars does not write.
    char type[12];
    *std::to_chars(type, type + sizeof type - 1, value.which()).ptr = 0;
    SetAttribute(element, "Type", type, std::strlen(type));
    if (value.which() == PropertyValueType_Custom) {
        const QByteArray name = QString::fromStdWString(boost::get<CustomProperty>(value).TypeName()).toUtf8();
        SetAttribute(element, "CustomType", name.constData(), static_cast<std::size_t>(name.size()));
    }
    // Always a text child, even an empty one: saved files hold "<Static ...></Static>" for an empty text.
    pugi::xml_node text = element.append_child(pugi::node_pcdata);
    if (const int count = NumberCount(value.which())) {
        // Numbers are plain ASCII: written from their buffer without a string between.
        NumberWords words;
        boost::apply_visitor(words, value);
        text.set_value(words.Data(), static_cast<std::size_t>(words.Size()));
        return;
    }
    const QByteArray utf8 = ToText(value).toUtf8();
    text.set_value(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

void PropertyValueXml::Write(XmlSink& sink, const PropertyValue& value)
{
    const int type = value.which();
    // Serves the type first and then an int or unsigned value, so it is overwritten once the
    // attribute has been handed to the sink. Ten digits and a sign fit easily.
    char text[24];
    *std::to_chars(text, text + sizeof text - 1, type).ptr = 0;
    sink.Attribute("Type", text);
    if (type == PropertyValueType_Custom) {
        const QByteArray name = QString::fromStdWString(boost::get<CustomProperty>(value).TypeName()).toUtf8();
        sink.Attribute("CustomType", name.constData());
    }
    // Always a text child, as on the tree. Numbers, whole numbers and truths are plain ASCII.
    if (NumberCount(type)) {
        NumberWords words;
        boost::apply_visitor(words, value);
        sink.Text(words.Terminated());
        return;
    }
    // The pointer form of boost::get gives null for another alternative where the reference form
    // would throw, so the tests can follow one another.
    if (const int* whole = boost::get<int>(&value)) {
        *std::to_chars(text, text + sizeof text - 1, static_cast<long long>(*whole)).ptr = 0;
        sink.Text(text);
        return;
    }
    if (const unsigned* whole = boost::get<unsigned>(&value)) {
        *std::to_chars(text, text + sizeof text - 1, static_cast<unsigned long long>(*whole)).ptr = 0;
        sink.Text(text);
        return;
    }
    if (const bool* truth = boost::get<bool>(&value)) {
        sink.Text(*truth ? "1" : "0");
        return;
    }
    // Strings, identifiers and custom data end up here. The temporary byte array lives until the
    // whole call has returned, so the pointer stays good for its duration.
    sink.Text(ToText(value).toUtf8().constData());
}

PropertyValue PropertyValueXml::Read(const XmlNode& element) { return Read(element.PugiNode()); }

PropertyValue PropertyValueXml::Read(pugi::xml_node node)
{
    // The program writes the type as the value's first attribute (a missing one's name is empty).
    pugi::xml_attribute typeAttribute = node.first_attribute();
    if (!SameXmlName(typeAttribute.name(), "Type"))
        typeAttribute = node.attribute("Type");
    int type = 0;
    // Anything the plain reader turns down gets a second try through QString::toInt before the
    // element is refused.
    if (!XmlText::ReadPlainInt(typeAttribute.value(), type)) {
        bool ok = false;
        type = XmlText::ToQString(typeAttribute.value()).toInt(&ok);
        if (!ok)
            Fail(QStringLiteral("element \"%1\" has no value type").arg(XmlText::ToQString(node.name())));
    }
    // Integers and truth values as the program writes them are read from the tree's text.
    if (type == PropertyValueType_Int || type == PropertyValueType_Bool) {
        const char* text = XmlText::SoleText(node);
        int x = 0;
        if (text && XmlText::ReadPlainInt(text, x)) {
            if (type == PropertyValueType_Int)
                return x;
            // Only the exact texts "0" and "1" count here; "true" or "01" go on to FromText, which
            // takes the first and refuses the second. The comparison makes the result a bool:
            // returning x itself would produce the int alternative.
            if (std::strcmp(text, "0") == 0 || std::strcmp(text, "1") == 0)
                return x == 1;
        }
    }
    // So are numbers written as plain decimals.
    if (const int count = NumberCount(type)) {
        const char* text = XmlText::SoleText(node);
        double numbers[16];
        // If this fails part of the way, the numbers already stored are dropped and FromText reads
        // the text again from the start.
        if (text && ReadPlainNumbers(text, count, numbers))
            return FromNumbers(type, numbers);
    }
    // Reached by strings, identifiers, unsigned and custom values, by unknown types, and by any
    // text the shortcuts above did not take.
    PropertyValue value = FromText(type, XmlText::ElementText(node));
    if (type == PropertyValueType_Custom)
        boost::get<CustomProperty>(value).SetTypeName(
            XmlText::ToQString(node.attribute("CustomType").value()).toStdWString());
    return value;
}

} // namespace kesp::ledra
