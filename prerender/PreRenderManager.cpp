#include "prerender/PreRenderManager.h"

#include "app/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "prerender/TaskFolders.h"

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

std::vector<std::shared_ptr<ledra::CompositionAsset>> PreRenderManager::CreateTasks(
    const std::vector<std::shared_ptr<ledra::CompositionAsset>>& compositions)
{
    std::vector<std::shared_ptr<ledra::CompositionAsset>> asked;
    for (const auto& composition : compositions)
        if (composition)
            asked.push_back(composition);
    m_requested.insert(m_requested.end(), asked.begin(), asked.end());
    return asked;
}

bool PreRenderManager::RemovePreRenders(const std::vector<std::shared_ptr<ledra::CompositionAsset>>& compositions)
{
    for (const auto& composition : compositions)
        if (composition)
            RemovePreRender(composition);
    return true;
}

} // namespace kesp::ui::prerender

namespace kesp::ui::prerender {

bool PreRenderManager::RemoveProjectPreRenders()
{
    return DropProjectAssets(
        m_document, [this] { CancelAll(); },
        [](const ledra::AbstractAsset& asset) {
            return dynamic_cast<const ledra::CompositionAsset*>(&asset) != nullptr;
        },
        [this](const std::shared_ptr<ledra::AbstractAsset>& asset) { RemovePreRender(asset); });
}

bool PreRenderManager::RemoveAllPreRenders()
{
    RemoveProjectPreRenders();
    return RemoveTaskFolders(common::KespUserPref::PreRenderDirectoryPath());
}

} // namespace kesp::ui::prerender
