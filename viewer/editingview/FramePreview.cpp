#include <GL/glew.h>

#include "viewer/editingview/FramePreview.h"

#include "engines/glarn/Glarn.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnCanvasCache.h"
#include "engines/glarn/view/RenderOptions.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvTexture.h"

#include <algorithm>

namespace kesp::ui::viewer {

namespace {

std::shared_ptr<ledra::VisualObject> FindVisualObject(const ledra::EditorSequence& sequence, const qvtl::QvID& id)
{
    for (const auto& track : sequence.VideoTracks()) {
        if (!track)
            continue;
        const auto object = track->FindObjectByID(id);
        if (object && object->Type() == ledra::AbstractSequenceObject::Visual)
            return std::static_pointer_cast<ledra::VisualObject>(object);
    }
    return nullptr;
}

void ClearToTransparent(const std::shared_ptr<qvtl::gl::QvTexture>& texture)
{
    const auto frameBuffer = qvtl::gl::QvFrameBuffer::Create();
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->Name());
    frameBuffer->SetBoundTarget(GL_FRAMEBUFFER);
    frameBuffer->AttachColorTexture(texture);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    frameBuffer->Detach(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace

int FramePreview::Render(glarn::Glarn& engine, glarn::GlarnCanvasCache& canvases, const glarn::RenderOptions& options)
{
    if (m_canvas || m_request.objectId.IsNull())
        return 0;
    const auto project = engine.CurrentProject();
    const auto& sequence = project ? project->Sequence() : nullptr;
    if (!sequence)
        return 0;
    m_canvas = canvases.Take();
    if (!m_canvas)
        return 1;
    const ledra::AudioVideoSettings& settings = sequence->Settings();
    const int downsample = std::max(1, options.downsample);
    m_canvas->Update(settings.Width(), settings.Height(), downsample);
    const auto object = FindVisualObject(*sequence, m_request.objectId);
    if (!object) {
        ClearToTransparent(m_canvas->Texture());
        return 0;
    }
    // The engine takes the sequence frame and finds the clip's own frame from its start.
    if (engine.RenderVisualObject(object, m_request.frame, m_canvas, options, downsample) == 1) {
        m_canvas.reset();
        return 1;
    }
    return 0;
}

} // namespace kesp::ui::viewer
