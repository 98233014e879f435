#pragma once

#include "qvtl/QvID.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace kesp::glarn {

/// The picking engine's caches of model geometry: what it has prepared of each 3D model (by
/// asset and geometry batch count) and of each 3D model animation. The media handler makes it
/// forget an asset before the asset's file changes. GUI thread.
class GlarnSelect {
public:
    void AddModel3D(const qvtl::QvID& assetId, std::uint64_t geometryBatchCount);
    bool HasModel3D(const qvtl::QvID& assetId) const { return m_models.count(assetId) != 0; }
    /// Forgets the model's prepared batches (all of them when the count changed).
    void RemoveFromCache(const qvtl::QvID& assetId, std::uint64_t geometryBatchCount);

    void AddModel3DAnimationAsset(const qvtl::QvID& assetId) { m_animations.insert(assetId); }
    std::size_t Model3DAnimationAssetCount() const { return m_animations.size(); }
    /// Forgets every prepared animation.
    void ClearModel3DAnimationAssets() { m_animations.clear(); }

private:
    std::unordered_map<qvtl::QvID, std::uint64_t> m_models;
    std::unordered_set<qvtl::QvID> m_animations;
};

} // namespace kesp::glarn
