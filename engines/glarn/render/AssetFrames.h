#pragma once

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/layers/AssetLayer.h"

namespace kesp::glarn {

/// The frame rate an asset's frames count in (the shot's own `rate` for stills and solids).
inline double AssetRate(const ledra::AbstractAsset& asset, double rate)
{
    if (asset.Type() == ledra::AssetType_Composition)
        return static_cast<const ledra::CompositionAsset&>(asset).Settings().FrameRate();
    if (asset.Type() == ledra::AssetType_Media)
        return static_cast<const ledra::MediaAsset&>(asset).FrameRate();
    return rate;
}

/// The asset's own frame shown by an asset layer at a shot frame: the frames since the layer's
/// start at the layer's speed, counted at the asset's rate, from the asset start.
inline double AssetFrame(const ledra::AbstractAsset& asset, const ledra::AssetLayer& layer, ledra::FrameNumber frame,
                         double rate)
{
    return layer.AssetFrameAt(frame, AssetRate(asset, rate), rate);
}

} // namespace kesp::glarn
