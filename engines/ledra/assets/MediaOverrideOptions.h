#pragma once

#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/xml/XmlNode.h"

#include <utility>

namespace kesp::ledra {

/// How the colour channels of a picture relate to its alpha channel.
enum AlphaMode : int {
    AlphaMode_Straight = 0,
    AlphaMode_Premultiplied = 1,
};

/// The value range of the luma and chroma samples of a video.
enum YUVColorLevels : int {
    YUVColorLevels_Automatic = 0,
    YUVColorLevels_Studio = 1,
    YUVColorLevels_StudioWithSuperWhitesAndBlacks = 2,
    YUVColorLevels_Full = 3,
};

/// The standard that turns the samples of a video into colours.
enum ColorSpaceStd : int {
    ColorSpaceStd_Automatic = 0,
    ColorSpaceStd_Rec601 = 1,
    ColorSpaceStd_Rec709 = 2,
};

/// What the user chose in place of the facts read from a media file. Each setting is a pair of
/// a flag (the value replaces the file's) and the value.
///
///   <Override> [<FrameRateOverridden/>] [<FrameRate/>] [<PixelAspectRatioOverridden/>]
///     [<PixelAspectRatio/>] [<AlphaOverridden/>] [<Alpha/>] [<ColorLevelsOverridden/>]
///     [<ColorLevels/>] [<ColorSpaceOverridden/>] [<ColorSpace/>] </Override>
///
/// Only the parts that differ from the defaults are written, and nothing at all when none does.
class MediaOverrideOptions {
public:
    const std::pair<bool, double>& FrameRate() const { return m_frameRate; }
    void SetFrameRate(const std::pair<bool, double>& frameRate) { m_frameRate = frameRate; }
    const std::pair<bool, PAR>& PixelAspectRatio() const { return m_pixelAspectRatio; }
    void SetPixelAspectRatio(const std::pair<bool, PAR>& par) { m_pixelAspectRatio = par; }
    const std::pair<bool, AlphaMode>& Alpha() const { return m_alpha; }
    void SetAlpha(const std::pair<bool, AlphaMode>& alpha) { m_alpha = alpha; }
    const std::pair<bool, YUVColorLevels>& ColorLevels() const { return m_colorLevels; }
    void SetColorLevels(const std::pair<bool, YUVColorLevels>& levels) { m_colorLevels = levels; }
    const std::pair<bool, ColorSpaceStd>& ColorSpace() const { return m_colorSpace; }
    void SetColorSpace(const std::pair<bool, ColorSpaceStd>& space) { m_colorSpace = space; }

    /// Appends the "Override" element unless every setting has its default.
    void Serialize(XmlNode& parent) const;
    /// The settings of the "Override" child of `parent`; the defaults when there is none.
    static MediaOverrideOptions CreateFromXml(const XmlNode& parent);

    bool operator==(const MediaOverrideOptions& other) const;
    bool operator!=(const MediaOverrideOptions& other) const { return !(*this == other); }

private:
    std::pair<bool, double> m_frameRate{false, 30.0};
    std::pair<bool, PAR> m_pixelAspectRatio{false, PAR_Square};
    std::pair<bool, AlphaMode> m_alpha{false, AlphaMode_Straight};
    std::pair<bool, YUVColorLevels> m_colorLevels{false, YUVColorLevels_Automatic};
    std::pair<bool, ColorSpaceStd> m_colorSpace{false, ColorSpaceStd_Automatic};
};

} // namespace kesp::ledra
