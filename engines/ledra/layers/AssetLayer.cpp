#include "engines/ledra/layers/AssetLayer.h"

#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kesp::ledra {

std::shared_ptr<AssetLayer> AssetLayer::Create(const qvtl::QvID& assetId, const std::wstring& name,
                                               FrameNumber startFrame, FrameNumber endFrame, bool hasVideo,
                                               bool hasAudio)
{
    std::shared_ptr<AssetLayer> layer(new AssetLayer());
    layer->SetName(name);
    layer->SetStartFrame(startFrame);
    layer->SetEndFrame(endFrame);
    layer->m_assetId = assetId;
    layer->m_hadVideo = hasVideo;
    layer->m_hadAudio = hasAudio;
    layer->InitializeProperties();
    return layer;
}

std::shared_ptr<AssetLayer> AssetLayer::Create(const std::shared_ptr<AbstractAsset>& asset, FrameNumber startFrame)
{
    if (!asset)
        return Create(qvtl::QvID::Null(), std::wstring(), startFrame, startFrame, false, false);
    return Create(asset->ID(), asset->Name(), startFrame, startFrame, asset->HasVideo(), asset->HasAudio());
}

AssetLayer::AssetLayer(const AssetLayer& source, unsigned options)
    : AbstractLayer(source, options)
    , m_assetId(source.m_assetId)
    , m_instanceStart(source.m_instanceStart)
    , m_useProxyMedia(source.m_useProxyMedia)
    , m_promoteLights(source.m_promoteLights)
    , m_includeInDepthMap(source.m_includeInDepthMap)
    , m_waveformVisible(source.m_waveformVisible)
    , m_hadVideo(source.m_hadVideo)
    , m_hadAudio(source.m_hadAudio)
{
}

FrameCount_t AssetLayer::MaxLength(const AssetList& assets, double frameRate, bool) const
{
    const std::shared_ptr<AbstractAsset> asset = assets.GetByID(m_assetId);
    if (!asset)
        return 0;
    double frames = 0.0;
    double assetRate = 0.0;
    switch (asset->Type()) {
    case AssetType_Media: {
        const auto& media = static_cast<const MediaAsset&>(*asset);
        frames = media.FrameCount();
        assetRate = media.FrameRate();
        break;
    }
    case AssetType_Composition: {
        const auto& composition = static_cast<const CompositionAsset&>(*asset);
        frames = composition.Settings().FrameCount();
        assetRate = composition.Settings().FrameRate();
        break;
    }
    default: return std::numeric_limits<FrameCount_t>::max();
    }
    if (assetRate > 0.0 && frameRate > 0.0)
        frames = std::floor(frames * frameRate / assetRate + 1e-9);
    return std::max(0, static_cast<FrameCount_t>(frames) - m_instanceStart);
}

double AssetLayer::Speed() const
{
    const auto properties = Properties();
    if (!properties || !properties->HasProperty("speed"))
        return 1.0;
    const double* speed = boost::get<double>(&properties->StaticValue("speed"));
    return speed && std::isfinite(*speed) && *speed > 0.0 ? *speed : 1.0;
}

double AssetLayer::AssetFrameAt(FrameNumber frame, double assetRate, double shotRate) const
{
    const double elapsed =
        shotRate > 0.0 && assetRate > 0.0 ? (frame - StartFrame()) * Speed() * assetRate / shotRate : 0.0;
    return m_instanceStart + elapsed;
}

FrameNumber AssetLayer::AssetEndFrame(double assetRate, double shotRate) const
{
    // A whole frame a hair below its exact value still counts as that frame.
    return static_cast<FrameNumber>(std::floor(AssetFrameAt(EndFrame() - 1, assetRate, shotRate) + 1e-6));
}

QString AssetLayer::ElementName() const { return QStringLiteral("AssetLayer"); }

bool AssetLayer::HasVideo(const AssetList& assets) const
{
    const auto asset = assets.GetByID(m_assetId);
    return asset && asset->HasVideo();
}

bool AssetLayer::HasAudio(const AssetList& assets) const
{
    const auto asset = assets.GetByID(m_assetId);
    return asset && asset->HasAudio();
}

LayerPtr AssetLayer::Clone(unsigned options) const { return LayerPtr(new AssetLayer(*this, options)); }

void AssetLayer::DefineProperties(PropertyManager& p) const
{
    AbstractLayer::DefineProperties(p);
    const PropertyValueRange decibels(PropertyValue(-96.0f), PropertyValue(24.0f));
    p.CreateProperty("audioLevel", PropertyValue(0.0f),
                     PropertyManager::Flag_AffectsOutput | PropertyManager::Flag_CanAnimate, &decibels);
    p.CreateProperty("speed", PropertyValue(1.0),
                     PropertyManager::Flag_AffectsOutput | PropertyManager::Flag_RequestRender);
}

void AssetLayer::WriteContent(XmlNode& element) const
{
    // The speed came after the first files: at its default it is left out, so that a file
    // without it writes back as it was read (reading one gives the default again).
    if (Properties()->IsDefault("speed")) {
        const XmlNode manager = element.ChildNode(QStringLiteral("PropertyManager"));
        for (XmlNode property = manager.ChildNode(QStringLiteral("Property")); !property.IsNull();
             property = property.NextSiblingNode(QStringLiteral("Property"))) {
            if (property.Attribute(QStringLiteral("Key")) == QLatin1String("speed")) {
                XmlNode(manager).RemoveChildNode(property);
                break;
            }
        }
    }
    XmlHelper::Append(element, QStringLiteral("AssetID"), m_assetId);
    XmlHelper::Append(element, QStringLiteral("InstanceStart"), m_instanceStart);
    XmlHelper::Append(element, QStringLiteral("UseProxyMedia"), m_useProxyMedia);
    XmlHelper::Append(element, QStringLiteral("PromoteLights"), m_promoteLights);
    XmlHelper::Append(element, QStringLiteral("IncludeInDepthMap"), m_includeInDepthMap);
    XmlHelper::Append(element, QStringLiteral("WaveformIsVisible"), m_waveformVisible);
    XmlHelper::Append(element, QStringLiteral("AssetHadVideo"), m_hadVideo);
    XmlHelper::Append(element, QStringLiteral("AssetHadAudio"), m_hadAudio);
}

void AssetLayer::ReadContent(const XmlNode& element)
{
    m_assetId = XmlHelper::ReadQvID(element, QStringLiteral("AssetID"));
    m_instanceStart = XmlHelper::ReadInt(element, QStringLiteral("InstanceStart"));
    m_useProxyMedia = XmlHelper::ReadBool(element, QStringLiteral("UseProxyMedia"));
    m_promoteLights = XmlHelper::ReadBool(element, QStringLiteral("PromoteLights"));
    m_includeInDepthMap = XmlHelper::ReadBool(element, QStringLiteral("IncludeInDepthMap"));
    m_waveformVisible = XmlHelper::ReadBool(element, QStringLiteral("WaveformIsVisible"));
    m_hadVideo = XmlHelper::ReadBool(element, QStringLiteral("AssetHadVideo"));
    m_hadAudio = XmlHelper::ReadBool(element, QStringLiteral("AssetHadAudio"));
}

} // namespace kesp::ledra
