#pragma once

#include "engines/ledra/assets/AbstractAssetInstance.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/core/LedraTypes.h"

#include <memory>

namespace kesp::ledra {

class XmlSink;

class AbstractAsset;
class AbstractSequenceObject;
class AssetList;
class XmlNode;

/// The use of an asset by a clip: which asset, and which of its frames the clip shows first
/// (`InstanceStart`, in sequence frames). Owned by its clip and alive exactly as long as it;
/// the asset lists it weakly while the clip is in the sequence.
class SequenceAssetInstance : public AbstractAssetInstance {
public:
    SequenceAssetInstance(const AbstractSequenceObject& owner, const qvtl::QvID& assetId, AssetType assetType);
    SequenceAssetInstance(const SequenceAssetInstance&) = delete;
    SequenceAssetInstance& operator=(const SequenceAssetInstance&) = delete;

    /// The clip's identifier.
    qvtl::QvID ID() const override;
    qvtl::QvID AssetID() const override { return m_assetId; }
    /// The sequence that holds the clip (null while the clip is in none).
    qvtl::QvID ParentTimelineID() const override;
    /// 0 for a visual clip, 1 for an audio clip.
    int InstanceKind() const override;
    const AbstractSequenceObject& Clip() const { return m_owner; }
    /// A further kind of asset use kept apart from the editor's proxy handling; every asset use
    /// of this library is of kind 0.
    virtual int ReservedKind() const { return 0; }

    AssetType GetAssetType() const { return m_assetType; }
    void SetAsset(const qvtl::QvID& assetId, AssetType assetType);

    /// True when the clip shows its own copy of a composite shot whose template publishes
    /// properties (a template instance); removing the clip then removes that asset too.
    bool IsTemplate() const { return m_template; }
    void SetTemplate(bool isTemplate) { m_template = isTemplate; }

    FrameNumber InstanceStart() const { return m_instanceStart; }
    void SetInstanceStart(FrameNumber frame) { m_instanceStart = frame; }
    /// The last frame of the clip's use of its asset (inclusive), in sequence frames: the
    /// instance start plus the clip's length, less one, whatever its speed.
    FrameNumber InstanceEnd() const;

    /// Takes the first shown frame and the template mark of `source` (the asset is the constructor's).
    void CopyUseFrom(const SequenceAssetInstance& source);
    /// Appends <AssetID/> <AssetType/> <InstanceStart/> <IsTemplate/> to the clip's element.
    void WriteXml(XmlSink& sink) const;
    /// Reads what WriteXml wrote; an asset type out of range is a bad file.
    void ReadXml(const XmlNode& element);

    /// The asset in the list; null when the list does not hold it.
    std::shared_ptr<AbstractAsset> Asset(const AssetList& assets) const;
    /// Lists the instance with its asset (once); false when the asset is not in the list.
    bool Register(const AssetList& assets, const std::shared_ptr<SequenceAssetInstance>& self) const;
    /// Takes the instance off its asset's list; false when it was not listed.
    bool Unregister(const AssetList& assets) const;

protected:
    void UseAsset(const AbstractAsset& asset) override;

private:
    const AbstractSequenceObject& m_owner;
    qvtl::QvID m_assetId;
    AssetType m_assetType;
    FrameNumber m_instanceStart = 0;
    bool m_template = false;
};

} // namespace kesp::ledra
