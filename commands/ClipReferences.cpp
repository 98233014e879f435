#include "commands/ClipReferences.h"

#include "commands/SetPropertyCmd.h"
#include "common/CommonModelCmd.h"
#include "common/DataType.h"

#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/EditorSequence.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/variant/get.hpp>

namespace kesp::ui::common {

namespace {

/// The identifier a layer picker holds; null when the value is not an identifier.
qvtl::QvID Picked(const ledra::EffectInstance& effect, const char* key)
{
    if (!effect.Properties() || !effect.Properties()->HasProperty(key))
        return qvtl::QvID::Null();
    const auto& value = effect.Properties()->StaticValue(key);
    const auto* id = boost::get<qvtl::QvID>(&value);
    return id ? *id : qvtl::QvID::Null();
}

/// A layer picker of a behaviour effect of a clip, in the order of a walk of the sequence.
struct Pick {
    const ledra::AbstractSequenceObject* owner;
    std::shared_ptr<ledra::EffectInstance> effect;
    const char* key;
};

/// The picks of the sequence of the live `PickIndexScope`, by picked identifier. Clips put into
/// the sequence add their picks; picks that went stale (their clip left the sequence, their effect
/// its clip, or their value changed) are left out when read.
struct PickIndex {
    const ledra::EditorSequence* sequence = nullptr;
    std::unordered_map<qvtl::QvID, std::vector<Pick>> picks;

