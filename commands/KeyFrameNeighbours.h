#pragma once

#include "engines/ledra/properties/KeyFrame.h"

namespace kesp::ui::common {

class CommonModel;
class PropertyReference;

/// The temporal handles a key-frame command keeps for the key frames before and after the one it
/// inserts or removes: the previous key frame's outgoing handle and the next one's incoming
/// handle, before and after the change. Applied only to neighbours the list still holds.
struct KeyFrameNeighbours {
    using ControlPoint = ledra::KeyFrame::TemporalControlPoint;

    ledra::KeyFramePtr previous;
    ControlPoint previousOutgoingBefore{};
    ControlPoint previousOutgoingAfter{};
    ledra::KeyFramePtr next;
    ControlPoint nextIncomingBefore{};
    ControlPoint nextIncomingAfter{};

    void ApplyAfter(const PropertyReference& reference, CommonModel& model) const;
    void ApplyBefore(const PropertyReference& reference, CommonModel& model) const;
};

} // namespace kesp::ui::common
