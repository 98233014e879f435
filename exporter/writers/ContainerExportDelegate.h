#pragma once

#include "exporter/writers/ExportDelegate.h"

#include <atomic>
#include <memory>

namespace tso::media {
class QvMediaFileWriter;
class QvStreamEncoder;
} // namespace tso::media

namespace kesp::ui::exporter {

/// What the movie and sound-file writers share: one media-library file writer fed by an
/// optional video and an optional audio encoder. A frame passes the free-space test, then the
/// pixels go to the video encoder (its pixel type tested before the first accepted frame), then
/// the samples to the audio encoder. The file is written under its working name
/// (`WorkingPath`); `Finish` stops the started encoders and then the writer and gives the file
/// its output name, replacing a file of that name. A writer that never got anything writes no
/// output, and a delegate destroyed before a successful `Finish` removes its working file.
class ContainerExportDelegate : public ExportDelegate {
public:
    /// CineForm pictures, in AVI and in QuickTime files.
    struct CFHD_VideoSettings {
        int width = 0;
        int height = 0;
        int scaleMode = 0;
        double frameRate = 0;
        int quality = 0;
        int encodeFormat = 0;
        int alpha = 0; ///< 1 with alpha
        int bitDepth = 1000; ///< the project's colour depth
    };
    /// PCM sound: the encoder's sample-rate code (see `tso::media::QvEncoderPCM`).
    struct PCM_AudioSettings {
        int sampleRateCode = 8;
    };

    ~ContainerExportDelegate() override;

    bool HasVideo() const override { return m_video != nullptr; }
    bool HasAudio() const override { return m_audio != nullptr; }
    bool WriteFrame(int frame, const void* pixels, std::size_t rowBytes, const void* samples, int sampleBytes,
                    QString* error) override;
    bool AcceptsPlanes(int width, int height, double frameRate, int matrix, bool fullRange) const override;
    bool WritePlanes(int frame, const std::uint8_t* planes, int matrix, bool fullRange, const void* samples,
                     int sampleBytes, QString* error) override;
    int Finish() override;

    /// What `Finish` returns when the written file cannot take its output name (an I/O error
    /// code as the media library gives it).
    static constexpr int kRenameFailed = -5;

protected:
    /// `context` is the class name the texts are translated in.
    explicit ContainerExportDelegate(const char* context);

    /// Opens the writer on the output file; throws "Could not initialize the <name> writer (Error %1).".
    void InitializeWriter(std::unique_ptr<tso::media::QvMediaFileWriter> writer, const OutputFile& output,
                          const char* name);
    /// Throws `text` with the media library's `result` unless it is 0.
    void ThrowOnError(int result, const char* text) const;
    /// Takes an initialised encoder and attaches it to the writer; throws `attachText` on failure.
    void SetVideoEncoder(std::unique_ptr<tso::media::QvStreamEncoder> encoder, const char* attachText);
    void SetAudioEncoder(std::unique_ptr<tso::media::QvStreamEncoder> encoder, const char* attachText);
    /// The text of a refused pixel type; `%1`, when present, takes the type's name.
    void SetPixelTypeText(const char* text) { m_pixelTypeText = text; }
    QString Tr(const char* text) const;
    /// Opens the PCM encoder of `audio` and attaches it; nothing without settings.
    void SetUpPcmAudio(const PCM_AudioSettings* audio);
    /// Takes the picture settings of a CineForm stream and opens and attaches its encoder.
    void SetUpCineForm(const CFHD_VideoSettings& video);
    /// A movie description: `text` with width, height, frame rate and the alpha text.
    QString MovieDescription(const char* text) const;
    /// 2 (BGRA) when the pictures keep alpha, else 0 (BGR).
    tso::media::QvChannelOrder AlphaChannelOrder() const;

    // The pictures and sound the movie writers take.
    int m_width = 0;
    int m_height = 0;
    int m_scaleMode = 0;
    double m_frameRate = 0;
    int m_alpha = 0;
    int m_bitDepth = 1000;
    int m_sampleRate = 48000;

    tso::media::QvMediaFileWriter* Writer() const { return m_writer.get(); }

private:
    /// The free-space test, `pushVideo` (an encoder result) when there is video, then the samples.
    template <class PushVideo>
    bool WriteWith(int frame, PushVideo&& pushVideo, const void* samples, int sampleBytes, QString* error);

    const char* m_context;
    const char* m_pixelTypeText = "";
    QString m_directory;
    QString m_outputPath;
    QString m_workingPath;
    bool m_committed = false;
    std::unique_ptr<tso::media::QvMediaFileWriter> m_writer;
    std::unique_ptr<tso::media::QvStreamEncoder> m_video;
    std::unique_ptr<tso::media::QvStreamEncoder> m_audio;
    std::atomic<bool> m_videoStarted{false};
    std::atomic<bool> m_audioStarted{false};
};

} // namespace kesp::ui::exporter
