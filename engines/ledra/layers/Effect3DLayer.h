#pragma once

#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/layers/ClipWindowLayer.h"

namespace kesp::ledra {

/// A layer that renders a 3D effect (layer type 1) inside its clip window (see `ClipWindowLayer`).
///
///   <Effect3DLayer> common parts, <Width/> <Height/> <IncludeInDepthMap/> <DepthLayerID/>
///     <Effect3D/> </Effect3DLayer>
///
/// In a preset the effect sits in an "Effect" element instead: <Effect> <Effect3D/> </Effect>.
class Effect3DLayer : public ClipWindowLayer {
public:
    static std::shared_ptr<Effect3DLayer> Create(const std::wstring& name, const Abstract3DEffectPtr& effect, int width,
                                                 int height, FrameNumber startFrame, FrameNumber endFrame);

    LayerType Type() const override { return LayerType_Effect3D; }
    QString ElementName() const override;

    /// The layer in a preset: an "Effect3DLayer" element inside `node` (the preset's "Layer"
    /// element) whose name is `name` and whose effect is wrapped in an "Effect" element. Returns
    /// the "Effect3DLayer" element.
    XmlNode SerializePreset(const std::wstring& name, XmlNode& node) const;
    /// Reads a 3D effect layer element, of a project or of a preset; throws as
    /// `AbstractLayer::CreateFromXml`, and `XmlParseException` code 4 for another kind of layer.
    static std::shared_ptr<Effect3DLayer> CreateFromXml(const XmlNode& element,
                                                        const std::shared_ptr<AbstractPluginManager>& plugins);

    /// The layer's effect; never null.
    const Abstract3DEffectPtr& Effect() const { return m_effect; }

protected:
    void WriteContent(XmlNode& element) const override;
    void ReadContent(const XmlNode& element) override;
    LayerPtr Clone(unsigned options) const override;
    void RenewOwnIdentifiers() override;
    void RemapOwnLayerReferences(const LayerIdMap& map) override;

private:
    friend class AbstractLayer;
    Effect3DLayer() = default;
    Effect3DLayer(const Effect3DLayer& source, unsigned options);

    Abstract3DEffectPtr m_effect;
};

} // namespace kesp::ledra
