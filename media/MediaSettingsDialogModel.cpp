/*
 * Turns one media asset into a flat list with one property per row, so a form can show and edit it
 * row by row. SetAsset copies the asset's facts and overrides into members inside a model reset,
 * data() reads those members, and setData() changes them and announces the affected rows. Edits
 * stay in these members and the asset is only read. Frame rate, pixel aspect and alpha each keep a
 * file value, a chosen value and a flag that selects between them. Duration is derived text and is
 * rebuilt from the frame count whenever the rate changes.
 */
#include "media/MediaSettingsDialogModel.h"

#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/PixelAspect.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/qvmedia/QvMediaProbe.h"
#include "engines/qvmedia/QvMediaStartup.h"
#include "engines/qvmedia/QvVideoCodec.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>

namespace kesp::ui::media {

namespace {

// Translations are looked up under this context string, so changing it would detach the texts
// below from their existing translations.
const char* const kContext = "MediaSettingsDialogModel";

QString Tr(const char* text) { return QCoreApplication::translate(kContext, text); }

// HEVCDecoderMissing asks through this pointer, so the answer can be replaced with
// SetHEVCAvailabilityCheck.
bool (*g_hevcAvailable)() = &tso::media::QvMediaIsHEVCAvailable;

/// The rate rounded to 3 decimals, printed with at most 6 significant digits.
QString RateText(double rate) { return QString::number(std::round(rate * 1000.0) / 1000.0, 'g', 6); }

/// The number a rate text starts with ("25 (PAL)" is 25); false when it starts with none.
bool LeadingNumber(const QString& text, double& number)
{
    // Accepts leading blanks, then digits with an optional fraction, or a fraction alone such as
    // ".5". A sign is not matched, so "-5" is rejected, and an exponent is ignored, so "1e3" reads
    // as 1.
    static const QRegularExpression kNumber(QStringLiteral("^\\s*([0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)"));
    const QRegularExpressionMatch match = kNumber.match(text);
    if (!match.hasMatch())
        return false;
    number = match.captured(1).toDouble();
    return true;
}

QString DurationText(int frames, double rate)
{
    // Without a positive rate, frames cannot be converted to time, so the text stays empty; zero
    // frames still give a time code.
    if (rate <= 0.0 || frames < 0)
        return QString();
    return QString::fromStdString(ledra::TimeCode::FromFrame(frames, rate).ToString());
}

} // namespace

// Passing null restores the built-in check, so the pointer is never null when it is called.
void SetHEVCAvailabilityCheck(bool (*check)())
{
    g_hevcAvailable = check ? check : &tso::media::QvMediaIsHEVCAvailable;
}

// Any file type without a case here, including values outside the enumeration, reads as "Unknown
// Format".
QString ContainerText(int fileType)
{
    using namespace tso::media;
    switch (fileType) {
    case QvMediaFileType_ImageSequence: return Tr("Image Sequence");
    case QvMediaFileType_AVI: return Tr("AVI");
    case QvMediaFileType_QuickTime: return Tr("QuickTime");
    case QvMediaFileType_MPEG4: return Tr("MPEG-4");
    case QvMediaFileType_MPEGElementaryStream: return Tr("MPEG Elementary Stream");
    case QvMediaFileType_MPEG1ProgramStream: return Tr("MPEG-1 Program Stream");
    case QvMediaFileType_MPEG2ProgramStream: return Tr("MPEG-2 Program Stream");
    case QvMediaFileType_MPEG2TransportStream: return Tr("MPEG-2 Transport Stream");
    case QvMediaFileType_MXF: return Tr("Material eXchange Format (MXF)");
    case QvMediaFileType_ASF: return Tr("Microsoft Advanced Systems Format (ASF, WMV, WMA)");
    case QvMediaFileType_WAV: return Tr("Waveform Audio File Format (WAV)");
    case QvMediaFileType_MP3: return Tr("MP3 Audio File");
    default: return Tr("Unknown Format");
    }
}

// The order of the tests matters: the stream info is read only once the asset is known to have
// video, and the decoder check runs only for HEVC. A null asset or one without video yields false.
bool HEVCDecoderMissing(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    return asset && asset->HasVideo() && asset->VideoStreamInfo().codec == tso::media::QvVideoCodec_HEVC
        && !g_hevcAvailable();
}

// Rows have no children, as a flat list model requires: any valid parent reports zero rows.
int MediaSettingsDialogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount; }