    void Add(const std::shared_ptr<ledra::AbstractSequenceObject>& clip)
    {
        for (const auto& effect : clip->BehaviorDazezov()) {
            for (const char* key : effect->LayerPickerPropertyNames()) {
                const qvtl::QvID picked = Picked(*effect, key);
                if (!picked.IsNull())
                    picks[picked].push_back({clip.get(), effect, key});
            }
        }
    }
};

/// Where a pick stands in a walk of the sequence (video track, clip, effect, key); false when the
/// pick is no longer one of the sequence's or no longer names `id`.
bool WalkPlace(const ledra::EditorSequence& sequence, const Pick& pick, const qvtl::QvID& id,
               std::array<std::size_t, 4>& place)
{
    const auto& tracks = sequence.VideoTracks();
    const qvtl::QvID trackId = pick.owner->ParentTrackID();
    std::size_t t = 0;
    while (t < tracks.size() && tracks[t]->ID() != trackId)
        ++t;
    if (t == tracks.size())
        return false;
    // A track's clips stand in the order of their starts.
    const auto& items = tracks[t]->Objects().Items();
    const auto start = pick.owner->StartFrame();
    auto at = std::lower_bound(items.begin(), items.end(), start,
                               [](const auto& each, ledra::FrameNumber frame) { return each->StartFrame() < frame; });
    while (at != items.end() && (*at)->StartFrame() == start && at->get() != pick.owner)
        ++at;
    if (at == items.end() || at->get() != pick.owner)
        return false;
    std::size_t e = 0;
    bool held = false;
    for (const auto& effect : pick.owner->BehaviorDazezov()) {
        if (effect == pick.effect) {
            held = true;
            break;
        }
        ++e;
    }
    if (!held || Picked(*pick.effect, pick.key) != id)
        return false;
    const auto keys = pick.effect->LayerPickerPropertyNames();
    std::size_t k = 0;
    while (k < keys.size() && std::strcmp(keys[k], pick.key) != 0)
        ++k;
    if (k == keys.size())
        return false;
    place = {t, static_cast<std::size_t>(at - items.begin()), e, k};
    return true;
}

PickIndex*& CurrentPickIndex()
{
    static PickIndex* index = nullptr;
    return index;
}

} // namespace

ClipReferences::PickIndexScope::PickIndexScope(const std::shared_ptr<ledra::EditorSequence>& sequence)
{
    if (!sequence || CurrentPickIndex())
        return;
    auto* index = new PickIndex;
    index->sequence = sequence.get();
    for (const auto& track : sequence->VideoTracks()) {
        for (const auto& clip : track->Objects())
            index->Add(clip);
    }
    CurrentPickIndex() = index;
    m_owns = true;
}

ClipReferences::PickIndexScope::~PickIndexScope()
{
    if (!m_owns)
        return;
    delete CurrentPickIndex();
    CurrentPickIndex() = nullptr;
}

void ClipReferences::NoteInserted(const std::shared_ptr<ledra::AbstractSequenceObject>& clip)
{
    PickIndex* index = CurrentPickIndex();
    if (!index || !clip)
        return;
    for (const auto& track : index->sequence->VideoTracks()) {
        if (track->ID() == clip->ParentTrackID()) {
            index->Add(clip);
            return;
        }
    }
}

void ClipReferences::ClearLayerPickerReferences(const std::shared_ptr<ledra::EditorSequence>& sequence,
                                                const std::shared_ptr<ledra::AbstractSequenceObject>& removed,
                                                QUndoCommand* parentCommand)
{
    auto* parent = dynamic_cast<CommonModelCmd*>(parentCommand);
    if (!sequence || !removed || !parent)
        return;
    if (PickIndex* index = CurrentPickIndex(); index && index->sequence == sequence.get()) {
        const auto found = index->picks.find(removed->ID());
        if (found == index->picks.end())
            return;
        // The picks still current, in the order a walk of the sequence meets them, each once.
        std::vector<std::pair<std::array<std::size_t, 4>, const Pick*>> current;
        for (const Pick& pick : found->second) {
            std::array<std::size_t, 4> place{};
            if (pick.owner != removed.get() && WalkPlace(*sequence, pick, removed->ID(), place))
                current.emplace_back(place, &pick);
        }
        std::sort(current.begin(), current.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        current.erase(std::unique(current.begin(), current.end(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; }),
                      current.end());
        std::vector<Pick> kept;
        kept.reserve(current.size());
        for (const auto& each : current)
            kept.push_back(*each.second);
        found->second = kept;
        for (const Pick& pick : kept) {
            new SetPropertyCmd(parent->Model(), TypeBehaviorEffect, pick.effect, pick.key, QString(),
                               ledra::PropertyValue(qvtl::QvID::Null()), ledra::PropertyValue(removed->ID()),
                               parentCommand);
        }
        return;
    }
    for (const auto& track : sequence->VideoTracks()) {
        for (const auto& other : track->Objects()) {
            if (other == removed)
                continue;
            for (const auto& effect : other->BehaviorDazezov()) {
                for (const char* key : effect->LayerPickerPropertyNames()) {
                    if (Picked(*effect, key) == removed->ID())
                        new SetPropertyCmd(parent->Model(), TypeBehaviorEffect, effect, key, QString(),
                                           ledra::PropertyValue(qvtl::QvID::Null()),
                                           ledra::PropertyValue(removed->ID()), parentCommand);
                }
            }
        }
    }
}

namespace {

using ClipPtr = std::shared_ptr<ledra::AbstractSequenceObject>;

/// Visual clips whose ordinary effects wait to be re-parented, gathered by sequence (GUI thread
/// only). The clips are kept rather than their effects, so that a move touches no effect.
struct PendingBatch {
    std::weak_ptr<ledra::EditorSequence> sequence;
    std::vector<std::weak_ptr<ledra::AbstractSequenceObject>> clips;
};

std::vector<PendingBatch>& PendingReparents()
{
    static std::vector<PendingBatch> pending;
    return pending;
}

/// The clip's own picking behaviour effects; a visual clip is gathered for re-parenting its
/// ordinary effects.
void RefreshOwnEffects(const ClipPtr& clip, int reason,
                       std::vector<std::weak_ptr<ledra::AbstractSequenceObject>>& reparent)
{
    if (clip->Type() != ledra::AbstractSequenceObject::Visual)
        return;
    for (const auto& effect : clip->BehaviorDazezov()) {
        for (const char* key : effect->LayerPickerPropertyNames()) {
            if (!Picked(*effect, key).IsNull())
                effect->RefreshLayerPicker(key, reason);
        }
    }
    if (!clip->Dazezov().IsEmpty())
        reparent.push_back(clip);
}

/// Re-parents the gathered clips' effects once control is back in the event loop. The clip
/// commands of one edit may move thousands of clips: all of them share one batch and one
/// deferred call.
void ReparentLater(const std::shared_ptr<ledra::EditorSequence>& sequence,
                   std::vector<std::weak_ptr<ledra::AbstractSequenceObject>>&& clips)
{
    auto* application = QCoreApplication::instance();
    if (!application || !sequence || clips.empty())
        return;
    auto& pending = PendingReparents();
    // The batches of sequences that have gone are let go now: their clips' memory is held by the
    // batch's handles until the deferred call runs, which may be many edits away.
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [](const PendingBatch& batch) { return batch.sequence.expired(); }),
                  pending.end());
    if (pending.empty() || pending.back().sequence.lock() != sequence)
        pending.push_back({sequence, {}});
    auto& batch = pending.back().clips;
    if (batch.empty())
        batch = std::move(clips);
    else
        batch.insert(batch.end(), std::make_move_iterator(clips.begin()), std::make_move_iterator(clips.end()));
    // The timer lives with the application, so a later application gets a timer of its own.
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(application);
        timer->setSingleShot(true);
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [] {
            const auto due = std::exchange(PendingReparents(), {});
            for (const PendingBatch& batch : due) {
                const auto sequence = batch.sequence.lock();
                if (!sequence)
                    continue;
                for (const auto& weakClip : batch.clips) {
                    const auto clip = weakClip.lock();
                    if (!clip)
                        continue;
                    const std::vector<std::shared_ptr<ledra::EffectInstance>> effects(clip->Dazezov().begin(),
                                                                                      clip->Dazezov().end());
                    for (const auto& effect : effects)
                        effect->SetParent(effect->ParentID(), sequence->ID(), 1);
                }
            }
        });
    }
    if (!timer->isActive())
        timer->start();
}

} // namespace

