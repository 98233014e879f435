#pragma once

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/ledra/assets/MediaInfo.h"
#include "engines/ledra/assets/MediaOverrideOptions.h"
#include "engines/ledra/media/MediaAudioStream.h"
#include "engines/ledra/media/MediaCacheFiles.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace kesp::ledra {

class MediaManager;

/// A video, audio or image-sequence file.
///
///   <MediaAsset> common parts, <Filename/>, [<LastFilename/>] (last file of a numbered
///   range), [<MergedAudioFilename/>] [<MergedAudioOffset/>] (seconds), <HasVideo/> <HasAudio/> <Width/> <Height/>
///   <FrameRate/> <FrameCount/> <PixelAspectRatio/> <TrimmerInPoint/> <TrimmerOutPoint/>
///   [<Override/>] [<HardwareAccelerationPermitted/>] [<AudioStreamIndex/>] (the last three
///   only when they differ from their defaults)
///
/// The media facts are kept from the last time the file was opened, so an offline asset
/// still has its size and length.
///
/// Besides what is written, an asset holds run-time state: its open reader, the audio stream
/// in use with its conformed samples and waveform preview, and the frame times of a
/// variable-rate video read from its cache file. Media are opened by `Reload` through the
/// asset's backend (else its media manager's, else `AbstractMediaBackend::Default`).
class MediaAsset : public AbstractAsset {
public:
    /// Whether the asset's file is there (`Filename`, the first file of a range).
    enum MediaFileStatusValue { MediaFileStatus_Missing = 0, MediaFileStatus_Found = 1 };
    /// Whether the media are open: not yet (or no longer) opened is 1, the value on which the
    /// media handler opens them.
    enum MediaLoadStatusValue { MediaLoadStatus_Loaded = 0, MediaLoadStatus_NotLoaded = 1, MediaLoadStatus_Failed = 2 };
    /// Whether the open video needs the frame times of a variable-frame-rate cache file: 1 when
    /// it is variable and none is attached.
    enum VFRCacheFileStatusValue {
        VFRCacheFileStatus_NotNeeded = 0,
        VFRCacheFileStatus_Needed = 1,
        VFRCacheFileStatus_Attached = 2
    };
    /// 0: re-open, and drop the attached cache files when the file changed since they were
    /// made. 1: re-open and keep them (the file was just opened by a background load).
    enum ReloadOption { ReloadOption_Reopen = 0, ReloadOption_KeepCacheFiles = 1 };

    static std::shared_ptr<MediaAsset> Create(const std::wstring& path, const std::wstring& lastPath = std::wstring());

    AssetType Type() const override { return AssetType_Media; }
    QString ElementName() const override;

    const std::wstring& Filename() const { return m_data->filename; }
    /// The last file of a numbered image sequence; empty for a single file.
    const std::wstring& LastFilename() const { return m_data->lastFilename; }
    bool IsImageSequence() const { return !m_data->lastFilename.empty(); }
    /// Points the asset at another file (or range); the reader is dropped until `Open`. A proxy
    /// record is told that its source changed.
    void Relink(const std::wstring& path, const std::wstring& lastPath = std::wstring());

    const std::wstring& MergedAudioFilename() const { return m_data->mergedAudioFilename; }
    bool IsMerged() const { return !m_data->mergedAudioFilename.empty(); }
    /// Drops the conformed samples and the waveform preview, which came from the old audio.
    void RelinkMergedAudio(const std::wstring& path);
    /// Where the merged audio file stands against the video, in seconds: the time of the audio
    /// file that plays with the video's first frame (positive skips the audio's start, negative
    /// waits before it). Conformed samples and playback follow it.
    double MergedAudioOffset() const { return m_data->mergedAudioOffset; }
    /// Drops the conformed samples, which were made for the old offset.
    void SetMergedAudioOffset(double seconds);