// The role is ignored, so every role of a row returns the same value. Rows outside the list give
// an invalid QVariant.
QVariant MediaSettingsDialogModel::data(const QModelIndex& index, int) const
{
    switch (index.row()) {
    case RowName: return m_name;
    case RowPath: return m_path;
    case RowLastPath: return m_lastPath;
    case RowHasVideo: return m_hasVideo;
    case RowHasAudio: return m_hasAudio;
    case RowFrameRateFromFile: return m_frameRateFromFile;
    // Shows the file's rate while the flag is set. Rounding hides the tail of fractional rates:
    // 30000/1001 is 29.97002997, becomes 29.97 and prints as "29.97", while 25 prints as "25".
    case RowFrameRate: return RateText(m_frameRateFromFile ? m_fileFrameRate : m_frameRate);
    case RowPixelAspect: return m_pixelAspectFromFile ? m_filePixelAspect : m_pixelAspect;
    case RowPixelAspectFromFile: return m_pixelAspectFromFile;
    case RowAlpha: return m_alphaFromFile ? m_fileAlpha : m_alpha;
    case RowAlphaFromFile: return m_alphaFromFile;
    case RowColorLevels: return m_colorLevels;
    case RowColorSpace: return m_colorSpace;
    case RowResolution: return m_resolution;
    case RowBitDepth: return m_bitDepth;
    case RowVideoCodec: return m_videoCodec;
    case RowAudioFormat: return m_audioFormat;
    case RowAudioSampleRate: return m_audioSampleRate;
    case RowAudioCodec: return m_audioCodec;
    case RowContainer: return m_container;
    case RowDuration: return m_duration;
    case RowHasContent: return m_hasAudio || m_hasVideo;
    case RowFileMissing: return m_fileMissing;
    case RowInvalid: return m_invalid;
    case RowCodecMissing: return m_codecMissing;
    case RowMerged: return m_merged;
    case RowMergedAudioPath: return m_mergedAudioPath;
    case RowHardwareDecoding: return m_hardwareDecoding;
    case RowVideoStreamIndex: return QVariant::fromValue<qulonglong>(m_videoStreamIndex);
    case RowAudioStreamIndex: return QVariant::fromValue<qulonglong>(m_audioStreamIndex);
    default: return QVariant();
    }
}

// Returns true for the rows handled here, even if the value leaves the member unchanged, and false
// for the read-only rows.
bool MediaSettingsDialogModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    switch (index.row()) {
    case RowName:
        m_name = value.toString();
        Notify(RowName);
        return true;
    case RowFrameRateFromFile:
        m_frameRateFromFile = value.toBool();
        Notify(RowFrameRateFromFile);
        // The displayed rate depends on the flag, so both rows must be announced or a view would
        // keep the old rate.
        Notify(RowFrameRate);
        // Taking the file's rate overwrites a rate typed earlier, so clearing the flag afterwards
        // starts from the file's rate. Pixel aspect and alpha differ: their chosen values survive
        // the switch.
        if (m_frameRateFromFile)
            m_frameRate = m_fileFrameRate;
        UpdateDuration();
        return true;
    case RowFrameRate: {
        double rate = 0.0;
        // Text without a leading number keeps the current rate. The row is announced anyway, which
        // lets a view replace the rejected text with the rate in force.
        if (LeadingNumber(value.toString(), rate))
            m_frameRate = rate;
        Notify(RowFrameRate);
        // While the file's rate is in use, a typed rate is discarded, keeping the duration
        // consistent with the rate shown.
        if (m_frameRateFromFile)
            m_frameRate = m_fileFrameRate;
        UpdateDuration();
        return true;
    }
    case RowPixelAspect:
        // Stored even while the flag selects the file's value; data() goes on returning the file's
        // value until the flag is cleared.
        m_pixelAspect = value.toInt();
        Notify(RowPixelAspect);
        return true;
    case RowPixelAspectFromFile:
        m_pixelAspectFromFile = value.toBool();
        Notify(RowPixelAspectFromFile);
        Notify(RowPixelAspect);
        return true;
    case RowAlpha:
        m_alpha = value.toInt();
        Notify(RowAlpha);
        return true;
    case RowAlphaFromFile:
        m_alphaFromFile = value.toBool();
        Notify(RowAlphaFromFile);
        Notify(RowAlpha);
        return true;
    case RowColorLevels:
        m_colorLevels = value.toInt();
        Notify(RowColorLevels);
        return true;
    case RowColorSpace:
        m_colorSpace = value.toInt();
        Notify(RowColorSpace);
        return true;
    case RowHardwareDecoding:
        m_hardwareDecoding = value.toBool();
        Notify(RowHardwareDecoding);
        return true;
    // Accepted without storing anything or announcing a change.
    case RowVideoStreamIndex: return true;
    case RowAudioStreamIndex:
        // Negative input, such as the -1 of an empty selection, becomes stream 0. The audio texts
        // are not refreshed here; that takes a call to SetAudioStream.
        m_audioStreamIndex = static_cast<std::uint64_t>(std::max(0, value.toInt()));
        Notify(RowAudioStreamIndex);
        return true;
    default: return false;
    }
}

