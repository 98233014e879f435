#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct AVCodecContext;
struct AVPacket;

namespace tso::media {

class QvStreamEncoder;

/// Container kinds of the file writers, as encoders ask for them.
enum QvMediaFileType : std::int32_t {
    QvMediaFileType_MP4 = 1,
    QvMediaFileType_AVI = 2,
    QvMediaFileType_MOV = 3,
    QvMediaFileType_WAV = 4,
    QvMediaFileType_PVX = 5,
};

/// Writes encoded streams into one media file through libavformat. The encoders are attached
/// (at most one video and one audio) after `Initialize` and before their first picture or
/// samples; the container header is written with the first packet, so every stream must be
/// attached by then. Results are 0 or a negative FFmpeg error code.
class QvMediaFileWriter {
public:
    virtual ~QvMediaFileWriter();
    QvMediaFileWriter(const QvMediaFileWriter&) = delete;
    QvMediaFileWriter& operator=(const QvMediaFileWriter&) = delete;

    /// Opens `path` for writing. `compatibility` and `option` are reserved and must be 0.
    int Initialize(const std::wstring& path, int compatibility, int option);
    int SetVideoEncoder(QvStreamEncoder& encoder);
    int SetAudioEncoder(QvStreamEncoder& encoder);
    /// Writes the trailer and closes the file. Stopping a writer that never got a packet
    /// writes the header first, so the file is still a valid (empty) container.
    int Stop();

    QvMediaFileType FileType() const { return m_type; }

    /// Called by the attached encoders: one packet in the encoder's time base.
    int WritePacket(AVPacket* packet, int streamIndex, const AVCodecContext* encoder);

protected:
    QvMediaFileWriter(QvMediaFileType type, const char* formatName);

private:
    int AddStream(QvStreamEncoder& encoder);

    struct Private;
    std::unique_ptr<Private> d;
    QvMediaFileType m_type;
};

class QvMediaFileWriterMP4 : public QvMediaFileWriter {
public:
    QvMediaFileWriterMP4()
        : QvMediaFileWriter(QvMediaFileType_MP4, "mp4")
    {
    }
};

class QvMediaFileWriterAVI : public QvMediaFileWriter {
public:
    QvMediaFileWriterAVI()
        : QvMediaFileWriter(QvMediaFileType_AVI, "avi")
    {
    }
};

class QvMediaFileWriterMOV : public QvMediaFileWriter {
public:
    QvMediaFileWriterMOV()
        : QvMediaFileWriter(QvMediaFileType_MOV, "mov")
    {
    }
};

class QvMediaFileWriterWAV : public QvMediaFileWriter {
public:
    QvMediaFileWriterWAV()
        : QvMediaFileWriter(QvMediaFileType_WAV, "wav")
    {
    }
};

/// The library's intermediate video file (".pvx"): a Matroska file of one FFV1 video stream,
/// which every reader of the library opens. See `QvEncoderPVXVideo` for the pictures.
class QvMediaFileWriterPVX : public QvMediaFileWriter {
public:
    QvMediaFileWriterPVX()
        : QvMediaFileWriter(QvMediaFileType_PVX, "matroska")
    {
    }
};

} // namespace tso::media

namespace tso::media {

/// FFmpeg's text for one of its error codes (what the media library's results are).
std::string QvErrorText(int code);

} // namespace tso::media
