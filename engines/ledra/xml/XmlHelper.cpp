#include "engines/ledra/xml/XmlHelper.h"

#include "engines/ledra/xml/InvalidProjectVersionException.h"
#include "engines/ledra/xml/NumberText.h"
#include "engines/ledra/xml/XmlParseException.h"
#include "engines/ledra/xml/XmlSink.h"
#include "engines/ledra/xml/XmlText.h"
#include "platform/Guid.h"

#include <QLocale>

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace kesp::ledra {

namespace {

/// The element's text as it is stored when that is plain ASCII (with `blanks` false: without
/// blanks or control characters, how every number and identifier is written), else null: such
/// text reads the same without a detour through QString. Its length goes to `length`.
const char* PlainText(const pugi::xml_node& node, bool blanks = false, std::size_t* length = nullptr)
{
    // A read element keeps its first text in itself.
    const pugi::xml_node child = node.first_child();
    const char* text = node.value();
    if (*text) {
        if (child)
            return nullptr;
    } else if (!child) {
        if (length)
            *length = 0;
        return "";
    } else if (child.next_sibling() || child.type() != pugi::node_pcdata) {
        return nullptr;
    } else {
        text = child.value();
    }
    const std::size_t size = std::strlen(text);
    // Eight bytes a step: any byte of 0x80 or above, or (without blanks) below 0x21, refuses.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + i, sizeof word);
        if ((word & kHigh) != 0 || (!blanks && ((word - 0x21 * kOnes) & ~word & kHigh) != 0))
            return nullptr;
    }
    for (; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 || (!blanks && c <= 0x20))
            return nullptr;
    }
    if (length)
        *length = size;
    return text;
}

/// True when the digits of the number before its exponent are all zero: a zero that is no
/// underflow (a value below the normal range takes the general path).
bool AllZero(const char* p, const char* end)
{
    for (; p < end && *p != 'e' && *p != 'E'; ++p)
        if (*p >= '1' && *p <= '9')
            return false;
    return true;
}

/// Reads the identifier's written form with the platform's parser, which refuses any other text
/// without throwing; the identifier's own reader then judges such text.
bool ReadIdentifier(const char* text, qvtl::QvID& id)
{
    kesp::platform::Guid guid;
    if (!kesp::platform::GuidFromString(text, guid))
        return false;
    id.Data1 = guid.Data1;
    id.Data2 = guid.Data2;
    id.Data3 = guid.Data3;
    std::memcpy(id.Data4, guid.Data4, sizeof id.Data4);
    return true;
}

/// True when `name` is plain ASCII and equals the parser's name `text` without regard to case.
bool SameAsciiName(const char* text, const QString& name)
{
    const QChar* q = name.constData();
    const int size = name.size();
    for (int i = 0; i < size; ++i) {
        const ushort u = q[i].unicode();
        const auto c = static_cast<unsigned char>(text[i]);
        if (u >= 0x80 || c == 0 || c >= 0x80)
            return false;
        const auto lower = [](unsigned v) { return v >= 'A' && v <= 'Z' ? v + ('a' - 'A') : v; };
        if (lower(u) != lower(c))
            return false;
    }
    return text[size] == 0;
}

/// A decimal integer of at most nine digits with an optional sign; false for anything else
/// (which then takes the general path).
bool ShortDecimal(const char* text, long long& value)
{
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    const char* digits = p;
    long long result = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (p - digits == 9)
            return false;
        result = result * 10 + (*p - '0');
    }
    if (*p != '\0' || p == digits)
        return false;
    value = negative ? -result : result;
    return true;
}

} // namespace

void XmlHelper::ExpectNodeName(const XmlNode& node, const QString& name)
{
    // The names the readers expect are ASCII: most are compared without a conversion.
    if (!node.IsNull() && SameAsciiName(node.PugiNode().name(), name))
        return;
    if (node.Name().compare(name, Qt::CaseInsensitive) != 0) {
        throw XmlParseException(XmlParseException::UnexpectedElement,
                                ("Expected: " + name + "\nFound: " + node.Name()).toStdString());
    }
}

void XmlHelper::ExpectNode(const XmlNode& node, const QString& name)
{
    if (node.IsNull()) {
        throw XmlParseException(XmlParseException::MissingElement,
                                name.isEmpty() ? std::string() : ("Expected: " + name).toStdString());
    }
}

XmlNode XmlHelper::RequiredChild(const XmlNode& parent, const QString& name)
{
    XmlNode child = parent.ChildNode(name);
    ExpectNode(child, name);
    return child;
}

unsigned XmlHelper::ReadVersion(const XmlNode& node, unsigned maxVersion, const QString& attributeName)
{
    if (!node.HasAttribute(attributeName)) {
        throw XmlParseException(XmlParseException::MissingAttribute, ("Expected:" + attributeName).toStdString());
    }
    bool ok = false;
    unsigned version = node.Attribute(attributeName).toUInt(&ok, 10);
    if (!ok)
        version = 0;
    if (version > maxVersion)
        throw InvalidProjectVersionException();
    return version;
}

