#pragma once

#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/objects/ColorSettings.h"

#include <vector>

namespace kesp::pyxa {

/// A curve over a particle's life. Its keyframes are timed on the life axis from 0 (birth) to
/// 1000 (death) and interpolated by the property manager as any keyframed property (manual Bezier
/// handles included); without keyframes the curve is its static value.
class OverlifeCurve {
public:
    OverlifeCurve(const ledra::PropertyManager& properties, const char* key);
    /// The value at `fraction` of the life (0 birth, 1 death).
    float At(float fraction) const { return m_static ? m_value : Animated(fraction); }

private:
    /// The keyframed value at `fraction` of the life.
    float Animated(float fraction) const;

    const ledra::PropertyManager* m_properties;
    const char* m_key;
    bool m_static;
    float m_value;
};

/// Colour or alpha over life as an object's colour settings apply it to a particle.
///
/// - Off: the particle keeps the colour (alpha) it was born with.
/// - Gradient: the over-life value at the particle's life, the life run through the gradient
///   "loops" times (0 counts as once). Without mix the value replaces the particle's own; with
///   "First Keyframe" ("Last Keyframe") the particle's own value stands in for the first (last)
///   keyframe's, its share falling linearly to none at the neighbouring keyframe (everywhere the
///   particle's own value when there is one keyframe only).
/// - Random: a value picked once per particle from its birth draw: with "use keyframes only" one
///   of the keyframes' values, each as likely, otherwise the gradient at a life drawn evenly over
///   0 to 1000. Loops and mix do not apply.
class OverlifeChannel {
public:
    enum Channel { Colour, Alpha };
    OverlifeChannel(const ledra::PropertyManager& properties, const ColorSettings& settings, Channel channel);

    /// Applies the channel to a particle's straight colour (`rgba`, the value it was born with)
    /// at `fraction` of its life; `pick` is the particle's draw in [0, 1) for a random type.
    void Apply(float fraction, float pick, float rgba[4]) const;

private:
    /// The property's value at a life time, as red, green, blue (alpha: the value three times).
    void ValueAt(double life, float out[3]) const;

    const ledra::PropertyManager* m_properties;
    const char* m_key;
    Channel m_channel;
    ColorSettings::Type m_type;
    ColorSettings::Mix m_mix;
    unsigned m_loops;
    bool m_useKey;
    bool m_static;
    /// Keyframe times in order, and their values.
    std::vector<int> m_times;
    std::vector<float> m_values; // three a keyframe
};

/// The over-life curves and channels of one particle system or mobile emitter.
struct OverlifeSet {
    OverlifeSet(const ledra::PropertyManager& properties, const ColorSettings& settings);

    OverlifeCurve scale, speed, angle, spin;
    OverlifeCurve acceleration[3];
    /// Added to the particle's centre of mass (pixels), its rotation (degrees) and its
    /// rotation per second (degrees a second), about x, y and z.
    OverlifeCurve centreOfMass[3];
    OverlifeCurve orientation[3];
    OverlifeCurve orientationSpeed[3];
    OverlifeChannel colour, alpha;
};

} // namespace kesp::pyxa
