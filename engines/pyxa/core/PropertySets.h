#pragma once

#include "engines/pyxa/core/PropertySpec.h"

#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"

#include "qvtl/QvID.h"

#include <memory>
#include <unordered_set>

namespace kesp::pyxa {

using LayerIDSet = std::unordered_set<qvtl::QvID>;

/// Makes, writes, reads and copies the property managers of particle objects from their tables.
class PropertySets {
public:
    /// A new manager holding the table's properties at their defaults, with their ranges.
    static ledra::PropertyManagerPtr Create(const PropertyTable& table);
    static ledra::PropertyValue DefaultValue(const PropertySpec& spec);

    /// Appends the manager's "PropertyManager" element to `parent`.
    static void Serialize(const ledra::PropertyManager& manager, ledra::XmlNode parent);
    /// Defines the table's properties in an existing manager (redefining those it has).
    static void Define(ledra::PropertyManager& manager, const PropertyTable& table);
    /// Reads the "PropertyManager" child of `element` and adds any property of the table that
    /// it lacks, at its default. XmlParseException code 5 when the child is missing, code 7 when
    /// it does not read or stores a property of the table with another value kind.
    static ledra::PropertyManagerPtr CreateFromXml(const ledra::XmlNode& element, const PropertyTable& table);
    /// A deep copy; `options` are the data model's copy options (keyframes keep their
    /// identifiers only with CopyOption_KeepIdentifiers).
    static ledra::PropertyManagerPtr Copy(const ledra::PropertyManagerPtr& source, unsigned options);

    /// The keys of the table's layer pickers (properties holding a layer's identifier).
    static std::vector<const char*> LayerPickerKeys(const PropertyTable& table);
    /// Sets every layer picker whose layer is not in `valid` to the null identifier; an empty
    /// set checks nothing. Returns whether anything changed.
    static bool ClearInvalidLayerIDs(ledra::PropertyManager& manager, const PropertyTable& table,
                                     const LayerIDSet& valid);
};

} // namespace kesp::pyxa
