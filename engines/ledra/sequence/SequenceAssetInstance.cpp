/*
 * Ties a clip to the asset it uses and puts that tie on, or takes it off, the asset's own instance
 * list. The asset is kept as an identifier and looked up in the given AssetList at each call. The
 * clip's identifier, sequence, type and length are asked of the owner each time, so the owner must
 * outlive the instance.
 */
#include "engines/ledra/sequence/SequenceAssetInstance.h"

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/ListedInstance.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/SequenceXml.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlSink.h"

namespace kesp::ledra {

SequenceAssetInstance::SequenceAssetInstance(const AbstractSequenceObject& owner, const qvtl::QvID& assetId,
                                             AssetType assetType)
    : m_owner(owner)
    , m_assetId(assetId)
    , m_assetType(assetType)
{
}

qvtl::QvID SequenceAssetInstance::ID() const { return m_owner.ID(); }

qvtl::QvID SequenceAssetInstance::ParentTimelineID() const { return m_owner.ParentSequenceID(); }

int SequenceAssetInstance::InstanceKind() const { return m_owner.Type() == AbstractSequenceObject::Audio ? 1 : 0; }

void SequenceAssetInstance::SetAsset(const qvtl::QvID& assetId, AssetType assetType)
{
    m_assetId = assetId;
    m_assetType = assetType;
}

void SequenceAssetInstance::UseAsset(const AbstractAsset& asset) { SetAsset(asset.ID(), asset.Type()); }

void SequenceAssetInstance::CopyUseFrom(const SequenceAssetInstance& source)
{
    m_instanceStart = source.m_instanceStart;
    m_template = source.m_template;
}

void SequenceAssetInstance::WriteXml(XmlSink& sink) const
{
    XmlHelper::Append(sink, "AssetID", m_assetId);
    // Saved as the enumerator's number, so renumbering AssetType would change what existing files
    // mean.
    XmlHelper::Append(sink, "AssetType", int(m_assetType));
    XmlHelper::Append(sink, "InstanceStart", m_instanceStart);
    XmlHelper::Append(sink, "IsTemplate", m_template);
}

void SequenceAssetInstance::ReadXml(const XmlNode& element)
{
    // Both values are read before either member is set: a read that throws leaves the old asset in
    // place.
    const qvtl::QvID assetId = XmlHelper::ReadQvID(element, QStringLiteral("AssetID"));
    const auto type = static_cast<AssetType>(
        SequenceXml::ReadRanged(element, QStringLiteral("AssetType"), AssetType_Media, AssetType_Model3DAnimation));
    SetAsset(assetId, type);
    m_instanceStart = XmlHelper::ReadInt(element, QStringLiteral("InstanceStart"));
    m_template = XmlHelper::ReadBool(element, QStringLiteral("IsTemplate"));
}

// A start of 10 and a length of 5 give 14; a length of 0 gives the frame before the start.
FrameNumber SequenceAssetInstance::InstanceEnd() const
{
    // Counted in sequence frames like the instance start; the speed scales the source position
    // where a frame is read, not this measure.
    return m_instanceStart + static_cast<FrameNumber>(m_owner.Length()) - 1;
}

std::shared_ptr<AbstractAsset> SequenceAssetInstance::Asset(const AssetList& assets) const
{
    return assets.GetByID(m_assetId);
}

// The search looks for this object but the list is given `self`, so `self` must point to this same
// instance or the check against listing it twice fails.
bool SequenceAssetInstance::Register(const AssetList& assets, const std::shared_ptr<SequenceAssetInstance>& self) const
{
    const auto asset = Asset(assets);
    if (!asset)
        return false;
    std::size_t index = 0;
    if (!FindListedInstance(asset->Instances(), index, this))
        asset->Instances().Append(self);
    // Also reached when the instance was already listed.
    return true;
}

bool SequenceAssetInstance::Unregister(const AssetList& assets) const
{
    const auto asset = Asset(assets);
    if (!asset)
        return false;
    // Set by the search and used at once, since a change to the list could shift it.
    std::size_t index = 0;
    if (!FindListedInstance(asset->Instances(), index, this))
        return false;
    asset->Instances().RemoveByIndex(index);
    return true;
}

} // namespace kesp::ledra
