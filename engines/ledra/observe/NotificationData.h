#pragma once

#include "engines/ledra/core/FrameBlockList.h"

namespace kesp::ledra {

/// What a change notification tells its observers: which kinds of change happened and which
/// rendered frames it made dirty (empty when no frame is known to be affected).
struct NotificationData {
    bool structureChanged = false; ///< items were inserted, removed or moved
    bool valueChanged = false; ///< a stored value changed
    bool renderChanged = false; ///< the rendered picture or sound may differ
    FrameBlockList dirtyFrames;

    /// All three change flags set, no frames.
    static NotificationData AllChanged()
    {
        NotificationData data;
        data.structureChanged = data.valueChanged = data.renderChanged = true;
        return data;
    }
};

} // namespace kesp::ledra
