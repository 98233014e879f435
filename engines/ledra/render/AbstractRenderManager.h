#pragma once

#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/core/LedraTypes.h"
#include "qvtl/QvID.h"

#include <memory>

namespace qvtl::gl {
class QvTexture;
}

namespace kesp::ledra {

class AbstractAsset;
class AbstractLayer;
class CompositionAsset;
class VisualObject;

/// What the effect plug-in runtime asks of the editor's renderer: textures of other layers,
/// clips and assets, and the switch that suspends viewer rendering. The editor's render manager
/// implements it; the operations keep this order.
class AbstractRenderManager {
public:
    virtual ~AbstractRenderManager() = default;

    /// False before the render thread runs; otherwise whether the caller is the render thread
    /// (where a blocking render would wait for itself).
    virtual bool IsRenderThread() const = 0;
    /// A layer of a composite shot at a frame into the texture; frame -1 renders nothing. Blocks
    /// until rendered (GUI thread only).
    virtual void RenderFrameTexture(const std::shared_ptr<CompositionAsset>& composition,
                                    const std::shared_ptr<AbstractLayer>& layer, FrameNumber frame,
                                    const std::shared_ptr<qvtl::gl::QvTexture>& texture, Downsample downsample,
                                    const qvtl::QvID& id, bool flag) = 0;
    /// A sequence object at a frame into the texture.
    virtual void RenderFrameTexture(const std::shared_ptr<VisualObject>& object, FrameNumber frame,
                                    const std::shared_ptr<qvtl::gl::QvTexture>& texture, Downsample downsample) = 0;
    /// An asset at a frame into the texture.
    virtual void RenderFrameTexture(const std::shared_ptr<AbstractAsset>& asset, FrameNumber frame,
                                    const std::shared_ptr<qvtl::gl::QvTexture>& texture, Downsample downsample,
                                    const qvtl::QvID& id, bool flag) = 0;
    virtual bool IsRenderingEnabled() const = 0;
    virtual void SetRenderingEnabled(bool enabled) = 0;
    /// Asks the views to render again when a request was dropped while rendering was off.
    virtual void RequestRenderIfPending() = 0;
};

} // namespace kesp::ledra
