#include "render/RenderManager.h"

#include "render/GlarnJob.h"
#include "render/GlarnThread.h"
#include "render/RenderExceptionReporter.h"

namespace kesp::ui::viewer {

RenderManager::RenderManager(std::shared_ptr<GlarnThread> thread)
    : m_thread(std::move(thread))
{
}

bool RenderManager::AddJob(const std::shared_ptr<GlarnJob>& job) const { return m_thread && m_thread->AddJob(job); }

void RenderManager::RemoveModel3DAsset(const qvtl::QvID& assetId, std::uint64_t geometryBatchCount) const
{
    AddJob(std::make_shared<RemoveModel3DAssetJob>(assetId, geometryBatchCount));
}

void RenderManager::RemovePixelData(const ledra::MediaPath& path) const
{
    AddJob(std::make_shared<RemovePixelDataJob>(path));
}

void RenderManager::SetExceptionReporter(std::shared_ptr<RenderExceptionReporter> reporter)
{
    m_reporter = std::move(reporter);
    if (m_reporter && m_thread)
        m_reporter->Connect(*m_thread);
}

} // namespace kesp::ui::viewer
