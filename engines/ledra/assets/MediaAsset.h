#pragma once

#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/ledra/assets/MediaOverrideOptions.h"

#include <cstdint>

namespace kesp::ledra {

/// A video, audio or image-sequence file.
///
///   <MediaAsset> common parts, <Filename/>, [<LastFilename/>] (last file of a numbered
///   range), [<MergedAudioFilename/>], <HasVideo/> <HasAudio/> <Width/> <Height/>
///   <FrameRate/> <FrameCount/> <PixelAspectRatio/> <TrimmerInPoint/> <TrimmerOutPoint/>
///   [<Override/>] [<HardwareAccelerationPermitted/>] [<AudioStreamIndex/>] (the last three
///   only when they differ from their defaults)
///
/// The media facts are kept from the last time the file was opened, so an offline asset
/// still has its size and length.
class MediaAsset : public AbstractAsset {
public:
    static std::shared_ptr<MediaAsset> Create(const std::wstring& path, const std::wstring& lastPath = std::wstring());

    AssetType Type() const override { return AssetType_Media; }
    QString ElementName() const override;

    const std::wstring& Filename() const { return m_data->filename; }
    /// The last file of a numbered image sequence; empty for a single file.
    const std::wstring& LastFilename() const { return m_data->lastFilename; }
    bool IsImageSequence() const { return !m_data->lastFilename.empty(); }
    /// Points the asset at another file (or range); the reader is dropped until `Open`.
    void Relink(const std::wstring& path, const std::wstring& lastPath = std::wstring());

    const std::wstring& MergedAudioFilename() const { return m_data->mergedAudioFilename; }
    bool IsMerged() const { return !m_data->mergedAudioFilename.empty(); }
    void RelinkMergedAudio(const std::wstring& path) { m_data.Mutable().mergedAudioFilename = path; }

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

    /// Opens the file through the backend; a null backend leaves the asset offline.
    void Open(const std::shared_ptr<AbstractMediaBackend>& media);
    std::shared_ptr<MediaAssetReader> GetReader() const { return m_reader; }
    bool IsMediaLoaded() const { return m_reader != nullptr; }
    bool IsOffline() const override;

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

    struct Data {
        std::wstring filename;
        std::wstring lastFilename;
        std::wstring mergedAudioFilename;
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
};

} // namespace kesp::ledra
