#pragma once

#include "engines/ledra/xml/XmlNode.h"

#include <QString>

namespace kesp::pyxa {

/// The element conventions shared by the particle objects: every object element carries
/// "Version" = "1"; a reader refuses another element name and a newer version.
class PyxaXml {
public:
    static constexpr unsigned FormatVersion = 1;

    static ledra::XmlNode AppendElement(ledra::XmlNode& parent, const QString& name);
    /// Throws XmlParseException for a null node or another name, and
    /// InvalidProjectVersionException for a newer version.
    static void ExpectElement(const ledra::XmlNode& element, const QString& name);
    /// ExpectElement, then the element itself.
    static const ledra::XmlNode& Checked(const ledra::XmlNode& element, const QString& name);
};

} // namespace kesp::pyxa
