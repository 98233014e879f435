#pragma once

#include "engines/ledra/layers/AbstractLayer.h"

namespace kesp::ledra {

/// What 3D effect and 3D model layers share: a size, their depth-map settings and a clip
/// window (see `ClipWindow`) that limits what they show.
///
///   common parts, <Width/> <Height/> <IncludeInDepthMap/> <DepthLayerID/>, then the type's own parts
class ClipWindowLayer : public AbstractLayer {
public:
    int Width() const { return m_width; }
    void SetWidth(int width) { m_width = width; }
    int Height() const { return m_height; }
    void SetHeight(int height) { m_height = height; }
    /// The size does not depend on the project's assets; these forms serve callers that pass them.
    int Width(const AssetList&) const { return m_width; }
    int Height(const AssetList&) const { return m_height; }
    bool IncludeInDepthMap() const { return m_includeInDepthMap; }
    void SetIncludeInDepthMap(bool include) { m_includeInDepthMap = include; }
    /// The layer whose depth the layer respects; null for none.
    const qvtl::QvID& DepthLayerID() const { return m_depthLayerId; }
    void SetDepthLayer(const qvtl::QvID& id) { m_depthLayerId = id; }

    /// The world matrix of the clip window's parent layer (identity without one).
    Matrix4 ClipWindowParentTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project,
                                                 bool flag) const;
    /// The clip window's placement in its parent's space.
    Matrix4 ClipTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project, bool flag) const;
    Matrix4 ClipWorldTransformationAtTime(RelativeTime time, const std::shared_ptr<Project>& project, bool flag) const;

protected:
    ClipWindowLayer() = default;
    ClipWindowLayer(const ClipWindowLayer& source, unsigned options);

    /// Sets what the creators of a new layer give: name, frames, size; the layer is 3D unrolled.
    void SetUp(const std::wstring& name, int width, int height, FrameNumber startFrame, FrameNumber endFrame);

    void DefineProperties(PropertyManager& properties) const override;
    /// Writes and reads the size and depth-map children; overrides call these first.
    void WriteContent(XmlNode& element) const override;
    void ReadContent(const XmlNode& element) override;
    void RemapOwnLayerReferences(const LayerIdMap& map) override;

private:
    int m_width = 0;
    int m_height = 0;
    bool m_includeInDepthMap = true;
    qvtl::QvID m_depthLayerId = qvtl::QvID::Null();
};

} // namespace kesp::ledra
