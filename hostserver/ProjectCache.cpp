/*
 * Turns a project file on disk into a cached entry that the server can render. OpenProject drops
 * the old entry, has OpenProjectFile parse and check the file, stores the result under KeyOf(path)
 * and, when the renderer is on that path, hands it the new project at once. Lookups go through the
 * same key, so spellings of a path that differ only in letter case share one entry. A project over
 * the texture limit is replaced by one shared message project instead of failing. The playback
 * engine must exist in the state before a file is opened; the effect engine is made on demand.
 */
#include "hostserver/ProjectCache.h"

#include "engines/glarn/Glarn.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectRef.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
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

constexpr int kMessageSize = 600;

// Reads "Version" like an unsigned decimal number: text that is not one reads as 0.
unsigned long VersionOf(const QString& text)
{
    bool ok = false;
    const unsigned long value = text.trimmed().toULong(&ok);
    return ok ? value : 0;
}

} // namespace

// Only letter case is folded: `C:\Jobs\A.x` and `c:\jobs\a.x` give one key, while `C:/Jobs/A.x`
// gives another because separators stay as they are. The locale is the global one at the time of
// the call, so changing it while projects are open could change the key of a path with non-ASCII
// letters and make its entry unreachable.
ProjectKey KeyOf(const std::wstring& path)
{
    const std::locale locale;
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(locale);
    ProjectKey key = path;
    for (wchar_t& unit : key)
        unit = ctype.tolower(unit);
    return key;
}

// The pointer leads into the cache itself. It stays valid until that entry is erased, which
// OpenProject does even when it reloads the same path, so don't keep it across an open or a close.
const ProjectEntry* FindProject(const ServerState& state, const std::wstring& path)
{
    const auto found = state.projects.find(KeyOf(path));
    return found == state.projects.end() ? nullptr : &found->second;
}

std::shared_ptr<pyxa::Pyxa> GetEffectEngine(ServerState& state)
{
    // The patterns and the texture folder count only on the first call; later calls return the
    // same engine whatever the installation settings have become. Without an installation the
    // texture folder is empty.
    if (!state.effectEngine) {
        const std::vector<std::wstring> patterns = {L"*.jpg",  L"*.jpeg", L"*.png", L"*.gif", L"*.bmp",   L"*.tif",
                                                    L"*.tiff", L"*.tga",  L"*.exr", L"*.hdr", L"*.dremo", L"*.zavimg"};
        state.effectEngine =
            pyxa::Pyxa::Create(patterns, state.installation ? state.installation->textureFolder : std::wstring());
    }
    return state.effectEngine;
}

// Builds the project from the inside out: a solid and a composition as assets, a text layer and a
// solid layer inside the composition, and the composition as the single object on the sequence's
// first video track. Each layer and the object also need their parent's ID set, because inserting
// them here is a separate step from naming the parent.
std::shared_ptr<ledra::Project> CreateMessageProject(const std::wstring& text)
{
    using namespace ledra;
    AudioVideoSettings settings;
    settings.SetFrameCount(1);
    settings.SetWidth(kMessageSize);
    settings.SetHeight(kMessageSize);
    settings.SetPixelAspectRatio(PAR(0));
    auto project = Project::Create(settings);

    auto solid = SolidAsset::Create(L"Solid", KespColor(1, 0, 0, 1, false), kMessageSize, kMessageSize, 0);
    project->Assets().All().PushBack(solid);
    auto comp = CompositionAsset::Create(L"Comp", settings);
    comp->Settings().SetWidth(kMessageSize);
    comp->Settings().SetHeight(kMessageSize);
    comp->Settings().SetPixelAspectRatio(PAR(0));
    project->Assets().All().PushBack(comp);

    // The text layer goes into the composition before the solid, which is opaque and as large as
    // the frame. Keep the order of the two PushBack calls, since the order of layers decides which
    // one covers the other.
    auto textLayer = TextLayer::Create(L"Text 1", 500, 200, 0, 1);
    textLayer->SetParentCompositionID(comp->ID());
    comp->Layers().PushBack(textLayer);
    const TextBoxPtr& box = textLayer->Text();
    const TextTokenFormatPtr format =
        box->TextFormat(L"Arial", L"Arial Regular", L"ArialMT", 40, KespColor(1, 1, 1, 1, false), {}, 0, 1,
                        TextTokenFormat::CapitalizationType(0), TextTokenFormat::ScriptType(0), false, false, 1, 1, 0,
                        TextTokenFormat::StrokeLocation(0));
    // The paragraph token opens the text and carries the same format as the characters after it.
    box->Tokens().Append(TextToken::CreateParagraph(1, format));
    // One token per UTF-16 unit, as the text is stored.
    for (const char16_t unit : QString::fromStdWString(text).toStdU16String())
        box->Tokens().Append(TextToken::CreateCharacter(char32_t(unit), format));

    auto plane = AssetLayer::Create(solid->ID(), L"Solid", 0, 1, true, false);
    plane->SetParentCompositionID(comp->ID());
    comp->Layers().PushBack(plane);

    auto visual = AssetVisualObject::Create(comp);
    visual->SetParentSequenceID(project->Sequence()->ID());
    // A new project is expected to come with a sequence that already has a video track; `front()`
    // on an empty list would be undefined.
    project->Sequence()->VideoTracks().front()->InsertObject(visual);
    visual->SetEndFrame(1);
    return project;
}

