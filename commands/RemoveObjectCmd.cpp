/*
 * Removes a clip from its track together with its link, its transitions and the layer picker
 * references to it. The constructor records the clip's frames and builds the children for those
 * references; the command's own redo and undo steps then only take the clip out or put it back.
 * Whether an enclosing command dirties the frames is settled once, at construction, and passed on
 * to the transition removals.
 */
#include "commands/RemoveObjectCmd.h"

#include "commands/ClipCommands.h"
#include "commands/ClipReferences.h"
#include "commands/FrameDirtying.h"
#include "commands/IdentifierText.h"
#include "commands/TransitionCommands.h"
#include "commands/UnlinkObjectCmd.h"
#include "common/CommonModel.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"

#include <algorithm>

namespace kesp::ui::common {

namespace {

/// Whether the track holds the clip; its clips stand in the order of their starts.
bool Holds(const ledra::AbstractSequenceTrack& track, const std::shared_ptr<ledra::AbstractSequenceObject>& clip)
{
    // The binary search finds the first clip with this start, and the loop tries those that share
    // it. With starts 0, 50, 50, 90 and a clip at 50, it compares the second and third and stops
    // at 90.
    const auto& items = track.Objects().Items();
    const auto start = clip->StartFrame();
    auto at = std::lower_bound(items.begin(), items.end(), start,
                               [](const auto& each, ledra::FrameNumber frame) { return each->StartFrame() < frame; });
    for (; at != items.end() && (*at)->StartFrame() == start; ++at) {
        if (*at == clip)
            return true;
    }
    return false;
}

} // namespace

// The frames are read from m_clip because the parameter has been moved from by then; this relies
// on m_clip being declared before them.
RemoveObjectCmd::RemoveObjectCmd(const std::shared_ptr<CommonModel>& model,
                                 std::shared_ptr<ledra::AbstractSequenceObject> clip,
                                 std::shared_ptr<ledra::AbstractSequenceTrack> track, QUndoCommand* parent)
    : CommonModelCmd(model, parent)
    , m_clip(std::move(clip))
    , m_track(std::move(track))
    , m_startFrame(static_cast<int32_t>(m_clip->StartFrame()))
    , m_endFrame(static_cast<int32_t>(m_clip->EndFrame()))
    , m_covered(FrameDirtying::CoveredBy(parent))
{
    setText(tr("Remove Clip"));
    const auto sequence = model && model->Project() ? model->Project()->Sequence() : nullptr;
    const auto lookUp = [&sequence](const qvtl::QvID& id) -> std::shared_ptr<ledra::AbstractSequenceObject> {
        // Without a project or sequence, or for a null identifier, the lookup yields null.
        return sequence && !id.IsNull() ? sequence->FindObjectByID(id) : nullptr;
    };
    // A linked clip that is no longer in the sequence has nothing to unlink.
    if (const auto linked = lookUp(m_clip->LinkedObjectID()))
        new UnlinkObjectCmd(model, m_clip, linked, this);
    // The clips a transition joins are found through the transition when they are in this
    // clip's track (no walk of the sequence), otherwise by identifier.
    const auto joined = [&](const std::shared_ptr<ledra::AbstractSequenceObject>& candidate, const qvtl::QvID& id) {
        // The transition's pointer is taken only if it carries the expected identifier and stands
        // in this track; otherwise the sequence decides, possibly with null.
        if (candidate && candidate->ID() == id && m_track && Holds(*m_track, candidate))
            return candidate;
        return lookUp(id);
    };
    for (const auto& transition : {m_clip->IncomingTransition(), m_clip->OutgoingTransition()}) {
        if (transition)
            new RemoveTransitionCmd(model, transition, joined(transition->FromObject(), transition->FromObjectID()),
                                    joined(transition->ToObject(), transition->ToObjectID()), this, m_covered);
    }
    ClipReferences::ClearLayerPickerReferences(sequence, m_clip, this);
}

QString RemoveObjectCmd::Key() const { return IdentifierText(m_clip->ID()); }

int RemoveObjectCmd::KeyKind() const { return 4; }

void RemoveObjectCmd::OnRedo()
{
    ClipSteps::RemoveSequenceObject(m_clip, m_track, model);
    // A covering command dirties these frames itself, so doing it here would repeat the work.
    if (!m_covered)
        FrameDirtying::ClipChanged(model, *m_clip);
}

void RemoveObjectCmd::OnUndo()
{
    ClipSteps::InsertSequenceObject(m_clip, m_track, m_startFrame, m_endFrame, model);
    if (!m_covered)
        FrameDirtying::ClipChanged(model, *m_clip);
}

} // namespace kesp::ui::common
