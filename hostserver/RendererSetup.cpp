/*
 * Answers questions about open projects by path and points the server's single renderer at one of
 * them. The lookups read the cache through FindProject, and PrepareRenderer records in
 * `currentRenderKey` which path the renderer is on, so repeated requests for one path skip the
 * setup. OpenProject relies on the same key to refresh the renderer after a reload.
 */
#include "hostserver/RendererSetup.h"

#include "engines/glarn/Glarn.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/text/FontCache.h"
#include "hostserver/ProjectCache.h"
#include "hostserver/ServerStartup.h"
#include "render/ParticleSprites.h"

#include <QCoreApplication>
#include <QPixmap>

namespace kesp::hostserver {

bool GetOpenProject(const ServerState& state, const std::wstring& path, std::shared_ptr<ledra::Project>& project)
{
    const ProjectEntry* entry = FindProject(state, path);
    if (!entry)
        return false;
    project = entry->project;
    return true;
}

// The weak pointer doesn't keep the timeline alive: lock it for each use, since closing or
// reloading the path can let it expire.
bool GetOpenTimeline(const ServerState& state, const std::wstring& path, std::weak_ptr<ledra::EditorSequence>& timeline)
{
    const ProjectEntry* entry = FindProject(state, path);
    if (!entry)
        return false;
    timeline = entry->timeline;
    return true;
}

bool IsMessageProject(const ServerState& state, const std::wstring& path)
{
    const ProjectEntry* entry = FindProject(state, path);
    return !entry || entry->isMessageProject;
}

// Returns a reference to the pointer inside the state, so it must not outlive the state, and
// DestroyServerState empties it. If the path isn't open, `project` stays null and that null is
// what gets handed on; open the path first.
std::shared_ptr<glarn::Glarn>& PrepareRenderer(ServerState& state, const std::wstring& path)
{
    const ProjectKey key = KeyOf(path);
    std::shared_ptr<ledra::Project> project;
    // Same path as last time: only the plug-in manager may need its project again, and the
    // renderer keeps the one it has.
    if (state.renderer && state.currentRenderKey == key) {
        const std::shared_ptr<ledra::Project> held =
            state.pluginManager ? state.pluginManager->CurrentProject() : nullptr;
        if (state.pluginManager && (!held || held->Filename() != state.currentRenderKey)) {
            GetOpenProject(state, path, project);
            state.pluginManager->SetProject(project);
            state.pluginManager->UpdateProject(project, true);
        }
        return state.renderer;
    }
    GetOpenProject(state, path, project);
    if (state.renderer) {
        Log("Setting project on Glarn");
        state.renderer->SetProject(project, true);
    } else {
        // The font cache is kept in the state and made just before the first renderer, which takes
        // it at creation.
        if (!state.fontCache)
            state.fontCache = ledra::FontCache::Create();
        Log("Creating Glarn with project");
        state.renderer = glarn::Glarn::Create(state.renderContext, state.fontCache,
                                              QCoreApplication::organizationName().toStdString(),
                                              QCoreApplication::applicationName().toStdString(), true, false, false);
        state.renderer->SetProject(project, true);
        // Particle layers are drawn as the editor's viewer draws them.
        state.renderer->SetEffect3DSpriteSource(ui::viewer::ParticleSpriteSource(GetEffectEngine(state)));
    }
    // Done after both branches, so a new renderer gets the picture as well as one that changes
    // projects. The path is a compiled-in resource, which Main registers before serving starts.
    state.offlineMediaImage = QPixmap(QStringLiteral(":/watermarks/OfflineMedia/offline-media300.png")).toImage();
    state.renderer->SetOfflineMediaImage(state.offlineMediaImage);
    // From here on a request for this path takes the short way above.
    state.currentRenderKey = key;
    if (state.pluginManager) {
        state.pluginManager->SetProject(project);
        state.pluginManager->UpdateProject(project, true);
        state.pluginManager->SetRenderer(state.renderer->Renderer());
    }
    return state.renderer;
}

} // namespace kesp::hostserver
