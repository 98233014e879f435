/*
 * Turns a clip's new start and end frames into an undoable change and into the transition edits
 * that the new length calls for. PlanTransitionFits holds the arithmetic and only reports its
 * decisions through callbacks: BuildTransitionChildren turns each into a child command, while
 * FitsTransitions merely notes that there was one. The plan reads the clip's present frames, so it
 * has to run before the clip is resized. Redo and undo both go through ResizeSequenceObject, with
 * the new or the old frames, and gather the frames to dirty on either side of it.
 */
#include "commands/ResizeObjectCmd.h"

#include "commands/ClipReferences.h"
#include "commands/FrameDirtying.h"
#include "commands/SetFieldCmd.h"
#include "commands/TransitionCommands.h"
#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/Transition.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace kesp::ui::common {

namespace {

// 2300 and 2301 are set on transitions through SetFieldCmd; 2251 and 2252 are only announced for
// the clip, whose frames are changed directly.
constexpr int kFieldLength = 2300;
constexpr int kFieldRelativeStart = 2301;
constexpr int kFieldStartFrame = 2251;
constexpr int kFieldEndFrame = 2252;

// Null without a model or project, so callers must test the result before searching in it.
std::shared_ptr<ledra::EditorSequence> SequenceOf(const std::shared_ptr<CommonModel>& model)
{
    return model && model->Project() ? model->Project()->Sequence() : nullptr;
}

// A transition counts as shared when it names a clip on both sides; one at a free edge lacks one
// of the two identifiers. The fits differ because a shared transition lies only partly within the
// resized clip.
bool IsShared(const ledra::Transition& transition)
{
    return !transition.FromObjectID().IsNull() && !transition.ToObjectID().IsNull();
}

/// The clip's name as text: characters of the basic plane are copied as they are, without the
/// general conversion, which a resize of every clip of a long sequence would pay once a clip.
QString NameText(const std::wstring& name)
{
    // One QChar is reserved per wchar_t, which is right only while each character fits a single
    // UTF-16 unit; the loop gives up on the first that might not.
    QString text(static_cast<int>(name.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const wchar_t each : name) {
        const auto code = static_cast<std::uint32_t>(each);
        // Surrogates (0xD800 to 0xDFFF) and codes above 0xFFFF send the whole name through the
        // general conversion, and the partly filled text is dropped. Codes from 0xE000 to 0xFFFF
        // are still copied directly.
        if (code >= 0xD800 && (code < 0xE000 || code > 0xFFFF))
            return QString::fromStdWString(name);
        *out++ = QChar(static_cast<char16_t>(code));
    }
    return text;
}

/// Works out how a resize of `clip` from its frames now to newStart .. newEnd fits its
/// transitions: each change goes to `remove(transition, from, to)`, `setLength(transition,
/// value)` or `setStart(transition, value)`, in the order the resize's children are built.
/// `lookUp` finds a neighbour by its identifier.
template <class LookUp, class Remove, class SetLength, class SetStart>
void PlanTransitionFits(const ResizeObjectCmd::ClipPtr& clip, int32_t newStartFrame, int32_t newEndFrame,
                        bool removeShared, const LookUp& lookUp, const Remove& remove, const SetLength& setLength,
                        const SetStart& setStart)
{
    const auto oldStartFrame = static_cast<int32_t>(clip->StartFrame());
    const auto oldEndFrame = static_cast<int32_t>(clip->EndFrame());
    const bool startChanges = newStartFrame != oldStartFrame;
    const bool endChanges = newEndFrame != oldEndFrame;
    const int L = newEndFrame - newStartFrame;
    // A clip moved as a whole keeps its length, so its transitions still fit, even with
    // removeShared set.
    if (oldEndFrame - oldStartFrame == L)
        return;
    auto in = clip->IncomingTransition();
    auto out = clip->OutgoingTransition();
    // Only the local pointer is reset: the clip keeps its transition until the removal runs, but
    // the fits below already treat that side as empty. A shared transition at an edge that stays
    // put is fitted like the others.
    if (startChanges && removeShared && in && IsShared(*in)) {
        remove(in, lookUp(in->FromObjectID()), clip);
        in.reset();
    }
    if (endChanges && removeShared && out && IsShared(*out)) {
        remove(out, clip, lookUp(out->ToObjectID()));
        out.reset();
    }
    if (!in && !out)
        return;

    // Only an outgoing transition: an unshared one lies wholly inside the clip and is cut to L,
    // while a shared one reaches abs(rs) frames into it and only that part has to fit.
    if (out && !in) {
        const int len = out->Length();
        const int rs = out->RelativeStartFrame();
        if (!IsShared(*out)) {
            if (L < len)
                setLength(out, L);
        } else if (L < std::abs(rs)) {
            // The start moves later and the length shrinks by as much, so the part in the
            // neighbour is kept. With rs -10, length 20 and L 6, the start becomes -6 and the
            // length 16; the end stays at 10.
            setStart(out, -L);
            setLength(out, rs + L + len);
        }
        return;
    }
    if (in && !out) {
        const int len = in->Length();
        const int rs = in->RelativeStartFrame();
        if (!IsShared(*in)) {
            if (L < len)
                setLength(in, L);
        } else if (L < rs + len) {
            // The part inside this clip is rs + len; the start stays and only the far end is
            // pulled in. With rs -10, length 20 and L 6, the length becomes 16, which leaves 6
            // frames in the clip.
            setLength(in, std::abs(rs) + L);
        }
        return;
    }

    const int lenIn = in->Length();
    const int rsIn = in->RelativeStartFrame();
    const int lenOut = out->Length();
    const int rsOut = out->RelativeStartFrame();
    const bool inShared = IsShared(*in);
    const bool outShared = IsShared(*out);
    if (outShared && !inShared) {
        // The unshared incoming transition has priority and the shared outgoing one gets what is
        // left. With lenIn 5, rsOut -10, lenOut 20 and L 12, the outgoing start becomes -7 and its
        // length 17. Once L is no more than lenIn nothing is left, so the outgoing one is removed.
        if (L < std::abs(rsOut) + lenIn) {
            if (rsOut + std::abs(rsOut) + lenIn < L) {
                setStart(out, lenIn - L);
                setLength(out, rsOut - (lenIn - L) + lenOut);
            } else {
                remove(out, lookUp(out->FromObjectID()), lookUp(out->ToObjectID()));
                if (L < lenIn)
                    setLength(in, L);
            }
        }
    } else if (inShared && !outShared) {
        // The mirrored case: T is the room both need inside the clip, and the outgoing transition
        // has priority. With rsIn -10, lenIn 20, lenOut 5 and L 12, T is 15 and the incoming
        // length becomes 17, of which 7 frames lie in the clip.
        const int T = lenOut + rsIn + lenIn;
        if (L < T) {
            if (T - (rsIn + lenIn) < L) {
                setLength(in, std::abs(rsIn) + L - lenOut);
            } else {
                remove(in, lookUp(in->FromObjectID()), lookUp(in->ToObjectID()));
                if (L < lenOut)
                    setLength(out, L);
            }
        }
    } else if (!inShared && !outShared) {
        // Two unshared transitions both lie inside the clip, and the edge that moves decides which
        // gives way: the outgoing one when the start moves, otherwise the incoming one. With lenIn
        // 8, lenOut 6 and L 10, a moved start gives an outgoing length of 2, a moved end alone an
        // incoming length of 4.
        int S = lenIn + lenOut;
        if (startChanges && L < S) {
            if (S - lenOut < L) {
                setLength(out, L - lenIn);
                S = L;
            } else {
                remove(out, lookUp(out->FromObjectID()), nullptr);
                if (L < lenIn) {
                    setLength(in, L);
                    S = L;
                } else {
                    S = lenIn;
                }
            }
        }
        // Reached with L below S only when the start stays: the block above leaves S no greater
        // than L, so a resize of both edges does not shorten twice.
        if (endChanges && L < S) {
            if (S - lenIn < L) {
                setLength(in, L - lenOut);
            } else {
                remove(in, nullptr, lookUp(in->ToObjectID()));
                if (L < lenOut)
                    setLength(out, L);
            }
        }
    }
}

} // namespace

// The delegated form fills in the frames and the text first; the children are planned from those
// members.
ResizeObjectCmd::ResizeObjectCmd(const std::shared_ptr<CommonModel>& model_, const ClipPtr& clip_,
                                 const TrackPtr& track_, int32_t newStartFrame_, int32_t newEndFrame_,
                                 bool removeSharedTransitions, QUndoCommand* parent)
    : ResizeObjectCmd(model_, clip_, track_, newStartFrame_, newEndFrame_, KeepTransitions{}, parent)
{
    BuildTransitionChildren(removeSharedTransitions);
}

ResizeObjectCmd::ResizeObjectCmd(const std::shared_ptr<CommonModel>& model_, const ClipPtr& clip_,
                                 const TrackPtr& track_, int32_t newStartFrame_, int32_t newEndFrame_, KeepTransitions,
                                 QUndoCommand* parent)
    : ResizeObjectCmd(model_, clip_, track_, newStartFrame_, newEndFrame_, parent)
{
    setText(tr("Resize Clip ('%1')").arg(NameText(clip->Name())));
}

ResizeObjectCmd::ResizeObjectCmd(const std::shared_ptr<CommonModel>& model_, const ClipPtr& clip_,
                                 const TrackPtr& track_, int32_t newStartFrame_, int32_t newEndFrame_,
                                 bool removeSharedTransitions, Unnamed, QUndoCommand* parent)
    : ResizeObjectCmd(model_, clip_, track_, newStartFrame_, newEndFrame_, parent)
{
    BuildTransitionChildren(removeSharedTransitions);
}

// The old frames are read from the clip here, so the command must be built while the clip still
// has the frames that undo is to restore.
ResizeObjectCmd::ResizeObjectCmd(const std::shared_ptr<CommonModel>& model_, const ClipPtr& clip_,
                                 const TrackPtr& track_, int32_t newStartFrame_, int32_t newEndFrame_,
                                 QUndoCommand* parent)
    : CommonModelCmd(model_, parent)
    , clip(clip_)
    , track(track_)
    , newStartFrame(newStartFrame_)
    , oldStartFrame(static_cast<int32_t>(clip_->StartFrame()))
    , newEndFrame(newEndFrame_)
    , oldEndFrame(static_cast<int32_t>(clip_->EndFrame()))
    , startChanges(newStartFrame_ != oldStartFrame)
    , endChanges(newEndFrame_ != oldEndFrame)
    , covered(FrameDirtying::CoveredBy(parent))
{
}

// Each child gets this command as parent, which owns it and runs the children in the order they
// are created here.
void ResizeObjectCmd::BuildTransitionChildren(bool removeShared)
{
    if (oldEndFrame - oldStartFrame == newEndFrame - newStartFrame)
        return;
    const auto sequence = SequenceOf(model);
    // Without a sequence, or for a null identifier, the neighbour is null and the removal is built
    // without it.
    const auto lookUp = [&sequence](const qvtl::QvID& id) -> ClipPtr {
        return sequence && !id.IsNull() ? sequence->FindObjectByID(id) : nullptr;
    };
    PlanTransitionFits(
        clip, newStartFrame, newEndFrame, removeShared, lookUp,
        [this](const TransitionCmd::TransitionPtr& transition, const ClipPtr& from, const ClipPtr& to) {
            new RemoveTransitionCmd(model, transition, from, to, this);
        },
        [this](const TransitionCmd::TransitionPtr& transition, int value) {
            new SetFieldCmd(model, TypeTransition, transition, kFieldLength, value, boost::any(), this);
        },
        [this](const TransitionCmd::TransitionPtr& transition, int value) {
            new SetFieldCmd(model, TypeTransition, transition, kFieldRelativeStart, value, boost::any(), this);
        });
}

bool ResizeObjectCmd::FitsTransitions(const ClipPtr& clip, int32_t newStartFrame, int32_t newEndFrame,
                                      bool removeSharedTransitions)
{
    bool fits = false;
    const auto note = [&fits](const auto&...) { fits = true; };
    // Runs the same plan as the constructor, so the answer cannot drift from the children it would
    // build. Neighbours are not looked up, since only the fact of a call counts, and nothing is
    // changed.
    PlanTransitionFits(
        clip, newStartFrame, newEndFrame, removeSharedTransitions, [](const qvtl::QvID&) { return ClipPtr(); }, note,
        note, note);
    return fits;
}

void ResizeObjectCmd::ResizeSequenceObject(const ClipPtr& clip, const TrackPtr& track, int32_t startFrame,
                                           int32_t endFrame, bool startChanges, bool endChanges,
                                           const std::shared_ptr<CommonModel>& model)
{
    // The list keeps the length when it moves a clip; the end is then set where it was, or to
    // the new end, unless the move already put it there (an offset of the whole clip).
    const int32_t end = endChanges ? endFrame : static_cast<int32_t>(clip->EndFrame());
    // The end was read above because this move shifts it. For a clip at 10 .. 50 whose start goes
    // to 20, the move gives 20 .. 60 and the end is then set back to 50.
    if (startChanges)
        track->Objects().Move(clip, startFrame, false);
    // The bound by the start also skips the set when the wanted end lies before the start and the
    // clip already ends at its start.
    if (clip->EndFrame() != std::max<ledra::FrameNumber>(end, clip->StartFrame()))
        clip->SetEndFrame(end);
    int type = 0;
    if (clip->Type() == ledra::AbstractSequenceObject::Visual)
        type = 1203;
    else if (clip->Type() == ledra::AbstractSequenceObject::Audio)
        type = 1204;
    else
        throw std::invalid_argument("Unknown object type");
    // Without a model the frames are still changed, only nobody is told.
    if (!model || (!startChanges && !endChanges))
        return;
    // One message for both fields: the clip is put into it once, and only what a dispatch
    // writes into it is set back between the two.
    FieldChangeMsg message;
    message.type = type;
    message.id = clip->ID();
    message.object = clip;
    message.marker = 1;
    for (const auto& [changes, field] :
         {std::pair{startChanges, kFieldStartFrame}, std::pair{endChanges, kFieldEndFrame}}) {
        if (!changes)
            continue;
        message.origin = nullptr;
        message.broadcast = true;
        message.field = field;
        model->Notify(message);
    }
}

void ResizeObjectCmd::OnRedo()
{
    // The frames the clip leaves and those it takes.
    FrameDirtying::Gathered frames(covered ? nullptr : model.get());
    // Gathered once before and once after the resize, since the clip covers different frames then.
    // When a command above dirties the whole edit, the gatherer was given no model.
    frames.Add(TypeSequenceObject, boost::any(clip));
    ResizeSequenceObject(clip, track, newStartFrame, newEndFrame, startChanges, endChanges, model);
    frames.Add(TypeSequenceObject, boost::any(clip));
    frames.Dirty();
    if (refreshesReferences)
        ClipReferences::RefreshLayerPickerReferences(SequenceOf(model), clip, 2);
}

void ResizeObjectCmd::OnUndo()
{
    FrameDirtying::Gathered frames(covered ? nullptr : model.get());
    frames.Add(TypeSequenceObject, boost::any(clip));
    // The same change flags as on redo, so undo touches and announces just the edges that redo
    // did.
    ResizeSequenceObject(clip, track, oldStartFrame, oldEndFrame, startChanges, endChanges, model);
    frames.Add(TypeSequenceObject, boost::any(clip));
    frames.Dirty();
    if (refreshesReferences)
        ClipReferences::RefreshLayerPickerReferences(SequenceOf(model), clip, 2);
}

} // namespace kesp::ui::common