    int Width() const override { return m_data->width; }
    int Height() const override { return m_data->height; }
    double PixelAspectRatioValue() const override { return m_data->pixelAspectRatio; }
    bool HasVideo() const override { return m_data->hasVideo; }
    bool HasAudio() const override { return m_data->hasAudio; }
    double FrameRate() const { return m_data->frameRate; }
    int FrameCount() const { return m_data->frameCount; }
    void SetMediaInfo(bool hasVideo, bool hasAudio, int width, int height, double frameRate, int frameCount,
                      double pixelAspectRatio = 1.0);

    /// -1 when unset.
    int TrimmerInPoint() const { return m_data->trimmerIn; }
    int TrimmerOutPoint() const { return m_data->trimmerOut; }
    void SetTrimmerInPoint(int frame) { m_data.Mutable().trimmerIn = frame; }
    void SetTrimmerOutPoint(int frame) { m_data.Mutable().trimmerOut = frame; }

    /// The user's replacements for facts of the file.
    const MediaOverrideOptions& Override() const { return m_data->overrides; }
    MediaOverrideOptions& Override() { return m_data.Mutable().overrides; }
    /// True unless the user turned hardware decoding off for this file.
    bool HardwareAccelerationPermitted() const { return m_data->hardwareAcceleration; }
    void SetHardwareAccelerationPermitted(bool permitted) { m_data.Mutable().hardwareAcceleration = permitted; }
    /// The audio stream in use among the file's audio streams.
    std::uint64_t AudioStreamIndex() const { return m_data->audioStreamIndex; }
    void SetAudioStreamIndex(std::uint64_t index) { m_data.Mutable().audioStreamIndex = index; }

    /// Opens the file through the backend, which the asset keeps for `Reload`; a null backend
    /// leaves the asset offline.
    void Open(const std::shared_ptr<AbstractMediaBackend>& media);
    std::shared_ptr<MediaAssetReader> GetReader() const { return m_reader; }
    /// True when a reader is open, usable or not (see `MediaLoadStatus`).
    bool IsMediaLoaded() const { return m_reader != nullptr; }
    bool IsOffline() const override;

    int MediaFileStatus() const;
    int MediaLoadStatus() const;
    /// The file status of the merged audio file; `MediaFileStatus_Found` when not merged.
    int MergedAudioMediaFileStatus() const;
    bool HasFileStatusError() const { return MediaFileStatus() != MediaFileStatus_Found; }
    bool HasLoadStatusError() const { return MediaLoadStatus() != MediaLoadStatus_Loaded; }
    /// The user's text for a file or load status; `fallback` for the fine state and unknown
    /// values. `sentence` gives a whole sentence for dialogs instead of a short label.
    static QString FileStatusToString(int status, const QString& fallback, bool sentence);
    static QString LoadStatusToString(int status, const QString& fallback, bool sentence);
    int VFRCacheFileStatus() const;
    /// Opens the file anew (see `ReloadOption`) and takes the facts the reader found. A file that
    /// cannot be opened leaves the asset offline with its stored facts; it is never an error.
    void Reload(int option);
    /// What `Reload(ReloadOption_KeepCacheFiles)` does, with the reader that `loaded`, a
    /// `Duplicate` of this asset opened on another thread, holds instead of opening the file
    /// again; `loaded` is left without it. False, and nothing changed, when `loaded` holds no
    /// usable reader or its reader was opened on another file, or on this file before it changed.
    bool TakeReaderOf(MediaAsset& loaded);
    /// Closes the reader's file until `Wake`; the asset keeps its facts and cache files.
    void Sleep() override;
    void Wake() override;

    /// The file's audio streams as its reader found them (none until it was opened), and the
    /// facts of one; an index outside the list gives empty facts.
    std::size_t AudioStreamCount() const { return m_audioStreams.size(); }
    MediaAudioStreamInfo AudioStreamInfo(std::size_t index) const;
    /// The kind of container the reader found, as the media library numbers them; 0 unknown.
    int MediaFileType() const { return m_fileType; }
    /// The facts of the video stream as its reader found them; empty until opened.
    const MediaVideoStreamInfo& VideoStreamInfo() const { return m_videoStream; }

