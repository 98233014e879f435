#pragma once

#include "engines/ledra/observe/ChangeObserver.h"
#include "qvtl/QvID.h"

#include <memory>
#include <stdexcept>

namespace kesp::pyxa {

/// Makes `part` the part held in `slot` by the holder `holderId` with the change hub `holderHub`:
/// a null part is refused with std::invalid_argument(`nullMessage`); the holder's hub stops
/// following the old part's hub, the new part takes the holder's identifier as its parent and
/// its hub is followed; the holder's observers are told that all changed.
template <class Part>
void ReplaceHeldPart(std::shared_ptr<Part>& slot, const std::shared_ptr<Part>& part, const char* nullMessage,
                     const qvtl::QvID& holderId, const std::shared_ptr<ledra::ChangeObserver>& holderHub)
{
    if (!part)
        throw std::invalid_argument(nullMessage);
    if (slot)
        slot->Observer()->SetConnection(holderHub, ledra::ChangeObserver::Disconnect);
    slot = part;
    slot->SetParentID(holderId);
    slot->Observer()->SetConnection(holderHub, ledra::ChangeObserver::Connect);
    holderHub->NotifyObservers(ledra::NotificationData::AllChanged());
}

} // namespace kesp::pyxa
