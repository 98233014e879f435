#pragma once

#include <cstddef>
#include <memory>

namespace kesp::ledra {
class AbstractAsset;
class AbstractSequenceTrack;
class EditorSequence;
} // namespace kesp::ledra

namespace kesp::ui::common {

class CommonModel;

/// The track-list operations behind the track commands. Each posts its message to the model
/// when one is given.
class TrackCommands {
public:
    using TrackPtr = std::shared_ptr<ledra::AbstractSequenceTrack>;
    using SequencePtr = std::shared_ptr<ledra::EditorSequence>;

    /// The index of the track (the same object) in the list of its kind; 0 when it is not there.
    /// `count` (when given) receives the number of tracks of that kind.
    static std::size_t FindTrackIndex(const ledra::EditorSequence& sequence, const TrackPtr& track,
                                      std::size_t* count = nullptr);
    /// Whether the list of the track's kind holds the track.
    static bool Contains(const ledra::EditorSequence& sequence, const TrackPtr& track);
    /// The number of tracks of the track's kind.
    static std::size_t TrackCount(const ledra::EditorSequence& sequence, const TrackPtr& track);

    /// Inserts the track at `index` and registers its clips as instances of their assets
    /// (std::logic_error when one is registered already); posts an InsertMsg.
    static void InsertTrack(const TrackPtr& track, const SequencePtr& sequence, std::size_t index,
                            const std::shared_ptr<CommonModel>& model);
    /// Removes the track at `index`, unregisters its clips and posts a RemoveMsg.
    static void RemoveTrack(const TrackPtr& track, const SequencePtr& sequence, std::size_t index,
                            const std::shared_ptr<CommonModel>& model);
    /// Takes the track out of the source list and puts it at `to` of the target list (appended
    /// when `to` is past the end once the track has left); posts a MoveMsg (field 2051).
    static void MoveTrack(const TrackPtr& track, const SequencePtr& from, std::size_t fromIndex, const SequencePtr& to,
                          std::size_t toIndex, const std::shared_ptr<CommonModel>& model);
    /// Whether the asset can make a clip on a track of the kind (0 video, 1 audio): video
    /// tracks take assets with pictures and 3D models, audio tracks assets with sound; 3D model
    /// animations go on neither.
    static bool IsCompatibleTrack(const ledra::AbstractAsset& asset, int trackKind);
    /// The message kind of a track: 1201 video, 1202 audio; std::invalid_argument "Unknown track
    /// type" for any other.
    static int TrackDataType(const ledra::AbstractSequenceTrack& track);
};

} // namespace kesp::ui::common