    /// The audio stream in use; null when the open media have no audio (or none are open).
    std::shared_ptr<MediaAudioStream> AudioStream() const { return m_audio; }
    /// The variable-frame-rate cache file attached, and the frame times read from it (in
    /// microseconds, display order); empty and null when none is attached.
    const std::wstring& VFRCacheFilename() const { return m_vfrCacheFile; }
    std::shared_ptr<const std::vector<std::int64_t>> FrameTimes() const { return m_frameTimes; }
    /// Attaches frame times read from a cache file; an empty name or null times detach them.
    void SetVFRCacheFile(const std::wstring& filename, std::shared_ptr<const std::vector<std::int64_t>> frameTimes);

    /// The backend that `Reload` uses (may be null).
    std::shared_ptr<AbstractMediaBackend> Backend() const;
    /// The asset's proxy record; null when it has none. Copies start without one.
    const std::shared_ptr<AssetProxy>& Proxy() const { return m_proxy; }
    void SetProxy(std::shared_ptr<AssetProxy> proxy) { m_proxy = std::move(proxy); }
    /// The media manager of the project that holds the asset; may be null.
    std::shared_ptr<ledra::MediaManager> MediaManager() const { return m_manager.lock(); }
    void SetMediaManager(const std::shared_ptr<ledra::MediaManager>& manager) { m_manager = manager; }

    /// A separate asset with the same identifier, file, facts and cache files but no open
    /// reader, to be opened on another thread (the media handler's jobs work on one).
    std::shared_ptr<MediaAsset> Duplicate() const;

    std::shared_ptr<AbstractAsset> Copy(const std::shared_ptr<AbstractMediaBackend>& media,
                                        unsigned options) const override;

protected:
    bool SharesContentWith(const AbstractAsset& source, unsigned options) const override;
    void WriteContent(XmlNode& element) const override;
    void ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>& media,
                     const std::shared_ptr<AbstractPluginManager>& plugins,
                     const std::shared_ptr<AbstractEffect3DEngine>& effects, int creationOption) override;

private:
    friend class AbstractAsset;
    MediaAsset() = default;
    MediaAsset(const MediaAsset& source, unsigned options);
    /// Takes the reader's facts and (re)creates the audio stream when they changed.
    void TakeReaderFacts();
    /// Puts `reader` in place of the open one, taking its facts when it is usable.
    void InstallReader(std::shared_ptr<MediaAssetReader> reader, const MediaFileSignature& signature);
    void DropCacheFiles();

    struct Data {
        std::wstring filename;
        std::wstring lastFilename;
        std::wstring mergedAudioFilename;
        double mergedAudioOffset = 0.0;
        bool hasVideo = false;
        bool hasAudio = false;
        int width = 0;
        int height = 0;
        double frameRate = 0.0;
        int frameCount = 0;
        double pixelAspectRatio = 1.0;
        int trimmerIn = -1;
        int trimmerOut = -1;
        MediaOverrideOptions overrides;
        bool hardwareAcceleration = true;
        std::uint64_t audioStreamIndex = 0;
    };

    SharedData<Data> m_data;
    std::shared_ptr<MediaAssetReader> m_reader;
    std::shared_ptr<AssetProxy> m_proxy;
    std::shared_ptr<AbstractMediaBackend> m_backend;
    std::weak_ptr<ledra::MediaManager> m_manager;
    std::shared_ptr<MediaAudioStream> m_audio;
    std::vector<MediaAudioStreamInfo> m_audioStreams;
    int m_fileType = 0;
    MediaVideoStreamInfo m_videoStream;
    std::wstring m_vfrCacheFile;
    std::shared_ptr<const std::vector<std::int64_t>> m_frameTimes;
    /// The file's state when the reader was last opened.
    MediaFileSignature m_openedSignature;
};

} // namespace kesp::ledra
