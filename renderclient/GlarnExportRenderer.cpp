#include "renderclient/GlarnExportRenderer.h"

#include "engines/glarn/Glarn.h"
#include "qvtl/gl/GLInfo.h"
#include "renderclient/FrameConversion.h"

#include <QCoreApplication>

#include <stdexcept>

namespace kesp::ui::exporter {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("kesp::ui::exporter::Exporter", text); }

// The data type a request's bit depth delivers.
int DataTypeOf(const glarn::FrameRequest& request)
{
    return request.bitDepth == 1001 ? 50 : (request.bitDepth == 1002 ? 60 : 10);
}

// Fills the renderer's side of a request: read back at the request's depth, written into its buffer.
void PrepareDelivery(glarn::FrameRequest& request, bool hooks, bool* converted)
{
    const bool floats = request.bitDepth != 1000;
    request.pixelFormat = floats ? glarn::FrameRequest::PixelFormat_RGBA32F : glarn::FrameRequest::PixelFormat_RGBA8;
    request.options.bitDepth = request.bitDepth;
    request.options.backgroundColor = {0.0f, 0.0f, 0.0f, request.opaque ? 1.0f : 0.0f};
    request.deliver = [&request, floats, hooks, converted](const void* pixels, int width, int height, int rowBytes) {
        if (hooks && request.beforeRender)
            request.beforeRender();
        *converted = ConvertFrame(pixels, floats, width, height, std::size_t(rowBytes), request, DataTypeOf(request));
        if (hooks && request.afterRender)
            request.afterRender();
    };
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
    if (auto glarn = m_glarn.lock())
        glarn->SetCancelRender(false);
}

void GlarnExportRenderer::EndExport() { }

void GlarnExportRenderer::CheckGLError() { qvtl::gl::ThrowGLError(); }

void GlarnExportRenderer::RenderFrame(int frame, glarn::FrameRequest& request, glarn::FrameRequest* preview)
{
    auto glarn = m_glarn.lock();
    if (!glarn)
        throw std::runtime_error(Tr("Could not render frame %1.").arg(frame).toStdString());
    bool converted = false;
    bool previewConverted = true;
    PrepareDelivery(request, false, &converted);
    if (preview)
        PrepareDelivery(*preview, true, &previewConverted);
    const int result = m_composition ? glarn->RenderFrame(m_composition, frame, request, preview)
                                     : glarn->RenderFrame(m_sequence, frame, request, preview);
    request.deliver = nullptr;
    if (preview)
        preview->deliver = nullptr;
    if (result != 0 || !converted || !previewConverted)
        throw std::runtime_error(Tr("Could not render frame %1.").arg(frame).toStdString());
}

} // namespace kesp::ui::exporter
