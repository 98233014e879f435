#include "timeline/KeyFrameTimeToFrame.h"

#include "engines/ledra/core/AudioVideoSettings.h"

#include <cmath>

namespace kesp::ui::timeline {

namespace {

constexpr double kUnitsPerFrame = 40.0;

} // namespace

int KeyFrameTimeToFrame(int time, int startFrame, double frameRate)
{
    const double msPerFrame = ledra::AudioVideoSettings::MsPerFrame(frameRate);
    const double start = std::trunc(startFrame * msPerFrame);
    const double frames = (time + start) / msPerFrame;
    // The nearest whole grid position, then the nearest whole frame with halves going up.
    const double units = std::round(frames * kUnitsPerFrame);
    return static_cast<int>(std::floor((units + kUnitsPerFrame / 2.0) / kUnitsPerFrame));
}

} // namespace kesp::ui::timeline
