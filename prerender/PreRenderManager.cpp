#include "prerender/PreRenderManager.h"

namespace kesp::ui::prerender {

PreRenderManager::PreRenderManager(const std::shared_ptr<common::KespDocument>& document, Delegate* delegate)
    : QObject(nullptr)
    , m_document(document)
    , m_delegate(delegate)
{
}

PreRenderManager::~PreRenderManager() = default;

void PreRenderManager::CancelAll()
{
    // No pre-render task can be started yet, so none runs.
}

bool PreRenderManager::RemovePreRender(const std::shared_ptr<ledra::AbstractAsset>&)
{
    // No task is queued or runs and no media are pre-rendered yet: nothing to drop.
    return false;
}

} // namespace kesp::ui::prerender
