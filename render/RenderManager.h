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
class RenderExceptionReporter;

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

    /// Keeps the reporter of the render thread's errors as long as the manager and connects the
    /// render thread's error signals to it.
    void SetExceptionReporter(std::shared_ptr<RenderExceptionReporter> reporter);
    const std::shared_ptr<RenderExceptionReporter>& ExceptionReporter() const { return m_reporter; }

private:
    std::shared_ptr<RenderExceptionReporter> m_reporter;
    std::shared_ptr<GlarnThread> m_thread;
};

} // namespace kesp::ui::viewer
