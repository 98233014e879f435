#pragma once

#include "engines/ledra/properties/PropertyManager.h"

namespace kesp::ledra {

/// Helpers for effects and the objects that carry them.
class DazezovHelper {
public:
    /// Copies the values of `source` onto `destination`: for every property of `source` that
    /// `destination` has with the same value type, its static value and copies of its keyframes
    /// (option as KeyFrame::Copy). Other properties of either side stay as they are.
    static void SynchronizeSourceWithDest(PropertyManager& destination, const PropertyManager& source, int option);
};

} // namespace kesp::ledra
