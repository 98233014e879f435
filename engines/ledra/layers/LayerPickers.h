#pragma once

#include "qvtl/QvID.h"

#include <unordered_set>

namespace kesp::ledra {

class AbstractLayer;

/// Sets to null every layer pick of the layer that names a layer outside `valid`: the
/// layer-picker properties of its effects (all three lists) and, for a 3D model layer, the
/// "parentLayerID" of every transform node of its instances. Null picks stay as they are.
/// Returns the number of picks cleared.
int ClearInvalidLayerPickerValues(AbstractLayer& layer, const std::unordered_set<qvtl::QvID>& valid);

} // namespace kesp::ledra
