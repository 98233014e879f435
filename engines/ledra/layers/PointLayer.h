#pragma once

#include "engines/ledra/layers/AbstractLayer.h"

namespace kesp::ledra {

/// A point in space without a picture (layer type 5), used as a parent or a target.
///
///   <PointLayer> common parts </PointLayer>
class PointLayer : public AbstractLayer {
public:
    static std::shared_ptr<PointLayer> Create(const std::wstring& name, FrameNumber startFrame, FrameNumber endFrame);

    LayerType Type() const override { return LayerType_Point; }
    QString ElementName() const override;

protected:
    LayerPtr Clone(unsigned options) const override;

private:
    friend class AbstractLayer;
    PointLayer() = default;
    PointLayer(const PointLayer& source, unsigned options)
        : AbstractLayer(source, options)
    {
    }
};

} // namespace kesp::ledra
