#pragma once

#include "engines/ledra/media/MediaPath.h"
#include "qvtl/QvID.h"

#include <cstdint>

namespace kesp::ui::viewer {

/// Work posted to the render thread; `Run` is called there, once.
class GlarnJob {
public:
    virtual ~GlarnJob() = default;
    virtual void Run() = 0;
};

/// Drops what the render thread keeps of a 3D model's animation asset.
class RemoveModel3DAnimationAssetJob : public GlarnJob {
public:
    explicit RemoveModel3DAnimationAssetJob(const qvtl::QvID& assetId)
        : assetId(assetId)
    {
    }
    void Run() override { }
    const qvtl::QvID assetId;
};

/// Drops what the render thread keeps of a 3D model asset.
class RemoveModel3DAssetJob : public GlarnJob {
public:
    RemoveModel3DAssetJob(const qvtl::QvID& assetId, std::uint64_t geometryBatchCount)
        : assetId(assetId)
        , geometryBatchCount(geometryBatchCount)
    {
    }
    void Run() override { }
    const qvtl::QvID assetId;
    const std::uint64_t geometryBatchCount;
};

/// Drops the decoded pixels the render thread keeps of one media path.
class RemovePixelDataJob : public GlarnJob {
public:
    explicit RemovePixelDataJob(ledra::MediaPath path)
        : path(std::move(path))
    {
    }
    void Run() override { }
    const ledra::MediaPath path;
};

/// Clears the render thread's media frame caches and the renderer's own caches.
class RemoveAllJob : public GlarnJob {
public:
    void Run() override { }
};

} // namespace kesp::ui::viewer
