/*
 * Drives the client's Glarn through an export of either a composition or a sequence. Each call
 * locks the weak pointer anew: the begin and end calls do nothing once Glarn is gone, CollectFrame
 * returns false, and RenderFrame throws. RenderFrame sets up the export request, and the preview's
 * if there is one, then hands both to a single Glarn call.
 */
#include "renderclient/GlarnExportRenderer.h"

#include "engines/glarn/Glarn.h"
#include "qvtl/gl/GLInfo.h"

#include <QCoreApplication>

#include <stdexcept>

namespace kesp::ui::exporter {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("kesp::ui::exporter::Exporter", text); }

// Fills the renderer's side of a request: the canvas at the request's depth over its background;
// Glarn writes the request's own buffer in the request's layout.
void Prepare(glarn::FrameRequest& request)
{
    // Every depth except 1000 renders into 32-bit float, so 16-bit float targets are narrowed
    // later.
    request.pixelFormat =
        request.bitDepth != 1000 ? glarn::FrameRequest::PixelFormat_RGBA32F : glarn::FrameRequest::PixelFormat_RGBA8;
    request.options.bitDepth = request.bitDepth;
    // An opaque request starts from solid black, any other from full transparency, so that
    // uncovered areas keep zero alpha.
    request.options.backgroundColor = {0.0f, 0.0f, 0.0f, request.opaque ? 1.0f : 0.0f};
    request.deliver = nullptr;
}

} // namespace

GlarnExportRenderer::GlarnExportRenderer(const std::shared_ptr<glarn::Glarn>& glarn,
                                         std::shared_ptr<ledra::CompositionAsset> composition)
    : m_glarn(glarn)
    , m_composition(std::move(composition))
{
}

GlarnExportRenderer::GlarnExportRenderer(const std::shared_ptr<glarn::Glarn>& glarn,
                                         std::shared_ptr<ledra::EditorSequence> sequence)
    : m_glarn(glarn)
    , m_sequence(std::move(sequence))
{
}

void GlarnExportRenderer::BeginExport()
{
    if (auto glarn = m_glarn.lock()) {
        // The cancel flag is reset before the export begins, so an earlier cancel does not carry
        // over.
        glarn->SetCancelRender(false);
        glarn->BeginExport();
    }
}

void GlarnExportRenderer::EndExport()
{
    if (auto glarn = m_glarn.lock())
        glarn->EndExport();
}

bool GlarnExportRenderer::CollectFrame()
{
    auto glarn = m_glarn.lock();
    return glarn && glarn->CollectExportFrame();
}

void GlarnExportRenderer::CheckGLError() { qvtl::gl::ThrowGLError(); }

void GlarnExportRenderer::RenderFrame(int frame, glarn::FrameRequest& request, glarn::FrameRequest* preview)
{
    auto glarn = m_glarn.lock();
    if (!glarn)
        throw std::runtime_error(Tr("Could not render frame %1.").arg(frame).toStdString());
    Prepare(request);
    if (preview)
        Prepare(*preview);
    // Each constructor fills just one of the two timelines; a null composition therefore selects
    // the sequence.
    const int result = m_composition ? glarn->RenderFrame(m_composition, frame, request, preview)
                                     : glarn->RenderFrame(m_sequence, frame, request, preview);
    if (result != 0)
        throw std::runtime_error(Tr("Could not render frame %1.").arg(frame).toStdString());
}

} // namespace kesp::ui::exporter
