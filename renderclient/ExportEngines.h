#pragma once

#include "engines/glarn/render/FrameRequest.h"

#include <cstddef>
#include <cstdint>

namespace kesp::ui::exporter {

/// What the exporter asks of the rendering engine for one task's timeline. All calls come from
/// the thread that holds the OpenGL context. Failures throw `std::exception`s with a
/// user-readable text.
class ExportRenderer {
public:
    virtual ~ExportRenderer() = default;
    virtual void BeginExport() = 0;
    virtual void EndExport() = 0;
    /// Throws when the OpenGL error state holds an error.
    virtual void CheckGLError() = 0;
    /// Renders timeline frame `frame` into `request.buffer`; with `preview`, also into the
    /// preview's buffer, between the preview's hooks.
    virtual void RenderFrame(int frame, glarn::FrameRequest& request, glarn::FrameRequest* preview) = 0;
};

/// What the exporter asks of the audio engine's mixer for one task's timeline.
class ExportAudioMixer {
public:
    virtual ~ExportAudioMixer() = default;
    virtual void ResetMixSession() = 0;
    /// Mixes `count` stereo sample frames from sample `start` into `buffer` (16-bit, interleaved);
    /// returns the sample frames written, 0 or less on failure.
    virtual int GetSamples(std::int64_t start, int count, void* buffer, std::size_t bufferSize) = 0;
};

} // namespace kesp::ui::exporter
