/*
 * Indexes an element's children in one pass so that many fields can be read without walking the
 * siblings again for each. Gather records the names in document order and sets a bit per name in a
 * 256-bit filter; Find uses that filter to rule out absent names and resumes after the last match
 * when it can. The static helpers turn a found node into a value, or an empty node into the
 * default. Find updates its position and passed names although it is const, so one object must not
 * be used by two threads at once.
 */
#include "engines/ledra/assets/XmlFields.h"

#include "engines/ledra/xml/ValueXml.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlText.h"

#include <cmath>
#include <cstring>

namespace kesp::ledra {

namespace {

/// The filter bit of a name, from its length and three of its bytes (taken in line by the look-ups).
inline unsigned NameBit(const char* name, std::size_t length)
{
    // An empty name has no last byte to index.
    if (length == 0)
        return 0;
    const auto first = static_cast<unsigned char>(name[0]);
    const auto last = static_cast<unsigned char>(name[length - 1]);
    const auto middle = static_cast<unsigned char>(name[length / 2]);
    // For "X" (byte 88) this is 37 + 616 + 264 + 88 = 1005, and 1005 & 255 = 237. Different names
    // may share a bit, so a set bit proves nothing.
    return (static_cast<unsigned>(length) * 37u + first * 7u + middle * 3u + last) & 255u;
}

} // namespace

XmlFields::XmlFields(const XmlNode& element)
    : m_element(element)
{
    Gather(element.PugiNode());
}

// Leaves m_element unset, so NodeOf and ChildNamed return an empty node for an object built this
// way; the pugi look-ups still work.
XmlFields::XmlFields(const pugi::xml_node& element) { Gather(element); }

void XmlFields::Gather(const pugi::xml_node& element)
{
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const char* name = child.name();
        const std::size_t length = std::strlen(name);
        const unsigned bit = NameBit(name, length);
        // The upper two bits pick one of four 64-bit words, the lower six the bit in it: 237 is
        // bit 45 of word 3.
        m_all[bit >> 6] |= std::uint64_t(1) << (bit & 63);
        // The name pointer refers to the document's own text, so the document must stay alive and
        // unchanged while the fields are used.
        const Field field{name, length, child.internal_object()};
        // The first kInline fields need no allocation; later ones go to the vector, and the order
        // stays that of the document.
        if (m_count < kInline)
            m_inline[m_count] = field;
        else
            m_more.push_back(field);
        ++m_count;
    }
}

unsigned XmlFields::FilterBit(const char* name, std::size_t length) { return NameBit(name, length); }

pugi::xml_node XmlFields::Find(const char* name, std::size_t length) const
{
    const unsigned bit = NameBit(name, length);
    const std::uint64_t mask = std::uint64_t(1) << (bit & 63);
    // A clear bit proves that no child has the name, so an absent optional field costs no search.
    if ((m_all[bit >> 6] & mask) == 0)
        return pugi::xml_node();
    // A name that may be among the fields passed is looked for from the first, so that the
    // first child of the name is found; any other from where the last look-up stopped.
    const std::size_t start = (m_passed[bit >> 6] & mask) != 0 ? 0 : m_next;
    for (std::size_t i = start; i < m_count; ++i) {
        const Field& field = At(i);
        if (field.length != length || std::memcmp(field.name, name, length) != 0)
            continue;
        // Marks every field up to the match as passed, including those skipped over. With children
        // A, B, C, finding C first marks A and B too, so a later look-up of A starts from 0. A
        // match before m_next leaves the position as it is.
        for (; m_next <= i; ++m_next) {
            const Field& passed = At(m_next);
            const unsigned passedBit = NameBit(passed.name, passed.length);
            m_passed[passedBit >> 6] |= std::uint64_t(1) << (passedBit & 63);
        }
        return pugi::xml_node(field.node);
    }
    return pugi::xml_node();
}

XmlNode XmlFields::ChildNamed(const char* name) const { return NodeOf(Find(name, std::strlen(name))); }

