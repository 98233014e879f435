/*
 * Shows the frames of a running edit by changing the render copy of the project for a short time.
 * Prepare takes the editing data, refreshes the copy and applies the edit steps through ApplyStep
 * or ApplyRipple; both lead to Apply, which stores each step that succeeded in m_undo. Render
 * draws the previews with a renderer kept by the render thread and then calls UndoEdits, which
 * walks m_undo backwards. The copy therefore stays edited from Prepare until the end of Render.
 */
#include <GL/glew.h>

#include "viewer/editingview/RenderEditingViewJob.h"

#include "commands/ClipCommands.h"
#include "commands/ResizeObjectCmd.h"
#include "common/DataField.h"
#include "common/DataUtilities.h"
#include "engines/glarn/Glarn.h"
#include "engines/glarn/view/RenderOptions.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "render/GlarnThread.h"
#include "render/RenderResource.h"
#include "render/TimelineProxies.h"
#include "sequence/RippleEditTools.h"
#include "sequence/SequenceEditData.h"
#include "sequence/SequenceEditTarget.h"
#include "viewer/editingview/EditingViewerRenderer.h"

#include <boost/any.hpp>

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <utility>

namespace kesp::ui::viewer {

namespace {

qvtl::QvID ActiveViewId(const std::shared_ptr<TimelineProxy>& proxy)
{
    // The constructor passes its proxy without a test, so a null one has to give the null
    // identifier here.
    if (!proxy)
        return qvtl::QvID::Null();
    ledra::PanelRenderState& panel = proxy->PanelState();
    return panel.ViewStateForPosition(panel.Layout(), proxy->ActivePosition());
}

/// The clip of that identifier in the render copy: in the track named as its parent.
std::shared_ptr<ledra::AbstractSequenceObject> FindInCopy(const ledra::Project& copy,
                                                          const ledra::AbstractSequenceObject& object,
                                                          std::shared_ptr<ledra::AbstractSequenceTrack>& track)
{
    const auto& sequence = copy.Sequence();
    if (!sequence)
        return nullptr;
    // The live clip and its copy are matched by identifier, and only the track that the live clip
    // names as its parent is searched.
    auto parent = sequence->FindSequenceTrackByID(object.ParentTrackID());
    if (!parent)
        return nullptr;
    auto found = parent->FindObjectByID(object.ID());
    // The track is handed out only along with a clip, so a failed search leaves the caller's
    // pointer as it was.
    if (found)
        track = std::move(parent);
    return found;
}

void SetSpeed(ledra::AbstractSequenceObject& object, double speed)
{
    // An object without a speed property is passed over in silence. Its step still counts as
    // applied, and taking it back passes over it in the same way.
    if (object.Properties() && object.Properties()->HasProperty("speed"))
        object.Properties()->SetStaticValue("speed", ledra::PropertyValue(speed));
}

/// Applies a record of kinds 0 to 3 (`forward`) or takes it back.
void RunStep(const sequence::SequenceEditData& record, bool forward)
{
    using namespace sequence;
    // The kind decides which record type the casts below assume, so a record's kind must match its
    // real type. Other kinds change nothing.
    switch (record.kind) {
    case SequenceEditData::Resize: {
        const auto& resize = static_cast<const ResizeData&>(record);
        // The record holds both ranges. For a clip dragged from 10-50 to 20-50, forward sets 20-50
        // and backward sets 10-50, with the same changed flags both ways.
        common::ResizeObjectCmd::ResizeSequenceObject(
            resize.object, resize.track, forward ? resize.newStart : resize.start, forward ? resize.newEnd : resize.end,
            resize.startChanged, resize.endChanged, nullptr);
        break;
    }
    // Taking a removal back needs the clip, its track and its old range, all of which come from
    // the record.
    case SequenceEditData::Remove:
        if (forward)
            common::ClipSteps::RemoveSequenceObject(record.object, record.track, nullptr);
        else
            common::ClipSteps::InsertSequenceObject(record.object, record.track, record.start, record.end, nullptr);
        break;
    case SequenceEditData::AssetInstanceStart: {
        const auto& set = static_cast<const SetAssetInstanceStartData&>(record);
        // The generic field setter takes its values as boost::any, so the type put in has to be
        // the one the field expects.
        common::DataUtilities::SetField(set.dataType, boost::any(set.object), common::FieldClipInstanceStart,
                                        boost::any(forward ? set.newInstanceStart : set.previousInstanceStart));
        break;
    }
    case SequenceEditData::Speed: {
        const auto& set = static_cast<const SetSpeedData&>(record);
        SetSpeed(*set.object, forward ? set.newSpeed : set.previousSpeed);
        break;
    }
    default: break;
    }
}

} // namespace

// The view identifier is read once, so a later change of the active position does not redirect
// this job.
RenderEditingViewJob::RenderEditingViewJob(const std::shared_ptr<ledra::AbstractPluginManager>& pluginManager,
                                           const std::shared_ptr<SequenceProxy>& sequenceProxy)
    : ConcurrentRenderJob(pluginManager)
    , viewId(ActiveViewId(sequenceProxy))
    , m_proxy(sequenceProxy)
{
}

bool RenderEditingViewJob::Prepare(const std::shared_ptr<ledra::Project>& liveProject,
                                   const std::shared_ptr<ledra::Project>& renderProject)
{
    const auto proxy = m_proxy.lock();
    if (!proxy || !liveProject || !renderProject)
        return false;
    // The job works on its own EditingViewerData from here on, and Render does not go back to the
    // proxy.
    m_data = proxy->EditingData();
    ViewRenderState view;
    view.viewId = viewId;
    const double ratio = proxy->DevicePixelRatio();
    // Converting a negative double to an unsigned integer is undefined, hence the lower bound. The
    // product is truncated: a width of 801 at ratio 1.25 gives 1001.
    view.width = static_cast<std::uint32_t>(std::max(0.0, proxy->WidgetWidth() * ratio));
    view.height = static_cast<std::uint32_t>(std::max(0.0, proxy->WidgetHeight() * ratio));
    if (view.width == 0 || view.height == 0)
        return false; // a viewer without room shows nothing new
    m_views.push_back(view);
    // A second Prepare of the same job is refused, since the proxy can no longer be locked.
    m_proxy.reset();
    // The copy has to be refreshed before the edits go in, or they would be applied to the wrong
    // state. Undo records from before belong to the former content and are dropped.
    TakeProject(liveProject, renderProject);
    m_undo.clear();
    const bool showsEdit =
        std::any_of(m_data.previewItems.begin(), m_data.previewItems.end(),
                    [](const EditingPreviewItem& item) { return item.kind == EditingPreviewItem::Kind_Edited; });
    // When no item shows the edited state, m_undo stays empty and UndoEdits returns at once.
    if (showsEdit)
        ApplyEdits(renderProject);
    return true;
}

void RenderEditingViewJob::ApplyEdits(const std::shared_ptr<ledra::Project>& renderProject)
{
    // The order of the steps matters, because each one works on the copy as the steps before it
    // left it.
    for (const auto& step : m_data.editSteps) {
        if (step)
            ApplyStep(renderProject, *step);
    }
}

void RenderEditingViewJob::ApplyStep(const std::shared_ptr<ledra::Project>& renderProject,
                                     const sequence::SequenceEditData& shared)
{
    // A ripple names its clips in its own lists, so it branches off before the test of the
    // record's single object.
    if (shared.kind == sequence::SequenceEditData::RippleEditResize) {
        ApplyRipple(renderProject, static_cast<const sequence::RippleEditResizeData&>(shared));
        return;
    }
    if (!shared.object)
        return;
    // The job points its own copy of the record at the render copy's clip: the editing model's
    // record keeps the live clip.
    std::shared_ptr<ledra::AbstractSequenceTrack> track;
    auto object = FindInCopy(*renderProject, *shared.object, track);
    // A clip that the copy does not have is skipped, and the remaining steps still run.
    if (!object)
        return;
    auto step = sequence::RetargetedEditData(shared, std::move(object), std::move(track));
    Apply(std::move(step));
}

void RenderEditingViewJob::ApplyRipple(const std::shared_ptr<ledra::Project>& renderProject,
                                       const sequence::RippleEditResizeData& ripple)
{
    const auto& sequence = renderProject->Sequence();
    if (!sequence)
        return;
    // The drag's clips, tracks and held clips as the render copy has them; what the copy lacks
    // takes no part.
    sequence::RippleEditTools::Edits items;
    for (const auto& item : ripple.items) {
        if (!item || !item->clip)
            continue;
        // The item is duplicated before its clip and track are redirected, since the original is
        // shared with the editing data.
        auto copy = std::make_shared<sequence::RippleEditResizeItem>(*item);
        copy->clip = FindInCopy(*renderProject, *item->clip, copy->track);
        if (copy->clip)
            items.push_back(std::move(copy));
    }
    sequence::RippleEditTools::TrackSet tracks;
    for (const auto& track : ripple.otherTracks) {
        if (track) {
            if (auto copy = sequence->FindSequenceTrackByID(track->ID()))
                tracks.insert(std::move(copy));
        }
    }
    sequence::RippleEditTools::ClipSet held;
    for (const auto& clip : ripple.heldClips) {
        // FindInCopy needs somewhere to put the track; only the clip is used here.
        std::shared_ptr<ledra::AbstractSequenceTrack> track;
        if (clip) {
            if (auto copy = FindInCopy(*renderProject, *clip, track))
                held.insert(std::move(copy));
        }
    }
    // The model's own ripple, run on the copy: each record is applied as it is made, so that the
    // next one reads the copy as the committed edit would read the model.
    sequence::SequenceEditRecords made;
    // Since every record the ripple makes passes through Apply, one ripple can leave several
    // entries in m_undo, and they are taken back one by one.
    sequence::SequenceEditTarget target(*sequence, made, [this](const auto& record) { Apply(record); });
    // The ripple call requires these two outputs; the preview does not read them.
    int highestCommittedEnd = 0;
    int highestPreviewEnd = 0;
    sequence::RippleEditTools::RippleEdit(target, items, ripple.operation, ripple.rippleFrame, ripple.amount, tracks,
                                          held, highestCommittedEnd, highestPreviewEnd);
}

void RenderEditingViewJob::Apply(std::shared_ptr<sequence::SequenceEditData> step)
{
    try {
        RunStep(*step, true);
    } catch (const std::exception& error) {
        // A step the clip does not allow (an object kind without the field) is left out.
        qWarning() << "Editing view: edit step of kind" << step->kind << "left out:" << error.what();
        return;
    }
    // Stored only after RunStep returned, so a step that threw is not taken back later.
    m_undo.push_back(std::move(step));
}

void RenderEditingViewJob::UndoEdits()
{
    if (m_undo.empty())
        return;
    const auto project = m_renderProject.lock();
    // If the render copy no longer exists there is nothing to restore, and the records are just
    // dropped.
    if (project) {
        // Reverse order is required. After a start went from 10 to 20 and then from 20 to 30,
        // going backwards sets 20 and then 10; going forwards would end at 20.
        for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it)
            RunStep(**it, false);
    }
    m_undo.clear();
}

