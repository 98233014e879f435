/*
 * Answers questions about a media, image or proxy asset without changing it or keeping state, so
 * the functions can be called in any order. The status texts go from the most basic obstacle to
 * the least, and an empty string means that none was found.
 */
#include "trimmer/TrimmerAssetFacts.h"

#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"

#include <QCoreApplication>

namespace kesp::ui::trimmer::TrimmerAssetFacts {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("TrimmerWidget", text); }

} // namespace

QString StatusString(const ledra::MediaAsset& media)
{
    // Tested before the load status, so a file that is gone is reported as missing even when it
    // also counts as not loaded or failed.
    if (media.MediaFileStatus() == ledra::MediaAsset::MediaFileStatus_Missing)
        return Tr("The media file is missing.");
    switch (media.MediaLoadStatus()) {
    case ledra::MediaAsset::MediaLoadStatus_NotLoaded: return Tr("The media file is not open yet.");
    case ledra::MediaAsset::MediaLoadStatus_Failed: return Tr("The media file cannot be read.");
    default: break;
    }
    if (!media.HasVideo() && !media.HasAudio())
        return Tr("The media file has no audio samples or video frames.");
    return QString();
}

QString StatusString(const ledra::ImageAsset& image)
{
    switch (image.Status()) {
    case ledra::ImageAsset::Status_Missing: return Tr("The image file is missing.");
    case ledra::ImageAsset::Status_Unreadable: return Tr("The image file cannot be read.");
    default: return QString();
    }
}

double ProxyScale(const ledra::AssetProxy& proxy)
{
    const auto& video = proxy.VideoAsset();
    const auto source = proxy.SecondVideoAsset();
    // Both widths are checked because the result is a quotient; a proxy 960 wide over a source
    // 1920 wide gives 0.5.
    if (!video || !source || video->Width() <= 0 || source->Width() <= 0)
        return 1.0;
    return static_cast<double>(video->Width()) / static_cast<double>(source->Width());
}

bool IsDownsampled(const ledra::AssetProxy& proxy) { return ProxyScale(proxy) < 1.0; }

double ConformedFrameToSourceFrame(double frame, double sourceRate, double conformedRate)
{
    // The negated comparisons also catch NaN, which a plain `<= 0.0` would let through.
    if (!(sourceRate > 0.0) || !(conformedRate > 0.0))
        return 0.0;
    // Frame 48 at a conformed rate of 24 lies at two seconds, which is position 60 in a source of
    // 30.
    return frame * sourceRate / conformedRate;
}

} // namespace kesp::ui::trimmer::TrimmerAssetFacts
