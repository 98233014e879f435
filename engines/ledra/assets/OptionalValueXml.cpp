/*
 * Writes a child element for a value only when it differs from the default given, and reads the
 * default back when the child is absent. The two halves agree only if the same default is given to
 * both: 50 written against a default of 50 leaves no element, and a reader that passes 30 then
 * gets 30. The write side compares and hands the text form to XmlHelper or ValueXml, while the
 * read side looks the child up by name and leaves absence, parsing and range checks to the
 * XmlFields helpers.
 */
#include "engines/ledra/assets/OptionalValueXml.h"
#include "engines/ledra/assets/XmlFields.h"

#include "engines/ledra/xml/ValueXml.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <cmath>

namespace kesp::ledra {

void OptionalValueXml::Append(XmlNode& parent, const QString& name, int value, int defaultValue)
{
    if (value != defaultValue)
        XmlHelper::Append(parent, name, value);
}

void OptionalValueXml::Append(XmlNode& parent, const QString& name, bool value, bool defaultValue)
{
    if (value != defaultValue)
        XmlHelper::Append(parent, name, value);
}

void OptionalValueXml::Append(XmlNode& parent, const QString& name, double value, double defaultValue)
{
    // The comparison is exact, without a tolerance, so even the smallest difference from the
    // default is stored. A NaN compares unequal to everything and is therefore written too.
    if (value != defaultValue)
        XmlHelper::Append(parent, name, value);
}

void OptionalValueXml::Append(XmlNode& parent, const QString& name, float value, float defaultValue)
{
    // The double of a float reads back to the same float.
    if (value != defaultValue)
        XmlHelper::Append(parent, name, static_cast<double>(value));
}

void OptionalValueXml::Append(XmlNode& parent, const QString& name, std::uint64_t value, std::uint64_t defaultValue)
{
    // Goes out as decimal text, the form XmlFields::OptionalUInt64 parses, so values above the
    // signed 64-bit range keep all their digits.
    if (value != defaultValue)
        XmlHelper::Append(parent, name, QString::number(static_cast<qulonglong>(value)));
}

void OptionalValueXml::Append(XmlNode& parent, const QString& name, const KespColor& value,
                              const KespColor& defaultValue)
{
    if (value != defaultValue)
        ValueXml::Append(parent, name, value);
}

void OptionalValueXml::Append(XmlNode& parent, const QString& name, const qvtl::matl::QvPoint3_32f& value,
                              const qvtl::matl::QvPoint3_32f& defaultValue)
{
    if (value == defaultValue)
        return;
    // All three coordinates are written even if only one differs, because a coordinate missing
    // from a present point is read as 0 and not as that coordinate's default.
    XmlNode point = parent.AppendElementNode(name);
    XmlHelper::Append(point, QStringLiteral("X"), static_cast<double>(value.x));
    XmlHelper::Append(point, QStringLiteral("Y"), static_cast<double>(value.y));
    XmlHelper::Append(point, QStringLiteral("Z"), static_cast<double>(value.z));
}

int OptionalValueXml::ReadInt(const XmlNode& parent, const QString& name, int defaultValue)
{
    return XmlFields::OptionalInt(parent.ChildNode(name).PugiNode(), defaultValue);
}

int OptionalValueXml::ReadInt(const XmlNode& parent, const QString& name, int defaultValue, int minimum, int maximum)
{
    // The bounds apply only to a value that is present; the default is returned unchecked.
    return XmlFields::OptionalInt(parent.ChildNode(name).PugiNode(), defaultValue, minimum, maximum);
}

bool OptionalValueXml::ReadBool(const XmlNode& parent, const QString& name, bool defaultValue)
{
    return XmlFields::OptionalBool(parent.ChildNode(name).PugiNode(), defaultValue);
}

double OptionalValueXml::ReadDouble(const XmlNode& parent, const QString& name, double defaultValue)
{
    return XmlFields::OptionalDouble(parent.ChildNode(name).PugiNode(), defaultValue);
}

float OptionalValueXml::ReadFloat(const XmlNode& parent, const QString& name, float defaultValue)
{
    return XmlFields::OptionalFloat(parent.ChildNode(name).PugiNode(), defaultValue);
}

std::uint64_t OptionalValueXml::ReadUInt64(const XmlNode& parent, const QString& name, std::uint64_t defaultValue)
{
    return XmlFields::OptionalUInt64(parent.ChildNode(name).PugiNode(), defaultValue);
}

KespColor OptionalValueXml::ReadColor(const XmlNode& parent, const QString& name, const KespColor& defaultValue)
{
    // Hands over the XmlNode itself; the overload that takes it unwraps the pugi node.
    return XmlFields::OptionalColor(parent.ChildNode(name), defaultValue);
}

qvtl::matl::QvPoint3_32f OptionalValueXml::ReadPoint3(const XmlNode& parent, const QString& name,
                                                      const qvtl::matl::QvPoint3_32f& defaultValue)
{
    return XmlFields::OptionalPoint3(parent.ChildNode(name).PugiNode(), defaultValue);
}

} // namespace kesp::ledra
