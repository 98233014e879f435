#pragma once

#include "qvtl/QvID.h"

#include <unordered_map>
#include <unordered_set>

namespace kesp::ledra {

class AbstractLayer;
class EffectInstance;

/// Sets to null every layer pick of the layer that names a layer outside `valid`: the
/// layer-picker properties of its effects (all three lists), for a 3D model layer the
/// "parentLayerID" of every transform node of its instances, and for a 3D effect layer the
/// pickers of its effect's own objects. Null picks stay as they are. Returns the number of picks
/// cleared, those of a 3D effect's objects left out of the count.
int ClearInvalidLayerPickerValues(AbstractLayer& layer, const std::unordered_set<qvtl::QvID>& valid);

/// Sets to null every layer pick of the layer that takes no "3D Unrolled" layer and names one of
/// `unrolled` (the pickers of a 3D effect layer's effect, see
/// `Abstract3DEffect::ClearInvalid3DUnrolledLayerPickerValues`); the layer's other picks take
/// layers of every dimension and stay. Returns the number of picks cleared.
int ClearInvalid3DUnrolledLayerPickerValues(AbstractLayer& layer, const std::unordered_set<qvtl::QvID>& unrolled);

/// Points every mask picker of the effect that names a mask of `map` at its counterpart; other
/// picks stay. Returns the number of picks changed.
int ChangeMaskPickerValues(EffectInstance& effect, const std::unordered_map<qvtl::QvID, qvtl::QvID>& map);

} // namespace kesp::ledra
