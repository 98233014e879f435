#pragma once

#include "engines/ledra/effects/PluginInstanceData.h"
#include "engines/ledra/masks/MotionPath.h"

#include <array>
#include <memory>
#include <string>

namespace kesp::ledra {

/// The curves of one Curves effect: number 0 the master curve, 1 to 3 the red, green and blue
/// curves, 4 the alpha curve. Each is an open free curve (`MotionPath::Curve`) owned by the
/// effect, from (0, 0) to (1, 1) until it is edited. Kept for the session; not written.
class Curves2DInstanceData : public PluginInstanceData {
public:
    static constexpr int CurveCount = 5;

    /// Five straight curves owned by the effect `effectId`.
    static std::shared_ptr<Curves2DInstanceData> Create(const qvtl::QvID& effectId);
    /// Copies of the source's curves owned by `effectId` (fresh identifiers with option 0).
    static std::shared_ptr<Curves2DInstanceData> Copy(const Curves2DInstanceData& source, const qvtl::QvID& effectId,
                                                      unsigned options);

    /// The curve of that number; null outside 0 to 4.
    MotionPathPtr CurvePath(int number) const;

    /// The keys of the curve properties of a Curves effect, by curve number.
    static constexpr const char* ChannelPropertyNames[CurveCount] = {"masterCurve", "redCurve", "greenCurve",
                                                                     "blueCurve", "alphaCurve"};
    /// The curve number of a curve property's key; -1 for any other key.
    static int ChannelForPropertyName(const std::string& key);
    /// The key of the curve property of that number; empty outside 0 to 4.
    static std::string PropertyNameForChannel(int channel);

private:
    std::array<MotionPathPtr, CurveCount> m_curves;
};

} // namespace kesp::ledra
