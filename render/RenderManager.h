#pragma once

#include <cstdint>
#include <memory>

namespace kesp::ledra {
class MediaPath;
}

namespace qvtl {
class QvID;
}

namespace kesp::ui::viewer {

class AbstractJob;
using GlarnJob = AbstractJob;
class GlarnThread;

/// The editor's side of the render thread. So far it only posts the removal jobs of the media
/// handler; a manager without a running render thread drops them.
class RenderManager {
public:
    explicit RenderManager(std::shared_ptr<GlarnThread> thread = nullptr);

    const std::shared_ptr<GlarnThread>& Thread() const { return m_thread; }
    /// Posts a job to the render thread; dropped (false) without one.
    bool AddJob(const std::shared_ptr<GlarnJob>& job) const;
    void RemoveModel3DAsset(const qvtl::QvID& assetId, std::uint64_t geometryBatchCount) const;
    void RemovePixelData(const ledra::MediaPath& path) const;

private:
    std::shared_ptr<GlarnThread> m_thread;
};

} // namespace kesp::ui::viewer
