#pragma once

#include "common/EditingViewerData.h"
#include "render/GlarnJob.h"

#include <memory>
#include <vector>

namespace kesp::ui::sequence {
struct SequenceEditData;
struct RippleEditResizeData;
} // namespace kesp::ui::sequence

namespace kesp::ui::viewer {

class SequenceProxy;

/// The editing view of the sequence viewer: the frames the editing model asks for, shown from
/// a render copy in which the drag's edit is applied (only when some frame is of the edited
/// state). The edit is applied in `Prepare` and taken back by `UndoEdits` after the render, so
/// no other job ever sees it. Never cached. The render thread keeps the view's renderer (its
/// previews) from one editing render to the next.
class RenderEditingViewJob : public ConcurrentRenderJob {
public:
    /// Keeps both weakly and records the proxy's active view-state identifier.
    RenderEditingViewJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                         const std::shared_ptr<SequenceProxy>& sequenceProxy);
    int ViewKind() const override { return 3; }
    /// Refuses when the proxy is gone. Copies the proxy's editing data, builds the view (the
    /// viewer widget's size times its device-pixel ratio), copies the live project into the
    /// render copy and, when an item is of the edited state, applies the edit records to it.
    bool Prepare(const std::shared_ptr<ledra::Project>& liveProject,
                 const std::shared_ptr<ledra::Project>& renderProject) override;
    /// Renders the frames of the editing data by its layout with the thread's editing renderer
    /// (made by the first editing render), rendering the frames of the edited state again, and
    /// takes the edit back; false when a preview failed.
    bool Render(GlarnThread& thread, const ViewRenderState& state, RenderResource& resource) override;
    /// Takes the applied records back from the last to the first, so that the render copy equals
    /// the project it was copied from again. Render thread (or GUI thread while no render runs).
    void UndoEdits() override;

    const qvtl::QvID viewId;
    const EditingViewerData& Data() const { return m_data; }
    /// The records applied to the render copy, in order, each naming the copy's clip (a ripple
    /// record's own records in its place).
    const std::vector<std::shared_ptr<sequence::SequenceEditData>>& AppliedSteps() const { return m_undo; }

private:
    void ApplyEdits(const std::shared_ptr<ledra::Project>& renderProject);
    void ApplyStep(const std::shared_ptr<ledra::Project>& renderProject, const sequence::SequenceEditData& shared);
    /// A ripple record: the sequence model's ripple edit run on the render copy.
    void ApplyRipple(const std::shared_ptr<ledra::Project>& renderProject,
                     const sequence::RippleEditResizeData& ripple);
    /// Applies a record of kinds 0 to 3 that names the copy's clip and keeps it for the undo.
    void Apply(std::shared_ptr<sequence::SequenceEditData> step);

    std::weak_ptr<SequenceProxy> m_proxy;
    EditingViewerData m_data;
    std::vector<std::shared_ptr<sequence::SequenceEditData>> m_undo;
};

} // namespace kesp::ui::viewer
