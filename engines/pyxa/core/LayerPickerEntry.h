#pragma once

#include "engines/ledra/properties/PropertyManager.h"
#include "qvtl/QvID.h"

#include <boost/variant/get.hpp>

#include <unordered_set>
#include <vector>

namespace kesp::pyxa {

/// One object, the keys of its properties that hold a layer's identifier, and those properties
/// (so that an object no data model lists yet, such as a fresh copy, can be reached).
struct LayerPickerEntry {
    qvtl::QvID id;
    std::vector<const char*> names;
    ledra::PropertyManagerPtr properties;
};

/// Which layer pickers `LayerPickerPropertyNames` lists.
enum LayerPickerSelector : int {
    /// Every layer picker: the layer is being removed.
    PickersOfRemovedLayer = 0,
    /// Only the pickers that refuse "3D Unrolled" layers: the layer is becoming one.
    PickersRefusingUnrolled = 1
};

/// Calls `change(picked)` for every non-null layer pick of the entries and stores the identifier
/// it returns where that differs from the pick; returns how many picks were changed.
template <typename Change>
int ChangePicks(const std::vector<LayerPickerEntry>& entries, Change change)
{
    int changed = 0;
    for (const LayerPickerEntry& entry : entries) {
        if (!entry.properties)
            continue;
        for (const char* key : entry.names) {
            if (!entry.properties->HasProperty(key))
                continue;
            const auto* picked = boost::get<qvtl::QvID>(&entry.properties->StaticValue(key));
            if (!picked || picked->IsNull())
                continue;
            const qvtl::QvID now = change(*picked);
            if (now == *picked)
                continue;
            entry.properties->SetStaticValue(key, ledra::PropertyValue(now));
            ++changed;
        }
    }
    return changed;
}

/// Sets to null every pick of the entries that names a layer of `layers`; returns how many.
inline int ClearPicksNaming(const std::vector<LayerPickerEntry>& entries, const std::unordered_set<qvtl::QvID>& layers)
{
    return ChangePicks(
        entries, [&layers](const qvtl::QvID& picked) { return layers.count(picked) ? qvtl::QvID::Null() : picked; });
}

} // namespace kesp::pyxa
