/*
 * Makes, copies, reads and writes audio clips of an asset, leaving the asset reference and its
 * used range to a SequenceAssetInstance that belongs to one clip. New clips pass through the first
 * constructor, copies through the second by way of Clone. Reading and writing go straight to the
 * instance, while the source length is worked out by AssetSourceLength, which visual clips use
 * too.
 */
#include "engines/ledra/sequence/AssetAudioObject.h"

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/ClipDefaults.h"
#include "engines/ledra/xml/XmlSink.h"

#include <climits>

namespace kesp::ledra {

AssetAudioObject::AssetAudioObject(const qvtl::QvID& assetId, ::kesp::ledra::AssetType assetType)
    : m_instance(std::make_shared<SequenceAssetInstance>(*this, assetId, assetType))
{
    // Inside a SkipScope the clip stays without audioLevel, since reading is about to replace its
    // whole property manager.
    if (!clipdefaults::Wanted())
        return;
    const int flags = PropertyManager::Flag_CanAnimate | PropertyManager::Flag_AffectsOutput;
    // The level starts at 0 dB, which leaves the gain unchanged, and ranges from -96 to 12 dB.
    const PropertyValueRange level(PropertyValue(-96.0f), PropertyValue(12.0f));
    Properties()->CreateProperty("audioLevel", PropertyValue(0.0f), flags, &level);
}

AssetAudioObject::AssetAudioObject(const AssetAudioObject& source, unsigned options)
    : AbstractSequenceObject(source, options)
    , m_instance(std::make_shared<SequenceAssetInstance>(*this, source.AssetID(), source.GetAssetType()))
{
    // The copy has an instance of its own, so a later ReplaceAsset on one clip does not change the
    // other.
    m_instance->CopyUseFrom(*source.m_instance);
}

std::shared_ptr<AssetAudioObject> AssetAudioObject::Create(const std::shared_ptr<AbstractAsset>& asset)
{
    auto clip = std::make_shared<AssetAudioObject>(asset ? asset->ID() : qvtl::QvID::Null(),
                                                   asset ? asset->Type() : AssetType_Media);
    if (asset)
        clip->SetName(asset->Name());
    return clip;
}

std::shared_ptr<AssetAudioObject> AssetAudioObject::CreateEmpty()
{
    return std::make_shared<AssetAudioObject>(qvtl::QvID::Null(), AssetType_Media);
}

std::shared_ptr<AbstractSequenceObject> AssetAudioObject::Clone(unsigned options) const
{
    return std::make_shared<AssetAudioObject>(*this, options);
}

void AssetAudioObject::ReplaceAsset(const std::shared_ptr<AbstractAsset>& asset)
{
    // The asset is dereferenced unchecked, so it must not be null.
    m_instance->SetAsset(asset->ID(), asset->Type());
}

FrameCount_t AssetAudioObject::SourceLength(const AssetList& assets, double frameRate, int) const
{
    const auto asset = Asset(assets);
    // An asset that the list does not hold puts no limit on the clip, hence INT_MAX.
    return asset ? AssetSourceLength(*asset, frameRate, Speed()) : INT_MAX;
}

void AssetAudioObject::WriteContent(XmlSink& sink) const { m_instance->WriteXml(sink); }

void AssetAudioObject::ReadContent(const XmlNode& element) { m_instance->ReadXml(element); }

} // namespace kesp::ledra
