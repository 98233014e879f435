#pragma once

#include <string>
#include <vector>

namespace kesp::ledra {

/// The facts of one audio stream of a media file.
struct MediaAudioStreamInfo {
    struct Codec {
        std::string name; ///< the codec's short name ("aac", "pcm_s16le")
        double bitRate = 0.0; ///< bits per second; 0 when the file does not tell
    };
    enum SampleFormat { SampleFormat_Integer = 0, SampleFormat_Float = 1 };

    Codec codec;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int channels = 0;
    int sampleFormat = SampleFormat_Integer;
    std::string title; ///< UTF-8; empty when the stream has none
    /// How long this stream plays; 0 when the file does not tell.
    long long durationMicroseconds = 0;
};

/// The facts of the video stream in use.
struct MediaVideoStreamInfo {
    /// The media library's video codec code (`tso::media::QvVideoCodec`; 0 for codecs it does
    /// not name), the codec's short name ("h264") and its profile ("High"; empty when none).
    int codec = 0;
    std::string codecName;
    std::string codecDetail;
    /// Bits of one colour component.
    int pixelBitCount = 0;
    /// The channel order of the decoded pixels (`tso::media::QvChannelOrder`; 2 to 5 carry alpha).
    int pixelChannelOrder = 0;
    /// Whether the file tells its colour range and its colour matrix.
    bool colorLevelsValid = false;
    bool colorSpaceValid = false;
};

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
    /// Every audio stream of the file, in the file's order.
    std::vector<MediaAudioStreamInfo> audioStreams;
    /// The kind of container, as the media library numbers them (0 unknown).
    int fileType = 0;
    /// Of the video stream in use; empty without video.
    MediaVideoStreamInfo videoStream;
};

} // namespace kesp::ledra
