#pragma once

#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/layers/AbstractLayer.h"

namespace kesp::ledra {

/// A layer that renders a 3D effect (layer type 1) inside its clip window (see `ClipWindow`).
///
///   <Effect3DLayer> common parts, <Width/> <Height/> <IncludeInDepthMap/> <DepthLayerID/>
///     <Effect3D/> </Effect3DLayer>
class Effect3DLayer : public AbstractLayer {
public:
    static std::shared_ptr<Effect3DLayer> Create(const std::wstring& name, const Abstract3DEffectPtr& effect, int width,
                                                 int height, FrameNumber startFrame, FrameNumber endFrame);

    LayerType Type() const override { return LayerType_Effect3D; }
    QString ElementName() const override;

    /// The layer's effect; never null.
    const Abstract3DEffectPtr& Effect() const { return m_effect; }
    int Width() const { return m_width; }
    void SetWidth(int width) { m_width = width; }
    int Height() const { return m_height; }
    void SetHeight(int height) { m_height = height; }
    /// The size does not depend on the project's assets; these forms serve callers that pass them.
    int Width(const AssetList&) const { return m_width; }
    int Height(const AssetList&) const { return m_height; }
    bool IncludeInDepthMap() const { return m_includeInDepthMap; }
    void SetIncludeInDepthMap(bool include) { m_includeInDepthMap = include; }
    /// The layer whose depth the effect respects; null for none.
    const qvtl::QvID& DepthLayerID() const { return m_depthLayerId; }
    void SetDepthLayer(const qvtl::QvID& id) { m_depthLayerId = id; }

    /// The world matrix of the clip window's parent layer (identity without one).
    Matrix4 ClipWindowParentTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project,
                                                 bool flag) const;
    /// The clip window's placement in its parent's space.
    Matrix4 ClipTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project, bool flag) const;
    Matrix4 ClipWorldTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project, bool flag) const;

protected:
    void DefineProperties(PropertyManager& properties) const override;
    void WriteContent(XmlNode& element) const override;
    void ReadContent(const XmlNode& element) override;
    LayerPtr Clone(unsigned options) const override;
    void RemapOwnLayerReferences(const LayerIdMap& map) override;

private:
    friend class AbstractLayer;
    Effect3DLayer() = default;
    Effect3DLayer(const Effect3DLayer& source, unsigned options);

    Abstract3DEffectPtr m_effect;
    int m_width = 0;
    int m_height = 0;
    bool m_includeInDepthMap = true;
    qvtl::QvID m_depthLayerId = qvtl::QvID::Null();
};

} // namespace kesp::ledra