bool RenderEditingViewJob::Render(GlarnThread& thread, const ViewRenderState& state, RenderResource& resource)
{
    // What the renderer answers when a preview failed.
    constexpr int kPreviewFailure = 1;
    // The cast relies on this view kind's slot holding nothing but the renderer stored below.
    auto* renderer = static_cast<EditingViewerRenderer*>(thread.KindState(ViewKind()));
    if (!renderer) {
        auto made = std::make_unique<EditingViewerRenderer>();
        // The raw pointer stays valid after the move, because only the ownership passes to the
        // thread.
        renderer = made.get();
        thread.SetKindState(ViewKind(), std::move(made));
    }
    const auto& engine = thread.Engine();
    int result = kPreviewFailure;
    {
        // The block keeps the scope alive across both the drawing and the undo. FramePreview finds
        // its clips through the engine's current project.
        RenderProjectScope scope(engine, PluginManager(), RenderProject());
        const auto start = std::chrono::steady_clock::now();
        const auto elapsedMs = [&start] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        };
        resource.setupMs = elapsedMs();
        const glarn::RenderOptions options = EngineRenderOptions(DefaultViewRenderOptions());
        // The frames of the edited state are rendered again: the edit may have changed them.
        for (const EditingPreviewItem& item : m_data.previewItems) {
            // An edited clip can look different under an unchanged request, which SameRequest
            // cannot tell, so the canvas has to be dropped by hand.
            if (item.kind == EditingPreviewItem::Kind_Edited)
                renderer->ReleasePreviews(item.objectId, item.frame);
        }
        // The result is kept instead of returned, so that the edit is also taken back when a
        // preview failed.
        result = renderer->Render(*engine, static_cast<int>(state.width), static_cast<int>(state.height), options,
                                  m_data, thread.CopyFrameBuffer(), thread.ReadFrameBuffer(), resource);
        glFlush();
        // glFinish blocks until the GL commands are complete, so renderMs includes the time the
        // GPU needs.
        glFinish();
        UndoEdits();
        resource.renderMs = elapsedMs();
    }
    return result != kPreviewFailure;
}

} // namespace kesp::ui::viewer
