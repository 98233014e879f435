#include "engines/ledra/assets/OptionalValueXml.h"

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
    XmlNode point = parent.AppendElementNode(name);
    XmlHelper::Append(point, QStringLiteral("X"), static_cast<double>(value.x));
    XmlHelper::Append(point, QStringLiteral("Y"), static_cast<double>(value.y));
    XmlHelper::Append(point, QStringLiteral("Z"), static_cast<double>(value.z));
}

int OptionalValueXml::ReadInt(const XmlNode& parent, const QString& name, int defaultValue)
{
    const XmlNode node = parent.ChildNode(name);
    return node.IsNull() ? defaultValue : XmlHelper::ToInt(node);
}

int OptionalValueXml::ReadInt(const XmlNode& parent, const QString& name, int defaultValue, int minimum, int maximum)
{
    const XmlNode node = parent.ChildNode(name);
    if (node.IsNull())
        return defaultValue;
    const int value = XmlHelper::ToInt(node);
    if (value < minimum || value > maximum)
        XmlHelper::ThrowInvalidValue(node);
    return value;
}

bool OptionalValueXml::ReadBool(const XmlNode& parent, const QString& name, bool defaultValue)
{
    const XmlNode node = parent.ChildNode(name);
    return node.IsNull() ? defaultValue : XmlHelper::ToBool(node);
}

double OptionalValueXml::ReadDouble(const XmlNode& parent, const QString& name, double defaultValue)
{
    const XmlNode node = parent.ChildNode(name);
    return node.IsNull() ? defaultValue : XmlHelper::ToDouble(node);
}

float OptionalValueXml::ReadFloat(const XmlNode& parent, const QString& name, float defaultValue)
{
    const XmlNode node = parent.ChildNode(name);
    if (node.IsNull())
        return defaultValue;
    const double value = XmlHelper::ToDouble(node);
    if (!std::isfinite(static_cast<float>(value)))
        XmlHelper::ThrowInvalidValue(node);
    return static_cast<float>(value);
}

std::uint64_t OptionalValueXml::ReadUInt64(const XmlNode& parent, const QString& name, std::uint64_t defaultValue)
{
    const XmlNode node = parent.ChildNode(name);
    if (node.IsNull())
        return defaultValue;
    bool ok = false;
    const qulonglong value = node.Text().trimmed().toULongLong(&ok);
    if (!ok)
        XmlHelper::ThrowInvalidValue(node);
    return static_cast<std::uint64_t>(value);
}

KespColor OptionalValueXml::ReadColor(const XmlNode& parent, const QString& name, const KespColor& defaultValue)
{
    const XmlNode node = parent.ChildNode(name);
    return node.IsNull() ? defaultValue : ValueXml::ReadColor(node);
}

qvtl::matl::QvPoint3_32f OptionalValueXml::ReadPoint3(const XmlNode& parent, const QString& name,
                                                      const qvtl::matl::QvPoint3_32f& defaultValue)
{
    const XmlNode node = parent.ChildNode(name);
    if (node.IsNull())
        return defaultValue;
    return {ReadFloat(node, QStringLiteral("X"), 0.0f), ReadFloat(node, QStringLiteral("Y"), 0.0f),
            ReadFloat(node, QStringLiteral("Z"), 0.0f)};
}

} // namespace kesp::ledra
