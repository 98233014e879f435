#pragma once

namespace kesp::ledra {

/// What a media reader found in a file: the streams the asset uses and their timing.
/// A frame rate is in frames per second; a variable-rate file reports its average rate.
struct MediaInfo {
    bool hasVideo = false;
    bool hasAudio = false;
    int width = 0;
    int height = 0;
    double frameRate = 0.0;
    /// Number of video frames (of files in a numbered range); 0 without video.
    int frameCount = 0;
    double pixelAspectRatio = 1.0;
    /// True when the video frames are not evenly spaced in time.
    bool variableFrameRate = false;
    /// Length of the longest stream in microseconds.
    long long durationMicroseconds = 0;
    /// Of the audio stream in use; 0 without audio.
    int audioSampleRate = 0;
    int audioChannels = 0;
    /// Number of audio streams in the file.
    int audioStreamCount = 0;
};

} // namespace kesp::ledra
