#pragma once

#include "renderclient/ExportEngines.h"

#include <memory>

namespace kesp::glarn {
class Glarn;
}
namespace kesp::ledra {
class CompositionAsset;
class EditorSequence;
} // namespace kesp::ledra

namespace kesp::ui::exporter {

/// The exporter's renderer for one timeline, a composite shot or the editing sequence, drawn by
/// the client's Glarn (kept weakly). Each frame is rendered once for the export request and its
/// preview; the read-back is written into each request's buffer in the request's layout (a
/// deferred request's once the next frame is rendered or it is collected).
class GlarnExportRenderer : public ExportRenderer {
public:
    GlarnExportRenderer(const std::shared_ptr<glarn::Glarn>& glarn,
                        std::shared_ptr<ledra::CompositionAsset> composition);
    GlarnExportRenderer(const std::shared_ptr<glarn::Glarn>& glarn, std::shared_ptr<ledra::EditorSequence> sequence);

    void BeginExport() override;
    void EndExport() override;
    void CheckGLError() override;
    /// Throws "Could not render frame %1." when the renderer draws nothing.
    void RenderFrame(int frame, glarn::FrameRequest& request, glarn::FrameRequest* preview) override;
    /// Glarn reads export frames back through pixel buffer objects, a frame behind.
    bool DefersFrames() const override { return true; }
    bool CollectFrame() override;

private:
    std::weak_ptr<glarn::Glarn> m_glarn;
    std::shared_ptr<ledra::CompositionAsset> m_composition;
    std::shared_ptr<ledra::EditorSequence> m_sequence;
};

} // namespace kesp::ui::exporter
