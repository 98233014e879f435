/*
 * Keeps one media asset's row in the bin up to date: its preview picture, description text, proxy
 * indicator and warnings. Construction builds the parts and fills in proxy and warnings once;
 * after that OnFieldChanged renews the part a changed asset field belongs to, and Refresh renews
 * the warnings. The texts come from helpers that work from the asset passed to them rather than
 * from the row's own state. Previews are asynchronous: RequestPreview marks the row as loading and
 * asks the previewer, and a waveform comes back through SetWaveformPreview, which drops it when
 * the preferences have changed meanwhile.
 */
#include "media/MediaAssetTreeWidget.h"

#include "common/DataType.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/AssetProxy.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/MediaAssetReader.h"
#include "engines/ledra/core/TimeCode.h"
#include "engines/ledra/media/MediaAudioStream.h"
#include "engines/qvmedia/QvMediaStartup.h"
#include "engines/qvmedia/QvVideoCodec.h"
#include "media/MediaPreviewer.h"
#include "prerender/ProgressLabels.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

namespace kesp::ui::media {

namespace {

/// A sound picture for rows without video: drawn here so that no picture file is needed.
QPixmap SoundPicture()
{
    QPixmap pixmap(AbstractMediaWidget::ThumbnailWidth, AbstractMediaWidget::ThumbnailHeight);
    pixmap.fill(QColor(20, 60, 30));
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(90, 200, 120), 1));
    const int mid = pixmap.height() / 2;
    for (int x = 4; x < pixmap.width() - 4; x += 2) {
        // The product of sine and cosine stays within 1, so a bar reaches at most mid - 5 pixels
        // from the centre and leaves 5 pixels free at the top. The + 1 keeps a visible line where
        // the wave crosses zero.
        const int h = int(std::abs(std::sin(x * 0.35) * std::cos(x * 0.07)) * (mid - 6)) + 1;
        painter.drawLine(x, mid - h, x, mid + h);
    }
    return pixmap;
}

} // namespace

MediaAssetTreeWidget::MediaAssetTreeWidget(const std::shared_ptr<ledra::MediaAsset>& asset,
                                           const std::shared_ptr<MediaPreviewer>& previewer, QWidget* parent)
    : AbstractMediaWidget(asset->ID(), common::TypeMediaAsset, parent)
    , m_asset(asset)
    , m_previewer(previewer)
{
    setObjectName(QStringLiteral("MediaAssetTreeWidget"));
    SetLayoutForm({"horizontalLayout_2", "verticalLayout", "horizontalLayout", 3, 0});
    AddPreviewParts(true);
    m_proxy = new proxy::ProxyProgressLabel(this);
    m_proxy->setObjectName(QStringLiteral("labelProxyProgress"));
    m_proxy->setMinimumSize(16, 16);
    m_proxy->setProperty("icon-only", true);
    AddIndicator(m_proxy);
    AddPropertiesButton(m_asset);
    // Has to follow the creation of m_proxy, which UpdateProxy dereferences unchecked.
    UpdateProxy();
    UpdateWarnings();
}

// A null proxy is handed to the label as well, so it does not keep showing the previous one, and
// the label is then hidden.
void MediaAssetTreeWidget::UpdateProxy()
{
    const auto& proxy = m_asset->Proxy();
    m_proxy->SetProxy(proxy);
    m_proxy->setVisible(proxy != nullptr);
}

void MediaAssetTreeWidget::OnFieldChanged(int field)
{
    // The fields of the asset's proxy: the record or its state, and its progress.
    constexpr int proxyField = 2814;
    constexpr int proxyProgressField = 2815;
    // The frame rate in use and the audio stream in use are part of the description.
    constexpr int frameRateField = 2801;
    constexpr int audioStreamField = 2812;
    if (field == frameRateField || field == audioStreamField) {
        if (DisplayMode() == PreviewMode && Description())
            Description()->setText(DescriptionText());
    } else if (field == proxyField) {
        // The warnings follow the proxy's state too, because a failed proxy suppresses them.
        UpdateProxy();
        UpdateWarnings();
    } else if (field == proxyProgressField) {
        if (const auto& proxy = m_asset->Proxy())
            m_proxy->SetPercentage(proxy->Progress());
    }
}

