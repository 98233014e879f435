/*
 * Splits a pre-render into two writers, a PVX one for the picture and an MP4 one for the sound,
 * and acts towards the exporter as a single delegate. Each frame passes an optional space test,
 * then the picture writer, then the sound writer, and the first failure ends the call. Finish
 * closes both in the same order before it renames their files, so the final names appear only
 * after both writers have finished without an error. CreateComposition is independent of all this
 * and wraps a media asset in a composition that can be rendered.
 */
#include "renderclient/PreRenderExportDelegate.h"

#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "exporter/presets/MP4ExportPreset.h"
#include "projectio/ProjectPaths.h"
#include "renderclient/PVXExportDelegate.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace kesp::ui::exporter {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("PreRenderExportDelegate", text); }

/// The file's name without its "temp-" prefix, in the same folder.
QString FinalPath(const QString& path)
{
    // Cuts the first five characters without looking at them, so it suits only the two "temp-"
    // paths: "/p/temp-video.pvx" gives "/p/video.pvx".
    const QFileInfo info(path);
    return info.dir().filePath(info.fileName().mid(int(qstrlen("temp-"))));
}

} // namespace

PreRenderExportDelegate::PreRenderExportDelegate(const std::shared_ptr<ledra::Project>& project,
                                                 const std::shared_ptr<ledra::CompositionAsset>& composition,
                                                 const QString& folder, std::uint64_t spaceLimitMB)
    : m_composition(composition)
    , m_folder(folder)
    , m_spaceLimitMB(spaceLimitMB)
    , m_proxyFolder(common::KespUserPref::ProxyDirectoryPath())
    , m_videoPath(folder + QStringLiteral("/temp-video.pvx"))
    , m_audioPath(folder + QStringLiteral("/temp-audio.mp4"))
{
    const ledra::AudioVideoSettings& settings = composition->Settings();
    PVXExportDelegate::VideoSettings video;
    video.width = settings.Width();
    video.height = settings.Height();
    video.frameRate = settings.FrameRate();
    video.pixelAspectRatio = settings.PixelAspectRatioValue();
    // 2 is BGRA, the four-channel order this writer is given whatever the project's depth.
    video.channelOrder = 2;
    video.bitDepth = int(project->Settings().ColorBitDepth());
    m_video = std::make_shared<PVXExportDelegate>(OutputFile{m_videoPath, 0}, video);

    MP4ExportPreset preset;
    // With the video switched off the preset makes a sound-only writer; the picture already has
    // its own.
    preset.Properties()->SetStaticValue("exportVideo", ledra::PropertyValue(false));
    // Turned off so that the rate set next, taken from the composition, is the one that counts.
    preset.Properties()->SetStaticValue("aac_sampleRate_useSource", ledra::PropertyValue(false));
    preset.Properties()->SetStaticValue(
        "aac_sampleRate",
        ledra::PropertyValue(ledra::AudioVideoSettings::AudioSampleRateValue(settings.AudioSampleRate())));
    QStringList messages;
    m_audio = preset.CreateExportDelegate(project->Settings(), settings, m_audioPath, &messages);
    if (!m_audio) // the writer has no fallback: the preset's own reasons are the failure
        throw std::runtime_error(messages.join(QLatin1Char('\n')).toStdString());
}

PreRenderExportDelegate::~PreRenderExportDelegate() = default;

// The picture's properties all come from the video writer, so the renderer delivers what that
// writer was set up for; only the sample rate comes from the sound writer.
int PreRenderExportDelegate::Width() const { return m_video->Width(); }
int PreRenderExportDelegate::Height() const { return m_video->Height(); }
int PreRenderExportDelegate::ScaleMode() const { return m_video->ScaleMode(); }
int PreRenderExportDelegate::RenderBitDepth() const { return m_video->RenderBitDepth(); }
tso::media::QvChannelOrder PreRenderExportDelegate::ChannelOrder() const { return m_video->ChannelOrder(); }
tso::media::QvChannelDataType PreRenderExportDelegate::PixelDataType() const { return m_video->PixelDataType(); }
bool PreRenderExportDelegate::IsOpaque() const { return m_video->IsOpaque(); }
bool PreRenderExportDelegate::IsLinear() const { return m_video->IsLinear(); }
int PreRenderExportDelegate::AudioSampleRate() const { return m_audio->AudioSampleRate(); }

