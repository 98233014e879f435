/*
 * Plants a known set of layer picks on a clip and reads them back. AddPicking stores the IDs of
 * the picked objects as properties of one behaviour effect and registers the property names as
 * layer pickers. PicksOf walks those registered names to collect the IDs, so its result can be
 * compared with what was planted.
 */
#pragma once

#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/text/TextBox.h"

#include <memory>
#include <string>
#include <vector>

namespace zdtest {

/// A text clip on `track` whose behaviour effect picks `picked`, one layer picker each.
inline std::shared_ptr<kesp::ledra::AbstractSequenceObject> AddPicking(
    const std::shared_ptr<kesp::ledra::VideoTrack>& track, int start, int end,
    const std::vector<std::shared_ptr<kesp::ledra::AbstractSequenceObject>>& picked)
{
    namespace ledra = kesp::ledra;
    const auto clip = ledra::TextVisualObject::Create(ledra::TextBox::Create());
    clip->SetFrames(start, end);
    const auto effect =
        ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::BehaviorEffect, 1, L"Follow");
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < picked.size(); ++i) {
        keys.push_back("layer" + std::to_string(i));
        // Keys count from zero, so two picked objects give "layer0" and "layer1". A null entry is
        // not allowed, as its ID is read here.
        effect->Properties()->CreateProperty(keys.back().c_str(), ledra::PropertyValue(picked[i]->ID()), 0);
    }
    effect->SetPickerPropertyNames(keys, {});
    clip->BehaviorDazezov().PushBack(effect);
    track->InsertObject(clip);
    return clip;
}

/// What each layer picker of the clip's behaviour effects names.
inline std::vector<qvtl::QvID> PicksOf(const kesp::ledra::AbstractSequenceObject& clip)
{
    std::vector<qvtl::QvID> picks;
    // Picks come in effect order, then in picker-name order within an effect. boost::get throws if
    // a picker's static value holds something other than a QvID.
    for (const auto& effect : clip.BehaviorDazezov())
        for (const char* key : effect->LayerPickerPropertyNames())
            picks.push_back(boost::get<qvtl::QvID>(effect->Properties()->StaticValue(key)));
    return picks;
}

} // namespace zdtest
