#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace kesp::ledra {
class MediaAsset;
class MediaCacheDatabase;
class MediaCacheErrorLog;
} // namespace kesp::ledra

namespace kesp::tovel {

/// Audio of a media asset conformed to a project's sample rate, in a file of the media cache:
///
///   bytes 0-3 "ZDCA", 4-7 version 1, 8-11 sample rate, 12-15 channels (uint32),
///   16-23 frame count N (uint64), then N × channels float32 samples, interleaved;
///   all little-endian.
class ConformedAudioFileHelper {
public:
    /// The status of a result: 0 nothing was made (failed or cancelled), 1 the file was made
    /// now, 2 a file made earlier from the same state of the media was found.
    enum Status { Status_None = 0, Status_Created = 1, Status_Found = 2 };

    struct ConformedResult {
        int status = Status_None;
        std::wstring filename;
    };

    struct Header {
        int sampleRate = 0;
        int channels = 0;
        quint64 frames = 0;
    };

    /// The purpose under which the files are recorded in the media-cache database.
    static const QString Kind;

    /// Finds the asset's conformed audio for `sampleRate` in the database or makes it by decoding
    /// the asset's audio (its merged audio file when it has one) and resampling it (worker
    /// thread). A failure gives status 0 and no file; the reason goes to the error log.
    static ConformedResult CreateConformedAudioFile(const std::shared_ptr<ledra::MediaAsset>& asset, int sampleRate,
                                                    const std::wstring& cacheFolder,
                                                    const std::shared_ptr<ledra::MediaCacheErrorLog>& errorLog,
                                                    const std::shared_ptr<ledra::MediaCacheDatabase>& database,
                                                    const std::wstring& extension);
    /// Attaches the result's file to the asset's audio stream as its samples at `sampleRate`.
    /// A failed result, a damaged file or one of another rate attaches nothing (false).
    static bool SetAudioSamplesAvailable(const std::shared_ptr<ledra::MediaAsset>& asset, int sampleRate,
                                         const ConformedResult& result);
    /// Detaches the conformed samples (the file stays in the cache).
    static void SetAudioSamplesUnavailable(const std::shared_ptr<ledra::MediaAsset>& asset);

    /// False for a missing, foreign or damaged file (size not matching the header).
    static bool ReadHeader(const QString& path, Header& header);
    /// The whole file's samples, interleaved; false as `ReadHeader`.
    static bool ReadSamples(const QString& path, Header& header, std::vector<float>& samples);
};

} // namespace kesp::tovel