// The limit is the divisor, so the result means nothing for a limit of 0; WriteFrame skips the
// call then.
bool PreRenderExportDelegate::CheckDiskSpace(QString* error) const
{
    std::uint64_t bytes = 0;
    // The whole folder tree is walked again on each call, hidden and system files included, so the
    // cost per frame grows with the number of files in it.
    QDirIterator files(m_proxyFolder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        // A negative size would wrap to a huge unsigned number, so it counts as 0.
        bytes += std::uint64_t(std::max<qint64>(0, files.fileInfo().size()));
    }
    constexpr std::uint64_t kMegabyte = 1048576;
    // Rounds up to whole megabytes: a single byte already counts as 1.
    const std::uint64_t usedMB = (bytes + kMegabyte - 1) / kMegabyte;
    // Exactly 90% still passes: with a limit of 1000, 900 used megabytes are accepted and 901 are
    // refused.
    if (double(usedMB) / double(m_spaceLimitMB) * 100.0 > 90.0) {
        *error = Tr("Insufficient disk space - less than 10% remaining.");
        return false;
    }
    return true;
}

bool PreRenderExportDelegate::WriteFrame(int frame, const void* pixels, std::size_t rowBytes, const void* samples,
                                         int sampleBytes, QString* error)
{
    if (m_spaceLimitMB != 0 && !CheckDiskSpace(error))
        return false;
    // The picture goes without samples and the sound without pixels. If the picture fails, the
    // frame's sound is not written either.
    if (!m_video->WriteFrame(frame, pixels, rowBytes, nullptr, 0, error))
        return false;
    return m_audio->WriteFrame(frame, nullptr, 0, samples, sampleBytes, error);
}

int PreRenderExportDelegate::Finish()
{
    // An error from either writer returns before the renaming, so the files keep their "temp-"
    // names.
    if (const int result = m_video->Finish())
        return result;
    if (const int result = m_audio->Finish())
        return result;
    // A file of the final name already there keeps the new one under its "temp-" name.
    QFile::rename(m_videoPath, FinalPath(m_videoPath));
    QFile::rename(m_audioPath, FinalPath(m_audioPath));
    return 0;
}

std::shared_ptr<ledra::CompositionAsset> PreRenderExportDelegate::CreateComposition(
    const std::shared_ptr<ledra::MediaAsset>& mediaAsset, int sampleRate, QString* error)
{
    if (!mediaAsset->HasVideo()) {
        *error = Tr("The media asset to render has no video stream.");
        return nullptr;
    }
    // Sizes below 1 are raised to 1 before the texture limit is applied, which changes both values
    // in place.
    int width = std::max(1, mediaAsset->Width());
    int height = std::max(1, mediaAsset->Height());
    common::ProjectIO::ClampToMaxTextureSize(width, height);
    ledra::AudioVideoSettings settings;
    settings.SetWidth(width);
    settings.SetHeight(height);
    // The custom kind goes with the explicit ratio set next, which carries over the asset's own
    // value.
    settings.SetPixelAspectRatio(ledra::PAR_Custom);
    settings.SetCustomPixelAspectRatio(mediaAsset->PixelAspectRatioValue());
    // The clamped rate also sets the length limit below, so both refer to the composition's rate
    // and not the asset's.
    const double rate = std::clamp(mediaAsset->FrameRate(), 1.0, 100.0);
    settings.SetFrameRate(rate);
    settings.SetAudioSampleRate(ledra::AudioVideoSettings::AudioSampleRateFromValue(sampleRate));
    // Ten hours are 36000 seconds, which at 25 frames a second makes 900000 frames.
    const std::int64_t tenHours = std::int64_t(std::floor(36000.0 * rate));
    // An asset that reports no frames, such as one with a count of 0, still gets a composition one
    // frame long.
    std::int64_t frames = mediaAsset->FrameCount() > 0 ? std::min<std::int64_t>(mediaAsset->FrameCount(), tenHours) : 1;
    settings.SetFrameCount(ledra::FrameCount_t(frames));
    auto composition = ledra::CompositionAsset::Create(L"CompAsset", settings);
    auto layer = ledra::AssetLayer::Create(mediaAsset->ID(), mediaAsset->Name(), 0, ledra::FrameNumber(frames),
                                           mediaAsset->HasVideo(), mediaAsset->HasAudio());
    // The layer is told its composition's ID before it is inserted.
    layer->SetParentCompositionID(composition->ID());
    composition->Layers().Insert(0, layer);
    // This changes the asset passed in: the layer's instance joins its list of uses and is not
    // taken out again here.
    mediaAsset->Instances().Append(layer->AssetInstance());
    return composition;
}

} // namespace kesp::ui::exporter
