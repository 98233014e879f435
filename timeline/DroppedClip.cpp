/*
 * Fills the record from its arguments unchanged and unchecked; copying the shared pointer adds an
 * owner.
 */
#include "timeline/DroppedClip.h"

namespace kesp::ui::common {

DroppedClip::DroppedClip(const std::shared_ptr<ledra::AbstractAsset>& asset, int length, int inFrame, bool video,
                         bool audio)
    : asset(asset)
    , length(length)
    , inFrame(inFrame)
    , video(video)
    , audio(audio)
{
}

} // namespace kesp::ui::common