void MediaSettingsDialogModel::Notify(int row)
{
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at);
}

// The frame count stays fixed while the rate changes, so a new rate stretches or shortens the
// time: 250 frames last 10 seconds at 25 and 5 seconds at 50.
void MediaSettingsDialogModel::UpdateDuration()
{
    m_duration = DurationText(m_frameCount, m_frameRate);
    Notify(RowDuration);
}

// Builds the three audio texts and returns false, leaving them untouched, when there is no such
// stream. It announces nothing itself, so SetAsset can call it during a reset while SetAudioStream
// sends the notifications.
bool MediaSettingsDialogModel::DescribeAudio(const std::shared_ptr<ledra::MediaAsset>& asset, int index)
{
    // The negative test must come before the cast, which would turn -1 into a huge unsigned index.
    if (!asset || !m_hasAudio || index < 0 || std::size_t(index) >= asset->AudioStreamCount())
        return false;
    const ledra::MediaAudioStreamInfo stream = asset->AudioStreamInfo(std::size_t(index));
    const QString channels = stream.channels == 1 ? Tr("Mono")
        : stream.channels == 2                    ? Tr("Stereo")
                                                  : Tr("%1 Channels").arg(stream.channels);
    // Two 16-bit integer channels give "16-bit Stereo"; six 32-bit float channels give "32-bit
    // Float 6 Channels".
    m_audioFormat = Tr("%1-bit ").arg(stream.bitsPerSample)
        + (stream.sampleFormat == ledra::MediaAudioStreamInfo::SampleFormat_Float ? Tr("Float ") : QString())
        + channels;
    m_audioSampleRate = Tr("%1 Hz").arg(stream.sampleRate);
    m_audioCodec = QString::fromStdString(stream.codec.name);
    // The suffix appears only for a positive bit rate, and the cast drops the fraction: 317500
    // shows as 317 Kbps.
    if (stream.codec.bitRate > 0.0)
        m_audioCodec += Tr(" (%1 Kbps)").arg(static_cast<long long>(stream.codec.bitRate / 1000.0));
    return true;
}

// Refreshes only the descriptive texts; the stored stream index is changed through setData.
void MediaSettingsDialogModel::SetAudioStream(const std::shared_ptr<ledra::MediaAsset>& asset, int index)
{
    if (!DescribeAudio(asset, index))
        return;
    Notify(RowAudioFormat);
    Notify(RowAudioSampleRate);
    Notify(RowAudioCodec);
}

