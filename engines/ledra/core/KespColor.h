#pragma once

#include "engines/ledra/core/LedraTypes.h"

namespace kesp::ledra {

/// A colour of four float channels (0 to 1). The colour is kept in display (sRGB-encoded)
/// form; the `linear` flag of the constructor and readers says whether the red, green and
/// blue channels passed or read are in linear light instead. Alpha is never converted.
class KespColor {
public:
    KespColor() = default;
    KespColor(float r, float g, float b, float a, bool linear);

    KespColorChannel R(bool linear) const;
    KespColorChannel G(bool linear) const;
    KespColorChannel B(bool linear) const;
    KespColorChannel A() const { return m_a; }

    void SetR(KespColorChannel value, bool linear);
    void SetG(KespColorChannel value, bool linear);
    void SetB(KespColorChannel value, bool linear);
    void SetA(KespColorChannel value) { m_a = value; }

    static float ToLinear(float encoded);
    static float FromLinear(float linear);

    /// Channels compare with a tolerance of 1e-5 (one 16-bit step is 1.5e-5).
    bool operator==(const KespColor& other) const;
    bool operator!=(const KespColor& other) const { return !(*this == other); }

private:
    float m_r = 0.0f;
    float m_g = 0.0f;
    float m_b = 0.0f;
    float m_a = 1.0f;
};

} // namespace kesp::ledra