// HEVC support is passed in, so the result depends on the arguments alone. Both warnings can apply
// at once; an asset without video gets neither.
QStringList MediaAssetTreeWidget::Warnings(const ledra::MediaAsset& asset, bool hevcAvailable)
{
    QStringList warnings;
    if (!asset.HasVideo())
        return warnings;
    const auto reader = asset.GetReader();
    // The frame rate flag is read from a usable reader only; the codec test below needs no reader.
    if (reader && reader->Status() == ledra::MediaAssetReader::Usable && reader->Info().variableFrameRate)
        warnings << tr("Media has a variable frame rate.\nConvert media to a constant frame rate before importing "
                       "to synchronize video frames and audio samples.");
    if (asset.VideoStreamInfo().codec == tso::media::QvVideoCodec_HEVC && !hevcAvailable)
        warnings << tr("Install HEVC Video Extensions.\nOpen the media properties to learn more.");
    return warnings;
}

// Status None, or no stream at all, means nothing to report. The unsupported channel count has its
// own text, and every other status falls through to the general conforming error.
QStringList MediaAssetTreeWidget::AudioWarnings(const ledra::MediaAsset& asset)
{
    const auto stream = asset.HasAudio() ? asset.AudioStream() : nullptr;
    if (!stream || stream->ConformedFileStatus() == ledra::MediaAudioStream::ConformedFileStatus_None)
        return {};
    if (stream->ConformedFileStatus() == ledra::MediaAudioStream::ConformedFileStatus_UnsupportedChannelCount)
        return {tr("The operating system's audio decoder does not support this number of audio channels.\nMedia "
                   "audio samples will not be available.")};
    return {tr("There was an error conforming audio. \nMedia audio samples will not be available.")};
}

void MediaAssetTreeWidget::UpdateWarnings()
{
    if (const auto& proxy = m_asset->Proxy(); proxy && proxy->State() == ledra::AssetProxy::ProxyState_Failed) {
        SetWarnings({});
        return;
    }
    SetWarnings(Warnings(*m_asset, tso::media::QvMediaIsHEVCAvailable()) + AudioWarnings(*m_asset));
}

// HEVC support and the reader's state have no branch in OnFieldChanged, so a change in them
// reaches the warnings here.
void MediaAssetTreeWidget::Refresh()
{
    AbstractMediaWidget::Refresh();
    UpdateWarnings();
}

MediaAssetTreeWidget::~MediaAssetTreeWidget() = default;

QString MediaAssetTreeWidget::StoredName() const { return QString::fromStdWString(m_asset->Name()); }

bool MediaAssetTreeWidget::IsConformingAudio(const ledra::MediaAsset& asset)
{
    // A conform that failed is over: its failure shows as a warning instead.
    const auto stream = asset.AudioStream();
    return stream && !stream->SamplesAvailable()
        && stream->ConformedFileStatus() == ledra::MediaAudioStream::ConformedFileStatus_None;
}

// The first matching state wins, so the order is the priority: loading, conforming, file errors,
// load errors, then the stream details. A file still loading therefore never shows an error text.
QString MediaAssetTreeWidget::Describe(const ledra::MediaAsset& asset)
{
    if (!asset.IsMediaLoaded())
        return tr("Loading...");
    if (IsConformingAudio(asset))
        return tr("Conforming Audio...");
    if (asset.HasFileStatusError())
        return ledra::MediaAsset::FileStatusToString(asset.MediaFileStatus(), QString(), false);
    // A merged asset takes its sound from a second file, whose status is looked at once the main
    // file has no error.
    if (asset.IsMerged() && asset.MergedAudioMediaFileStatus() != ledra::MediaAsset::MediaFileStatus_Found)
        return ledra::MediaAsset::FileStatusToString(asset.MergedAudioMediaFileStatus(), QString(), false);
    if (asset.HasLoadStatusError())
        return ledra::MediaAsset::LoadStatusToString(asset.MediaLoadStatus(), QString(), false);
    const auto reader = asset.GetReader();
    if (!reader || reader->Status() != ledra::MediaAssetReader::Usable)
        return tr("Load Error");
    const ledra::MediaInfo info = reader->Info();
    if (!info.hasVideo && !info.hasAudio)
        return tr("Load Error");
    QString text;
    if (info.hasVideo) {
        // The rate the video is interpreted at: the user's, or else the file's.
        const auto& overridden = asset.Override().FrameRate();
        // An override counts when its flag is set and its rate is positive; a rate of 0 would
        // otherwise reach the time code.
        const double inUse = overridden.first && overridden.second > 0.0 ? overridden.second : info.frameRate;
        // Three decimals are kept and trailing zeros dropped for display: 30000/1001 becomes
        // "29.970", then 29.97. The time code uses the unrounded rate, so 300 frames overridden
        // from 30 to 25 fps read as 12 seconds instead of 10.
        const double rate = QString::number(inUse, 'f', 3).toDouble();
        text = tr("%1 x %2 pixels\n%3 @ %4fps")
                   .arg(info.width)
                   .arg(info.height)
                   .arg(QString::fromStdString(ledra::TimeCode::FromFrame(info.frameCount, inUse).ToString()))
                   .arg(QString::number(rate, 'g', -1));
    }
    if (info.hasAudio) {
        if (!info.hasVideo && info.durationMicroseconds > 0) {
            // The sound's length as a time code at the editor's default rate.
            const double seconds = double(info.durationMicroseconds) / 1e6;
            // Rounded to the nearest frame, halves upward: 2500000 microseconds are 2.5 s, or 62.5
            // frames, shown as frame 63.
            text =
                QString::fromStdString(ledra::TimeCode::FromFrame(int(std::lround(seconds * 25.0)), 25.0).ToString());
        }
        // Sound without a known length leaves the text empty here, and it then starts directly
        // with the channels, as in "mono @ 48000Hz".
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        if (info.audioChannels == 1)
            text += tr("mono");
        else if (info.audioChannels == 2)
            text += tr("stereo");
        else
            text += tr("%1 channels").arg(info.audioChannels);
        text += tr(" @ %1Hz").arg(info.audioSampleRate);
    }
    return text;
}

