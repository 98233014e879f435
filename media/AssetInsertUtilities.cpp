/*
 * Turns drag payloads into project assets, and assets into drop items or a new composite shot. The
 * two readers work on the same kind of payload: one collects the assets, the other reads the
 * trimmer's switches once the first asset is known. BuildMediaDropItems leaves the choice and
 * measuring of assets to PlaceAssets. AudioVideoSettingsForAsset settles size, rate and length
 * before it creates the shot, and links layer and shot last, because the links need the shot's ID.
 */
#include "media/AssetInsertUtilities.h"

#include "common/AssetUtilities.h"

#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "media/MediaCommon.h"
#include "projectio/ProjectPaths.h"
#include "qvtl/QvID.h"

#include <algorithm>
#include <cmath>

namespace kesp::ui::common::AssetInsertUtilities {

void ReadMediaTreeAssets(const std::shared_ptr<ledra::Project>& project, const QByteArray& payload,
                         QList<std::shared_ptr<ledra::AbstractAsset>>& assets)
{
    if (!project || payload.isEmpty())
        return;
    // The payload is read in full before the first append, so when an identifier throws, `assets`
    // still holds just what it held before.
    for (const auto& asset : media::MediaCommon::ReadDraggedAssets(*project, payload))
        assets.append(asset);
}

void ReadTrimmerFlags(const QByteArray& payload, const std::shared_ptr<ledra::AbstractAsset>& first, bool& useVideo,
                      bool& useAudio)
{
    ledra::XmlDocument document;
    if (!first || payload.isEmpty() || !document.Read(payload))
        return;
    const ledra::XmlNode root = document.RootElementNode();
    // The ID has to match as well as the element name, so that the switches of one clip are not
    // applied to another.
    if (root.IsNull() || root.Name() != QLatin1String("Asset")
        || root.Attribute(QStringLiteral("ID")) != QString::fromStdString(first->ID().ToStdString()))
        return;
    // The value is read as a number: "1" turns the switch on, while "0" and text that is no
    // number, such as "true", turn it off.
    if (root.HasAttribute(QStringLiteral("UseVideo")))
        useVideo = root.Attribute(QStringLiteral("UseVideo")).toInt() != 0;
    if (root.HasAttribute(QStringLiteral("UseAudio")))
        useAudio = root.Attribute(QStringLiteral("UseAudio")).toInt() != 0;
}

// Copies the placements one for one and in their order; items already in the list stay in front of
// them.
bool BuildMediaDropItems(bool fromTrimmer, const std::shared_ptr<ledra::CompositionAsset>& target, double frameRate,
                         const ledra::Project& project, const QList<std::shared_ptr<ledra::AbstractAsset>>& assets,
                         QList<std::shared_ptr<MediaDropItem>>& items)
{
    QList<AssetUtilities::AssetPlacement> placements;
    if (!AssetUtilities::PlaceAssets(fromTrimmer, target, frameRate, &project.Assets(), assets, placements))
        return false;
    for (const auto& placement : placements) {
        auto item = std::make_shared<MediaDropItem>();
        item->asset = placement.asset;
        item->length = placement.length;
        item->startOffset = fromTrimmer ? placement.sourceInPoint : 0;
        item->useVideo = placement.useVideo;
        item->useAudio = placement.useAudio;
        items.append(item);
    }
    return true;
}

namespace {

// A shot's rate stays within what the editor plays.
double ShotRate(double rate) { return std::clamp(rate, 1.0, 100.0); }

// At least one frame, at most ten hours at the settings' rate.
ledra::FrameCount_t ShotFrames(const ledra::AudioVideoSettings& settings, ledra::FrameCount_t frames)
{
    // The limit depends on the rate held in `settings`: at 25 frames per second ten hours are
    // 900000 frames. The shot's rate must therefore be set before this is called. The inner max
    // keeps the upper bound at 1 or more, since std::clamp is undefined when the bounds are
    // reversed.
    ledra::KespTime tenHours(settings);
    tenHours.SetSeconds(36000.0);
    return std::clamp<ledra::FrameCount_t>(frames, 1, std::max<ledra::FrameCount_t>(tenHours.Frame(), 1));
}

// Writes the enumerated ratio and the exact number together, so that the two do not drift apart.
void TakeAspect(ledra::AudioVideoSettings& settings, double ratio)
{
    settings.SetPixelAspectRatio(ledra::AudioVideoSettings::PARFromValue(ratio));
    settings.SetCustomPixelAspectRatio(ratio);
}

} // namespace

std::shared_ptr<ledra::CompositionAsset> AudioVideoSettingsForAsset(const ledra::AudioVideoSettings& defaults,
                                                                    const std::shared_ptr<ledra::AbstractAsset>& asset,
                                                                    bool useTrimmerRange)
{
    if (!asset)
        return nullptr;
    ledra::AudioVideoSettings settings = defaults;
    // Width and height fall back separately: an asset of 0x720 takes the defaults' width and keeps
    // its 720. The clamp below changes both variables in place, so the size test has to follow it.
    int width = asset->Width() >= 1 ? asset->Width() : defaults.Width();
    int height = asset->Height() >= 1 ? asset->Height() : defaults.Height();
    ProjectIO::ClampToMaxTextureSize(width, height);
    if (width < 1 || height < 1)
        return nullptr;
    settings.SetWidth(width);
    settings.SetHeight(height);
    // Counted at the defaults' rate, so ten seconds at 30 give 300 frames. Images, planes and 3D
    // models keep this length; clips with video or audio and composite shots replace it below.
    // Text that does not parse leaves the defaults' length.
    const QString preferred = KespUserPref::CompositionLength();
    if (!preferred.isEmpty()) {
        ledra::TimeCode length(settings.FrameRate());
        if (ledra::TimeCode::FromString(preferred.toStdWString(), settings.FrameRate(), length))
            settings.SetFrameCount(length.ToFrame());
    }

    std::shared_ptr<ledra::AbstractLayer> layer;
    std::shared_ptr<ledra::Model3DAssetInstance> instance;
    const ledra::CompositionAsset* source = nullptr;
    switch (asset->Type()) {
    case ledra::AssetType_Media: {
        const auto& media = static_cast<const ledra::MediaAsset&>(*asset);
        if (media.HasVideo())
            TakeAspect(settings, media.PixelAspectRatioValue());
        if (media.HasVideo() || media.HasAudio()) {
            // The rate goes in before the length, as both the asset's frame count and the ten-hour
            // limit are taken from it. A ten-second clip at 240 frames per second is held to 100
            // and so gets 1000 frames, not 2400.
            settings.SetFrameRate(ShotRate(AssetUtilities::AssetFrameRate(asset)));
            settings.SetFrameCount(ShotFrames(settings, AssetUtilities::AssetFrameCount(asset, settings.FrameRate())));
        }
        auto assetLayer = ledra::AssetLayer::Create(asset, 0);
        // A range not set, or reversed, leaves the whole clip.
        if (useTrimmerRange
            && ui::media::MediaCommon::TrimRange{media.TrimmerInPoint(), media.TrimmerOutPoint()}.IsSet()) {
            // Both points belong to the range: in 10 and out 19 give 10 frames. This replaces the
            // whole clip's length set above, and the layer's start moves to the in point to match.
            settings.SetFrameCount(media.TrimmerOutPoint() - media.TrimmerInPoint() + 1);
            assetLayer->SetInstanceStart(media.TrimmerInPoint());
        }
        layer = assetLayer;
        break;
    }
    case ledra::AssetType_Image:
        TakeAspect(settings, static_cast<const ledra::ImageAsset&>(*asset).PixelAspectRatioValue());
        layer = ledra::AssetLayer::Create(asset, 0);
        break;
    case ledra::AssetType_Solid:
        TakeAspect(settings, static_cast<const ledra::SolidAsset&>(*asset).PixelAspectRatioValue());
        layer = ledra::AssetLayer::Create(asset, 0);
        break;
    case ledra::AssetType_Composition: {
        // Also serves as the mark, further down, that render settings are to be copied.
        source = static_cast<const ledra::CompositionAsset*>(asset.get());
        const ledra::AudioVideoSettings& own = source->Settings();
        settings.SetPixelAspectRatio(own.PixelAspectRatio());
        settings.SetCustomPixelAspectRatio(own.CustomPixelAspectRatioValue());
        settings.SetFrameRate(ShotRate(own.FrameRate()));
        settings.SetFrameCount(ShotFrames(settings, own.FrameCount()));
        settings.SetAudioSampleRate(own.AudioSampleRate());
        layer = ledra::AssetLayer::Create(asset, 0);
        break;
    }
    case ledra::AssetType_Model3D: {
        // The layer is measured in square pixels: a width of 720 at a pixel aspect of 1.2 gives
        // 864, with the height unchanged. The aspect is that of the defaults, since a model brings
        // none.
        const int layerWidth = static_cast<int>(std::lround(settings.Width() * settings.PixelAspectRatioValue()));
        auto modelLayer = ledra::Model3DLayer::Create(asset->Name(), layerWidth, settings.Height());
        instance = ledra::Model3DAssetInstance::Create(static_cast<const ledra::Model3DAsset&>(*asset));
        modelLayer->Model3DAssetInstances().PushBack(instance);
        layer = modelLayer;
        break;
    }
    default: return nullptr;
    }
    // Stands after the switch because the cases above may still change the length; set earlier,
    // the layer could end before or after its shot.
    layer->SetEndFrame(settings.FrameCount());

    auto shot = ledra::CompositionAsset::Create(asset->Name(), settings);
    // Copied value by value, so a render setting added later carries over only if it gets a line
    // here.
    if (source) {
        const ledra::CompositionRenderSettings& from = source->RenderSettings();
        ledra::CompositionRenderSettings& to = shot->RenderSettings();
        to.SetFogEnabled(from.FogEnabled());
        to.SetFogNearDistance(from.FogNearDistance());
        to.SetFogFarDistance(from.FogFarDistance());
        to.SetFogDensity(from.FogDensity());
        to.SetFogFalloff(from.FogFalloff());
        to.SetFogColor(from.FogColor());
        to.SetMotionBlurEnabled(from.MotionBlurEnabled());
        to.SetShutterAngle(from.ShutterAngle());
        to.SetShutterPhase(from.ShutterPhase());
        to.SetUseAdaptiveSamples(from.UseAdaptiveSamples());
        to.SetMaxNumOfSamples(from.MaxNumOfSamples());
    }
    shot->Layers().PushBack(layer);
    layer->SetParentComposition(shot->ID(), shot);
    // Set for 3D models alone. The IDs cannot be given when the instance is created, because the
    // shot does not exist until after its layer.
    if (instance) {
        // The instance belongs to the new shot's layer.
        instance->SetParentCompositionID(shot->ID());
        instance->SetParentLayerID(layer->ID());
    }
    return shot;
}

} // namespace kesp::ui::common::AssetInsertUtilities