void ClipReferences::RefreshLayerPickerReferences(const std::shared_ptr<ledra::EditorSequence>& sequence,
                                                  const std::shared_ptr<ledra::AbstractSequenceObject>& clip,
                                                  int reason)
{
    if (!clip)
        return;
    std::vector<std::weak_ptr<ledra::AbstractSequenceObject>> reparent;
    RefreshOwnEffects(clip, reason, reparent);
    ReparentLater(sequence, std::move(reparent));
    if (!sequence)
        return;
    for (const auto& track : sequence->VideoTracks()) {
        for (const auto& other : track->Objects()) {
            if (other == clip || other->Type() != ledra::AbstractSequenceObject::Visual)
                continue;
            for (const auto& effect : other->BehaviorDazezov()) {
                for (const char* key : effect->LayerPickerPropertyNames()) {
                    if (Picked(*effect, key) == clip->ID())
                        effect->RefreshLayerPicker(key, reason);
                }
            }
        }
    }
}

void ClipReferences::RefreshLayerPickerReferences(
    const std::shared_ptr<ledra::EditorSequence>& sequence,
    const std::vector<std::shared_ptr<ledra::AbstractSequenceObject>>& clips, int reason)
{
    // Every pick of another clip's behaviour effect, by the clip it names, in walk order.
    struct Pick {
        const ledra::AbstractSequenceObject* owner;
        ledra::EffectInstance* effect;
        const char* key;
    };
    std::unordered_map<qvtl::QvID, std::vector<Pick>> picks;
    if (sequence) {
        for (const auto& track : sequence->VideoTracks()) {
            for (const auto& other : track->Objects()) {
                if (other->Type() != ledra::AbstractSequenceObject::Visual)
                    continue;
                for (const auto& effect : other->BehaviorDazezov()) {
                    for (const char* key : effect->LayerPickerPropertyNames()) {
                        const qvtl::QvID picked = Picked(*effect, key);
                        if (!picked.IsNull())
                            picks[picked].push_back({other.get(), effect.get(), key});
                    }
                }
            }
        }
    }
    std::vector<std::weak_ptr<ledra::AbstractSequenceObject>> reparent;
    for (const auto& clip : clips) {
        if (!clip)
            continue;
        RefreshOwnEffects(clip, reason, reparent);
        const auto found = picks.find(clip->ID());
        if (found == picks.end())
            continue;
        for (const Pick& pick : found->second) {
            if (pick.owner != clip.get())
                pick.effect->RefreshLayerPicker(pick.key, reason);
        }
    }
    ReparentLater(sequence, std::move(reparent));
}

} // namespace kesp::ui::common
