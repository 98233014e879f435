#include "engines/ledra/xml/XmlHelper.h"

#include "engines/ledra/xml/InvalidProjectVersionException.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <QLocale>

#include <cmath>
#include <stdexcept>

namespace kesp::ledra {

void XmlHelper::ExpectNodeName(const XmlNode& node, const QString& name)
{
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

void XmlHelper::ThrowInvalidValue(const XmlNode& element)
{
    throw XmlParseException(XmlParseException::InvalidValue,
                            ("Invalid value of " + element.Name() + ": \"" + element.Text() + "\"").toStdString());
}

QString XmlHelper::ReadText(const XmlNode& parent, const QString& name) { return RequiredChild(parent, name).Text(); }

std::wstring XmlHelper::ReadWString(const XmlNode& parent, const QString& name)
{
    return ReadText(parent, name).toStdWString();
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

int XmlHelper::ToInt(const XmlNode& element)
{
    bool ok = false;
    const int value = element.Text().trimmed().toInt(&ok, 10);
    if (!ok)
        ThrowInvalidValue(element);
    return value;
}

unsigned XmlHelper::ToUInt(const XmlNode& element)
{
    bool ok = false;
    const unsigned value = element.Text().trimmed().toUInt(&ok, 10);
    if (!ok)
        ThrowInvalidValue(element);
    return value;
}

double XmlHelper::ToDouble(const XmlNode& element)
{
    bool ok = false;
    const double value = element.Text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        ThrowInvalidValue(element);
    return value;
}

bool XmlHelper::ToBool(const XmlNode& element)
{
    const QString text = element.Text().trimmed();
    if (text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text == QLatin1String("0") || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    ThrowInvalidValue(element);
}

qvtl::QvID XmlHelper::ToQvID(const XmlNode& element)
{
    const std::string text = element.Text().trimmed().toStdString();
    try {
        return qvtl::QvID(text.c_str());
    } catch (const std::runtime_error&) {
        ThrowInvalidValue(element);
    }
}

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
    return parent.AppendTextElementNode(name, QString::number(value));
}

XmlNode XmlHelper::Append(XmlNode& parent, const QString& name, unsigned value)
{
    return parent.AppendTextElementNode(name, QString::number(value));
}

XmlNode XmlHelper::Append(XmlNode& parent, const QString& name, double value)
{
    return parent.AppendTextElementNode(name, DoubleText(value));
}

XmlNode XmlHelper::Append(XmlNode& parent, const QString& name, bool value)
{
    return parent.AppendTextElementNode(name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

XmlNode XmlHelper::Append(XmlNode& parent, const QString& name, const qvtl::QvID& value)
{
    return parent.AppendTextElementNode(name, QvIDText(value));
}

QString XmlHelper::DoubleText(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

QString XmlHelper::QvIDText(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

} // namespace kesp::ledra