// True while something is pending: the load, the audio conform, the waveform of a sound-only asset
// or a requested preview. With video, a missing waveform does not count.
bool MediaAssetTreeWidget::Animates() const
{
    if (!m_asset->IsMediaLoaded())
        return true;
    if (m_asset->HasAudio()) {
        const auto stream = m_asset->AudioStream();
        if (!stream || IsConformingAudio(*m_asset))
            return true;
        if (!m_asset->HasVideo() && !stream->WaveformPreviewAvailable())
            return true;
    }
    return IsLoadingPreview();
}

void MediaAssetTreeWidget::SetWaveformPreview(tovel::WaveformPreview::Style style, tovel::WaveformPreview::Scale scale,
                                              const QImage& image)
{
    if (DisplayMode() != PreviewMode || !Thumbnail() || style != common::KespUserPref::AudioWaveformStyle()
        || scale != common::KespUserPref::WaveformScaleType())
        return;
    // Same pixel size and device pixel ratio as the source, so that drawing at 0, 0 covers it
    // exactly on scaled displays too.
    QImage shown(image.size(), image.format());
    shown.setDevicePixelRatio(image.devicePixelRatio());
    shown.fill(WaveformGround());
    {
        // The inner block ends the painter before the image is handed on; an image must not be
        // passed along while still being painted.
        QPainter painter(&shown);
        painter.setOpacity(0.25);
        painter.drawImage(0, 0, image);
    }
    ShowPreview(shown);
}

QString MediaAssetTreeWidget::DescriptionText() const { return Describe(*m_asset); }

// Sound-only assets ask for a waveform, all others for a frame. Without a previewer the sound row
// still gets its drawn picture, while the other keeps what it shows.
void MediaAssetTreeWidget::RequestPreview()
{
    if (!Thumbnail())
        return;
    const auto previewer = m_previewer.lock();
    if (!m_asset->HasVideo() && m_asset->HasAudio()) {
        const auto stream = m_asset->AudioStream();
        if (!previewer || !stream || !stream->WaveformPreviewAvailable()) {
            Thumbnail()->setPixmap(SoundPicture());
            return;
        }
        // One request at a time; only changed preferences ask again while one is on its way
        // (the newest request wins).
        const int style = common::KespUserPref::AudioWaveformStyle();
        const int scale = common::KespUserPref::WaveformScaleType();
        if (IsLoadingPreview() && m_askedStyle == style && m_askedScale == scale)
            return;
        // Remembered before asking, so that a repeated call with the same preferences returns
        // above while the request is under way.
        m_askedStyle = style;
        m_askedScale = scale;
        SetLoadingPreview(true);
        previewer->RequestWaveform(m_asset, tovel::WaveformPreview::Style(style), tovel::WaveformPreview::Scale(scale),
                                   devicePixelRatioF());
        return;
    }
    if (!previewer || IsLoadingPreview())
        return;
    SetLoadingPreview(true);
    previewer->RequestMediaFrame(m_asset, 0, 0, devicePixelRatioF(), MediaPreviewer::Thumbnail);
}

} // namespace kesp::ui::media
