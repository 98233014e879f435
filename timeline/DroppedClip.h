#pragma once

#include <memory>

namespace kesp::ledra {
class AbstractAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {

/// One medium to be placed as clips on the editing sequence, as media drags and sequence drops
/// build it: the medium (kept alive by the record), the clips' length in frames, the medium's
/// first shown frame, and whether a clip goes on a video and on an audio track.
struct DroppedClip {
    DroppedClip(const std::shared_ptr<ledra::AbstractAsset>& asset, int length, int inFrame, bool video, bool audio);

    std::shared_ptr<ledra::AbstractAsset> asset;
    int length = 0;
    int inFrame = 0;
    bool video = false;
    bool audio = false;
};

} // namespace kesp::ui::common
