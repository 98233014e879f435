#include "commands/SequenceTiming.h"

#include "commands/FrameDirtying.h"
#include "commands/RefreshReferencesStep.h"
#include "commands/RemoveTrackCmd.h"
#include "commands/ResizeObjectCmd.h"
#include "commands/SetFieldCmd.h"
#include "common/CommandTransaction.h"
#include "common/CommonModel.h"
#include "common/CommonModelCmd.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/ProjectFields.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"

#include <QCoreApplication>

#include <boost/any.hpp>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace kesp::ui::sequence::SequenceTiming {

namespace {

using ClipPtr = std::shared_ptr<ledra::AbstractSequenceObject>;
using TrackPtr = std::shared_ptr<ledra::AbstractSequenceTrack>;
using TransitionPtr = std::shared_ptr<ledra::Transition>;

/// Half away from zero.
int Nearest(double value) { return static_cast<int>(value > 0.0 ? std::floor(value + 0.5) : std::ceil(value - 0.5)); }

/// Toward zero.
int Cut(double value) { return static_cast<int>(value); }

void PushField(const std::shared_ptr<common::CommonModel>& model, int kind, const boost::any& object, int field,
               const boost::any& value)
{
    common::CommonModel::Push(model, new common::SetFieldCmd(model, kind, object, field, value, boost::any(), nullptr));
}

/// A part of a conform (its transitions, or its clips): the children change the fields and
/// frames, and leave the dirtying of frames to the new frame rate, which makes every frame of
/// the sequence stale, and to a last child dirtying what the re-timed clips cover.
class ConformStep : public common::CommonModelCmd, public common::FrameDirtying::DirtiesWholeEdit {
public:
    ConformStep(const std::shared_ptr<common::CommonModel>& model, std::shared_ptr<ledra::EditorSequence> sequence)
        : CommonModelCmd(model, nullptr)
        , m_sequence(std::move(sequence))
    {
    }

    /// A child dirtying every frame of the sequence as it is when the child runs.
    class Dirty : public common::CommonModelCmd {
    public:
        Dirty(const std::shared_ptr<common::CommonModel>& model, ConformStep* step)
            : CommonModelCmd(model, step)
            , m_step(step)
        {
        }
        void OnRedo() override { m_step->DirtyAll(); }
        void OnUndo() override { m_step->DirtyAll(); }

    private:
        ConformStep* m_step;
    };

    void DirtyAll() const
    {
        common::FrameDirtying::ObjectChanged(model.get(), common::TypeSequence, boost::any(m_sequence));
    }

private:
    std::shared_ptr<ledra::EditorSequence> m_sequence;
};

/// Field changes of many objects as one child of a conform's step: each value is set and its
/// change posted as a field command sets and posts it, in the order added on redo and the other
/// way round on undo. The frames are left to the step, which dirties the whole edit.
class FieldSets : public common::CommonModelCmd {
public:
    FieldSets(const std::shared_ptr<common::CommonModel>& model, QUndoCommand* parent)
        : CommonModelCmd(model, parent)
    {
    }

    void Reserve(std::size_t count) { m_sets.reserve(count); }

    /// The change of the object's field from its value now to `value`.
    void Add(int kind, boost::any object, int field, boost::any value)
    {
        const qvtl::QvID id = common::DataUtilities::ObjectID(kind, object);
        boost::any oldValue = common::DataUtilities::GetField(kind, object, field);
        m_sets.push_back({kind, id, std::move(object), field, std::move(value), std::move(oldValue)});
    }

    void OnRedo() override
    {
        common::FieldChangeMsg message;
        for (Set& set : m_sets)
            Apply(set, set.newValue, message);
    }

    void OnUndo() override
    {
        common::FieldChangeMsg message;
        for (auto set = m_sets.rbegin(); set != m_sets.rend(); ++set)
            Apply(*set, set->oldValue, message);
    }

private:
    struct Set {
        int kind;
        qvtl::QvID id;
        boost::any object;
        int field;
        boost::any newValue;
        boost::any oldValue;
    };

    /// Sets the value and posts its change in `message`, which the changes share: each is
    /// posted as a message of its own would be (no origin, broadcast), and the object is lent to
    /// the message for the dispatch rather than copied into it.
    void Apply(Set& set, const boost::any& value, common::FieldChangeMsg& message) const
    {
        // The sequence's fields are set through their table, which names the change without
        // a translation that no one reads here.
        if (common::ProjectFields::Handles(set.kind))
            common::ProjectFields::Set(set.kind, set.object, set.field, value);
        else
            common::DataUtilities::SetField(set.kind, set.object, set.field, value);
        message.origin = nullptr;
        message.broadcast = true;
        message.type = set.kind;
        message.id = set.id;
        message.field = set.field;
        message.marker = 1;
        message.object.swap(set.object);
        struct GiveBack {
            boost::any& lent;
            boost::any& owner;
            ~GiveBack()
            {
                owner.swap(lent);
                lent = boost::any();
            }
        } giveBack{message.object, set.object};
        model->Notify(message);
    }

