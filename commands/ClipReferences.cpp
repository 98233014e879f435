#include "commands/ClipReferences.h"

#include "commands/SetPropertyCmd.h"
#include "common/CommonModelCmd.h"
#include "common/DataType.h"

#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/EditorSequence.h"

#include <QTimer>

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

} // namespace

void ClipReferences::ClearLayerPickerReferences(const std::shared_ptr<ledra::EditorSequence>& sequence,
                                                const std::shared_ptr<ledra::AbstractSequenceObject>& removed,
                                                QUndoCommand* parentCommand)
{
    auto* parent = dynamic_cast<CommonModelCmd*>(parentCommand);
    if (!sequence || !removed || !parent)
        return;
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

void ClipReferences::RefreshLayerPickerReferences(const std::shared_ptr<ledra::EditorSequence>& sequence,
                                                  const std::shared_ptr<ledra::AbstractSequenceObject>& clip,
                                                  int reason)
{
    if (!clip)
        return;
    if (clip->Type() == ledra::AbstractSequenceObject::Visual) {
        for (const auto& effect : clip->BehaviorDazezov()) {
            for (const char* key : effect->LayerPickerPropertyNames()) {
                if (!Picked(*effect, key).IsNull())
                    effect->RefreshLayerPicker(key, reason);
            }
        }
        const std::weak_ptr<ledra::EditorSequence> weakSequence = sequence;
        for (const auto& effect : clip->Dazezov()) {
            const std::weak_ptr<ledra::EffectInstance> weakEffect = effect;
            QTimer::singleShot(0, [weakEffect, weakSequence] {
                const auto lockedEffect = weakEffect.lock();
                const auto lockedSequence = weakSequence.lock();
                if (lockedEffect && lockedSequence)
                    lockedEffect->SetParent(lockedEffect->ParentID(), lockedSequence->ID(), 1);
            });
        }
    }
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

} // namespace kesp::ui::common
