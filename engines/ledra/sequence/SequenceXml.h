#pragma once

#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlNode.h"

namespace kesp::ledra {

/// XML helpers shared by the sequence objects.
class SequenceXml {
public:
    /// Appends the manager's <PropertyManager> element to `parent`.
    static void AppendProperties(XmlNode& parent, const PropertyManager& properties);
    /// Reads the <PropertyManager> child of `parent`; throws `XmlParseException` code 5 when it
    /// is missing and code 7 when its content is refused.
    static PropertyManagerPtr ReadProperties(const XmlNode& parent);
    /// Reads a required int child and checks it lies in low .. high (code 7 otherwise).
    static int ReadRanged(const XmlNode& parent, const QString& name, int low, int high);
};

} // namespace kesp::ledra