    std::vector<Set> m_sets;
};

/// Resizes of many clips that fit none of their transitions, as one child of a conform's step:
/// each done as a resize under the step does it (the clip's frames and their two field changes),
/// in the order added on redo and the other way round on undo.
class Resizes : public common::CommonModelCmd {
public:
    Resizes(const std::shared_ptr<common::CommonModel>& model, QUndoCommand* parent)
        : CommonModelCmd(model, parent)
    {
    }

    /// The resize of the clip, as it is now, to `start` .. `end`.
    void Add(const TrackPtr& track, const ClipPtr& clip, int start, int end)
    {
        m_resizes.push_back(
            {track, clip, start, end, static_cast<int>(clip->StartFrame()), static_cast<int>(clip->EndFrame())});
    }

    void OnRedo() override
    {
        for (const Resize& resize : m_resizes)
            Apply(resize, resize.newStart, resize.newEnd);
    }

    void OnUndo() override
    {
        for (auto resize = m_resizes.rbegin(); resize != m_resizes.rend(); ++resize)
            Apply(*resize, resize->oldStart, resize->oldEnd);
    }

private:
    struct Resize {
        TrackPtr track;
        ClipPtr clip;
        int newStart;
        int newEnd;
        int oldStart;
        int oldEnd;
    };

    void Apply(const Resize& resize, int start, int end) const
    {
        common::ResizeObjectCmd::ResizeSequenceObject(resize.clip, resize.track, start, end,
                                                      resize.newStart != resize.oldStart,
                                                      resize.newEnd != resize.oldEnd, model);
    }

    std::vector<Resize> m_resizes;
};

} // namespace

void RemoveEmptyTracks(const std::shared_ptr<common::CommonModel>& model,
                       const std::shared_ptr<ledra::EditorSequence>& sequence)
{
    if (!model || !sequence)
        return;
    common::CommandTransaction transaction(model,
                                           QCoreApplication::translate("SequenceTools", "Remove Empty Track(s)"));
    // From the last track to the first, so that a removal leaves the places of the tracks still
    // to be visited as they were; copies, since every removal changes the lists.
    const std::vector<std::shared_ptr<ledra::VideoTrack>> video = sequence->VideoTracks();
    for (auto track = video.rbegin(); track != video.rend(); ++track)
        RemoveTrackIfEmpty(model, sequence, *track);
    const std::vector<std::shared_ptr<ledra::AudioTrack>> audio = sequence->AudioTracks();
    for (auto track = audio.rbegin(); track != audio.rend(); ++track)
        RemoveTrackIfEmpty(model, sequence, *track);
}

void RemoveTrackIfEmpty(const std::shared_ptr<common::CommonModel>& model,
                        const std::shared_ptr<ledra::EditorSequence>& sequence, const TrackPtr& track)
{
    if (!model || !sequence || !track || !track->Objects().IsEmpty())
        return;
    std::size_t count = 0;
    switch (track->Type()) {
    case ledra::AbstractSequenceTrack::Video: count = sequence->VideoTracks().size(); break;
    case ledra::AbstractSequenceTrack::Audio: count = sequence->AudioTracks().size(); break;
    default: return;
    }
    if (count < 2)
        return;
    common::CommonModel::Push(model, new common::RemoveTrackCmd(model, track, sequence));
}

