#pragma once

#include "exporter/writers/ContainerExportDelegate.h"

namespace kesp::ui::exporter {

/// Uncompressed, DV or CineForm video and PCM audio in an AVI file; either stream may be left out.
class AVIExportDelegate : public ContainerExportDelegate {
public:
    struct Uncompressed_VideoSettings {
        int width = 0;
        int height = 0;
        int scaleMode = 0;
        double frameRate = 0;
        int alpha = 0; ///< 1 four channels with alpha, otherwise three
    };
    struct DV_VideoSettings {
        int standard = 0; ///< 0 720 x 576 at 25, otherwise 720 x 480 at 29.97
        int aspect = 0;
        int scaleMode = 0;
    };

    /// Each throws `std::runtime_error` with a user-readable text when the output cannot be set up.
    AVIExportDelegate(const OutputFile& output, const Uncompressed_VideoSettings* video,
                      const PCM_AudioSettings* audio);
    AVIExportDelegate(const OutputFile& output, const DV_VideoSettings* video, const PCM_AudioSettings* audio);
    AVIExportDelegate(const OutputFile& output, const CFHD_VideoSettings* video, const PCM_AudioSettings* audio);

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    int ScaleMode() const override { return m_scaleMode; }
    int RenderBitDepth() const override { return m_kind == Kind::CineForm ? m_bitDepth : 1000; }
    tso::media::QvChannelOrder ChannelOrder() const override;
    tso::media::QvChannelDataType PixelDataType() const override;
    bool IsOpaque() const override { return ChannelOrder() != tso::media::QvChannelOrder_BGRA; }
    bool IsLinear() const override { return false; }
    int AudioSampleRate() const override { return m_sampleRate; }
    QString VideoDescription() const override;
    QString AudioDescription() const override;

private:
    enum class Kind { Uncompressed, DV, CineForm };
    explicit AVIExportDelegate(const OutputFile& output);

    Kind m_kind = Kind::Uncompressed;
};

/// The pixel data type a render depth delivers: 50 for 1001, 60 for 1002, else 10.
tso::media::QvChannelDataType PixelDataTypeOfDepth(int bitDepth);

} // namespace kesp::ui::exporter
