#pragma once

#include "exporter/writers/ExportDelegate.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace kesp::ledra {
class CompositionAsset;
class MediaAsset;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::exporter {

class PVXExportDelegate;

/// Writes a pre-render into its folder: the picture into "temp-video.pvx" (`PVXExportDelegate`)
/// and the sound into "temp-audio.mp4" (an audio-only MP4 of the default MP4 preset); `Finish`
/// renames them to "video.pvx" and "audio.mp4". With a space limit, every frame first checks
/// that the files below the proxy media folder take at most 90% of it.
class PreRenderExportDelegate : public ExportDelegate {
public:
    /// `spaceLimitMB` 0: no test. Throws what the two writers' constructors throw, and
    /// `std::runtime_error` with the preset's messages when it makes no audio writer.
    PreRenderExportDelegate(const std::shared_ptr<ledra::Project>& project,
                            const std::shared_ptr<ledra::CompositionAsset>& composition, const QString& folder,
                            std::uint64_t spaceLimitMB);
    ~PreRenderExportDelegate() override;

    /// A one-layer composition "CompAsset" that plays `mediaAsset` at its size (fitted into the
    /// largest texture), its rate (1 to 100 frames a second) and its length (at most ten hours);
    /// null with `error` set when the asset has no video.
    static std::shared_ptr<ledra::CompositionAsset> CreateComposition(
        const std::shared_ptr<ledra::MediaAsset>& mediaAsset, int sampleRate, QString* error);

    bool HasVideo() const override { return true; }
    bool HasAudio() const override { return true; }
    int Width() const override;
    int Height() const override;
    int ScaleMode() const override;
    int RenderBitDepth() const override;
    tso::media::QvChannelOrder ChannelOrder() const override;
    tso::media::QvChannelDataType PixelDataType() const override;
    bool IsOpaque() const override;
    bool IsLinear() const override;
    int AudioSampleRate() const override;
    bool WriteFrame(int frame, const void* pixels, std::size_t rowBytes, const void* samples, int sampleBytes,
                    QString* error) override;
    int Finish() override;
    bool SupportsConcurrentWrites() const override { return false; }

    /// The space test on its own: false with "Insufficient disk space - less than 10%
    /// remaining." when the proxy folder's files take more than 90% of the limit.
    bool CheckDiskSpace(QString* error) const;

    QString VideoPath() const { return m_videoPath; }
    QString AudioPath() const { return m_audioPath; }

private:
    std::shared_ptr<ledra::CompositionAsset> m_composition;
    QString m_folder;
    std::uint64_t m_spaceLimitMB;
    QString m_proxyFolder;
    std::shared_ptr<PVXExportDelegate> m_video;
    std::shared_ptr<ExportDelegate> m_audio;
    QString m_videoPath;
    QString m_audioPath;
};

} // namespace kesp::ui::exporter
