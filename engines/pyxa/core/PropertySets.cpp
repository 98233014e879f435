/*
 * Rows of a property table become typed properties in a manager, and the same rows later check
 * what was read from XML and find the layer pickers. A row's kind selects the variant alternative
 * of its default and of its range bounds, so the two conversions must agree. Creating and loading
 * share one definition step, which gives both the same defaults, flags and ranges.
 */
#include "engines/pyxa/core/PropertySets.h"

#include "engines/ledra/layers/ObjectXml.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <stdexcept>

namespace kesp::pyxa {

namespace {

// Turns one bound into the row's value type by repeating it on each axis: 100000 for a point
// becomes (100000, 100000, 100000). Define calls it for kinds with a range, of which Float is the
// one that takes the default branch.
ledra::PropertyValue Component(const PropertySpec& spec, double value)
{
    switch (spec.kind) {
    case PropertyKind::Int: return static_cast<int>(value);
    case PropertyKind::UInt: return static_cast<unsigned>(value);
    case PropertyKind::Point3D: return qvtl::matl::QvPoint<3, float>{float(value), float(value), float(value)};
    case PropertyKind::Vector3D: return qvtl::matl::QvVector<3, float>{float(value), float(value), float(value)};
    case PropertyKind::Scale: return ledra::Scale3D(value, value, value);
    default: return static_cast<float>(value);
    }
}

} // namespace

ledra::PropertyValue PropertySets::DefaultValue(const PropertySpec& spec)
{
    const double* v = spec.value;
    switch (spec.kind) {
    // Any nonzero number counts as true.
    case PropertyKind::Bool: return v[0] != 0.0;
    case PropertyKind::Int: return static_cast<int>(v[0]);
    case PropertyKind::UInt: return static_cast<unsigned>(v[0]);
    case PropertyKind::Float: return static_cast<float>(v[0]);
    case PropertyKind::Point3D: return qvtl::matl::QvPoint<3, float>{float(v[0]), float(v[1]), float(v[2])};
    case PropertyKind::Vector3D: return qvtl::matl::QvVector<3, float>{float(v[0]), float(v[1]), float(v[2])};
    case PropertyKind::Color: return ledra::KespColor(float(v[0]), float(v[1]), float(v[2]), float(v[3]), false);
    case PropertyKind::Orientation: return ledra::Orientation3D(float(v[0]), float(v[1]), float(v[2]));
    case PropertyKind::Scale: return ledra::Scale3D(v[0], v[1], v[2]);
    case PropertyKind::LayerID: return qvtl::QvID::Null();
    }
    return false;
}

ledra::PropertyManagerPtr PropertySets::Create(const PropertyTable& table)
{
    ledra::PropertyManagerPtr manager = ledra::PropertyManager::Create();
    Define(*manager, table);
    return manager;
}

void PropertySets::Define(ledra::PropertyManager& manager, const PropertyTable& table)
{
    for (const PropertySpec& spec : table) {
        int flags = ledra::PropertyManager::Flag_AffectsOutput | ledra::PropertyManager::Flag_RequestRender;
        if (spec.CanAnimate())
            flags |= ledra::PropertyManager::Flag_CanAnimate;
        if (spec.spatial)
            flags |= ledra::PropertyManager::Flag_Spatial;
        if (spec.HasRange()) {
            const ledra::PropertyValueRange range(Component(spec, spec.minimum), Component(spec, spec.maximum));
            manager.CreateProperty(spec.key, DefaultValue(spec), flags, &range);
        } else {
            manager.CreateProperty(spec.key, DefaultValue(spec), flags, nullptr);
        }
    }
}

void PropertySets::Serialize(const ledra::PropertyManager& manager, ledra::XmlNode parent)
{
    ledra::ObjectXml::AppendProperties(parent, manager);
}

ledra::PropertyManagerPtr PropertySets::CreateFromXml(const ledra::XmlNode& element, const PropertyTable& table)
{
    ledra::PropertyManagerPtr manager = ledra::ObjectXml::ReadProperties(
        element, [&table](ledra::PropertyManager& defaults) { Define(defaults, table); });
    // Compares the variant index of each stored value with that of the table's default. A property
    // stored as an int where the table says float is refused here, before a later boost::get for
    // the expected type could throw.
    for (const PropertySpec& spec : table) {
        const ledra::PropertyValue value = DefaultValue(spec);
        if (manager->ValueType(spec.key) != value.which())
            ledra::XmlHelper::ThrowInvalidValue(element.ChildNode(QStringLiteral("PropertyManager")));
    }
    return manager;
}

ledra::PropertyManagerPtr PropertySets::Copy(const ledra::PropertyManagerPtr& source, unsigned options)
{
    return ledra::ObjectXml::CopyProperties(*source, options);
}

std::vector<const char*> PropertySets::LayerPickerKeys(const PropertyTable& table)
{
    std::vector<const char*> keys;
    for (const PropertySpec& spec : table) {
        if (spec.kind == PropertyKind::LayerID)
            keys.push_back(spec.key);
    }
    return keys;
}

bool PropertySets::ClearInvalidLayerIDs(ledra::PropertyManager& manager, const PropertyTable& table,
                                        const LayerIDSet& valid)
{
    if (valid.empty())
        return false;
    bool changed = false;
    for (const char* key : LayerPickerKeys(table)) {
        // A key the manager lacks is skipped, so a table may name more pickers than the manager
        // holds.
        if (!manager.HasProperty(key))
            continue;
        // The static value is enough, since layer identifiers are not a kind that can animate.
        const qvtl::QvID id = boost::get<qvtl::QvID>(manager.StaticValue(key));
        // Null already means that no layer is picked. Without the null test an empty picker would
        // be absent from the set, be written again and be reported as a change.
        if (!id.IsNull() && valid.find(id) == valid.end()) {
            manager.SetStaticValue(key, qvtl::QvID::Null());
            changed = true;
        }
    }
    return changed;
}

} // namespace kesp::pyxa
