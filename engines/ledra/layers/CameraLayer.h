#pragma once

#include "engines/ledra/layers/AbstractLayer.h"

namespace kesp::ledra {

/// A camera of a composite shot (layer type 2). Lens properties: "aperture", "zoom",
/// "focusDistance", "blurDoF" (percent).
///
///   <CameraLayer> common parts, <DepthOfField/> <NearClip/> <FarClip/> <FocusDistanceLayerID/> </CameraLayer>
class CameraLayer : public AbstractLayer {
public:
    static std::shared_ptr<CameraLayer> Create(const std::wstring& name, FrameNumber startFrame, FrameNumber endFrame);

    LayerType Type() const override { return LayerType_Camera; }
    QString ElementName() const override;

    bool HasDepthOfField() const { return m_depthOfField; }
    void SetDepthOfField(bool enabled) { m_depthOfField = enabled; }
    float NearClip() const { return m_nearClip; }
    void SetNearClip(float distance) { m_nearClip = distance; }
    float FarClip() const { return m_farClip; }
    void SetFarClip(float distance) { m_farClip = distance; }
    /// The layer whose distance sets the focus; null when "focusDistance" does.
    const qvtl::QvID& FocusDistanceLayerID() const { return m_focusLayerId; }
    void SetFocusDistanceLayer(const qvtl::QvID& id) { m_focusLayerId = id; }

protected:
    void DefineProperties(PropertyManager& properties) const override;
    void WriteContent(XmlNode& element) const override;
    void ReadContent(const XmlNode& element) override;
    LayerPtr Clone(unsigned options) const override;
    void RemapOwnLayerReferences(const LayerIdMap& map) override;

private:
    friend class AbstractLayer;
    CameraLayer() = default;
    CameraLayer(const CameraLayer& source, unsigned options);

    bool m_depthOfField = false;
    float m_nearClip = 1.0f;
    float m_farClip = 10000.0f;
    qvtl::QvID m_focusLayerId = qvtl::QvID::Null();
};

} // namespace kesp::ledra
