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

/// The picks of the sequence of the live `PickIndexScope`, by picked identifier.
struct PickIndex {
    const ledra::EditorSequence* sequence = nullptr;
    std::unordered_map<qvtl::QvID, std::vector<Pick>> picks;
};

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
        for (const auto& clip : track->Objects()) {
            for (const auto& effect : clip->BehaviorDazezov()) {
                for (const char* key : effect->LayerPickerPropertyNames()) {
                    const qvtl::QvID picked = Picked(*effect, key);
                    if (!picked.IsNull())
                        index->picks[picked].push_back({clip.get(), effect, key});
                }
            }
        }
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

void ClipReferences::ClearLayerPickerReferences(const std::shared_ptr<ledra::EditorSequence>& sequence,
                                                const std::shared_ptr<ledra::AbstractSequenceObject>& removed,
                                                QUndoCommand* parentCommand)
{
    auto* parent = dynamic_cast<CommonModelCmd*>(parentCommand);
    if (!sequence || !removed || !parent)
        return;
    if (const PickIndex* index = CurrentPickIndex(); index && index->sequence == sequence.get()) {
        const auto found = index->picks.find(removed->ID());
        if (found == index->picks.end())
            return;
        for (const Pick& pick : found->second) {
            if (pick.owner == removed.get())
                continue;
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
