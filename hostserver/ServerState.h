#pragma once

#include <QImage>

#include <memory>
#include <string>
#include <unordered_map>

namespace qvtl::gl {
class QvRenderContext;
}
namespace kesp::ui::exporter {
class TimelineAudioMixer;
}
namespace kesp::ui::common {
class KespRenderContext;
}
namespace kesp::ledra {
class AbstractPluginManager;
class FontCache;
class Project;
class EditorSequence;
} // namespace kesp::ledra
namespace kesp::glarn {
class Glarn;
}
namespace kesp::tovel {
class Tovel;
}
namespace kesp::pyxa {
class Pyxa;
}

namespace kesp::hostserver {

/// What the run keeps of the installation; one per run.
struct InstallationSettings {
    int hostEdition = 2500;
    std::wstring pluginFolder;
    std::wstring pluginPresetFolder;
    std::wstring textureFolder;
    std::wstring projectRootName;
};

/// The lower-cased project path the host names a project by.
using ProjectKey = std::wstring;

/// An open project of the host's.
struct ProjectEntry {
    std::shared_ptr<ledra::Project> project;
    std::weak_ptr<ledra::EditorSequence> timeline; ///< the served timeline: the editing sequence
    bool isMessageProject = true;
    /// The project's sound mix, made on the first samples request and kept with the entry.
    std::shared_ptr<ui::exporter::TimelineAudioMixer> mixer;
    std::wstring path; ///< the path as the host gave it when it opened the project
};

/// The server's long-lived objects; one per run, made by `CreateServerState` and ended by
/// `DestroyServerState`.
struct ServerState {
    std::unordered_map<ProjectKey, ProjectEntry> projects;
    std::shared_ptr<ui::common::KespRenderContext> hiddenContext;
    std::shared_ptr<::qvtl::gl::QvRenderContext> renderContext;
    std::shared_ptr<ledra::AbstractPluginManager> pluginManager;
    const InstallationSettings* installation = nullptr;
    std::shared_ptr<glarn::Glarn> renderer;
    std::shared_ptr<tovel::Tovel> playback;
    std::shared_ptr<pyxa::Pyxa> effectEngine;
    std::shared_ptr<ledra::FontCache> fontCache;
    std::wstring currentRenderKey;
    std::shared_ptr<ledra::Project> dimensionMessageProject;
    QImage offlineMediaImage;
    /// The host's process id: the only owner whose memory tokens a work item may name.
    int hostProcessId = 0;
};

} // namespace kesp::hostserver
