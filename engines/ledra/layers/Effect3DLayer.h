#pragma once

#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/layers/ClipWindowLayer.h"

namespace kesp::ledra {

/// A layer that renders a 3D effect (layer type 1) inside its clip window (see `ClipWindowLayer`).
///
///   <Effect3DLayer> common parts, <Width/> <Height/> <IncludeInDepthMap/> <DepthLayerID/>
///     <Effect3D/> </Effect3DLayer>
class Effect3DLayer : public ClipWindowLayer {
public:
    static std::shared_ptr<Effect3DLayer> Create(const std::wstring& name, const Abstract3DEffectPtr& effect, int width,
                                                 int height, FrameNumber startFrame, FrameNumber endFrame);

    LayerType Type() const override { return LayerType_Effect3D; }
    QString ElementName() const override;

    /// The layer's effect; never null.
    const Abstract3DEffectPtr& Effect() const { return m_effect; }

protected:
    void WriteContent(XmlNode& element) const override;
    void ReadContent(const XmlNode& element) override;
    LayerPtr Clone(unsigned options) const override;
    void RemapOwnLayerReferences(const LayerIdMap& map) override;

private:
    friend class AbstractLayer;
    Effect3DLayer() = default;
    Effect3DLayer(const Effect3DLayer& source, unsigned options);

    Abstract3DEffectPtr m_effect;
};

} // namespace kesp::ledra
