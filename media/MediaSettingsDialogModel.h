#pragma once

#include <QAbstractListModel>
#include <QString>

#include <cstdint>
#include <memory>

namespace kesp::ledra {
class MediaAsset;
}

namespace kesp::ui::media {

/// The settings of "Media Properties", one row each (the role and column are ignored). Rows 0,
/// 5-12, 27 and 29 are settable; row 28 accepts anything and keeps nothing. A shown pixel aspect
/// or alpha (rows 7 and 9) is the file's while its "from file" row is true, else the current one.
///
/// The frame-rate text (row 6) reads the leading number of what it is given, so "25 (PAL)" is
/// 25; a text without one leaves the rate in use as it was. While the rate comes from the file
/// the file's rate stays in use.
class MediaSettingsDialogModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Row {
        RowName,
        RowPath,
        RowLastPath,
        RowHasVideo,
        RowHasAudio,
        RowFrameRateFromFile,
        RowFrameRate,
        RowPixelAspect,
        RowPixelAspectFromFile,
        RowAlpha,
        RowAlphaFromFile,
        RowColorLevels,
        RowColorSpace,
        RowResolution,
        RowBitDepth,
        RowVideoCodec,
        RowAudioFormat,
        RowAudioSampleRate,
        RowAudioCodec,
        RowContainer,
        RowDuration,
        RowHasContent,
        RowFileMissing,
        RowInvalid,
        RowCodecMissing,
        RowMerged,
        RowMergedAudioPath,
        RowHardwareDecoding,
        RowVideoStreamIndex,
        RowAudioStreamIndex,
        RowCount
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    /// Refills every row from `asset` as one reset; rows the asset gives nothing for (the video
    /// rows of audio alone) keep their values.
    void SetAsset(const std::shared_ptr<ledra::MediaAsset>& asset);
    /// Rebuilds the audio format, sample rate and codec texts for one of the asset's audio
    /// streams and notifies them. An index outside the asset's streams changes nothing.
    void SetAudioStream(const std::shared_ptr<ledra::MediaAsset>& asset, int index);

    double FrameRateInUse() const { return m_frameRate; }
    int CurrentPixelAspect() const { return m_pixelAspect; }
    int CurrentAlpha() const { return m_alpha; }
    bool FrameRateFromFile() const { return m_frameRateFromFile; }
    bool PixelAspectFromFile() const { return m_pixelAspectFromFile; }
    bool AlphaFromFile() const { return m_alphaFromFile; }
    std::uint64_t VideoStreamIndex() const { return m_videoStreamIndex; }

private:
    void Notify(int row);
    void UpdateDuration();
    bool DescribeAudio(const std::shared_ptr<ledra::MediaAsset>& asset, int index);

    QString m_name;
    QString m_path;
    QString m_lastPath;
    QString m_mergedAudioPath;
    bool m_hasVideo = false;
    bool m_hasAudio = false;
    bool m_merged = false;
    double m_frameRate = 0.0;
    double m_fileFrameRate = 0.0;
    bool m_frameRateFromFile = true;
    int m_pixelAspect = 0;
    int m_filePixelAspect = 0;
    bool m_pixelAspectFromFile = true;
    int m_alpha = 0;
    int m_fileAlpha = 0;
    bool m_alphaFromFile = true;
    int m_colorLevels = 0;
    int m_colorSpace = 0;
    QString m_resolution;
    QString m_bitDepth;
    QString m_videoCodec;
    QString m_audioFormat;
    QString m_audioSampleRate;
    QString m_audioCodec;
    QString m_container;
    QString m_duration;
    int m_frameCount = -1;
    bool m_fileMissing = true;
    bool m_invalid = true;
    bool m_codecMissing = false;
    bool m_hardwareDecoding = false;
    std::uint64_t m_videoStreamIndex = 0;
    std::uint64_t m_audioStreamIndex = 0;
};

/// The text of a container kind (`tso::media::QvMediaFileType`); "Unknown Format" for any other.
QString ContainerText(int fileType);
/// Replaces the test of whether HEVC video can be decoded here (null restores the media
/// library's own).
void SetHEVCAvailabilityCheck(bool (*check)());
/// Whether the video of `asset` is HEVC and this system cannot decode it.
bool HEVCDecoderMissing(const std::shared_ptr<ledra::MediaAsset>& asset);

} // namespace kesp::ui::media
