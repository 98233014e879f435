#pragma once

#include "engines/glarn/render/FrameRequest.h"
#include "exporter/ExportAudioMixer.h"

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
    /// Whether a render may leave `request.buffer` to be written later (`FrameRequest::deferred`):
    /// by the next render, which delivers the frame before it first, or by `CollectFrame`.
    virtual bool DefersFrames() const { return false; }
    /// Writes the frame a deferred render left waiting into its buffer; false when none waits.
    virtual bool CollectFrame() { return false; }
};

} // namespace kesp::ui::exporter
