#pragma once

#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/xml/XmlNode.h"

#include "qvtl/QvID.h"
#include "qvtl/matl/QvPoint.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kesp::ledra {

/// The child elements of one element, gathered in one pass, for a reader that takes many
/// fields of it by name. A look-up goes on from the field found last, so fields read in the
/// order they are stored cost one comparison each; a filter of every child's name answers
/// most look-ups of absent fields at once. Each name finds the first child of that name,
/// whatever order the look-ups come in.
///
/// The readers give the same values and throw the same `XmlParseException`s as `XmlHelper`'s
/// (required fields) and `OptionalValueXml`'s (fields that take a default when absent).
class XmlFields {
public:
    explicit XmlFields(const XmlNode& element);

    /// The first child element named `name`, or a null node.
    template <std::size_t N>
    XmlNode Child(const char (&name)[N]) const
    {
        return NodeOf(Find(name, N - 1));
    }
    /// The same for a name known only at run time.
    XmlNode ChildNamed(const char* name) const;
    /// The child `name`; throws code 5 "Expected: <name>" when it is missing.
    template <std::size_t N>
    XmlNode Required(const char (&name)[N]) const
    {
        return NodeOf(RequiredChild(name, N - 1));
    }

    template <std::size_t N>
    qvtl::QvID ReadQvID(const char (&name)[N]) const;
    template <std::size_t N>
    std::wstring ReadWString(const char (&name)[N]) const;
    template <std::size_t N>
    int ReadInt(const char (&name)[N]) const;
    template <std::size_t N>
    double ReadDouble(const char (&name)[N]) const;
    template <std::size_t N>
    bool ReadBool(const char (&name)[N]) const;
    template <std::size_t N>
    KespColor ReadColor(const char (&name)[N]) const;

    /// The child's text, or an empty text when the child is missing.
    template <std::size_t N>
    std::wstring TextOr(const char (&name)[N]) const
    {
        return OptionalText(Find(name, N - 1));
    }

    template <std::size_t N>
    int IntOr(const char (&name)[N], int defaultValue) const
    {
        return OptionalInt(Find(name, N - 1), defaultValue);
    }
    /// An int within [minimum, maximum]; code 7 outside it.
    template <std::size_t N>
    int IntOr(const char (&name)[N], int defaultValue, int minimum, int maximum) const
    {
        return OptionalInt(Find(name, N - 1), defaultValue, minimum, maximum);
    }
    template <std::size_t N>
    bool BoolOr(const char (&name)[N], bool defaultValue) const
    {
        return OptionalBool(Find(name, N - 1), defaultValue);
    }
    template <std::size_t N>
    double DoubleOr(const char (&name)[N], double defaultValue) const
    {
        return OptionalDouble(Find(name, N - 1), defaultValue);
    }
    template <std::size_t N>
    float FloatOr(const char (&name)[N], float defaultValue) const
    {
        return OptionalFloat(Find(name, N - 1), defaultValue);
    }
    template <std::size_t N>
    std::uint64_t UInt64Or(const char (&name)[N], std::uint64_t defaultValue) const
    {
        return OptionalUInt64(Find(name, N - 1), defaultValue);
    }
    template <std::size_t N>
    KespColor ColorOr(const char (&name)[N], const KespColor& defaultValue) const
    {
        return OptionalColor(Find(name, N - 1), defaultValue);
    }
    template <std::size_t N>
    qvtl::matl::QvPoint3_32f Point3Or(const char (&name)[N], const qvtl::matl::QvPoint3_32f& defaultValue) const
    {
        return OptionalPoint3(Find(name, N - 1), defaultValue);
    }

    // The conversions of one found child (a null handle when it is absent), shared with
    // `OptionalValueXml`.
    static std::wstring OptionalText(const pugi::xml_node& node);
    static int OptionalInt(const pugi::xml_node& node, int defaultValue);
    static int OptionalInt(const pugi::xml_node& node, int defaultValue, int minimum, int maximum);
    static bool OptionalBool(const pugi::xml_node& node, bool defaultValue);
    static double OptionalDouble(const pugi::xml_node& node, double defaultValue);
    static float OptionalFloat(const pugi::xml_node& node, float defaultValue);
    static std::uint64_t OptionalUInt64(const pugi::xml_node& node, std::uint64_t defaultValue);
    static KespColor OptionalColor(const XmlNode& node, const KespColor& defaultValue);
    static KespColor OptionalColor(const pugi::xml_node& node, const KespColor& defaultValue);
    static qvtl::matl::QvPoint3_32f OptionalPoint3(const pugi::xml_node& node,
                                                   const qvtl::matl::QvPoint3_32f& defaultValue);

private:
    struct Field {
        const char* name;
        std::size_t length;
        pugi::xml_node_struct* node;
    };
    // Elements with up to this many children keep them without an allocation.
    static constexpr std::size_t kInline = 40;

    /// Fields of an element that no `XmlNode` is made for (`Child` and `Required` give null nodes).
    explicit XmlFields(const pugi::xml_node& element);
    void Gather(const pugi::xml_node& element);
    const Field& At(std::size_t i) const { return i < kInline ? m_inline[i] : m_more[i - kInline]; }
    pugi::xml_node Find(const char* name, std::size_t length) const;
    pugi::xml_node RequiredChild(const char* name, std::size_t length) const;
    XmlNode NodeOf(const pugi::xml_node& found) const;
    static unsigned FilterBit(const char* name, std::size_t length);

    static qvtl::QvID ToQvID(const pugi::xml_node& node);
    static std::wstring ToWString(const pugi::xml_node& node);
    static int ToInt(const pugi::xml_node& node);
    static double ToDouble(const pugi::xml_node& node);
    static bool ToBool(const pugi::xml_node& node);
    static KespColor ReadColorOf(const pugi::xml_node& node);

    XmlNode m_element;
    Field m_inline[kInline];
    std::vector<Field> m_more;
    std::size_t m_count = 0;
    // The next field a look-up starts from, and filters of the names before it and of all.
    mutable std::size_t m_next = 0;
    mutable std::uint64_t m_passed[4] = {0, 0, 0, 0};
    std::uint64_t m_all[4] = {0, 0, 0, 0};
};

template <std::size_t N>
qvtl::QvID XmlFields::ReadQvID(const char (&name)[N]) const
{
    return ToQvID(RequiredChild(name, N - 1));
}

template <std::size_t N>
std::wstring XmlFields::ReadWString(const char (&name)[N]) const
{
    return ToWString(RequiredChild(name, N - 1));
}

template <std::size_t N>
int XmlFields::ReadInt(const char (&name)[N]) const
{
    return ToInt(RequiredChild(name, N - 1));
}

template <std::size_t N>
double XmlFields::ReadDouble(const char (&name)[N]) const
{
    return ToDouble(RequiredChild(name, N - 1));
}

template <std::size_t N>
bool XmlFields::ReadBool(const char (&name)[N]) const
{
    return ToBool(RequiredChild(name, N - 1));
}

template <std::size_t N>
KespColor XmlFields::ReadColor(const char (&name)[N]) const
{
    return ReadColorOf(RequiredChild(name, N - 1));
}

} // namespace kesp::ledra
