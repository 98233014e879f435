/*
 * Stores colours in display-encoded form and converts at the edges: the constructor and setters
 * encode linear input, the readers decode on request. Equality therefore compares encoded
 * channels, whichever form they were set in.
 */
#include "engines/ledra/core/KespColor.h"

#include <cmath>

namespace kesp::ledra {

namespace {

bool ChannelEqual(float a, float b) { return std::fabs(a - b) <= 1e-5f; }

} // namespace

KespColor::KespColor(float r, float g, float b, float a, bool linear)
    : m_r(linear ? FromLinear(r) : r)
    , m_g(linear ? FromLinear(g) : g)
    , m_b(linear ? FromLinear(b) : b)
    , m_a(a)
{
}

float KespColor::ToLinear(float c)
{
    // The straight segment also takes negative input, so `pow` doesn't get a negative base. Above
    // it, 0.5 decodes to about 0.214. Nothing is clamped, so values above 1 stay above 1.
    if (c <= 0.04045f)
        return c / 12.92f;
    return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float KespColor::FromLinear(float c)
{
    // This limit times 12.92 is about 0.04045, the limit in ToLinear, so both directions switch
    // branches at the same colour.
    if (c <= 0.0031308f)
        return c * 12.92f;
    return 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

KespColorChannel KespColor::R(bool linear) const { return linear ? ToLinear(m_r) : m_r; }
KespColorChannel KespColor::G(bool linear) const { return linear ? ToLinear(m_g) : m_g; }
KespColorChannel KespColor::B(bool linear) const { return linear ? ToLinear(m_b) : m_b; }

void KespColor::SetR(KespColorChannel value, bool linear) { m_r = linear ? FromLinear(value) : value; }
void KespColor::SetG(KespColorChannel value, bool linear) { m_g = linear ? FromLinear(value) : value; }
void KespColor::SetB(KespColorChannel value, bool linear) { m_b = linear ? FromLinear(value) : value; }

bool KespColor::operator==(const KespColor& other) const
{
    return ChannelEqual(m_r, other.m_r) && ChannelEqual(m_g, other.m_g) && ChannelEqual(m_b, other.m_b)
        && ChannelEqual(m_a, other.m_a);
}

} // namespace kesp::ledra
