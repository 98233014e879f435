#pragma once

#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"

namespace kesp::ledra {

/// A layer that shows 3D models (layer type 7) inside its clip window (see `ClipWindow`).
///
///   <Model3DLayer> common parts, <Width/> <Height/> <IncludeInDepthMap/> <DepthLayerID/>
///     <Model3DAssetInstances> <Model3DAssetInstance/>... </Model3DAssetInstances> </Model3DLayer>
class Model3DLayer : public AbstractLayer {
public:
    using InstanceList = ListChangeObserver<Model3DAssetInstancePtr>;

    static std::shared_ptr<Model3DLayer> Create(const std::wstring& name, int width, int height,
                                                FrameNumber startFrame, FrameNumber endFrame);

    LayerType Type() const override { return LayerType_Model3D; }
    QString ElementName() const override;

    InstanceList& Model3DAssetInstances() { return m_instances; }
    const InstanceList& Model3DAssetInstances() const { return m_instances; }
    int Width() const { return m_width; }
    void SetWidth(int width) { m_width = width; }
    int Height() const { return m_height; }
    void SetHeight(int height) { m_height = height; }
    /// The size does not depend on the project's assets; these forms serve callers that pass them.
    int Width(const AssetList&) const { return m_width; }
    int Height(const AssetList&) const { return m_height; }
    bool IncludeInDepthMap() const { return m_includeInDepthMap; }
    void SetIncludeInDepthMap(bool include) { m_includeInDepthMap = include; }
    const qvtl::QvID& DepthLayerID() const { return m_depthLayerId; }
    void SetDepthLayer(const qvtl::QvID& id) { m_depthLayerId = id; }

    Matrix4 ClipWindowParentTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project,
                                                 bool flag) const;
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
    Model3DLayer() = default;
    Model3DLayer(const Model3DLayer& source, unsigned options);

    InstanceList m_instances;
    int m_width = 0;
    int m_height = 0;
    bool m_includeInDepthMap = true;
    qvtl::QvID m_depthLayerId = qvtl::QvID::Null();
};

} // namespace kesp::ledra
