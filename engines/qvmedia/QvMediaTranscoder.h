#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tso::media {

/// What one transcode makes: an H.264 (libx264, "veryfast") MP4 without audio of a video file
/// or an image sequence, reduced by `reduction` in both directions (sizes rounded down to even
/// numbers), every frame at its source time stamp.
struct QvTranscodeSettings {
    /// The video file, or the image files of a sequence in order.
    std::vector<std::string> inputs;
    /// Whether `inputs` are the still images of a sequence, shown at `sequenceRate` frames/s.
    bool imageSequence = false;
    int sequenceRate = 25;
    std::string output;
    /// The divisor of width and height, 1 or more.
    int reduction = 1;
    /// Average bit rate in bit/s; -1 (or any value below 1) encodes at constant quality instead.
    std::int64_t bitRate = -1;
    /// Frames from one key frame to the next.
    int keyFrameInterval = 2;
};

/// Exit codes of the transcoder program, the results of `QvTranscode`.
enum QvTranscodeResult : int {
    QvTranscode_Ok = 0,
    QvTranscode_BadArguments = 1,
    QvTranscode_BadLaunchKey = 2,
    QvTranscode_Failed = 3,
    QvTranscode_Stopped = 4,
};

struct QvTranscodeCallbacks {
    /// Called whenever the whole percentage done (0 to 100) changes.
    std::function<void(int percent)> progress;
    /// Asked between frames; true ends the transcode (`QvTranscode_Stopped`).
    std::function<bool()> stopRequested;
};

/// Runs one transcode on the calling thread. On `QvTranscode_Failed` `error` tells why.
/// The output file is removed again unless the transcode succeeds.
int QvTranscode(const QvTranscodeSettings& settings, const QvTranscodeCallbacks& callbacks, std::string* error);

/// The files of an image-sequence range from `first` to `last`: both names must differ only in
/// the last run of digits before the extension; the files between are counted in that run
/// (keeping its width). Empty when the names do not make a range.
std::vector<std::string> QvImageSequenceRange(const std::string& first, const std::string& last);

} // namespace tso::media
