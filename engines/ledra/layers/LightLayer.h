#pragma once

#include "engines/ledra/layers/AbstractLayer.h"

namespace kesp::ledra {

/// A light of a composite shot (layer type 3). Properties: "color", "intensity",
/// "castShadows", "falloff" (1 none, 2 linear, 3 curve), "reach", "spotlightAngle",
/// "spotlightFeather", "shadowOpacity", "shadowDiffusion", "shadowColor".
///
///   <LightLayer> common parts, <LightSourceType/> </LightLayer>
class LightLayer : public AbstractLayer {
public:
    using LightType = kesp::ledra::LightType;

    static std::shared_ptr<LightLayer> Create(const std::wstring& name, LightType type, FrameNumber startFrame,
                                              FrameNumber endFrame);
    /// A light of `type` (a `LightType` value) from frame 0 to frame 0; callers set the frames.
    static std::shared_ptr<LightLayer> Create(const std::wstring& name, int type);

    LayerType Type() const override { return LayerType_Light; }
    QString ElementName() const override;

    LightType LightSourceType() const { return m_lightType; }
    void SetLightSourceType(LightType type) { m_lightType = type; }

protected:
    void DefineProperties(PropertyManager& properties) const override;
    void WriteContent(XmlNode& element) const override;
    void ReadContent(const XmlNode& element) override;
    LayerPtr Clone(unsigned options) const override;

private:
    friend class AbstractLayer;
    LightLayer() = default;
    LightLayer(const LightLayer& source, unsigned options);

    LightType m_lightType = LightType_Point;
};

} // namespace kesp::ledra