void MediaSettingsDialogModel::SetAsset(const std::shared_ptr<ledra::MediaAsset>& asset)
{
    // Views reread every row after a reset, so no single row is announced before endResetModel. A
    // null asset still causes the reset but leaves the members as they were.
    beginResetModel();
    if (asset) {
        m_name = QString::fromStdWString(asset->Name());
        m_path = QString::fromStdWString(asset->Filename());
        m_lastPath = QString::fromStdWString(asset->LastFilename());
        m_hasVideo = asset->HasVideo();
        m_hasAudio = asset->HasAudio();
        m_merged = asset->IsMerged();
        m_mergedAudioPath = m_merged ? QString::fromStdWString(asset->MergedAudioFilename()) : QString();
        const ledra::MediaOverrideOptions& overrides = asset->Override();
        if (m_hasVideo) {
            const ledra::MediaVideoStreamInfo& video = asset->VideoStreamInfo();
            m_videoStreamIndex = 0;
            m_fileFrameRate = asset->FrameRate();
            // Each override is a pair: first tells whether it is set, second holds its value. An
            // unset override means the file's value applies.
            m_frameRateFromFile = !overrides.FrameRate().first;
            m_frameRate = m_frameRateFromFile ? m_fileFrameRate : overrides.FrameRate().second;
            ledra::PixelAspect aspect;
            // The asset supplies a ratio, whereas the row works with a code, so PixelAspect does
            // the conversion.
            aspect.SetRatio(asset->PixelAspectRatioValue());
            m_filePixelAspect = aspect.code;
            m_pixelAspectFromFile = !overrides.PixelAspectRatio().first;
            m_pixelAspect = m_pixelAspectFromFile ? m_filePixelAspect : overrides.PixelAspectRatio().second;
            // The data model keeps no alpha interpretation of the file's own: straight.
            m_fileAlpha = ledra::AlphaMode_Straight;
            m_alphaFromFile = !overrides.Alpha().first;
            m_alpha = m_alphaFromFile ? m_fileAlpha : overrides.Alpha().second;
            // Levels and space have no "from file" flag of their own; 0 stands for no override.
            m_colorLevels = overrides.ColorLevels().first ? overrides.ColorLevels().second : 0;
            m_colorSpace = overrides.ColorSpace().first ? overrides.ColorSpace().second : 0;
            m_resolution = QStringLiteral("%1 x %2").arg(asset->Width()).arg(asset->Height());
            m_bitDepth = QStringLiteral("%1-bit").arg(video.pixelBitCount);
            m_frameCount = asset->FrameCount();
            m_codecMissing = HEVCDecoderMissing(asset);
            m_videoCodec = QString::fromStdString(video.codecName);
            if (!video.codecDetail.empty())
                m_videoCodec += QStringLiteral(" (%1)").arg(QString::fromStdString(video.codecDetail));
            // Must follow the choice of m_frameRate above, because an overridden rate also
            // determines the duration.
            m_duration = DurationText(m_frameCount, m_frameRate);
        }
        if (m_hasAudio) {
            m_audioStreamIndex = asset->AudioStreamIndex();
            if (!m_hasVideo) {
                // One rate serves the whole asset; the duration is the audio stream's own.
                m_frameRate = asset->FrameRate();
                const double seconds = asset->AudioStream() ? asset->AudioStream()->DurationSeconds() : 0.0;
                // A frame count needs some rate, so 30 is used when the asset has none: 10.5
                // seconds then become 315 frames.
                const double rate = m_frameRate > 0.0 ? m_frameRate : 30.0;
                m_frameCount = static_cast<int>(std::lround(seconds * rate));
                m_duration = DurationText(m_frameCount, rate);
            }
            // Relies on m_hasAudio and the stream index having been set above.
            DescribeAudio(asset, static_cast<int>(m_audioStreamIndex));
        }
        m_fileMissing = asset->MediaFileStatus() == ledra::MediaAsset::MediaFileStatus_Missing;
        // A missing file is never also reported as invalid; the load status counts only when the
        // file is present.
        m_invalid = false;
        if (!m_fileMissing) {
            m_container = ContainerText(asset->MediaFileType());
            m_invalid = asset->MediaLoadStatus() != ledra::MediaAsset::MediaLoadStatus_Loaded;
        }
        m_hardwareDecoding = asset->HardwareAccelerationPermitted();
    }
    endResetModel();
}

} // namespace kesp::ui::media
