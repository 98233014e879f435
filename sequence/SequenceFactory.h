#pragma once

#include <memory>

namespace kesp::ledra {
class AbstractSequenceObject;
class AssetList;
class AudioTrack;
class CompositionAsset;
class Mask;
class VideoTrack;
} // namespace kesp::ledra

namespace kesp::ui::common {
class TreeItem;
}

namespace kesp::ui::sequence {

/// The inspector rows of the editing sequence: one row tree per video track, audio track,
/// visual clip, audio clip and mask, labels translated in the context "SequenceFactory". The
/// builders only describe rows: nothing is registered, inserted or announced. Group rows are
/// keyed by the owner's identifier text directly followed by the group name ("properties",
/// "masks", "dazezov", "transform", "behaviors", "shape").
class SequenceFactory {
public:
    static std::shared_ptr<common::TreeItem> VideoTrackItem(const std::shared_ptr<ledra::VideoTrack>& track);
    /// The master track has only "Level".
    static std::shared_ptr<common::TreeItem> AudioTrackItem(const std::shared_ptr<ledra::AudioTrack>& track);
    /// The asset list tells whether the clip shows a media asset ("Use Proxy"); may be null.
    static std::shared_ptr<common::TreeItem> VisualClipItem(const std::shared_ptr<ledra::AbstractSequenceObject>& clip,
                                                            const ledra::AssetList* assets);
    static std::shared_ptr<common::TreeItem> AudioClipItem(const std::shared_ptr<ledra::AbstractSequenceObject>& clip,
                                                           const ledra::AssetList* assets);
    static std::shared_ptr<common::TreeItem> MaskItem(const std::shared_ptr<ledra::Mask>& mask);
    /// The composite shot that a template clip (visual or audio) shows, from the asset list;
    /// null for any other clip. Asset clips of a template shot with published properties get
    /// the rows of those properties after their groups, owned by the clip.
    static std::shared_ptr<ledra::CompositionAsset> TemplateShot(const ledra::AbstractSequenceObject& clip,
                                                                 const ledra::AssetList& assets);
};

} // namespace kesp::ui::sequence
