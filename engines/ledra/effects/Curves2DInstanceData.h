#pragma once

#include "engines/ledra/effects/PluginInstanceData.h"
#include "engines/ledra/masks/MotionPath.h"

#include <array>
#include <memory>
#include <string>

namespace kesp::ledra {

class XmlSink;

/// The curves of one Curves effect: number 0 the master curve, 1 to 3 the red, green and blue
/// curves, 4 the alpha curve. Each is an open free curve (`MotionPath::Curve`) owned by the
/// effect, from (0, 0) to (1, 1) until it is edited. Written inside the effect's element:
///
///   <Curves> <MotionPath/> x 5 (master, red, green, blue, alpha) </Curves>
///
/// An effect without the element (older projects) reads five straight curves.
class Curves2DInstanceData : public PluginInstanceData {
public:
    static constexpr int CurveCount = 5;

    /// Five straight curves owned by the effect `effectId`.
    static std::shared_ptr<Curves2DInstanceData> Create(const qvtl::QvID& effectId);
    /// Copies of the source's curves owned by `effectId` (fresh identifiers with option 0).
    static std::shared_ptr<Curves2DInstanceData> Copy(const Curves2DInstanceData& source, const qvtl::QvID& effectId,
                                                      unsigned options);

    /// Appends the <Curves> element to the effect's element.
    XmlNode Serialize(XmlNode& parent) const;
    /// The same element written to `sink`.
    void Write(XmlSink& sink) const;
    /// The curves of an effect's element: its <Curves> child, or straight curves when it has none.
    /// XmlException (ParseError "Invalid curves") for more than five curves or one that is no
    /// open curve; missing curves after the last one read are straight.
    static std::shared_ptr<Curves2DInstanceData> CreateFromXml(const XmlNode& effectElement,
                                                               const qvtl::QvID& effectId);

    /// The curve of that number; null outside 0 to 4.
    MotionPathPtr CurvePath(int number) const;

    /// The keys of the curve properties of a Curves effect, by curve number. Each is also the
    /// boolean switch property that turns the curve on; a key frame of it stands for the curve's
    /// point key frames at that time (hence the "curvesPath_" that marks them).
    static constexpr const char* ChannelPropertyNames[CurveCount] = {
        "curvesPath_master", "curvesPath_red", "curvesPath_green", "curvesPath_blue", "curvesPath_alpha"};
    /// The curve number of a curve property's key; -1 for any other key.
    static int ChannelForPropertyName(const std::string& key);
    /// The key of the curve (and switch) property of that number; empty outside 0 to 4.
    static std::string PropertyNameForChannel(int channel);

private:
    std::array<MotionPathPtr, CurveCount> m_curves;
};

} // namespace kesp::ledra
