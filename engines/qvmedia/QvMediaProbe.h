#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace tso::media {

enum class StreamType { Video, Audio, Other };

/// The kinds of media file the library tells apart.
enum QvMediaFileType : int {
    QvMediaFileType_Unknown = 0,
    QvMediaFileType_ImageSequence = 1,
    QvMediaFileType_AVI = 2,
    QvMediaFileType_QuickTime = 3,
    QvMediaFileType_MPEG4 = 4,
    QvMediaFileType_MPEGElementaryStream = 5,
    QvMediaFileType_MPEG1ProgramStream = 6,
    QvMediaFileType_MPEG2ProgramStream = 7,
    QvMediaFileType_MPEG2TransportStream = 8,
    QvMediaFileType_MXF = 9,
    QvMediaFileType_ASF = 10,
    QvMediaFileType_WAV = 11,
    QvMediaFileType_MP3 = 12
};

/// One stream of a media file as the container and codec headers describe it.
struct MediaStreamInfo {
    int index = -1;
    StreamType type = StreamType::Other;
    QString codecName;
    int width = 0;
    int height = 0;
    double pixelAspectRatio = 1.0;
    /// Frames per second (the average rate for a variable-rate stream); 0 for non-video.
    double frameRate = 0.0;
    int sampleRate = 0;
    int channels = 0;
    /// Of audio: bits per second (0 when not told), bits of one sample, whether the samples are
    /// floating point, and the stream's title (empty when it has none).
    double bitRate = 0.0;
    int bitsPerSample = 0;
    bool floatSamples = false;
    QString title;
    /// Of video: the codec as a `QvVideoCodec` (0 for the codecs it does not name), the codec's
    /// profile name (empty when none), bits of one colour component, the channel order of the
    /// decoded pixels (`QvChannelOrder`: 1 without alpha, 3 with), and whether the file tells
    /// its colour range and colour matrix.
    int videoCodec = 0;
    QString codecDetail;
    int bitDepth = 0;
    int channelOrder = 0;
    bool colorRangeKnown = false;
    bool colorSpaceKnown = false;
    /// 0 when the container does not say.
    std::int64_t durationMicroseconds = 0;
};

/// What probing a file found. An unopenable file gives the empty result: `opened` false,
/// no streams, every number zero.
struct MediaFileInfo {
    bool opened = false;
    QString formatName;
    /// The kind of container, a `QvMediaFileType`.
    int fileType = 0;
    std::vector<MediaStreamInfo> streams;
    std::int64_t durationMicroseconds = 0;
    /// Indexes into `streams` of the video and audio streams in use; -1 when there is none.
    int videoStream = -1;
    int audioStream = -1;
    int audioStreamCount = 0;
    double frameRate = 0.0;
    int frameCount = 0;
    /// True when the video frames are not evenly spaced in time.
    bool variableFrameRate = false;

    bool HasVideo() const { return videoStream >= 0; }
    bool HasAudio() const { return audioStream >= 0; }
};

/// Opens media files with FFmpeg and reports their streams and timing. Every call opens and
/// closes the file itself, so calls may run on several threads at once.
class QvMediaProbe {
public:
    /// Reads the headers and the first packets of the video (to tell a variable frame rate).
    /// A missing, unreadable, truncated or foreign file gives the empty result.
    static MediaFileInfo Probe(const QString& path);
    /// The presentation time of every packet of the video stream in use, in microseconds from
    /// the earliest, in display order. Reads the whole file. False without video.
    static bool ReadVideoFrameTimes(const QString& path, std::vector<std::int64_t>& microseconds);
    /// Number of files of a numbered range, from the numbers at the end of the two names
    /// ("shot_0001.png" to "shot_0120.png" gives 120); 1 when the names carry no usable numbers.
    static int FileRangeLength(const QString& firstPath, const QString& lastPath);
};

} // namespace tso::media