void XmlHelper::ThrowInvalidValue(const XmlNode& element) { ThrowInvalidValue(element.PugiNode()); }

void XmlHelper::ThrowInvalidValue(const pugi::xml_node& element)
{
    const QString name = element ? XmlText::ToQString(element.name()) : QString();
    throw XmlParseException(XmlParseException::InvalidValue,
                            ("Invalid value of " + name + ": \"" + XmlText::ElementText(element) + "\"").toStdString());
}

QString XmlHelper::ReadText(const XmlNode& parent, const QString& name) { return RequiredChild(parent, name).Text(); }

std::wstring XmlHelper::ReadWString(const XmlNode& parent, const QString& name)
{
    return ToWString(RequiredChild(parent, name));
}

std::wstring XmlHelper::ToWString(const XmlNode& element) { return ToWString(element.PugiNode()); }

std::wstring XmlHelper::ToWString(const pugi::xml_node& element)
{
    std::size_t length = 0;
    if (const char* plain = PlainText(element, true, &length))
        return std::wstring(plain, plain + length);
    return XmlText::ElementText(element).toStdWString();
}

int XmlHelper::ReadInt(const XmlNode& parent, const QString& name) { return ToInt(RequiredChild(parent, name)); }

unsigned XmlHelper::ReadUInt(const XmlNode& parent, const QString& name) { return ToUInt(RequiredChild(parent, name)); }

double XmlHelper::ReadDouble(const XmlNode& parent, const QString& name)
{
    return ToDouble(RequiredChild(parent, name));
}

bool XmlHelper::ReadBool(const XmlNode& parent, const QString& name) { return ToBool(RequiredChild(parent, name)); }

qvtl::QvID XmlHelper::ReadQvID(const XmlNode& parent, const QString& name)
{
    return ToQvID(RequiredChild(parent, name));
}

int XmlHelper::ToInt(const XmlNode& element) { return ToInt(element.PugiNode()); }

int XmlHelper::ToInt(const pugi::xml_node& element)
{
    long long plain = 0;
    if (const char* text = PlainText(element); text && ShortDecimal(text, plain))
        return static_cast<int>(plain);
    bool ok = false;
    const int value = XmlText::ElementText(element).trimmed().toInt(&ok, 10);
    if (!ok)
        ThrowInvalidValue(element);
    return value;
}

unsigned XmlHelper::ToUInt(const XmlNode& element)
{
    long long plain = 0;
    if (const char* text = PlainText(element.PugiNode()); text && *text != '-' && ShortDecimal(text, plain))
        return static_cast<unsigned>(plain);
    bool ok = false;
    const unsigned value = element.Text().trimmed().toUInt(&ok, 10);
    if (!ok)
        ThrowInvalidValue(element);
    return value;
}

double XmlHelper::ToDouble(const XmlNode& element) { return ToDouble(element.PugiNode()); }

double XmlHelper::ToDouble(const pugi::xml_node& element)
{
    // A plain decimal is read straight from the parser's text (both readers round correctly);
    // anything else, and any number out of range or below the normal range, takes the general path and its errors.
    std::size_t length = 0;
    if (const char* text = PlainText(element, false, &length);
        text && NumberText::IsPlainDecimal(text, text + length)) {
        double value = 0;
        const auto [end, error] = std::from_chars(text, text + length, value);
        if (error == std::errc() && end == text + length && (std::isnormal(value) || AllZero(text, end)))
            return value;
    }
    bool ok = false;
    const double value = XmlText::ElementText(element).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        ThrowInvalidValue(element);
    return value;
}

bool XmlHelper::ToBool(const XmlNode& element) { return ToBool(element.PugiNode()); }

