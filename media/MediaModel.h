#pragma once

#include "common/CommonModel.h"
#include "qvtl/QvID.h"

#include <memory>
#include <unordered_map>

namespace kesp::ledra {
class AbstractAsset;
class BinFolder;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::media {

class MediaActions;

/// The observable model of the project's bin. It caches every bin folder and asset of the
/// current project by identifier, keeps the caches in step with the insert and remove messages
/// that pass through it (a folder's insertion and removal cascade to its sub-folders), and
/// announces the project's media-panel settings (fields 4600 to 4604 of object kind 2203).
///
/// Dispatch order of one message: BeforeNotify (fills the caches), observers, AfterNotify
/// (empties them), broadcast; so observers of an insertion find the new object cached and
/// observers of a removal still find the removed one. GUI thread only.
class MediaModel : public common::CommonModel {
    Q_OBJECT

public:
    using FolderCache = std::unordered_map<qvtl::QvID, std::shared_ptr<ledra::BinFolder>>;
    using AssetCache = std::unordered_map<qvtl::QvID, std::shared_ptr<ledra::AbstractAsset>>;

    static std::shared_ptr<MediaModel> Create(const std::shared_ptr<common::KespDocument>& document);
    ~MediaModel() override;

    /// The document's current project (null when there is none).
    std::shared_ptr<ledra::Project> CurrentProject() const;

    /// Rebuilds the caches from the current project: announces the media-panel settings, then
    /// posts one insertion per top folder (deeper folders cascade) and one per asset. Dispatch
    /// mode and AutoExpand are restored however it ends.
    void Reset();

    /// The current project's identifier.
    qvtl::QvID ID() const override;
    /// Kind 1400: the cached folder; 1401..1405 and 1408: the cached asset. An identifier not
    /// cached throws std::out_of_range; another kind std::runtime_error "Unknown object type".
    boost::any Object(const qvtl::QvID& id, int dataType) const override;

    /// Announces a change of the media-panel setting `field` (4600..4604) of the current project.
    void PostSettingChange(int field);

    /// Whether the bin tree opens the collapsed folders above a newly inserted item.
    bool AutoExpand() const;
    void SetAutoExpand(bool autoExpand);
    const FolderCache& Folders() const;
    const AssetCache& Assets() const;
    /// The media actions of the most recently built media panel; held weakly.
    std::shared_ptr<MediaActions> Actions() const;
    void SetActions(const std::shared_ptr<MediaActions>& actions);

protected:
    void BeforeNotify(const common::Message& message) override;
    void AfterNotify(const common::Message& message) override;
    void OnBroadcastMessage(const common::Message& message) override;

private:
    explicit MediaModel(const std::shared_ptr<common::KespDocument>& document);

    void ConformSequenceAudio();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::media