// Checks run from cheap to costly: engine state, file, root name, version, project node, and last
// the texture size. `entry` is written only on the two paths that return true, so a failed load
// leaves the caller's entry as it was.
bool OpenProjectFile(ServerState& state, const std::wstring& path, ProjectEntry& entry)
{
    Log("OpenProjectFile");
    if (!state.playback) {
        Log("Cannot use Tovel");
        return false;
    }
    if (state.playback->MediaCacheDatabaseStatus() == 0) {
        Log("Tovel is not initialized");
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
    // A missing root is turned into an exception so that it ends in the same log line and the same
    // refusal as a root with the wrong name.
    try {
        if (root.IsNull())
            throw std::runtime_error("no root");
        ProjectIO::ExpectNodeName(root, rootName);
    } catch (const std::exception&) {
        Log("Unexpected root element node");
        return false;
    }
    // A root without the attribute passes, and so does "0" or " 0 "; "2" reads as 2 and is
    // refused.
    if (root.HasAttribute(QStringLiteral("Version")) && VersionOf(root.Attribute(QStringLiteral("Version"))) != 0) {
        Log("Validation of root element node version failed");
        return false;
    }
    const ledra::XmlNode projectNode = root.ChildNode("Project");
    const ledra::XmlNode refNode = root.ChildNode("ProjectRef");
    std::shared_ptr<ledra::Project> project;
    try {
        // A "Project" node wins when the file holds both kinds. Its asset paths are resolved
        // against the file's location in the document first, because CreateFromXml then reads them
        // from that same node.
        if (!projectNode.IsNull()) {
            ProjectIO::RewriteProjectAssetPaths(ProjectIO::PathRewriteMode::Resolve, filePath, document, projectNode);
            // The engine exists before the project is read: it registers the particle effects'
            // kinds, without which the project would hold effects that draw nothing.
            project = ledra::Project::CreateFromXml(projectNode, state.pluginManager, GetEffectEngine(state), 0);
        } else if (!refNode.IsNull()) {
            // The media of a referenced project are relinked in the document before ProjectRef
            // reads the node, for the same reason as above.
            ProjectIO::RelinkProjectRefMedia(filePath, document, refNode);
            project = ledra::ProjectRef(refNode).CreateProject(0, 0);
        } else {
            Log("Missing project node");
            return false;
        }
    } catch (const std::exception& e) {
        Log(std::string("Cannot create project: ") + ": " + e.what());
        return false;
    }
    if (!project)
        return false;
    // An oversized project still counts as opened: the caller gets a picture that explains the
    // problem. The message project is built once and shared by the entries of all oversized files,
    // so nothing may be changed in it for one path alone. Media preparation is skipped on this
    // path.
    if (!ProjectIO::ProjectFitsMaxTextureSize(project)) {
        if (!state.dimensionMessageProject)
            state.dimensionMessageProject =
                CreateMessageProject(L"This project file contains timelines that exceed dimension restrictions.");
        entry.project = state.dimensionMessageProject;
        entry.timeline = state.dimensionMessageProject->Sequence();
        entry.isMessageProject = true;
        entry.path = path;
        return true;
    }
    PrepareProjectMedia(project, state.playback);
    entry.project = project;
    entry.timeline = project->Sequence();
    entry.isMessageProject = false;
    entry.path = path;
    return true;
}

// The old entry goes before the load starts, so a failed reload can't leave the outdated project
// being served.
bool OpenProject(ServerState& state, const std::wstring& path)
{
    const ProjectKey key = KeyOf(path);
    state.projects.erase(key);
    // Remembers whether the renderer is on this path, because the outcome of the load then has to
    // reach the renderer as well as the cache.
    const bool current = key == state.currentRenderKey;
    ProjectEntry entry;
    if (!OpenProjectFile(state, path, entry)) {
        // With the key cleared, the next PrepareRenderer call for this path can't take its
        // shortcut and sets a project again.
        if (current)
            state.currentRenderKey.clear();
        return false;
    }
    const auto inserted = state.projects.emplace(key, entry).first;
    // PrepareRenderer leaves the renderer alone when the key is unchanged, so a reloaded project
    // has to be handed over here or the renderer would go on drawing the old one.
    if (current && state.renderer) {
        state.renderer->SetProject(inserted->second.project, true);
        if (state.pluginManager)
            state.pluginManager->SetProject(inserted->second.project);
    }
    return true;
}

bool CloseProject(ServerState& state, const std::wstring& path) { return state.projects.erase(KeyOf(path)) > 0; }

} // namespace kesp::hostserver
