#pragma once

#include <cstdint>
#include <memory>

namespace kesp::ledra {
class CompositionAsset;
class MediaAsset;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::exporter {

/// The video clip whose decoded frames are, one for one, a shot's whole picture over a range of
/// frames: shot frame `f` shows the media's frame `f + assetOffset` exactly as decoded.
struct DirectVideoClip {
    std::shared_ptr<ledra::MediaAsset> media;
    std::int64_t assetOffset = 0;

    explicit operator bool() const { return media != nullptr; }
};

/// The clip of `shot` that alone makes its picture at every frame of [`firstFrame`, `endFrame`)
/// rendered at `width` x `height`; empty when there is any doubt. It holds only when exactly one
/// visible layer with a picture lies over the range (layers with sound alone or hidden ones
/// count for nothing; a camera or light anywhere disqualifies), and that layer is an asset
/// layer of a video file (no image sequence, no proxy asked for, no overridden interpretation,
/// square pixels, a constant rate equal to the shot's) of the output's size, in a shot of that
/// size with square pixels, spanning the range at speed 1 with every frame inside the media;
/// flat, unblurred, unparented, normal blend, with no masks, effects, trackers or automatic
/// orientation, and every property at its default without keyframes (the transform at identity,
/// opacity 100) but its sound level. Projects in linear colour are left to the renderer. The
/// pixel layout and colour of the decoded frames are the caller's to check.
DirectVideoClip FindDirectVideoClip(const ledra::Project& project, const ledra::CompositionAsset& shot,
                                    std::int64_t firstFrame, std::int64_t endFrame, int width, int height);

} // namespace kesp::ui::exporter
