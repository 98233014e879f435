#pragma once

#include "qvtl/QvID.h"

#include <vector>

namespace kesp::pyxa {

/// One object and the keys of its properties that hold a layer's identifier.
struct LayerPickerEntry {
    qvtl::QvID id;
    std::vector<const char*> names;
};

/// Which layer pickers `LayerPickerPropertyNames` lists.
enum LayerPickerSelector : int {
    /// Every layer picker: the layer is being removed.
    PickersOfRemovedLayer = 0,
    /// Only the pickers that refuse "3D Unrolled" layers: the layer is becoming one.
    PickersRefusingUnrolled = 1
};

} // namespace kesp::pyxa
