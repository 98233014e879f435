/*
 * Turns a list of preview requests into one composed picture. Render matches the requests against
 * the previews of the last call, lets each preview fill its canvas, passes the list to the layout
 * picked by the data's mode, and blits the composed render buffer into the resource's texture. The
 * preview list is the state carried between calls; ReleasePreviews empties canvases in it, which
 * makes the next Render draw those frames again.
 */
#include <GL/glew.h>

#include "viewer/editingview/EditingViewerRenderer.h"

#include "common/EditingViewerData.h"
#include "engines/glarn/Glarn.h"
#include "engines/glarn/view/RenderOptions.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvFrameBuffer.h"
#include "qvtl/gl/QvRenderBuffer.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/matl/AlmostEqual.h"
#include "render/RenderResource.h"
#include "viewer/editingview/FourViewLayoutManager.h"
#include "viewer/editingview/FramePreview.h"
#include "viewer/editingview/RowViewLayoutManager.h"

#include <algorithm>

namespace kesp::ui::viewer {

namespace {

// The value goes through AlmostEqual, so rounding noise does not cost a new render. The time-code
// fields count as well, because layouts pick their codes from the items of the previews.
bool SameRequest(const EditingPreviewItem& a, const EditingPreviewItem& b)
{
    return a.objectId == b.objectId && a.frame == b.frame && qvtl::matl::AlmostEqual(a.value, b.value)
        && a.kind == b.kind && a.timeCode == b.timeCode && a.printTimeCode == b.printTimeCode;
}

} // namespace

// The position in this list is the index that data.mode selects, so the order must not change.
EditingViewerRenderer::EditingViewerRenderer()
    : m_layouts{std::make_shared<ViewerLayoutManager>(0, 0.0f), std::make_shared<RowViewLayoutManager>(1, 0.21f),
                std::make_shared<RowViewLayoutManager>(2, 0.21f),
                std::make_shared<FourViewLayoutManager>(4, 0.12f, 0.0f, 0.75f),
                std::make_shared<FourViewLayoutManager>(4, 0.12f, 0.25f, 0.5f)}
{
}

EditingViewerRenderer::~EditingViewerRenderer() = default;

void EditingViewerRenderer::ReleasePreviews(const qvtl::QvID& objectId, int frame)
{
    // The preview stays in the list, and two items may share a clip and frame but differ in kind,
    // so the loop does not stop at the first match.
    for (const auto& preview : m_previews) {
        if (preview->Request().objectId == objectId && preview->Request().frame == frame)
            preview->ReleaseCanvas();
    }
}

int EditingViewerRenderer::Render(glarn::Glarn& engine, int width, int height, const glarn::RenderOptions& options,
                                  const EditingViewerData& data, qvtl::gl::QvFrameBuffer& copyFrameBuffer,
                                  qvtl::gl::QvFrameBuffer& readFrameBuffer, RenderResource& resource)
{
    std::vector<std::shared_ptr<FramePreview>> previews;
    previews.reserve(static_cast<std::size_t>(data.previewItems.size()));
    for (const EditingPreviewItem& item : data.previewItems) {
        // Slots claimed by an earlier item are null, hence the test. With two equal items and one
        // kept preview, the first takes it and the second gets a new one.
        const auto kept = std::find_if(m_previews.begin(), m_previews.end(), [&item](const auto& preview) {
            return preview && SameRequest(preview->Request(), item);
        });
        if (kept != m_previews.end()) {
            previews.push_back(*kept);
            kept->reset(); // a preview serves one item
        } else {
            previews.push_back(std::make_shared<FramePreview>(item));
        }
    }
    // Previews that no item claimed go here, before the loop below asks the cache for canvases.
    m_previews = std::move(previews);

    for (const auto& preview : m_previews) {
        // Previews already drawn keep their canvases, so a later call only has to draw the rest.
        if (preview->Render(engine, m_canvases, options) == 1)
            return 1;
    }
    if (data.mode >= 0 && static_cast<std::size_t>(data.mode) < m_layouts.size()) {
        m_layouts[static_cast<std::size_t>(data.mode)]->Render(engine, data, m_previews, width, height, copyFrameBuffer,
                                                               resource);
    } else {
        // A layout this renderer does not know shows no preview: the view is cleared to black.
        m_layouts.front()->Render(engine, data, {}, width, height, copyFrameBuffer, resource);
    }

    const auto& texture = resource.texture;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFrameBuffer.Name());
    readFrameBuffer.SetBoundTarget(GL_READ_FRAMEBUFFER);
    readFrameBuffer.AttachRenderBuffer(resource.renderBuffer, GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFrameBuffer.Name());
    copyFrameBuffer.SetBoundTarget(GL_DRAW_FRAMEBUFFER);
    copyFrameBuffer.AttachColorTexture(texture);
    // Both rectangles have the same size, which OpenGL demands when the source is multisampled.
    glBlitFramebuffer(0, 0, texture->Width(), texture->Height(), 0, 0, texture->Width(), texture->Height(),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    qvtl::gl::CheckGLError();
    // The framebuffers belong to the caller and must not keep this resource's attachments.
    copyFrameBuffer.Detach(GL_COLOR_ATTACHMENT0);
    readFrameBuffer.Detach(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    return 0;
}

} // namespace kesp::ui::viewer
