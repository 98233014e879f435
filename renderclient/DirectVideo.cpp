#include "renderclient/DirectVideo.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaOverrideOptions.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"

#include <cmath>
#include <string_view>

namespace kesp::ui::exporter {
namespace {

using namespace kesp::ledra;

/// Whether a rate equals another to the precision stored rates keep.
bool SameRate(double a, double b) { return a > 0 && b > 0 && std::fabs(a - b) < 1e-6 * b; }

/// Every property at its default with no keyframes, but the sound level (heard, not seen).
bool PropertiesAtDefault(const PropertyManager& properties)
{
    bool changed = false;
    properties.ForEachProperty([&](std::string_view key, int, const PropertyValue&, const KeyFrameList&) {
        if (!changed && key != "audioLevel" && properties.IsChanged(key))
            changed = true;
    });
    return !changed;
}

/// Whether the layer draws anything over part of the range.
bool DrawsInRange(const AbstractLayer& layer, const AssetList& assets, std::int64_t first, std::int64_t end)
{
    if (!layer.IsVisible() || layer.EndFrame() <= first || layer.StartFrame() >= end)
        return false;
    if (layer.Type() == LayerType_Asset) {
        const auto asset = assets.GetByID(static_cast<const AssetLayer&>(layer).AssetID());
        // A layer of sound alone has no picture; one whose asset is gone draws the offline picture.
        return !asset || asset->HasVideo();
    }
    return true;
}

} // namespace

DirectVideoClip FindDirectVideoClip(const Project& project, const CompositionAsset& shot, std::int64_t firstFrame,
                                    std::int64_t endFrame, int width, int height)
{
    if (firstFrame < 0 || endFrame <= firstFrame || width <= 0 || height <= 0)
        return {};
    const AssetList& assets = project.Assets();
    const AudioVideoSettings& settings = shot.Settings();
    if (project.Settings().UseLinearColor() || settings.Width() != width || settings.Height() != height
        || settings.PixelAspectRatioValue() != 1.0)
        return {};
    const AbstractLayer* only = nullptr;
    for (const auto& layer : shot.Layers()) {
        if (!layer)
            return {};
        // Cameras and lights change how other layers are drawn, hidden or not.
        if (layer->Type() == LayerType_Camera || layer->Type() == LayerType_Light)
            return {};
        if (!DrawsInRange(*layer, assets, firstFrame, endFrame))
            continue;
        if (only)
            return {};
        only = layer.get();
    }
    if (!only || only->Type() != LayerType_Asset)
        return {};
    const auto& layer = static_cast<const AssetLayer&>(*only);
    if (layer.StartFrame() > firstFrame || layer.EndFrame() < endFrame || layer.Dimensions() != LayerDimensions_2D
        || layer.IsMotionBlurEnabled() || layer.BlendMode() != Blend_Normal || !layer.ParentLayerID().IsNull()
        || layer.AutoOrientation() != AutoOrient_None || !layer.Masks().IsEmpty() || !layer.Dazezov().IsEmpty()
        || !layer.GeometryDazezov().IsEmpty() || !layer.BehaviorDazezov().IsEmpty() || !layer.Trackers().IsEmpty()
        || layer.UseProxyMedia() || !layer.Properties() || !PropertiesAtDefault(*layer.Properties()))
        return {};
    const auto media = std::dynamic_pointer_cast<MediaAsset>(assets.GetByID(layer.AssetID()));
    if (!media || media->Type() != AssetType_Media || media->IsImageSequence() || !media->HasVideo()
        || media->IsOffline() || media->Override() != MediaOverrideOptions()
        || media->VFRCacheFileStatus() != MediaAsset::VFRCacheFileStatus_NotNeeded
        || media->PixelAspectRatioValue() != 1.0 || media->Width() != width || media->Height() != height
        || !SameRate(media->FrameRate(), settings.FrameRate()))
        return {};
    const auto reader = media->GetReader();
    if (!reader || reader->Status() != MediaAssetReader::Usable || !reader->HasVideo())
        return {};
    const MediaInfo info = reader->Info();
    if (info.variableFrameRate || info.width != width || info.height != height || info.frameCount <= 0
        || !SameRate(info.frameRate, settings.FrameRate()))
        return {};
    // Shot frame f shows the media's frame f - start + instance start: every one of the range
    // must be a frame of the file, so that none is held at either end.
    const std::int64_t offset = std::int64_t(layer.InstanceStart()) - std::int64_t(layer.StartFrame());
    if (firstFrame + offset < 0 || endFrame - 1 + offset > std::int64_t(info.frameCount) - 1)
        return {};
    // The renderer's own frame of each end agrees (its speed and rates give whole frames).
    for (const std::int64_t frame : {firstFrame, endFrame - 1}) {
        const double shown = layer.AssetFrameAt(FrameNumber(frame), media->FrameRate(), settings.FrameRate());
        if (std::int64_t(std::floor(shown + 1e-6)) != frame + offset)
            return {};
    }
    return {media, offset};
}

} // namespace kesp::ui::exporter
