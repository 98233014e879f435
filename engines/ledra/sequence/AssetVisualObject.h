#pragma once

#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"
#include "engines/ledra/sequence/VisualObject.h"

namespace kesp::ledra {

/// A visual clip that shows an asset (content type 0).
/// Children after the visual parts: <AssetID/> <AssetType/> <InstanceStart/> <IsTemplate/> <UseProxyMedia/>
class AssetVisualObject : public VisualObject {
public:
    /// A clip of the asset (named after it) outside any sequence, frames 0 .. 0.
    static std::shared_ptr<AssetVisualObject> Create(const std::shared_ptr<AbstractAsset>& asset);
    /// A clip with no asset yet, for the readers.
    static std::shared_ptr<AssetVisualObject> CreateEmpty();

    ContentKind ContentType() const override { return Content_Asset; }
    QString ElementName() const override { return QStringLiteral("AssetVisualObject"); }
    bool IsBasedOnAsset() const override { return true; }

    std::shared_ptr<SequenceAssetInstance> AssetInstance() const override { return m_instance; }
    qvtl::QvID AssetID() const { return m_instance->AssetID(); }
    ::kesp::ledra::AssetType GetAssetType() const { return m_instance->GetAssetType(); }
    /// The kind of the shown asset: 0 media, 1 image, 2 plane, 3 composite shot, 4 3D model, 5 animation.
    ::kesp::ledra::AssetType AssetType() const { return GetAssetType(); }
    /// The shown asset in the list, or null.
    std::shared_ptr<AbstractAsset> Asset(const AssetList& assets) const { return m_instance->Asset(assets); }
    std::shared_ptr<AbstractAsset> FindAsset(const AssetList& assets) const { return Asset(assets); }
    bool IsTemplate() const { return m_instance->IsTemplate(); }
    void SetTemplate(bool isTemplate) { m_instance->SetTemplate(isTemplate); }
    FrameNumber InstanceStart() const { return m_instance->InstanceStart(); }
    void SetInstanceStart(FrameNumber frame) { m_instance->SetInstanceStart(frame); }
    FrameNumber InstanceEnd() const { return m_instance->InstanceEnd(); }
    FrameNumber SourceStart() const { return InstanceStart(); }
    FrameNumber SourceEnd() const { return InstanceEnd(); }

    bool UseProxyMedia() const { return m_useProxyMedia; }
    void SetUseProxyMedia(bool use) { m_useProxyMedia = use; }

    FrameCount_t SourceLength(const AssetList& assets, double frameRate, int option) const override;

    AssetVisualObject(const qvtl::QvID& assetId, ::kesp::ledra::AssetType assetType);
    AssetVisualObject(const AssetVisualObject& source, unsigned options);

protected:
    std::shared_ptr<AbstractSequenceObject> Clone(unsigned options) const override;
    void WriteContent(XmlSink& sink) const override;
    void ReadContent(const XmlNode& element) override;
    void ReplaceAsset(const std::shared_ptr<AbstractAsset>& asset) override;

private:
    std::shared_ptr<SequenceAssetInstance> m_instance;
    bool m_useProxyMedia = true;
};

/// Shared by the clips that show an asset: the asset's length in sequence frames.
FrameCount_t AssetSourceLength(const AbstractAsset& asset, double frameRate, double speed);

} // namespace kesp::ledra
