#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {
class MediaAsset;
class MediaCacheDatabase;
class MediaCacheErrorLog;
} // namespace kesp::ledra

namespace kesp::tovel {

/// The waveform preview of a media asset: the smallest and largest sample of every block of
/// `SamplesPerPeak` source samples, per channel, in a file of the media cache:
///
///   bytes 0-3 "ZDPK", 4-7 version 1, 8-11 sample rate, 12-15 channels, 16-19 samples per
///   peak (uint32), 20-27 peak count N (uint64), then N × channels pairs (min, max) of int16
///   (full scale 32767); all little-endian.
class WaveformPeakFileHelper {
public:
    static constexpr int SamplesPerPeak = 256;

    struct Peaks {
        int sampleRate = 0;
        int channels = 0;
        int samplesPerPeak = 0;
        /// Peak count × channels × 2 values: min then max, channel after channel.
        std::vector<std::int16_t> values;
        std::size_t Count() const { return channels > 0 ? values.size() / (2 * std::size_t(channels)) : 0; }
    };

    /// The purpose under which the files are recorded in the media-cache database.
    static const QString Kind;

    /// Finds the asset's peak file in the database or makes it by decoding the asset's audio at
    /// its own rate (worker thread). Empty on failure; the reason goes to the error log.
    static std::wstring CreateWaveformPeakFile(const std::shared_ptr<ledra::MediaAsset>& asset,
                                               const std::wstring& cacheFolder,
                                               const std::shared_ptr<ledra::MediaCacheErrorLog>& errorLog,
                                               const std::shared_ptr<ledra::MediaCacheDatabase>& database,
                                               const std::wstring& extension);
    /// Attaches the peak file to the asset's audio stream. An empty name or a damaged file
    /// attaches nothing (false).
    static bool SetWaveformPreviewAvailable(const std::shared_ptr<ledra::MediaAsset>& asset,
                                            const std::wstring& filename);
    /// False for a missing, foreign or damaged file.
    static bool ReadPeaks(const QString& path, Peaks& peaks);
};

} // namespace kesp::tovel
