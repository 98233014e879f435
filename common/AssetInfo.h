#pragma once

#include "engines/ledra/assets/CompositionRenderSettings.h"
#include "engines/ledra/assets/MediaOverrideOptions.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/core/KespColor.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kesp::ledra {
class CompositionAsset;
class ImageAsset;
class MediaAsset;
class Model3DAnimationAsset;
class SolidAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// The editable settings of an audio or video asset, as its settings dialog shows and returns
/// them. A plain value.
struct MediaAssetInfo {
    MediaAssetInfo() = default;
    /// The asset's settings; every field zero, false or empty for an empty pointer. The five
    /// picture values are those in effect: the override when it is on, else what the file gave
    /// (its frame rate and pixel aspect; straight alpha, automatic levels and colour space, of
    /// which the data model keeps no file facts). An asset with audio and no video takes its
    /// frame-rate flag from the override and its rate from the asset (one rate for its audio).
    explicit MediaAssetInfo(const std::shared_ptr<ledra::MediaAsset>& asset);

    std::wstring name;
    /// The video stream in use; always the first (0): an asset plays one video stream.
    std::uint64_t videoStreamIndex = 0;
    std::uint64_t audioStreamIndex = 0;
    bool hardwareAccelerationPermitted = false;
    bool frameRateOverridden = false;
    bool pixelAspectOverridden = false;
    bool alphaOverridden = false;
    bool colorLevelsOverridden = false;
    bool colorSpaceOverridden = false;
    double frameRate = 0.0;
    ledra::PAR pixelAspectRatio = ledra::PAR_Square;
    ledra::AlphaMode alphaMode = ledra::AlphaMode_Straight;
    ledra::YUVColorLevels colorLevels = ledra::YUVColorLevels_Automatic;
    ledra::ColorSpaceStd colorSpace = ledra::ColorSpaceStd_Automatic;
};

/// The editable settings of a still image.
struct ImageAssetInfo {
    ImageAssetInfo() = default;
    /// The name, and, when the image reports picture content, whether its pixel aspect is not
    /// square, its alpha override flag, its pixel aspect and the alpha mode in effect.
    explicit ImageAssetInfo(const std::shared_ptr<ledra::ImageAsset>& asset);

    std::wstring name;
    bool pixelAspectSet = false;
    bool alphaOverridden = false;
    ledra::PAR pixelAspectRatio = ledra::PAR_Square;
    ledra::AlphaMode alphaMode = ledra::AlphaMode_Straight;
};

/// The settings of a plane, as the plane dialog returns them.
struct SolidAssetInfo {
    SolidAssetInfo() = default;
    explicit SolidAssetInfo(const std::shared_ptr<ledra::SolidAsset>& asset);

    std::wstring name;
    ledra::KespColor color;
    int width = 0;
    int height = 0;
    ledra::PAR pixelAspectRatio = ledra::PAR_Square;
};

/// The settings of a composite shot, as its settings dialog shows and returns them. A plain
/// value; default-built it holds a new shot's defaults.
struct CompositionAssetInfo {
    CompositionAssetInfo() = default;
    /// The defaults, then, for a set pointer, every field from the shot: its name, its timing
    /// and pixel aspect from its audio/video settings, its size, and its fog and motion blur.
    explicit CompositionAssetInfo(const std::shared_ptr<ledra::CompositionAsset>& asset);

    /// Names and integers exactly; the frame rate and the fog distances and density within the
    /// relative tolerance of their type (`FuzzyEqual`); the colour by its own comparison; the
    /// pixel-aspect value and the shutter angles exactly.
    bool operator==(const CompositionAssetInfo& other) const;
    bool operator!=(const CompositionAssetInfo& other) const { return !(*this == other); }

    std::wstring name;
    int duration = 0; ///< in frames
    int width = 0;
    int height = 0;
    double frameRate = 30.0;
    ledra::PAR pixelAspectRatio = ledra::PAR_Square;
    double pixelAspectRatioValue = 1.0; ///< what counts with the custom preset
    bool fogEnabled = true;
    float fogNearDistance = 0.f;
    float fogFarDistance = 1.f;
    float fogDensity = 1.f;
    ledra::CompositionRenderSettings::FalloffType fogFalloff = ledra::CompositionRenderSettings::FalloffType(0);
    ledra::KespColor fogColor; ///< opaque black
    bool motionBlurEnabled = false;
    float shutterAngle = 180.f; ///< degrees
    float shutterPhase = -90.f; ///< degrees
    int maxNumOfSamples = 20;
    bool useAdaptiveSamples = true;
};

/// The settings of a 3D model animation asset, as its settings dialog shows and returns them.
struct AnimationAssetInfo {
    AnimationAssetInfo() = default;
    /// The name, the override flag and the rate in effect.
    explicit AnimationAssetInfo(const std::shared_ptr<ledra::Model3DAnimationAsset>& asset);

    std::wstring name;
    bool frameRateOverridden = false;
    double frameRate = 0.0;
};

/// The camera settings dialog's result, as far as the camera edit command reads it.
struct CameraLayerInfo {
    std::wstring name;
    float nearClipDistance = 0.f;
    float farClipDistance = 0.f;
};

/// The text settings dialog's result, as far as the text box edit command reads it.
struct TextBoxInfo {
    float width = 0.f;
    float height = 0.f;
};

/// Two doubles are equal when |a - b| x 10^12 <= min(|a|, |b|) (so 0 equals only 0).
bool FuzzyEqual(double a, double b);
/// The same for floats with 10^5 as the factor.
bool FuzzyEqual(float a, float b);

} // namespace kesp::ui::common
