#include "render/RenderManager.h"

#include "render/GlarnJob.h"
#include "render/GlarnThread.h"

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

} // namespace kesp::ui::viewer
