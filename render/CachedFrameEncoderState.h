#pragma once

#include "engines/qvmedia/QvAbstractHardwareVideoEncoder.h"
#include "engines/qvmedia/QvEncoderH264.h"

#include <cstdint>
#include <memory>

namespace kesp::ui::viewer {

/// The settings an encoder was last initialised with.
struct CachedFrameEncoderSettings {
    int codec = 0;
    int width = 0;
    int height = 0;
    double frameRate = 0.0;
    std::int32_t rate = 0;
    bool operator==(const CachedFrameEncoderSettings& o) const
    {
        return codec == o.codec && width == o.width && height == o.height && frameRate == o.frameRate && rate == o.rate;
    }
    bool operator!=(const CachedFrameEncoderSettings& o) const { return !(*this == o); }
};

/// The encoders of cached frames and what they were set up with. The hardware encoder comes
/// and goes with the preference switch, which also resets its settings.
struct CachedFrameEncoderState {
    std::shared_ptr<tso::media::QvAbstractHardwareVideoEncoder> hardwareEncoder;
    std::unique_ptr<tso::media::QvEncoderH264> softwareEncoder;
    CachedFrameEncoderSettings hardwareSettings;
    bool hardwareReady = false;
    CachedFrameEncoderSettings softwareSettings;
    bool softwareReady = false;
};

} // namespace kesp::ui::viewer
