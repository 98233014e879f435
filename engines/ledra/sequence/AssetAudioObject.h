/*
 * Declares the sequence clip that carries an asset's sound. It answers the base class's questions
 * about kind, element name and plugin support itself, and forwards asset and frame range questions
 * to the one SequenceAssetInstance it holds. Clips come from the static factories or from Clone,
 * and the protected overrides let the base class read, write and re-target them.
 */
#pragma once

#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/SequenceAssetInstance.h"

namespace kesp::ledra {

/// An audio clip (clip kind 1) of an asset's sound, with the property "audioLevel" (dB).
/// Children: <AssetID/> <AssetType/> <InstanceStart/> <IsTemplate/>
class AssetAudioObject : public AbstractSequenceObject {
public:
    /// A clip of the asset (named after it) outside any sequence, frames 0 .. 0.
    static std::shared_ptr<AssetAudioObject> Create(const std::shared_ptr<AbstractAsset>& asset);
    // A clip with the null asset identifier and the media type, to be filled by ReadContent.
    static std::shared_ptr<AssetAudioObject> CreateEmpty();

    ObjectType Type() const override { return Audio; }
    ContentKind ContentType() const override { return Content_Asset; }
    QString ElementName() const override { return QStringLiteral("AssetAudioObject"); }
    // Plugins of type 1 are the only ones accepted.
    bool SupportsPlugin(int pluginType) const override { return pluginType == 1; }

    std::shared_ptr<SequenceAssetInstance> AssetInstance() const override { return m_instance; }
    qvtl::QvID AssetID() const { return m_instance->AssetID(); }
    ::kesp::ledra::AssetType GetAssetType() const { return m_instance->GetAssetType(); }
    /// The kind of the shown asset: 0 media, 1 image, 2 plane, 3 composite shot, 4 3D model, 5 animation.
    ::kesp::ledra::AssetType AssetType() const { return GetAssetType(); }
    // The asset is looked up in the given list on each call, so the result depends on that list
    // and may be null.
    std::shared_ptr<AbstractAsset> Asset(const AssetList& assets) const { return m_instance->Asset(assets); }
    std::shared_ptr<AbstractAsset> FindAsset(const AssetList& assets) const { return Asset(assets); }
    bool IsTemplate() const { return m_instance->IsTemplate(); }
    void SetTemplate(bool isTemplate) { m_instance->SetTemplate(isTemplate); }
    FrameNumber InstanceStart() const { return m_instance->InstanceStart(); }
    void SetInstanceStart(FrameNumber frame) { m_instance->SetInstanceStart(frame); }
    FrameNumber InstanceEnd() const { return m_instance->InstanceEnd(); }
    // The source range is the instance range under another name, so SetInstanceStart moves
    // SourceStart as well.
    FrameNumber SourceStart() const { return InstanceStart(); }
    FrameNumber SourceEnd() const { return InstanceEnd(); }

    // Length in frames at the given sequence rate, with the clip's speed applied, or INT_MAX when
    // nothing limits it. The option is ignored here.
    FrameCount_t SourceLength(const AssetList& assets, double frameRate, int option) const override;

    // Public because std::make_shared has to reach both constructors; Create also names the clip
    // after its asset.
    AssetAudioObject(const qvtl::QvID& assetId, ::kesp::ledra::AssetType assetType);
    AssetAudioObject(const AssetAudioObject& source, unsigned options);

protected:
    std::shared_ptr<AbstractSequenceObject> Clone(unsigned options) const override;
    void WriteContent(XmlSink& sink) const override;
    void ReadContent(const XmlNode& element) override;
    void ReplaceAsset(const std::shared_ptr<AbstractAsset>& asset) override;

private:
    // Set by both constructors, which is why the accessors use it without a null check.
    // ReplaceAsset changes it in place, so pointers handed out by AssetInstance stay current.
    std::shared_ptr<SequenceAssetInstance> m_instance;
};

} // namespace kesp::ledra
