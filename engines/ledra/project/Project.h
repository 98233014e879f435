#pragma once

#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "engines/ledra/project/ProjectSettings.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/xml/XmlDocument.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kesp::ledra {

class EffectInstance;

class AbstractEffect3DEngine;
class AbstractMediaBackend;
class AbstractPluginManager;
class CompositionAsset;
class MediaManager;

/// A project: its settings and metadata, its assets with the bin folders that file them,
/// and its editing sequence.
///
///   <Project Version="1"> <ID/> <Name/> <ProjectSettings/> <ProjectMetadata/>
///     <AssetList> <Assets> ... </Assets> </AssetList> <Bin> <BinFolder/> </Bin>
///     <EditorSequence/> </Project>
///
/// Unknown elements are ignored; a missing required element or a bad value throws
/// `XmlParseException`, a `Version` above `FormatVersion` `InvalidProjectVersionException`.
class Project {
public:
    static constexpr unsigned FormatVersion = 1;

    /// An empty project whose editing sequence has the settings, a master audio track,
    /// one video track and one audio track.
    static std::shared_ptr<Project> Create(const AudioVideoSettings& settings);
    /// Builds a new project from a "Project" element; nothing is shared with other projects.
    /// `creationOption` is 1 when a project file is opened (see `CreationOption`).
    static std::shared_ptr<Project> CreateFromXml(const XmlNode& element,
                                                  const std::shared_ptr<AbstractPluginManager>& plugins,
                                                  const std::shared_ptr<AbstractEffect3DEngine>& effects,
                                                  int creationOption);
    /// A copy of the project (see `CopyOption`; 31 is the render thread's copy).
    static std::shared_ptr<Project> Copy(const std::shared_ptr<const Project>& source, unsigned options);
    /// Makes this project a copy of `source` (as `Copy`). With `CopyOption_KeepIdentifiers`, assets
    /// of this project that are unchanged copies of the source's are kept, so repeating the copy
    /// (before every render request) costs little. Copying a project into itself does nothing.
    void TakeCopyOf(const Project& source, unsigned options);
    /// The parts of a project's earlier content that a copy replaced: while held they stay
    /// alive, so letting them go can wait until the new copy is in use.
    struct ReplacedContent {
        std::vector<std::shared_ptr<AbstractAsset>> assets;
        std::shared_ptr<BinFolder> bin;
        std::shared_ptr<EditorSequence> sequence;
    };
    /// As `TakeCopyOf`, handing back what it replaced instead of releasing it.
    ReplacedContent TakeCopyKeepingReplaced(const Project& source, unsigned options);

    /// Appends the "Project" element to `parent` and returns it.
    XmlNode Serialize(XmlDocument& document, XmlNode parent) const;

    const qvtl::QvID& ID() const { return m_id; }
    const std::wstring& Name() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    /// The file the project was last opened from or saved to; not part of its XML.
    const std::wstring& Filename() const { return m_filename; }
    void SetFilename(const std::wstring& path) { m_filename = path; }

    ProjectSettings& Settings() { return m_settings; }
    const ProjectSettings& Settings() const { return m_settings; }
    ProjectMetadata& Metadata() { return m_metadata; }
    const ProjectMetadata& Metadata() const { return m_metadata; }
    AssetList& Assets() { return m_assets; }
    const AssetList& Assets() const { return m_assets; }
    /// The effect instances that watch the picture of every timeline (scopes); kept for the
    /// session, not written.
    std::vector<std::shared_ptr<EffectInstance>>& ScopeDazezov() { return m_scopeEffects; }
    const std::vector<std::shared_ptr<EffectInstance>>& ScopeDazezov() const { return m_scopeEffects; }
    /// The root folder of the bin.
    const std::shared_ptr<BinFolder>& Bin() const { return m_bin; }
    const std::shared_ptr<EditorSequence>& Sequence() const { return m_sequence; }

    /// The backend that media assets copied into this project open their files with; may be null.
    const std::shared_ptr<AbstractMediaBackend>& MediaBackend() const { return m_media; }
    /// Also the backend of the project's media manager.
    void SetMediaBackend(const std::shared_ptr<AbstractMediaBackend>& media);
    /// The project's media manager; every media asset of a project read or copied here names it.
    const std::shared_ptr<ledra::MediaManager>& MediaManager() const { return m_mediaManager; }

