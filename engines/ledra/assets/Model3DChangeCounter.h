#pragma once

#include <cstdint>

namespace kesp::ledra {

/// Counts every change of any 3D model, material or group. A copy of a 3D model asset
/// notes the count; while it is the same, neither the copy nor its source has changed.
class Model3DChangeCounter {
public:
    static void Bump();
    static std::uint64_t Value();
};

} // namespace kesp::ledra
