#include "hostserver/ProjectCache.h"

#include "engines/glarn/Glarn.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/tovel/Tovel.h"
#include "hostserver/ServerStartup.h"
#include "projectio/ProjectIO.h"
#include "projectio/ProjectPaths.h"

#include <QString>

#include <locale>
#include <stdexcept>

namespace kesp::hostserver {

namespace {

namespace ProjectIO = ui::common::ProjectIO;

// Reads "Version" like an unsigned decimal number: text that is not one reads as 0.
unsigned long VersionOf(const QString& text)
{
    bool ok = false;
    const unsigned long value = text.trimmed().toULong(&ok);
    return ok ? value : 0;
}

} // namespace

ProjectKey KeyOf(const std::wstring& path)
{
    const std::locale locale;
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(locale);
    ProjectKey key = path;
    for (wchar_t& unit : key)
        unit = ctype.tolower(unit);
    return key;
}

const ProjectEntry* FindProject(const ServerState& state, const std::wstring& path)
{
    const auto found = state.projects.find(KeyOf(path));
    return found == state.projects.end() ? nullptr : &found->second;
}

std::shared_ptr<pyxa::Pyxa> GetEffectEngine(ServerState& state)
{
    if (!state.effectEngine) {
        const std::vector<std::wstring> patterns = {L"*.jpg",  L"*.jpeg", L"*.png", L"*.gif", L"*.bmp",   L"*.tif",
                                                    L"*.tiff", L"*.tga",  L"*.exr", L"*.hdr", L"*.dremo", L"*.zavimg"};
        state.effectEngine =
            pyxa::Pyxa::Create(patterns, state.installation ? state.installation->textureFolder : std::wstring());
    }
    return state.effectEngine;
}

bool OpenProjectFile(ServerState& state, const std::wstring& path, ProjectEntry& entry)
{
    Log("OpenProjectFile");
    if (!state.playback) {
        Log("Cannot use Tovel");
        return false;
    }
    const QString filePath = QString::fromStdWString(path);
    ledra::XmlDocument document;
    switch (document.ReadFile(filePath)) {
    case ledra::XmlDocument::ReadOk: break;
    case ledra::XmlDocument::FileMissing: Log("File not found"); return false;
    case ledra::XmlDocument::FileNotOpened: Log("Cannot open file"); return false;
    case ledra::XmlDocument::ContentUnreadable: Log("Cannot load file"); return false;
    default: return false;
    }
    const ledra::XmlNode root = document.RootElementNode();
    const QString rootName = state.installation ? QString::fromStdWString(state.installation->projectRootName)
                                                : QStringLiteral("ZavoraDazezovProject");
    try {
        if (root.IsNull())
            throw std::runtime_error("no root");
        ProjectIO::ExpectNodeName(root, rootName);
    } catch (const std::exception&) {
        Log("Unexpected root element node");
        return false;
    }
    if (root.HasAttribute(QStringLiteral("Version")) && VersionOf(root.Attribute(QStringLiteral("Version"))) != 0) {
        Log("Validation of root element node version failed");
        return false;
    }
    const ledra::XmlNode projectNode = root.ChildNode("Project");
    std::shared_ptr<ledra::Project> project;
    try {
        if (projectNode.IsNull()) {
            Log("Missing project node");
            return false;
        }
        GetEffectEngine(state);
        ProjectIO::RewriteProjectAssetPaths(ui::common::ProjectIO::PathRewriteMode::Resolve, filePath, document,
                                            projectNode);
        project = ledra::Project::CreateFromXml(projectNode, state.pluginManager, nullptr, 0);
    } catch (const std::exception& e) {
        Log(std::string("Cannot create project: ") + ": " + e.what());
        return false;
    }
    if (!project)
        return false;
    if (!ProjectIO::ProjectFitsMaxTextureSize(project))
        return false;
    PrepareProjectMedia(project, state.playback);
    entry.project = project;
    entry.timeline = project->Sequence();
    entry.isMessageProject = false;
    entry.path = path;
    return true;
}

bool OpenProject(ServerState& state, const std::wstring& path)
{
    const ProjectKey key = KeyOf(path);
    state.projects.erase(key);
    const bool current = key == state.currentRenderKey;
    ProjectEntry entry;
    if (!OpenProjectFile(state, path, entry)) {
        if (current)
            state.currentRenderKey.clear();
        return false;
    }
    const auto inserted = state.projects.emplace(key, entry).first;
    if (current && state.renderer) {
        state.renderer->SetProject(inserted->second.project, true);
        if (state.pluginManager)
            state.pluginManager->SetProject(inserted->second.project);
    }
    return true;
}

bool CloseProject(ServerState& state, const std::wstring& path) { return state.projects.erase(KeyOf(path)) > 0; }

} // namespace kesp::hostserver
