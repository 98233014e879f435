#pragma once

#include <string>

namespace tso::media {

/// True when two file names (names, not paths) are frames of one image sequence: each has a
/// run of digits right before its extension, and the text before that run and the extension
/// are the same in both, letter case ignored. The frame numbers themselves do not matter, so
/// "shot_2.exr" and "shot_10.exr" belong together, and so do "frame_001.PNG" and
/// "frame_001.png". A name without such a run belongs to no sequence.
bool QvMediaIsCorrespondingImageSequence(const std::wstring& a, const std::wstring& b);

} // namespace tso::media
