/*
 * Converts the lengths and in points of assets between their own frame rate and a target rate, and
 * finds the frame ranges that content occupies. The clip defaults and PlaceAssets build on the
 * same helpers: AssetFrameRate decides whether an asset has a usable rate, CountAtRate scales a
 * whole duration, and TrimmerRange with TrimmerInAtRate handles the trimmed part of media. A rate
 * or length of 0 means that the asset has no duration of its own, and PlaceAssets drops placements
 * that end up shorter than one frame. Nothing is kept between calls.
 */
#include "common/AssetUtilities.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"

#include <algorithm>
#include <cmath>

namespace kesp::ui::common {

namespace {

/// A count of frames at `ownRate` expressed at `rate`; a partial frame counts as one.
int CountAtRate(double count, double ownRate, double rate)
{
    // Written as negated comparisons so that a NaN rate is turned away too; a zero own rate would
    // otherwise divide by zero.
    if (!(ownRate > 0.0) || !(rate > 0.0) || count <= 0.0)
        return 0;
    // The small amount taken off before rounding up keeps floating-point noise in an exact result
    // from adding a frame. From 30 to 24 frames per second, 100 frames give 80, while 101 give
    // 80.8 and so 81.
    return static_cast<int>(std::ceil(count * rate / ownRate - 1e-9));
}

/// The own frame count of an asset at its own rate (0 where it has no rate).
int OwnFrameCount(const ledra::AbstractAsset& asset)
{
    // AssetFrameCount calls this after checking for a positive own rate, so an animation without
    // video does not get here although its case does not test for it.
    switch (asset.Type()) {
    case ledra::AssetType_Composition:
        return static_cast<int>(static_cast<const ledra::CompositionAsset&>(asset).Settings().FrameCount());
    case ledra::AssetType_Model3DAnimation: return static_cast<const ledra::Model3DAnimationAsset&>(asset).FrameCount();
    case ledra::AssetType_Media: {
        const auto& media = static_cast<const ledra::MediaAsset&>(asset);
        return media.HasVideo() || media.HasAudio() ? media.FrameCount() : 0;
    }
    default: return 0;
    }
}

/// The media's trimmer range, inclusive; unset points stand for the first and the last frame.
void TrimmerRange(const ledra::MediaAsset& media, int& in, int& out)
{
    in = media.TrimmerInPoint() < 0 ? 0 : media.TrimmerInPoint();
    // The out point belongs to the range, so its length is out - in + 1. Media of 0 frames with
    // unset points give 0 and -1, hence a length of 0.
    out = media.TrimmerOutPoint() < 0 ? media.FrameCount() - 1 : media.TrimmerOutPoint();
}

/// The first source frame at `rate` of the trimmer's in point; 0 without an own frame count.
int TrimmerInAtRate(const std::shared_ptr<ledra::AbstractAsset>& asset, int in, double rate)
{
    // Scales by the ratio of the two whole frame counts, not by the rates directly. With 100 own
    // frames at 30 and a target rate of 24 there are 80 frames; an in point of 50 becomes 40, and
    // 51 becomes 40.8, rounded up to 41.
    const int own = AssetUtilities::AssetFrameCount(asset, AssetUtilities::AssetFrameRate(asset));
    if (own <= 0)
        return 0;
    const int there = AssetUtilities::AssetFrameCount(asset, rate);
    return static_cast<int>(std::ceil(static_cast<double>(in) / own * there - 1e-9));
}

} // namespace

double AssetUtilities::AssetFrameRate(const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    if (!asset)
        return 0.0;
    switch (asset->Type()) {
    case ledra::AssetType_Composition:
        return static_cast<const ledra::CompositionAsset&>(*asset).Settings().FrameRate();
    case ledra::AssetType_Model3DAnimation: {
        const auto& animation = static_cast<const ledra::Model3DAnimationAsset&>(*asset);
        return animation.HasVideo() ? animation.FrameRate() : 0.0;
    }
    case ledra::AssetType_Media: {
        const auto& media = static_cast<const ledra::MediaAsset&>(*asset);
        return media.HasVideo() || media.HasAudio() ? media.FrameRate() : 0.0;
    }
    default: return 0.0;
    }
}

int AssetUtilities::AssetFrameCount(const std::shared_ptr<ledra::AbstractAsset>& asset, double rate)
{
    if (!asset)
        return 0;
    const double own = AssetFrameRate(asset);
    if (!(own > 0.0))
        return 0;
    // Equal rates skip the conversion and hand back the stored count unchanged.
    if (rate == own)
        return OwnFrameCount(*asset);
    return CountAtRate(OwnFrameCount(*asset), own, rate);
}

int AssetUtilities::DefaultClipLength(const std::shared_ptr<ledra::AbstractAsset>& asset, double rate)
{
    if (!asset)
        return 0;
    switch (asset->Type()) {
    case ledra::AssetType_Media: {
        const double own = AssetFrameRate(asset);
        if (!(own > 0.0))
            return 0;
        int in = 0;
        int out = 0;
        TrimmerRange(static_cast<const ledra::MediaAsset&>(*asset), in, out);
        // Rounds down where AssetFrameCount rounds up, so that the clip does not reach past the
        // trimmed range: 11 frames at 30 are 8.8 at 24 and give 8. A range under one target frame,
        // or one whose out point lies well before its in point, gives 0.
        return std::max(0, static_cast<int>(std::floor((out - in + 1) * rate / own + 1e-9)));
    }
    case ledra::AssetType_Image:
    case ledra::AssetType_Solid: return KespUserPref::SequenceObjectDefaultImageLength();
    default: return 0;
    }
}

int AssetUtilities::DefaultClipInPoint(const std::shared_ptr<ledra::AbstractAsset>& asset, double rate)
{
    if (!asset || asset->Type() != ledra::AssetType_Media)
        return 0;
    int in = 0;
    int out = 0;
    TrimmerRange(static_cast<const ledra::MediaAsset&>(*asset), in, out);
    return TrimmerInAtRate(asset, in, rate);
}

bool AssetUtilities::CompositionContains(const ledra::AssetList* assets, const qvtl::QvID& targetID,
                                         const qvtl::QvID& assetID)
{
    // Tested before the list is consulted, so a shot counts as containing itself even without a
    // list. The recursive calls rely on this test to recognise the target further down.
    if (assetID == targetID)
        return true;
    if (!assets)
        return false;
    const auto asset = assets->GetByID(assetID);
    if (!asset || asset->Type() != ledra::AssetType_Composition)
        return false;
    for (const auto& layer : static_cast<const ledra::CompositionAsset&>(*asset).Layers()) {
        if (layer->Type() != ledra::LayerType_Asset)
            continue;
        // Layers whose asset is not in the list, or is no composite shot, cannot lead to the
        // target and are passed over.
        const auto used = assets->GetByID(static_cast<const ledra::AssetLayer&>(*layer).AssetID());
        if (used && used->Type() == ledra::AssetType_Composition && CompositionContains(assets, targetID, used->ID()))
            return true;
    }
    return false;
}

bool AssetUtilities::SequenceContentRange(const std::shared_ptr<ledra::EditorSequence>& sequence, int& first, int& last)
{
    const int length = sequence ? static_cast<int>(sequence->Settings().FrameCount()) : 0;
    // Starting from the far ends lets the first clip found replace both values through min and
    // max.
    first = length;
    last = 0;
    bool found = false;
    const auto take = [&](const ledra::AbstractSequenceTrack& track) {
        // Both lookups below dereference an object, which an empty track does not have.
        if (track.Objects().IsEmpty())
            return;
        first = std::min(first, static_cast<int>(track.Objects().FirstByTime()->StartFrame()));
        last = std::max(last, static_cast<int>(track.Objects().LastByTime()->EndFrame()));
        found = true;
    };
    if (sequence) {
        for (const auto& track : sequence->VideoTracks())
            take(*track);
        for (const auto& track : sequence->AudioTracks())
            take(*track);
    }
    if (!found) {
        first = 0;
        last = length;
        return false;
    }
    // Clips may reach beyond the sequence: with a length of 100, a clip from 90 to 120 gives 90
    // and 100.
    first = std::max(0, std::min(length, first));
    last = std::max(0, std::min(length, last));
    return true;
}

bool AssetUtilities::CompositionContentRange(const std::shared_ptr<ledra::CompositionAsset>& composition, int& first,
                                             int& last)
{
    const int n = composition ? static_cast<int>(composition->Settings().FrameCount()) : 0;
    first = 0;
    last = n;
    const bool hasLayers = composition && composition->Layers().Count() > 0;
    if (hasLayers) {
        first = static_cast<int>(composition->Layers().At(0)->StartFrame());
        last = static_cast<int>(composition->Layers().At(0)->EndFrame());
        for (const auto& layer : composition->Layers()) {
            // Both ends go through min and max, so a layer whose end lies before its start still
            // widens the range correctly.
            for (const auto frame : {layer->StartFrame(), layer->EndFrame()}) {
                first = std::min(first, static_cast<int>(frame));
                last = std::max(last, static_cast<int>(frame));
            }
        }
    }
    first = std::max(0, std::min(n, first));
    last = std::max(0, std::min(n, last));
    // Widens an empty range to one frame, forwards if there is room and otherwise backwards. In a
    // shot of 100 frames, 40 and 40 become 40 and 41; layers wholly past the end are clamped to
    // 100 and 100 and become 99 and 100.
    if (first == last) {
        last = first + 1;
        if (last >= n) {
            last = first;
            first = first - 1;
        }
    }
    return hasLayers;
}

bool AssetUtilities::PlaceAssets(bool useTrimmerRange, const std::shared_ptr<ledra::CompositionAsset>& target,
                                 double rate, const ledra::AssetList* assets,
                                 const QList<std::shared_ptr<ledra::AbstractAsset>>& toPlace,
                                 QList<AssetPlacement>& out)
{
    // Inside the switch, `continue` drops the asset at once, while `break` goes on to the length
    // check below. Entries are appended to `out`, and the result also counts those it held before
    // the call.
    for (const auto& asset : toPlace) {
        if (!asset || asset->IsOffline())
            continue;
        AssetPlacement placement;
        placement.asset = asset;
        switch (asset->Type()) {
        case ledra::AssetType_Media: {
            const double own = AssetFrameRate(asset);
            // Leaves the length at 0, so the check after the switch drops media without a usable
            // rate.
            if (!(own > 0.0))
                break;
            if (useTrimmerRange) {
                int in = 0;
                int last = 0;
                TrimmerRange(static_cast<const ledra::MediaAsset&>(*asset), in, last);
                // A trimmed range is rounded down but keeps at least one frame: 2 frames at 60 are
                // 0.8 at 24 and become 1. A range with its out point before its in point is not
                // raised and is dropped below.
                placement.length = static_cast<int>(std::trunc(rate / own * (last - in + 1)));
                if (placement.length < 1 && last - in + 1 >= 1)
                    placement.length = 1;
                placement.sourceInPoint = TrimmerInAtRate(asset, in, rate);
            } else {
                placement.length = AssetFrameCount(asset, rate);
            }
            break;
        }
        case ledra::AssetType_Image:
        case ledra::AssetType_Solid:
            placement.length = target ? static_cast<int>(target->Settings().FrameCount())
                                      : KespUserPref::SequenceObjectDefaultImageLength();
            break;
        case ledra::AssetType_Composition:
            // Refuses the target itself and shots that show it, since placing them would make the
            // target contain itself. Without a target there is nothing to nest into.
            if (target && CompositionContains(assets, target->ID(), asset->ID()))
                continue;
            placement.length = AssetFrameCount(asset, rate);
            break;
        // A 3D model gets the default image length with or without a target, unlike images and
        // solids, which fill the target shot.
        case ledra::AssetType_Model3D: placement.length = KespUserPref::SequenceObjectDefaultImageLength(); break;
        case ledra::AssetType_Model3DAnimation:
            if (!target)
                continue;
            placement.length = AssetFrameCount(asset, rate);
            break;
        default: continue;
        }
        if (placement.length < 1)
            continue;
        placement.useVideo = asset->HasVideo();
        placement.useAudio = asset->HasAudio();
        out.append(placement);
    }
    return !out.isEmpty();
}

} // namespace kesp::ui::common
