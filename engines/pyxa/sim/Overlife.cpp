/*
 * Evaluates properties keyed over a particle's life and blends the colour and alpha ones into its
 * RGBA. An OverlifeSet binds its curves and both channels to one property manager, which they keep
 * by pointer, so it must outlive them. Curves return a number for a life fraction, while a
 * channel's Apply rewrites its part of the caller's array in place. Apply reads the birth value
 * from that array, so it must be handed the birth colour, not an earlier result.
 */
#include "engines/pyxa/sim/Overlife.h"

#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"

#include <algorithm>
#include <cmath>

namespace kesp::pyxa {

using ledra::PropertyManager;

// A static value is read once here, so At never goes back to the property manager for it. The
// initialisers rely on member declaration order: m_static must stay declared before m_value.
OverlifeCurve::OverlifeCurve(const PropertyManager& properties, const char* key)
    : m_properties(&properties)
    , m_key(key)
    , m_static(properties.IsStatic(key))
    , m_value(m_static ? boost::get<float>(properties.StaticValue(key)) : 0.0f)
{
}

float OverlifeCurve::Animated(float fraction) const
{
    return boost::get<float>(m_properties->ValueAtFractionalTime(m_key, false, double(fraction) * 1000.0));
}

namespace {

// Alpha fills all three slots so that the mix in Apply can treat both channels alike.
void ValueOf(const ledra::PropertyValue& value, OverlifeChannel::Channel channel, float out[3])
{
    if (channel == OverlifeChannel::Alpha) {
        out[0] = out[1] = out[2] = boost::get<float>(value);
        return;
    }
    const auto& colour = boost::get<ledra::KespColor>(value);
    out[0] = float(colour.R(false));
    out[1] = float(colour.G(false));
    out[2] = float(colour.B(false));
}

} // namespace

OverlifeChannel::OverlifeChannel(const PropertyManager& properties, const ColorSettings& settings, Channel channel)
    : m_properties(&properties)
    , m_key(channel == Colour ? "colorOverlife" : "alphaOverlife")
    , m_channel(channel)
    , m_type(channel == Colour ? settings.ColorType() : settings.AlphaType())
    , m_mix(channel == Colour ? settings.ColorMix() : settings.AlphaMix())
    , m_loops(std::max(1u, channel == Colour ? settings.ColorLoops() : settings.AlphaLoops()))
    , m_useKey(channel == Colour ? settings.ColorUseKey() : settings.AlphaUseKey())
    , m_static(properties.IsStatic(m_key))
{
    // Apply returns early for this type, so the keyframe lists can stay empty.
    if (m_type == ColorSettings::Off)
        return;
    // The keyframes in time order, for the mix and for picking one at random.
    for (const auto& keyFrame : properties.KeyFrames(m_key)) {
        m_times.push_back(keyFrame->Time());
        float value[3];
        ValueOf(keyFrame->Value(), m_channel, value);
        m_values.insert(m_values.end(), value, value + 3);
    }
}

void OverlifeChannel::ValueAt(double life, float out[3]) const
{
    if (m_static) {
        ValueOf(m_properties->StaticValue(m_key), m_channel, out);
        return;
    }
    ValueOf(m_properties->ValueAtFractionalTime(m_key, false, life), m_channel, out);
}

void OverlifeChannel::Apply(float fraction, float pick, float rgba[4]) const
{
    if (m_type != ColorSettings::Gradient && m_type != ColorSettings::Random)
        return;
    float own[3];
    if (m_channel == Colour)
        std::copy(rgba, rgba + 3, own);
    else
        own[0] = own[1] = own[2] = rgba[3];
    float value[3];
    if (m_type == ColorSettings::Random) {
        if (m_useKey && !m_times.empty()) {
            const std::size_t n = m_times.size();
            // With 4 keyframes a pick of 0.6 gives 2.4, so index 2. The min keeps the index in
            // range should the pick reach 1.
            const std::size_t i = std::min(n - 1, std::size_t(double(pick) * double(n)));
            std::copy(m_values.begin() + std::ptrdiff_t(3 * i), m_values.begin() + std::ptrdiff_t(3 * i + 3), value);
        } else {
            ValueAt(double(pick) * 1000.0, value);
        }
    } else {
        // Only the fractional part counts: 3 loops at fraction 0.5 give 1.5, so life 500.
        double u = double(fraction) * double(m_loops);
        u -= std::floor(u);
        const double life = u * 1000.0;
        ValueAt(life, value);
        if (m_mix == ColorSettings::MixFirstKeyFrame || m_mix == ColorSettings::MixLastKeyFrame) {
            // The particle's own value stands in for the end keyframe, fading out toward its neighbour.
            const bool first = m_mix == ColorSettings::MixFirstKeyFrame;
            // With fewer than two keyframes there is no neighbour to fade toward, so the share
            // stays full.
            double share = 1.0;
            std::size_t end = 0;
            if (m_times.size() >= 2) {
                end = first ? 0 : m_times.size() - 1;
                const double at = m_times[end];
                const double next = m_times[first ? 1 : m_times.size() - 2];
                // A first keyframe at 200 with its neighbour at 600 gives (300 - 600) / (200 -
                // 600) = 0.75 at life 300. The clamp holds 1 before 200 and 0 after 600; equal
                // times would divide by zero.
                share = at == next ? 1.0 : std::clamp((life - next) / (at - next), 0.0, 1.0);
            }
            for (int i = 0; i < 3; ++i) {
                // Swaps the keyframe's part of the blend for the particle's own value. Without
                // keyframes, stored equals the value, so a full share yields exactly the own
                // value.
                const float stored = m_times.empty() ? value[i] : m_values[3 * end + std::size_t(i)];
                value[i] += float(share) * (own[i] - stored);
            }
        }
    }
    if (m_channel == Colour) {
        for (int i = 0; i < 3; ++i)
            rgba[i] = std::clamp(value[i], 0.0f, 1.0f);
    } else {
        rgba[3] = std::clamp(value[0], 0.0f, 1.0f);
    }
}

OverlifeSet::OverlifeSet(const PropertyManager& p, const ColorSettings& settings)
    : scale(p, "scaleOverlife")
    , speed(p, "speedOverlife")
    , angle(p, "angleOverlife")
    , spin(p, "spinOverlife")
    , acceleration{{p, "accelerationOverlifeX"}, {p, "accelerationOverlifeY"}, {p, "accelerationOverlifeZ"}}
    , centreOfMass{{p, "centerOfMassOverlifeX"}, {p, "centerOfMassOverlifeY"}, {p, "centerOfMassOverlifeZ"}}
    , orientation{{p, "orientationOverlifeX"}, {p, "orientationOverlifeY"}, {p, "orientationOverlifeZ"}}
    , orientationSpeed{{p, "orientationSpeedOverlifeX"},
                       {p, "orientationSpeedOverlifeY"},
                       {p, "orientationSpeedOverlifeZ"}}
    , colour(p, settings, OverlifeChannel::Colour)
    , alpha(p, settings, OverlifeChannel::Alpha)
{
}

} // namespace kesp::pyxa
