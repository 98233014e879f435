#include "prerender/PreRenderManager.h"

#include "app/KespDocument.h"
#include "app/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/project/Project.h"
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

} // namespace kesp::ui::prerender

namespace kesp::ui::prerender {

bool PreRenderManager::RemoveProjectPreRenders()
{
    const std::shared_ptr<common::KespDocument> document = m_document.lock();
    const std::shared_ptr<ledra::Project> project = document ? document->Project() : nullptr;
    if (!project)
        return false;
    CancelAll();
    for (const std::shared_ptr<ledra::AbstractAsset>& asset : project->Assets().All())
        if (std::dynamic_pointer_cast<ledra::CompositionAsset>(asset))
            RemovePreRender(asset);
    return true;
}

bool PreRenderManager::RemoveAllPreRenders()
{
    RemoveProjectPreRenders();
    return RemoveTaskFolders(common::KespUserPref::PreRenderDirectoryPath());
}

} // namespace kesp::ui::prerender
