/*
 * Writes the stored neighbour handles back to the key frames around an inserted or removed one,
 * the after side or the before side.
 */
#include "commands/KeyFrameNeighbours.h"

#include "common/PropertyReference.h"
#include "engines/ledra/properties/KeyFrameList.h"

namespace kesp::ui::common {

void KeyFrameNeighbours::ApplyAfter(const PropertyReference& reference, CommonModel& model) const
{
    const ledra::KeyFrameList& list = reference.KeyFrames();
    // A neighbour may be null, at either end of the list, or may have left the list since; it is
    // then skipped and the other is still set.
    if (previous && list.Exists(previous->ID()))
        reference.SetTemporalOutgoingControlPoint(previous, previousOutgoingAfter, model);
    if (next && list.Exists(next->ID()))
        reference.SetTemporalIncomingControlPoint(next, nextIncomingAfter, model);
}

void KeyFrameNeighbours::ApplyBefore(const PropertyReference& reference, CommonModel& model) const
{
    const ledra::KeyFrameList& list = reference.KeyFrames();
    if (previous && list.Exists(previous->ID()))
        reference.SetTemporalOutgoingControlPoint(previous, previousOutgoingBefore, model);
    if (next && list.Exists(next->ID()))
        reference.SetTemporalIncomingControlPoint(next, nextIncomingBefore, model);
}

} // namespace kesp::ui::common
