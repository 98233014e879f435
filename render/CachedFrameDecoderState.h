#pragma once

#include "engines/qvmedia/QvAbstractHardwareVideoDecoder.h"
#include "engines/qvmedia/QvVideoFrameDecoder.h"

#include <memory>

namespace kesp::ui::viewer {

/// The settings a decoder was last initialised with.
struct CachedFrameDecoderSettings {
    int codec = 0;
    int width = 0;
    int height = 0;
    bool operator==(const CachedFrameDecoderSettings& o) const
    {
        return codec == o.codec && width == o.width && height == o.height;
    }
    bool operator!=(const CachedFrameDecoderSettings& o) const { return !(*this == o); }
};

/// The decoders of cached frames and what they were set up with. The hardware decoder comes
/// and goes with the preference switch, which also resets its settings.
struct CachedFrameDecoderState {
    std::shared_ptr<tso::media::QvAbstractHardwareVideoDecoder> hardwareDecoder;
    std::unique_ptr<tso::media::QvVideoFrameDecoder> softwareDecoder;
    CachedFrameDecoderSettings hardwareSettings;
    bool hardwareReady = false;
    CachedFrameDecoderSettings softwareSettings;
    bool softwareReady = false;
    /// The software decoder's pixels, kept so that a run of frames reuses one buffer.
    tso::media::QvDecodedFrame decodedFrame;
};

} // namespace kesp::ui::viewer