void ConformToFrameRate(const std::shared_ptr<common::CommonModel>& model,
                        const std::shared_ptr<ledra::EditorSequence>& sequence, double newRate)
{
    if (!model || !sequence || !(newRate > 0.0) || !std::isfinite(newRate))
        return;
    const double rate = sequence->Settings().FrameRate();
    if (!(rate > 0.0) || !std::isfinite(rate))
        return;
    const boost::any object = sequence;
    const int count = static_cast<int>(sequence->Settings().FrameCount());
    const int newCount = Nearest(count / rate * newRate);
    if (newCount != count) {
        PushField(model, common::TypeSequence, object, common::FieldSequenceLength, newCount);
        const int in = std::min(newCount, Cut(sequence->InPoint() / rate * newRate));
        if (in != sequence->InPoint())
            PushField(model, common::TypeSequence, object, common::FieldSequenceInPoint, in);
        const int out = std::min(newCount, Nearest(sequence->OutPoint() / rate * newRate));
        if (out != sequence->OutPoint())
            PushField(model, common::TypeSequence, object, common::FieldSequenceOutPoint, out);
        const int current = std::min(newCount, Cut(sequence->CurrentFrame() / rate * newRate));
        if (current != sequence->CurrentFrame())
            PushField(model, common::TypeSequence, object, common::FieldSequenceCTI, current);
    }
    PushField(model, common::TypeSequence, object, common::FieldSequenceFrameRate, newRate);

    const double ratio = newRate / rate;
    std::vector<std::tuple<TrackPtr, ClipPtr, int>> clips;
    std::vector<TransitionPtr> transitions;
    std::unordered_set<const ledra::Transition*> seen;
    const auto gather = [&](const TrackPtr& track, int kind) {
        const auto& listed = track->Objects().Items();
        for (const auto& clip : listed)
            for (const auto& transition : {clip->IncomingTransition(), clip->OutgoingTransition()})
                if (transition && seen.insert(transition.get()).second)
                    transitions.push_back(transition);
        if (ratio <= 1.0) {
            for (const auto& clip : listed)
                clips.emplace_back(track, clip, kind);
            return;
        }
        // A longer timing moves every clip later: last first, so that no clip passes over clips
        // still to be moved, and clips sharing a start in their order, which they keep.
        for (std::size_t end = listed.size(); end > 0;) {
            std::size_t begin = end - 1;
            while (begin > 0 && listed[begin - 1]->StartFrame() == listed[end - 1]->StartFrame())
                --begin;
            for (std::size_t i = begin; i < end; ++i)
                clips.emplace_back(track, listed[i], kind);
            end = begin;
        }
    };
    for (const auto& track : sequence->VideoTracks())
        gather(track, common::TypeVisualClip);
    for (const auto& track : sequence->AudioTracks())
        gather(track, common::TypeAudioClip);

    // The transitions first, so that the clips' resizes fit them as they are then. Each child
    // is built from the objects as they are when its step is built.
    if (!transitions.empty()) {
        auto* step = new ConformStep(model, sequence);
        auto* sets = new FieldSets(model, step);
        sets->Reserve(2 * transitions.size());
        for (const auto& transition : transitions) {
            const boost::any held = transition;
            sets->Add(common::TypeTransition, held, common::FieldTransitionRelativeStartFrame,
                      Cut(transition->RelativeStartFrame() * ratio));
            sets->Add(common::TypeTransition, held, common::FieldTransitionLength,
                      Cut(static_cast<double>(transition->Length()) * ratio));
        }
        common::CommonModel::Push(model, step);
    }
    if (clips.empty())
        return;
    auto* step = new ConformStep(model, sequence);
    // The references of behaviour effects to the re-timed clips are refreshed once for all of
    // them on either side of the resizes, not by each resize.
    std::vector<ClipPtr> retimed;
    retimed.reserve(clips.size());
    for (const auto& entry : clips)
        retimed.push_back(std::get<1>(entry));
    new common::RefreshReferencesStep(model, retimed, false, step);
    // Runs of clips whose resize fits no transition are resized by one child each; a resize
    // that fits its transitions is a command of its own in its place.
    Resizes* run = nullptr;
    for (const auto& [track, clip, kind] : clips) {
        const int start = Cut(clip->StartFrame() * ratio);
        const int end = Cut(clip->EndFrame() * ratio);
        if (!common::ResizeObjectCmd::FitsTransitions(clip, start, end, false)) {
            if (!run)
                run = new Resizes(model, step);
            run->Add(track, clip, start, end);
            continue;
        }
        run = nullptr;
        auto* resize = new common::ResizeObjectCmd(model, clip, track, start, end, false,
                                                   common::ResizeObjectCmd::Unnamed{}, step);
        resize->SetRefreshesReferences(false);
    }
    // The instance starts follow all the resizes, in one child: a clip's instance start and its
    // frames are fields apart, so each clip's changes reach the same state either way. A start
    // the new timing leaves as it is (a clip from its media's first frame) is not set.
    auto* starts = new FieldSets(model, step);
    starts->Reserve(clips.size());
    for (const auto& [track, clip, kind] : clips) {
        const auto instance =
            clip->SourceKind() == ledra::AbstractSequenceObject::Content_Asset ? clip->AssetInstance() : nullptr;
        if (!instance)
            continue;
        const int start = instance->InstanceStart();
        const int newStart = Cut(start * ratio);
        if (newStart != start)
            starts->Add(kind, boost::any(clip), common::FieldClipInstanceStart, newStart);
    }
    new common::RefreshReferencesStep(model, std::move(retimed), true, step);
    // The frames the clips cover once re-timed (the new rate dirtied those they covered before).
    new ConformStep::Dirty(model, step);
    common::CommonModel::Push(model, step);
}

} // namespace kesp::ui::sequence::SequenceTiming
