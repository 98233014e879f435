#pragma once

#include "engines/ledra/properties/PropertyManager.h"
#include "qvtl/QvID.h"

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

} // namespace kesp::pyxa