    /// Receivers of the rendered frames a change made stale (the editor's render cache). Not
    /// copied with the project; an empty function hears nothing.
    using DirtySequenceFramesCallback =
        std::function<void(const std::shared_ptr<EditorSequence>& sequence, const FrameBlockList& frames)>;
    using DirtyCompositionFramesCallback =
        std::function<void(const std::shared_ptr<CompositionAsset>& composition, const FrameBlockList& frames)>;
    void SetDirtySequenceFramesCallback(DirtySequenceFramesCallback callback);
    void SetDirtyCompositionFramesCallback(DirtyCompositionFramesCallback callback);

    /// A change made these frames of the editing sequence stale.
    void DirtySequenceFrames(const FrameBlockList& frames);
    /// A change made these frames of a composite shot stale: its receiver hears them, then
    /// every composite shot that nests it hears the whole spans of the layers that show it, and
    /// the editing sequence the spans of the clips that show it, on up through every level.
    /// An unknown shot or an empty list dirties nothing.
    void DirtyCompositionFrames(const qvtl::QvID& compositionId, const FrameBlockList& frames);
    /// An asset changed as a whole (its media, its settings): every frame that shows it is
    /// dirtied, through the shots that nest it; a composite shot also over its own length.
    void DirtyAssetFrames(const qvtl::QvID& assetId);

    /// The whole spans of the layers and clips that show an asset directly: per composite shot
    /// (in the order of the asset list) the spans of its asset layers that use it, and the spans
    /// of the asset clips of the editing sequence's video tracks that use it.
    struct AssetUsers {
        std::vector<std::pair<std::shared_ptr<CompositionAsset>, FrameBlockList>> shots;
        FrameBlockList sequence;
    };
    /// With `UsersListed`, answered from the asset's instance list (each listed layer or clip
    /// checked to be in its shot or in the sequence), so the cost follows the asset's users, not
    /// the project; otherwise, and for an asset that is not in the asset list, the users are looked
    /// for below every shot and track.
    AssetUsers UsersOf(const qvtl::QvID& assetId) const;
    /// As `DirtyAssetFrames(assetId)`, with the asset's users as `UsersOf` gave them while the
    /// project stood as it stands now: an edit that found them once dirties the same frames
    /// after each of its steps without looking for them again.
    void DirtyAssetFrames(const qvtl::QvID& assetId, const AssetUsers& users);
    /// Whether the instance list of every asset names every layer and clip that uses it: true for
    /// a document's project, whose commands keep the lists; false (the default) for a project
    /// built by hand. Not copied with the project.
    bool UsersListed() const { return m_usersListed; }
    void SetUsersListed(bool listed) { m_usersListed = listed; }

    ~Project();
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

private:
    Project();
    /// Copies everything but the asset list into `target`; the asset copies go to `assets`.
    /// An asset of `previous` that is an unchanged copy of its source is taken instead of a new copy.
    static void CopyInto(const Project& source, Project& target, unsigned options, const AssetList* previous,
                         std::vector<std::shared_ptr<AbstractAsset>>& assets);
    /// Gives the media manager the current backend and makes every media asset name it.
    void AdoptMediaAssets();
    /// `users`, when given, are the shot's own users (see `DirtyAssetFrames`).
    void DirtyComposition(const std::shared_ptr<CompositionAsset>& composition, const FrameBlockList& frames,
                          std::unordered_set<qvtl::QvID>& visited, const AssetUsers* users = nullptr);
    /// `known`, when given, are the asset's users (see `DirtyAssetFrames`).
    void DirtyUsersOf(const qvtl::QvID& assetId, std::unordered_set<qvtl::QvID>& visited,
                      const AssetUsers* known = nullptr);
    void DirtyUsers(const AssetUsers& users, std::unordered_set<qvtl::QvID>& visited);
    void DirtyAsset(const qvtl::QvID& assetId, const AssetUsers* users);

    qvtl::QvID m_id = qvtl::QvID::Null();
    std::wstring m_name;
    std::wstring m_filename;
    ProjectSettings m_settings;
    ProjectMetadata m_metadata;
    AssetList m_assets;
    std::shared_ptr<BinFolder> m_bin;
    std::shared_ptr<EditorSequence> m_sequence;
    std::shared_ptr<AbstractMediaBackend> m_media;
    std::shared_ptr<ledra::MediaManager> m_mediaManager;
    DirtySequenceFramesCallback m_dirtySequenceFrames;
    DirtyCompositionFramesCallback m_dirtyCompositionFrames;
    std::vector<std::shared_ptr<EffectInstance>> m_scopeEffects;
    bool m_usersListed = false;
};

} // namespace kesp::ledra
