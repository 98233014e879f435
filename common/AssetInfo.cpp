/*
 * Fills plain settings structs from ledra assets, with one constructor per asset kind that reads
 * the asset's getters into members. Data flows one way: nothing here writes back to an asset, so a
 * struct does not follow later changes to it. Each constructor returns at once on an empty
 * pointer, so the member initialisers in the header decide what an unfilled field holds. Only the
 * composition struct has a comparison, and it relies on the FuzzyEqual pair at the end for its
 * rate and fog numbers.
 */
#include "common/AssetInfo.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/PixelAspect.h"
#include "engines/ledra/assets/SolidAsset.h"

#include <algorithm>
#include <cmath>

namespace kesp::ui::common {

MediaAssetInfo::MediaAssetInfo(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    if (!asset)
        return;
    name = asset->Name();
    hardwareAccelerationPermitted = asset->HardwareAccelerationPermitted();
    const ledra::MediaOverrideOptions& overrides = asset->Override();
    // Without video the pixel aspect, alpha, level and colour space flags stay false, even if the
    // asset's overrides hold values for them.
    if (asset->HasVideo()) {
        frameRateOverridden = overrides.FrameRate().first;
        pixelAspectOverridden = overrides.PixelAspectRatio().first;
        alphaOverridden = overrides.Alpha().first;
        colorLevelsOverridden = overrides.ColorLevels().first;
        colorSpaceOverridden = overrides.ColorSpace().first;
        frameRate = frameRateOverridden ? overrides.FrameRate().second : asset->FrameRate();
        if (pixelAspectOverridden) {
            pixelAspectRatio = overrides.PixelAspectRatio().second;
        } else {
            // The asset gives its aspect as a ratio but the field holds a preset code, so
            // PixelAspect does the conversion; SetRatio must run before code is read.
            ledra::PixelAspect aspect;
            aspect.SetRatio(asset->PixelAspectRatioValue());
            pixelAspectRatio = aspect.code;
        }
        alphaMode = alphaOverridden ? overrides.Alpha().second : ledra::AlphaMode_Straight;
        colorLevels = colorLevelsOverridden ? overrides.ColorLevels().second : ledra::YUVColorLevels_Automatic;
        colorSpace = colorSpaceOverridden ? overrides.ColorSpace().second : ledra::ColorSpaceStd_Automatic;
    }
    if (asset->HasAudio()) {
        audioStreamIndex = asset->AudioStreamIndex();
        // With video present, the branch above has already set the flag and the rate, and this
        // must not replace an overridden rate.
        if (!asset->HasVideo()) {
            // The data model keeps one rate per media asset, also for its audio.
            frameRateOverridden = overrides.FrameRate().first;
            frameRate = asset->FrameRate();
        }
    }
}

ImageAssetInfo::ImageAssetInfo(const std::shared_ptr<ledra::ImageAsset>& asset)
{
    if (!asset)
        return;
    name = asset->Name();
    if (!asset->HasVideo())
        return;
    pixelAspectRatio = asset->PixelAspectRatio();
    // Derived from the value, not from an override flag: an image deliberately set to square
    // pixels also reads as not set.
    pixelAspectSet = pixelAspectRatio != ledra::PAR_Square;
    alphaOverridden = asset->OverriddenAlpha().first;
    alphaMode = asset->Alpha();
}

SolidAssetInfo::SolidAssetInfo(const std::shared_ptr<ledra::SolidAsset>& asset)
{
    // An empty pointer leaves a 0 by 0 plane with square pixels and no name.
    if (!asset)
        return;
    name = asset->Name();
    color = asset->Color();
    width = asset->Width();
    height = asset->Height();
    pixelAspectRatio = asset->PixelAspectRatio();
}

CompositionAssetInfo::CompositionAssetInfo(const std::shared_ptr<ledra::CompositionAsset>& asset)
{
    if (!asset)
        return;
    name = asset->Name();
    const auto settings = asset->Settings();
    duration = settings.FrameCount();
    frameRate = settings.FrameRate();
    pixelAspectRatio = settings.PixelAspectRatio();
    pixelAspectRatioValue = settings.PixelAspectRatioValue();
    width = asset->Width();
    height = asset->Height();
    const auto& render = asset->RenderSettings();
    fogEnabled = render.FogEnabled();
    fogNearDistance = render.FogNearDistance();
    fogFarDistance = render.FogFarDistance();
    fogDensity = render.FogDensity();
    fogFalloff = render.FogFalloff();
    fogColor = render.FogColor();
    motionBlurEnabled = render.MotionBlurEnabled();
    shutterAngle = render.ShutterAngle();
    shutterPhase = render.ShutterPhase();
    maxNumOfSamples = render.MaxNumOfSamples();
    useAdaptiveSamples = render.UseAdaptiveSamples();
}

// A member added to the struct must be added here too, or changes to it go unnoticed. The
// tolerance makes equality non-transitive, so it does not suit hashing or grouping.
bool CompositionAssetInfo::operator==(const CompositionAssetInfo& other) const
{
    return name == other.name && duration == other.duration && width == other.width && height == other.height
        && FuzzyEqual(frameRate, other.frameRate) && pixelAspectRatio == other.pixelAspectRatio
        && pixelAspectRatioValue == other.pixelAspectRatioValue && fogEnabled == other.fogEnabled
        && FuzzyEqual(fogNearDistance, other.fogNearDistance) && FuzzyEqual(fogFarDistance, other.fogFarDistance)
        && FuzzyEqual(fogDensity, other.fogDensity) && fogFalloff == other.fogFalloff && fogColor == other.fogColor
        && motionBlurEnabled == other.motionBlurEnabled && shutterAngle == other.shutterAngle
        && shutterPhase == other.shutterPhase && maxNumOfSamples == other.maxNumOfSamples
        && useAdaptiveSamples == other.useAdaptiveSamples;
}

AnimationAssetInfo::AnimationAssetInfo(const std::shared_ptr<ledra::Model3DAnimationAsset>& asset)
{
    if (!asset)
        return;
    name = asset->Name();
    frameRateOverridden = asset->IsFrameRateOverridden();
    // Read whatever the flag says; unlike the video branch for media, no choice between two
    // sources is made here.
    frameRate = asset->FrameRate();
}

// Scaling by the smaller magnitude makes the test relative: 30.0 and 29.97 give 3 x 10^10 against
// 29.97, so they differ. Values of opposite sign never match, nor does NaN, even with itself.
bool FuzzyEqual(double a, double b) { return std::abs(a - b) * 1000000000000. <= std::min(std::abs(a), std::abs(b)); }

// For example, 1.0 and 1.000005 give about 0.5 against 1 and match, while 1.0 and 1.0001 give
// about 10 and do not.
bool FuzzyEqual(float a, float b) { return std::abs(a - b) * 100000.f <= std::min(std::abs(a), std::abs(b)); }

} // namespace kesp::ui::common
