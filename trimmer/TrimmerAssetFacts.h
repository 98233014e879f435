#pragma once

#include <QString>

#include <memory>

namespace kesp::ledra {
class AssetProxy;
class ImageAsset;
class MediaAsset;
} // namespace kesp::ledra

namespace kesp::ui::trimmer {

/// What the trimmer tells about an asset it cannot show, and the frame arithmetic it shares.
namespace TrimmerAssetFacts {

/// What keeps the media from showing, in the user's words: a missing file, a file that cannot
/// be read or is not open yet, or one without streams; empty when nothing does.
QString StatusString(const ledra::MediaAsset& media);
/// The same for a still: a missing or unreadable file; empty for a file that is there.
QString StatusString(const ledra::ImageAsset& image);
/// The proxy's picture width over its source's; 1 when either is missing or has no width.
double ProxyScale(const ledra::AssetProxy& proxy);
/// True when the proxy's picture is smaller than its source's.
bool IsDownsampled(const ledra::AssetProxy& proxy);
/// The position in the source at `sourceRate` of a frame (fractions allowed) at the timeline's
/// `conformedRate`; 0 when either rate is not positive.
double ConformedFrameToSourceFrame(double frame, double sourceRate, double conformedRate);

} // namespace TrimmerAssetFacts

} // namespace kesp::ui::trimmer
