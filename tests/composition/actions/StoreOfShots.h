#pragma once

#include "engines/ledra/core/FrameBlockList.h"
#include "render/RenderManager.h"

#include <QList>

namespace zdtest {

/// A render manager without a render thread whose frame store holds frames 10 to 19 of the
/// shots it is told, nothing of others.
class StoreOfShots : public kesp::ui::viewer::RenderManager {
public:
    StoreOfShots()
        : kesp::ui::viewer::RenderManager(nullptr, true)
    {
    }
    kesp::ledra::FrameBlockList CachedFrames(const qvtl::QvID& id, const kesp::ledra::FrameBlockList& frames,
                                             const kesp::ui::viewer::FrameQuality&) const override
    {
        return held.contains(id) ? frames.Intersection(kesp::ledra::FrameBlockList{kesp::ledra::FrameBlock(10, 10)})
                                 : kesp::ledra::FrameBlockList();
    }
    QList<qvtl::QvID> held;
};

} // namespace zdtest
