#pragma once

#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlNode.h"

#include <QString>

#include <functional>
#include <typeinfo>

namespace kesp::ledra {

/// XML and copy helpers shared by the objects of compositions (layers, masks, effects,
/// trackers and the parts of 3D model layers).
class ObjectXml {
public:
    /// Appends the manager's "PropertyManager" element to `parent`.
    static void AppendProperties(XmlNode& parent, const PropertyManager& properties);
    /// Reads the required "PropertyManager" child. Throws `XmlParseException` code 5 when it is
    /// missing and code 7 when its content does not read.
    static PropertyManagerPtr ReadProperties(const XmlNode& parent);
    /// The same for the "PropertyManager" element itself, found by the caller (null when the
    /// parent has none).
    static PropertyManagerPtr ReadPropertyManager(const XmlNode& manager);
    /// The same; then every property that `define` creates and the file lacks is added with its
    /// default, so that an object read from an older or damaged file answers every key. A
    /// property of `define` that the file holds with a value of another type throws code 7.
    static PropertyManagerPtr ReadProperties(const XmlNode& parent,
                                             const std::function<void(PropertyManager&)>& define);
    /// The same for objects whose properties depend on their class alone: `define` runs once
    /// for each `kind` on each thread, and what it made serves every later read of that kind
    /// (each object gets copies of the defaults, never a share of them).
    static PropertyManagerPtr ReadProperties(const XmlNode& parent, const std::type_info& kind,
                                             const std::function<void(PropertyManager&)>& define);

    /// True when the copy option keeps identifiers.
    static bool KeepsIdentifiers(unsigned options) { return (options & CopyOption_KeepIdentifiers) != 0; }
    /// An independent copy of a manager; its key frames keep their identifiers only when the
    /// copy option keeps identifiers.
    static PropertyManagerPtr CopyProperties(const PropertyManager& source, unsigned options);

    /// Throws `XmlParseException` code 4 unless the element is named `name`.
    static void ExpectElement(const XmlNode& element, const QString& name);
};

} // namespace kesp::ledra
