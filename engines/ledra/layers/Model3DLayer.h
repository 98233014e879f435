#pragma once

#include "engines/ledra/layers/ClipWindowLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"

namespace kesp::ledra {

/// A layer that shows 3D models (layer type 7) inside its clip window (see `ClipWindowLayer`).
///
///   <Model3DLayer> common parts, <Width/> <Height/> <IncludeInDepthMap/> <DepthLayerID/>
///     <Model3DAssetInstances> <Model3DAssetInstance/>... </Model3DAssetInstances> </Model3DLayer>
class Model3DLayer : public ClipWindowLayer {
public:
    using InstanceList = ListChangeObserver<Model3DAssetInstancePtr>;

    static std::shared_ptr<Model3DLayer> Create(const std::wstring& name, int width, int height, FrameNumber startFrame,
                                                FrameNumber endFrame);
    /// A layer of `width` x `height` from frame 0 to frame 0; callers set the frames.
    static std::shared_ptr<Model3DLayer> Create(const std::wstring& name, int width, int height);

    LayerType Type() const override { return LayerType_Model3D; }
    QString ElementName() const override;

    /// Whether the layer needs a camera in its composite shot to be seen: its models are drawn
    /// only through a camera, so always.
    bool RequiresCamera() const { return true; }

    InstanceList& Model3DAssetInstances() { return m_instances; }
    const InstanceList& Model3DAssetInstances() const { return m_instances; }

protected:
    void WriteContent(XmlNode& element) const override;
    void ReadContent(const XmlNode& element) override;
    LayerPtr Clone(unsigned options) const override;
    void RenewOwnIdentifiers() override;
    void RemapOwnLayerReferences(const LayerIdMap& map) override;

private:
    friend class AbstractLayer;
    Model3DLayer() = default;
    Model3DLayer(const Model3DLayer& source, unsigned options);

    InstanceList m_instances;
};

} // namespace kesp::ledra
