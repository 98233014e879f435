#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "qvtl/QvID.h"

#include <memory>

namespace kesp::ledra {

class AbstractLayer;

/// What a layer needs of the composite shot that holds it: its other layers (to reach parent
/// layers) and its time base.
class LayerContainer {
public:
    virtual ~LayerContainer() = default;

    /// The layer of that identifier in this container, or null.
    virtual std::shared_ptr<AbstractLayer> FindLayerByID(const qvtl::QvID& id) const = 0;
    /// Frames per second of the container's timeline.
    virtual double LayerFrameRate() const = 0;
    /// The container's playhead, a frame of its timeline.
    virtual FrameNumber LayerPlayheadFrame() const = 0;
};

} // namespace kesp::ledra
