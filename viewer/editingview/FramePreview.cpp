/*
 * Draws one requested clip frame into a canvas taken from a cache. Render looks the clip up in the
 * current project, gets the canvas size from FrameSize and the frame number from SequenceFrame,
 * clears the canvas and calls the engine. Holding a canvas is what marks the frame as drawn, so a
 * failed render has to give it up.
 */
#include <GL/glew.h>

#include "viewer/editingview/FramePreview.h"

#include "engines/glarn/Glarn.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnCanvasCache.h"
#include "engines/glarn/view/RenderOptions.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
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
        // The type test is what makes the static cast valid. An object of another type under this
        // identifier does not end the search; the remaining tracks are still tried.
        if (object && object->Type() == ledra::AbstractSequenceObject::Visual)
            return std::static_pointer_cast<ledra::VisualObject>(object);
    }
    return nullptr;
}

void ClearToTransparent(const std::shared_ptr<qvtl::gl::QvTexture>& texture)
{
    const auto frameBuffer = qvtl::gl::QvFrameBuffer::Create();
    // GL_FRAMEBUFFER sets the read and the draw binding together, so the caller's bindings are
    // gone afterwards: both end at 0.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->Name());
    frameBuffer->SetBoundTarget(GL_FRAMEBUFFER);
    frameBuffer->AttachColorTexture(texture);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    frameBuffer->Detach(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace

bool FramePreview::FrameSize(const ledra::Project& project, const ledra::VisualObject& object, int& width, int& height)
{
    if (object.ContentType() == ledra::AbstractSequenceObject::Content_Asset) {
        const auto asset = static_cast<const ledra::AssetVisualObject&>(object).Asset(project.Assets());
        if (!asset)
            return false;
        // An asset of 720 by 576 with a pixel aspect ratio of 1.5 gives 1080 by 576; the height is
        // never scaled.
        width = static_cast<int>(asset->Width() * asset->PixelAspectRatioValue());
        height = asset->Height();
    } else {
        // The project must have a sequence here; Render checks that before it calls.
        const ledra::AudioVideoSettings& settings = project.Sequence()->Settings();
        width = settings.Width();
        height = settings.Height();
    }
    return width > 0 && height > 0;
}

int FramePreview::SequenceFrame(const ledra::VisualObject& object, int frame)
{
    // A grade clip's frame counts from its start.
    if (object.ContentType() == ledra::AbstractSequenceObject::Content_Grade)
        return object.StartFrame() + frame;
    if (object.ContentType() != ledra::AbstractSequenceObject::Content_Asset)
        return frame;
    // For a clip starting at 100 whose instance starts at 30, item frame 40 becomes 40 - (30 -
    // 100) = 110, ten frames into the clip.
    const auto& instance = static_cast<const ledra::AssetVisualObject&>(object).AssetInstance();
    // The source frame's sequence frame: the clip starts at its instance start.
    return instance ? frame - (instance->InstanceStart() - object.StartFrame()) : frame;
}

int FramePreview::Render(glarn::Glarn& engine, glarn::GlarnCanvasCache& canvases, const glarn::RenderOptions& options)
{
    // A frame already drawn counts as success, which is how a kept preview avoids a second render.
    if (m_canvas || m_request.objectId.IsNull())
        return 0;
    const auto project = engine.CurrentProject();
    const auto& sequence = project ? project->Sequence() : nullptr;
    if (!sequence)
        return 0;
    const auto object = FindVisualObject(*sequence, m_request.objectId);
    int width = 0;
    int height = 0;
    // A clip the edit removed, or whose asset is gone, has nothing to show: its rectangle
    // stays black.
    if (!object || !FrameSize(*project, *object, width, height))
        return 0;
    // The canvas is taken only after the lookups, so a clip with nothing to show uses none.
    m_canvas = canvases.Take();
    if (!m_canvas)
        return 1;
    // A downsample of 0 or less is treated as 1.
    const int downsample = std::max(1, options.downsample);
    m_canvas->Update(width, height, downsample);
    ClearToTransparent(m_canvas->Texture());
    const int frame = SequenceFrame(*object, m_request.frame);
    // A grade clip changes what lies under it: its frame is the whole sequence's there.
    const bool grade = object->ContentType() == ledra::AbstractSequenceObject::Content_Grade;
    const int failed = grade ? engine.RenderSequence(sequence, frame, m_canvas, options)
                             : engine.RenderVisualObject(object, frame, m_canvas, options, downsample);
    if (failed == 1) {
        // Without this, the test at the top would take the failed canvas for a finished frame and
        // never try again.
        m_canvas.reset();
        return 1;
    }
    return 0;
}

} // namespace kesp::ui::viewer
