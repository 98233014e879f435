#pragma once

#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/LayerAssetInstance.h"

namespace kesp::ledra {

class AbstractAsset;

/// A layer that shows an asset of the project (layer type 0). Besides the transform it has
/// the properties "audioLevel" (dB) and "speed" (double, 1 plays the asset at its own pace).
///
///   <AssetLayer> common parts, <AssetID/> <InstanceStart/> <UseProxyMedia/> <PromoteLights/>
///     <IncludeInDepthMap/> <WaveformIsVisible/> <AssetHadVideo/> <AssetHadAudio/> </AssetLayer>
class AssetLayer : public AbstractLayer {
public:
    static std::shared_ptr<AssetLayer> Create(const qvtl::QvID& assetId, const std::wstring& name,
                                              FrameNumber startFrame, FrameNumber endFrame, bool hasVideo,
                                              bool hasAudio);
    /// A layer of the asset from `startFrame`, ending there until its caller gives it a length:
    /// named after the asset and knowing whether the asset has a picture and sound.
    static std::shared_ptr<AssetLayer> Create(const std::shared_ptr<AbstractAsset>& asset, FrameNumber startFrame);

    LayerType Type() const override { return LayerType_Asset; }
    QString ElementName() const override;
    bool SupportsTrackers() const override { return true; }
    /// Whether the asset the layer shows has video; false when it is not in `assets`.
    bool HasVideo(const AssetList& assets) const override;
    /// Whether the asset the layer shows has audio; false when it is not in `assets`.
    bool HasAudio(const AssetList& assets) const override;

    const qvtl::QvID& AssetID() const { return m_assetId; }
    void SetAssetID(const qvtl::QvID& id) { m_assetId = id; }
    /// The layer's entry for its asset's instance list; the same object for the layer's whole
    /// life. A copy of the layer has an entry of its own.
    const std::shared_ptr<LayerAssetInstance>& AssetInstance() const { return m_assetInstance; }
    /// The most frames the asset can supply from the layer's start at `frameRate` (frames of the
    /// composite shot): a clip's or composite shot's length, converted to that rate, minus the
    /// instance start; unlimited (the largest int) for still pictures, planes and 3D models; 0
    /// when the asset is not in the list. The flag is kept for callers and changes nothing.
    FrameCount_t MaxLength(const AssetList& assets, double frameRate, bool flag) const;
    /// The asset-instance part: the frame (at the composite shot's rate) of the asset shown at
    /// the layer's start.
    FrameNumber InstanceStart() const { return m_instanceStart; }
    void SetInstanceStart(FrameNumber frame) { m_instanceStart = frame; }
    FrameNumber AssetStartFrame() const { return m_instanceStart; }
    void SetAssetStartFrame(FrameNumber frame) { m_instanceStart = frame; }
    /// The playback speed: the static "speed"; a stored value that is not finite or not above 0
    /// counts as 1.
    double Speed() const;
    /// The asset's own frame shown at the shot frame `frame`: the asset start plus the frames
    /// since the layer's start, at the layer's speed, counted at the asset's rate `assetRate`
    /// (the shot's rate is `shotRate`; either unknown counts no frames).
    double AssetFrameAt(FrameNumber frame, double assetRate, double shotRate) const;
    /// The whole asset frame shown at the layer's last frame (its end frame - 1).
    FrameNumber AssetEndFrame(double assetRate, double shotRate) const;
    bool UseProxyMedia() const { return m_useProxyMedia; }
    void SetUseProxyMedia(bool use) { m_useProxyMedia = use; }
    bool PromoteLights() const { return m_promoteLights; }
    void SetPromoteLights(bool promote) { m_promoteLights = promote; }
    bool IncludeInDepthMap() const { return m_includeInDepthMap; }
    void SetIncludeInDepthMap(bool include) { m_includeInDepthMap = include; }
    bool WaveformIsVisible() const { return m_waveformVisible; }
    void SetWaveformIsVisible(bool visible) { m_waveformVisible = visible; }
    /// Whether the asset had a picture (and sound) when the layer was made or last saw it, so
    /// that the answer holds while the asset is offline.
    bool AssetHadVideo() const { return m_hadVideo; }
    void SetAssetHadVideo(bool had) { m_hadVideo = had; }
    bool AssetHadAudio() const { return m_hadAudio; }
    void SetAssetHadAudio(bool had) { m_hadAudio = had; }

protected:
    void DefineProperties(PropertyManager& properties) const override;
    void WriteContent(XmlNode& element) const override;
    void ReadContent(const XmlNode& element) override;
    LayerPtr Clone(unsigned options) const override;

private:
    friend class AbstractLayer;
    AssetLayer() = default;
    AssetLayer(const AssetLayer& source, unsigned options);

    qvtl::QvID m_assetId = qvtl::QvID::Null();
    std::shared_ptr<LayerAssetInstance> m_assetInstance = std::make_shared<LayerAssetInstance>(*this);
    FrameNumber m_instanceStart = 0;
    bool m_useProxyMedia = false;
    bool m_promoteLights = false;
    bool m_includeInDepthMap = true;
    bool m_waveformVisible = false;
    bool m_hadVideo = true;
    bool m_hadAudio = false;
};

} // namespace kesp::ledra
