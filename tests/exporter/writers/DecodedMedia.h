#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace zdtest {

/// What FFmpeg reads back from a written media file: the first video and audio stream's facts,
/// every picture as 8-bit RGB rows (top first, no padding) and every sample as interleaved
/// 16-bit stereo.
struct DecodedMedia {
    std::string videoCodec;
    std::string pixelFormat;
    std::string colorSpace;
    int width = 0;
    int height = 0;
    std::vector<std::vector<std::uint8_t>> pictures;
    std::string audioCodec;
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;
};

/// False when libavformat cannot open the file or a decoder fails.
bool DecodeMedia(const QString& path, DecodedMedia& media);

/// ffprobe's one-line answer for the file's streams: "codec_name,pix_fmt|sample_rate,nb_read_frames"
/// per stream, as "key=value" lines.
QString Probe(const QString& path);

/// Peak signal-to-noise ratio in dB of two equally long 8-bit pictures.
double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

/// Signal-to-noise ratio in dB of one channel of interleaved stereo against the sinusoid of
/// `frequency` Hz fitted to it (phase and amplitude free), over samples [begin, end);
/// `amplitude` gets the fitted amplitude (full scale 1).
double ToneSnr(const std::vector<std::int16_t>& stereo, int channel, int sampleRate, double frequency,
               std::size_t begin, std::size_t end, double* amplitude);

} // namespace zdtest
