#pragma once

#include "engines/ledra/core/KespColor.h"

#include <cstddef>

namespace kesp::ledra {

class Mask;

/// Colour `index` (taken modulo 16) of the outline palette that new masks cycle through, in
/// the order they are added to their layer or clip; colour 0 is a lone mask's yellow.
KespColor MaskColorOfIndex(std::size_t index);
/// Sets the mask's outline colour to palette colour `index` (modulo 16).
void SetMaskColorByIndex(Mask& mask, std::size_t index);

} // namespace kesp::ledra