pugi::xml_node XmlFields::RequiredChild(const char* name, std::size_t length) const
{
    const pugi::xml_node node = Find(name, length);
    // The name is turned into a QString only when the child is missing.
    if (!node)
        XmlHelper::ExpectNode(XmlNode(), QString::fromLatin1(name, static_cast<int>(length)));
    return node;
}

XmlNode XmlFields::NodeOf(const pugi::xml_node& found) const
{
    // The child found is one of the element's: its node shares the element's document.
    return found && !m_element.IsNull() ? m_element.Wrap(found) : XmlNode();
}

qvtl::QvID XmlFields::ToQvID(const pugi::xml_node& node) { return XmlHelper::ToQvID(node); }

std::wstring XmlFields::ToWString(const pugi::xml_node& node) { return XmlHelper::ToWString(node); }

int XmlFields::ToInt(const pugi::xml_node& node) { return XmlHelper::ToInt(node); }

double XmlFields::ToDouble(const pugi::xml_node& node) { return XmlHelper::ToDouble(node); }

bool XmlFields::ToBool(const pugi::xml_node& node) { return XmlHelper::ToBool(node); }

std::wstring XmlFields::OptionalText(const pugi::xml_node& node)
{
    return !node ? std::wstring() : XmlHelper::ToWString(node);
}

int XmlFields::OptionalInt(const pugi::xml_node& node, int defaultValue)
{
    return !node ? defaultValue : XmlHelper::ToInt(node);
}

int XmlFields::OptionalInt(const pugi::xml_node& node, int defaultValue, int minimum, int maximum)
{
    if (!node)
        return defaultValue;
    const int value = XmlHelper::ToInt(node);
    // Both bounds are allowed values.
    if (value < minimum || value > maximum)
        XmlHelper::ThrowInvalidValue(node);
    return value;
}

bool XmlFields::OptionalBool(const pugi::xml_node& node, bool defaultValue)
{
    return !node ? defaultValue : XmlHelper::ToBool(node);
}

double XmlFields::OptionalDouble(const pugi::xml_node& node, double defaultValue)
{
    return !node ? defaultValue : XmlHelper::ToDouble(node);
}

float XmlFields::OptionalFloat(const pugi::xml_node& node, float defaultValue)
{
    if (!node)
        return defaultValue;
    const double value = XmlHelper::ToDouble(node);
    // Checked after narrowing: 1e39 is finite as a double but becomes infinity as a float, and is
    // rejected.
    if (!std::isfinite(static_cast<float>(value)))
        XmlHelper::ThrowInvalidValue(node);
    return static_cast<float>(value);
}

std::uint64_t XmlFields::OptionalUInt64(const pugi::xml_node& node, std::uint64_t defaultValue)
{
    if (!node)
        return defaultValue;
    bool ok = false;
    // The conversion fails for empty text, a minus sign or a number above 18446744073709551615,
    // and `ok` is what tells such a failure from a real 0.
    const qulonglong value = XmlText::ElementText(node).trimmed().toULongLong(&ok);
    if (!ok)
        XmlHelper::ThrowInvalidValue(node);
    return static_cast<std::uint64_t>(value);
}

KespColor XmlFields::OptionalColor(const XmlNode& node, const KespColor& defaultValue)
{
    return OptionalColor(node.PugiNode(), defaultValue);
}

KespColor XmlFields::OptionalColor(const pugi::xml_node& node, const KespColor& defaultValue)
{
    return !node ? defaultValue : ValueXml::ReadColor(node);
}

KespColor XmlFields::ReadColorOf(const pugi::xml_node& node) { return ValueXml::ReadColor(node); }

qvtl::matl::QvPoint3_32f XmlFields::OptionalPoint3(const pugi::xml_node& node,
                                                   const qvtl::matl::QvPoint3_32f& defaultValue)
{
    if (!node)
        return defaultValue;
    // The default stands in only for the whole point. With only X present, Y and Z become 0,
    // whatever the default holds.
    const XmlFields point(node);
    return {point.FloatOr("X", 0.0f), point.FloatOr("Y", 0.0f), point.FloatOr("Z", 0.0f)};
}

} // namespace kesp::ledra
