/*
 * Picks outline colours for masks from a fixed table, so the same index gives the same colour each
 * time.
 */
#include "engines/ledra/masks/MaskColors.h"

#include "engines/ledra/masks/Mask.h"

namespace kesp::ledra {

KespColor MaskColorOfIndex(std::size_t index)
{
    // Bright colours far apart in hue, so that neighbouring masks are told apart.
    static const float palette[16][3] = {
        {1.00f, 1.00f, 0.00f}, {0.00f, 1.00f, 1.00f}, {1.00f, 0.00f, 1.00f}, {0.00f, 1.00f, 0.00f},
        {1.00f, 0.50f, 0.00f}, {0.30f, 0.55f, 1.00f}, {1.00f, 0.25f, 0.25f}, {0.60f, 1.00f, 0.30f},
        {0.75f, 0.40f, 1.00f}, {1.00f, 0.80f, 0.40f}, {0.25f, 1.00f, 0.70f}, {1.00f, 0.45f, 0.70f},
        {0.55f, 0.80f, 1.00f}, {0.85f, 0.85f, 0.20f}, {0.40f, 0.90f, 0.95f}, {1.00f, 1.00f, 1.00f},
    };
    // The bit mask equals modulo 16 only because the table has 16 rows, a power of two; index 18
    // gives row 2.
    const float* c = palette[index & 15u];
    return KespColor(c[0], c[1], c[2], 1.0f, false);
}

void SetMaskColorByIndex(Mask& mask, std::size_t index) { mask.SetColor(MaskColorOfIndex(index)); }

} // namespace kesp::ledra