bool XmlHelper::ToBool(const pugi::xml_node& element)
{
    if (const char* plain = PlainText(element)) {
        if (std::strcmp(plain, "1") == 0)
            return true;
        if (std::strcmp(plain, "0") == 0)
            return false;
    }
    const QString text = XmlText::ElementText(element).trimmed();
    if (text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text == QLatin1String("0") || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    ThrowInvalidValue(element);
}

qvtl::QvID XmlHelper::ToQvID(const XmlNode& element) { return ToQvID(element.PugiNode()); }

qvtl::QvID XmlHelper::ToQvID(const pugi::xml_node& element)
{
    // An identifier as it is written is one text of hexadecimal digits and dashes, checked as it is read.
    if (const char* text = XmlText::SoleText(element)) {
        qvtl::QvID id = qvtl::QvID::Null();
        if (ReadIdentifier(text, id))
            return id;
    }
    const char* plain = PlainText(element);
    try {
        if (plain)
            return qvtl::QvID(plain);
        return qvtl::QvID(XmlText::ElementText(element).trimmed().toStdString().c_str());
    } catch (const std::runtime_error&) {
        ThrowInvalidValue(element);
    }
}

namespace {

/// Appends an element holding `size` bytes of ASCII text, which is stored as it stands (the
/// conversion a text of any characters takes would give the same bytes).
XmlNode AppendAsciiText(XmlNode& parent, const QString& name, const char* text, std::size_t size)
{
    XmlNode child = parent.AppendElementNode(name);
    if (!child.IsNull() && size > 0)
        child.PugiNode().append_child(pugi::node_pcdata).set_value(text, size);
    return child;
}

template <typename Number>
XmlNode AppendDigits(XmlNode& parent, const QString& name, Number value)
{
    char text[24];
    const char* end = std::to_chars(text, text + sizeof text, value).ptr;
    return AppendAsciiText(parent, name, text, static_cast<std::size_t>(end - text));
}

} // namespace

XmlNode XmlHelper::Append(XmlNode& parent, const QString& name, const QString& value)
{
    return parent.AppendTextElementNode(name, value);
}

XmlNode XmlHelper::Append(XmlNode& parent, const QString& name, const char* value)
{
    return parent.AppendTextElementNode(name, QString::fromUtf8(value));
}

XmlNode XmlHelper::Append(XmlNode& parent, const QString& name, const std::wstring& value)
{
    return parent.AppendTextElementNode(name, QString::fromStdWString(value));
}

XmlNode XmlHelper::Append(XmlNode& parent, const QString& name, int value)
{
    return AppendDigits(parent, name, static_cast<long long>(value));
}

XmlNode XmlHelper::Append(XmlNode& parent, const QString& name, unsigned value)
{
    return AppendDigits(parent, name, static_cast<unsigned long long>(value));
}

XmlNode XmlHelper::Append(XmlNode& parent, const QString& name, double value)
{
    return parent.AppendTextElementNode(name, DoubleText(value));
}

XmlNode XmlHelper::Append(XmlNode& parent, const QString& name, bool value)
{
    return AppendAsciiText(parent, name, value ? "1" : "0", 1);
}

XmlNode XmlHelper::Append(XmlNode& parent, const QString& name, const qvtl::QvID& value)
{
    const std::string text = value.ToStdString();
    return AppendAsciiText(parent, name, text.data(), text.size());
}

void XmlHelper::Append(XmlSink& sink, const char* name, const QString& value)
{
    sink.Start(name);
    // Any text makes a text child, even one that has no UTF-8 form, as in the tree.
    if (!value.isEmpty()) {
        std::string utf8;
        XmlText::AppendUtf8(value, utf8);
        sink.Text(utf8.c_str());
    }
    sink.End();
}

void XmlHelper::Append(XmlSink& sink, const char* name, const char* value)
{
    Append(sink, name, QString::fromUtf8(value));
}

void XmlHelper::Append(XmlSink& sink, const char* name, const std::wstring& value)
{
    // Plain ASCII is its own UTF-8.
    bool ascii = true;
    for (const wchar_t c : value)
        ascii = ascii && c > 0 && c < 0x80;
    if (!ascii) {
        Append(sink, name, QString::fromStdWString(value));
        return;
    }
    const std::string text(value.begin(), value.end());
    sink.TextElement(name, text.c_str());
}

void XmlHelper::Append(XmlSink& sink, const char* name, int value)
{
    char text[24];
    *std::to_chars(text, text + sizeof text - 1, static_cast<long long>(value)).ptr = 0;
    sink.TextElement(name, text);
}

void XmlHelper::Append(XmlSink& sink, const char* name, unsigned value)
{
    char text[24];
    *std::to_chars(text, text + sizeof text - 1, static_cast<unsigned long long>(value)).ptr = 0;
    sink.TextElement(name, text);
}

void XmlHelper::Append(XmlSink& sink, const char* name, double value) { Append(sink, name, DoubleText(value)); }

void XmlHelper::Append(XmlSink& sink, const char* name, bool value) { sink.TextElement(name, value ? "1" : "0"); }

void XmlHelper::Append(XmlSink& sink, const char* name, const qvtl::QvID& value)
{
    // The identifier's text form, as `QvID::ToStdString` writes it, on the stack.
    kesp::platform::Guid guid;
    guid.Data1 = value.Data1;
    guid.Data2 = value.Data2;
    guid.Data3 = value.Data3;
    std::memcpy(guid.Data4, value.Data4, sizeof guid.Data4);
    char text[37];
    kesp::platform::GuidToChars(guid, text);
    text[36] = 0;
    sink.TextElement(name, text);
}

QString XmlHelper::DoubleText(double value) { return NumberText::Shortest(value); }

QString XmlHelper::QvIDText(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

} // namespace kesp::ledra
