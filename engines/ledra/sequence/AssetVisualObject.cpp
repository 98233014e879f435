/*
 * Implements the visual clip of an asset and the length calculation that audio clips share with
 * it. The clip keeps its asset reference in its own SequenceAssetInstance and adds a proxy flag,
 * while the visual parts are left to VisualObject. SourceLength finds the asset in the given list
 * and has AssetSourceLength convert its frames to the sequence's rate and the clip's speed.
 */
#include "engines/ledra/sequence/AssetVisualObject.h"

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlSink.h"

#include <climits>
#include <cmath>

namespace kesp::ledra {

// Picks the asset's own frame count and rate by type, then converts them. For example, 240 frames
// at 24 fps in a 30 fps sequence at speed 2 give 240 * 30 / 24 / 2 = 150 frames. INT_MAX means
// unlimited.
FrameCount_t AssetSourceLength(const AbstractAsset& asset, double frameRate, double speed)
{
    double frames = 0.0;
    double rate = 0.0;
    switch (asset.Type()) {
    case AssetType_Media: {
        const auto& media = static_cast<const MediaAsset&>(asset);
        // Media with neither picture nor sound has no length to go by and counts as unlimited.
        if (!media.HasVideo() && !media.HasAudio())
            return INT_MAX;
        frames = media.FrameCount();
        rate = media.FrameRate();
        break;
    }
    case AssetType_Composition: {
        const auto& composition = static_cast<const CompositionAsset&>(asset);
        frames = composition.Settings().FrameCount();
        rate = composition.Settings().FrameRate();
        break;
    }
    case AssetType_Model3DAnimation: {
        const auto& animation = static_cast<const Model3DAnimationAsset&>(asset);
        frames = animation.FrameCount();
        rate = animation.FrameRate();
        break;
    }
    default: return INT_MAX; // stills, planes and models have no length of their own
    }
    // A rate or speed of zero or less cannot be used for scaling, so the asset's own frame count
    // is returned as it is.
    if (rate <= 0.0 || frameRate <= 0.0 || speed <= 0.0)
        return static_cast<FrameCount_t>(frames);
    // The small addition keeps a rounding error from costing a frame: 149.9999999999 becomes 150,
    // while 149.5 still drops to 149.
    const double length = std::floor(frames * frameRate / rate / speed + 1e-9);
    // The cap comes before the cast, because a very low speed can push the length beyond what an
    // int holds.
    return length >= double(INT_MAX) ? INT_MAX : static_cast<FrameCount_t>(length);
}

AssetVisualObject::AssetVisualObject(const qvtl::QvID& assetId, ::kesp::ledra::AssetType assetType)
    : m_instance(std::make_shared<SequenceAssetInstance>(*this, assetId, assetType))
{
}

AssetVisualObject::AssetVisualObject(const AssetVisualObject& source, unsigned options)
    : VisualObject(source, options)
    , m_instance(std::make_shared<SequenceAssetInstance>(*this, source.AssetID(), source.GetAssetType()))
    , m_useProxyMedia(source.m_useProxyMedia)
{
    // The constructor call above carries over only the asset's identifier and type; the way the
    // source clip uses it is copied here.
    m_instance->CopyUseFrom(*source.m_instance);
}

std::shared_ptr<AssetVisualObject> AssetVisualObject::Create(const std::shared_ptr<AbstractAsset>& asset)
{
    auto clip = std::make_shared<AssetVisualObject>(asset ? asset->ID() : qvtl::QvID::Null(),
                                                    asset ? asset->Type() : AssetType_Media);
    if (asset)
        clip->SetName(asset->Name());
    return clip;
}

std::shared_ptr<AssetVisualObject> AssetVisualObject::CreateEmpty()
{
    return std::make_shared<AssetVisualObject>(qvtl::QvID::Null(), AssetType_Media);
}

std::shared_ptr<AbstractSequenceObject> AssetVisualObject::Clone(unsigned options) const
{
    return std::make_shared<AssetVisualObject>(*this, options);
}

void AssetVisualObject::ReplaceAsset(const std::shared_ptr<AbstractAsset>& asset)
{
    m_instance->SetAsset(asset->ID(), asset->Type());
}

FrameCount_t AssetVisualObject::SourceLength(const AssetList& assets, double frameRate, int) const
{
    const auto asset = Asset(assets);
    return asset ? AssetSourceLength(*asset, frameRate, Speed()) : INT_MAX;
}

void AssetVisualObject::WriteContent(XmlSink& sink) const
{
    // The visual parts go first, then the instance, then the proxy flag, which gives the child
    // order stated for the class.
    WriteVisual(sink);
    m_instance->WriteXml(sink);
    XmlHelper::Append(sink, "UseProxyMedia", m_useProxyMedia);
}

void AssetVisualObject::ReadContent(const XmlNode& element)
{
    ReadVisual(element);
    m_instance->ReadXml(element);
    m_useProxyMedia = XmlHelper::ReadBool(element, QStringLiteral("UseProxyMedia"));
}

} // namespace kesp::ledra
