/*
 * Writes and checks the element name and version number that object elements share, with one
 * constant serving both directions.
 */
#include "engines/pyxa/core/PyxaXml.h"

#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::pyxa {

ledra::XmlNode PyxaXml::AppendElement(ledra::XmlNode& parent, const QString& name)
{
    ledra::XmlNode element = parent.AppendElementNode(name);
    element.SetAttribute(QStringLiteral("Version"), QString::number(FormatVersion));
    return element;
}

void PyxaXml::ExpectElement(const ledra::XmlNode& element, const QString& name)
{
    // The null test comes first, because the name and version checks need an actual node to look
    // at.
    ledra::XmlHelper::ExpectNode(element, name);
    ledra::XmlHelper::ExpectNodeName(element, name);
    ledra::XmlHelper::ReadVersion(element, FormatVersion, QStringLiteral("Version"));
}

const ledra::XmlNode& PyxaXml::Checked(const ledra::XmlNode& element, const QString& name)
{
    ExpectElement(element, name);
    return element;
}

} // namespace kesp::pyxa
