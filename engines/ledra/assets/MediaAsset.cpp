/*
 * Describes a media file in two layers: the stored facts in m_data, which go to and from XML, and
 * the run-time reader, audio stream and frame times, which do not. Open and Reload get a reader
 * from a backend, while TakeReaderOf takes one from a duplicate. All three hand it to
 * InstallReader, which calls TakeReaderFacts when the reader is usable to refresh the facts and
 * the audio stream. A failed open leaves the earlier facts standing. m_openedSignature records the
 * file's state at the last good open, and Reload compares it to decide whether the cache files
 * still fit.
 */
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/XmlFields.h"

#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/OptionalValueXml.h"
#include "engines/ledra/assets/PreRenders.h"
#include "engines/ledra/media/MediaManager.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>

namespace kesp::ledra {

// Only records the paths and opens nothing, so the asset stays offline until Open or Reload. The
// name is the last part of the path: "clips/a.mov" gives "a.mov".
std::shared_ptr<MediaAsset> MediaAsset::Create(const std::wstring& path, const std::wstring& lastPath)
{
    std::shared_ptr<MediaAsset> asset(new MediaAsset());
    asset->AssignNewID();
    asset->m_data.Mutable().filename = path;
    asset->m_data.Mutable().lastFilename = lastPath;
    asset->SetName(QFileInfo(QString::fromStdWString(path)).fileName().toStdWString());
    return asset;
}

// Facts, backend, frame times and signature are carried over whatever the options are. Only the
// reader and audio stream depend on CopyOption_ShareMediaReaders; without it m_reader stays null
// and the copy is offline until it is opened.
MediaAsset::MediaAsset(const MediaAsset& source, unsigned options)
    : AbstractAsset(source, options)
    , m_data(source.m_data)
    , m_backend(source.m_backend)
    , m_manager(source.m_manager)
    , m_audioStreams(source.m_audioStreams)
    , m_fileType(source.m_fileType)
    , m_videoStream(source.m_videoStream)
    , m_vfrCacheFile(source.m_vfrCacheFile)
    , m_frameTimes(source.m_frameTimes)
    , m_openedSignature(source.m_openedSignature)
{
    // Sharing copies the pointers, so putting the copy to sleep also puts the source's reader to
    // sleep.
    if (options & CopyOption_ShareMediaReaders) {
        m_reader = source.m_reader;
        m_audio = source.m_audio;
    } else if (source.m_audio) {
        // The copy's stream is its own: attaching samples to one does not change the other.
        m_audio = std::make_shared<MediaAudioStream>(*source.m_audio);
    }
    // The renderer's copy draws a ready proxy as its source does; other copies start without.
    m_proxy = DrawingCopyOf(source.m_proxy, options);
}

QString MediaAsset::ElementName() const { return QStringLiteral("MediaAsset"); }

// Size, length and the other facts of the old file stay until a usable reader for the new one is
// installed. The merged audio file and its offset are left as they are.
void MediaAsset::Relink(const std::wstring& path, const std::wstring& lastPath)
{
    Data& data = m_data.Mutable();
    data.filename = path;
    data.lastFilename = lastPath;
    m_reader.reset();
    m_audio.reset();
    m_vfrCacheFile.clear();
    m_frameTimes.reset();
    m_openedSignature = MediaFileSignature();
    if (const std::shared_ptr<AssetProxy> proxy = Proxy())
        proxy->SourceChanged();
}

void MediaAsset::SetMergedAudioOffset(double seconds)
{
    // Turns NaN and infinities into no offset; a stored NaN would never equal itself and would
    // defeat the comparison below.
    if (!std::isfinite(seconds))
        seconds = 0.0;
    // An unchanged offset returns early so that the conformed samples are not thrown away for
    // nothing.
    if (seconds == m_data->mergedAudioOffset)
        return;
    m_data.Mutable().mergedAudioOffset = seconds;
    if (m_audio)
        m_audio->ClearConformedSamples();
}

// An empty path ends the merge. The offset stays in memory then, but WriteContent leaves it out
// while no merged file is set.
void MediaAsset::RelinkMergedAudio(const std::wstring& path)
{
    m_data.Mutable().mergedAudioFilename = path;
    if (m_audio) {
        m_audio->ClearConformedSamples();
        m_audio->SetWaveformPeakFile(std::wstring());
    }
}

// Stores the values as given, with no range check; TakeReaderFacts replaces an unusable pixel
// aspect ratio before it calls this.
void MediaAsset::SetMediaInfo(bool hasVideo, bool hasAudio, int width, int height, double frameRate, int frameCount,
                              double pixelAspectRatio)
{
    Data& data = m_data.Mutable();
    data.hasVideo = hasVideo;
    data.hasAudio = hasAudio;
    data.width = width;
    data.height = height;
    data.frameRate = frameRate;
    data.frameCount = frameCount;
    data.pixelAspectRatio = pixelAspectRatio;
}

void MediaAsset::Open(const std::shared_ptr<AbstractMediaBackend>& media)
{
    // Going offline keeps m_backend, the facts and the cache files, so a later Reload can open the
    // file again.
    if (!media) {
        // Moving the reader out first means a watcher called below already finds the asset without
        // a reader.
        const std::shared_ptr<MediaAssetReader> before = std::move(m_reader);
        m_audio.reset();
        if (before)
            before->ReportStateChange(MediaAssetReader::StateReplaced);
        return;
    }
    m_backend = media;
    // The backend must be stored before this, since Reload asks Backend() for it. Keeping the
    // cache files skips the signature check, so frame times attached earlier survive the opening.
    Reload(ReloadOption_KeepCacheFiles);
}

// A reader that exists but failed counts as offline here, although IsMediaLoaded is true for it.
bool MediaAsset::IsOffline() const { return !m_reader || m_reader->Status() != MediaAssetReader::Usable; }

// Asks about the first file only, so a gap later in a numbered range does not show.
int MediaAsset::MediaFileStatus() const
{
    return MediaCacheFiles::SignatureOf(QString::fromStdWString(m_data->filename)).exists ? MediaFileStatus_Found
                                                                                          : MediaFileStatus_Missing;
}

int MediaAsset::MergedAudioMediaFileStatus() const
{
    if (!IsMerged())
        return MediaFileStatus_Found;
    return MediaCacheFiles::SignatureOf(QString::fromStdWString(m_data->mergedAudioFilename)).exists
        ? MediaFileStatus_Found
        : MediaFileStatus_Missing;
}

QString MediaAsset::FileStatusToString(int status, const QString& fallback, bool sentence)
{
    if (status == MediaFileStatus_Missing)
        return sentence ? QCoreApplication::translate("MediaAsset", "The media file could not be found.")
                        : QCoreApplication::translate("MediaAsset", "File Not Found");
    return fallback;
}

QString MediaAsset::LoadStatusToString(int status, const QString& fallback, bool sentence)
{
    switch (status) {
    case MediaLoadStatus_NotLoaded:
        return sentence ? QCoreApplication::translate("MediaAsset", "The media file has not been opened yet.")
                        : QCoreApplication::translate("MediaAsset", "Not Loaded");
    case MediaLoadStatus_Failed:
        return sentence ? QCoreApplication::translate("MediaAsset", "The media file could not be read.")
                        : QCoreApplication::translate("MediaAsset", "File Error");
    // MediaLoadStatus_Loaded ends here too, so the caller chooses the text for the good state.
    default: return fallback;
    }
}

int MediaAsset::MediaLoadStatus() const
{
    if (!m_reader)
        return MediaLoadStatus_NotLoaded;
    return m_reader->Status() == MediaAssetReader::Usable ? MediaLoadStatus_Loaded : MediaLoadStatus_Failed;
}

int MediaAsset::VFRCacheFileStatus() const
{
    // Attached times are reported even while the media are offline.
    if (m_frameTimes)
        return VFRCacheFileStatus_Attached;
    // This also guards the next step: Loaded implies that m_reader is not null.
    if (MediaLoadStatus() != MediaLoadStatus_Loaded)
        return VFRCacheFileStatus_NotNeeded;
    const MediaInfo info = m_reader->Info();
    return info.hasVideo && info.variableFrameRate ? VFRCacheFileStatus_Needed : VFRCacheFileStatus_NotNeeded;
}

// The asset's own backend wins, then its manager's, then the default. The manager is held weakly,
// so it may be gone, and one without a backend falls through to the default.
std::shared_ptr<AbstractMediaBackend> MediaAsset::Backend() const
{
    if (m_backend)
        return m_backend;
    if (const auto manager = m_manager.lock())
        if (auto backend = manager->Backend())
            return backend;
    return AbstractMediaBackend::Default();
}

void MediaAsset::Reload(int option)
{
    const std::shared_ptr<AbstractMediaBackend> backend = Backend();
    // Taken before the file is opened: if the file changes during the opening, the older signature
    // is recorded and the next ReloadOption_Reopen sees the difference.
    const MediaFileSignature signature = MediaCacheFiles::SignatureOf(QString::fromStdWString(m_data->filename));
    if (option == ReloadOption_Reopen && signature != m_openedSignature)
        DropCacheFiles();
    // Without a backend a null reader is installed, which leaves the asset offline.
    InstallReader(backend ? backend->OpenReader(m_data->filename, m_data->lastFilename) : nullptr, signature);
}

bool MediaAsset::TakeReaderOf(MediaAsset& loaded)
{
    // All refusals come before anything is moved, so returning false leaves both assets as they
    // were.
    if (&loaded == this || !loaded.m_reader || loaded.m_reader->Status() != MediaAssetReader::Usable
        || loaded.m_data->filename != m_data->filename || loaded.m_data->lastFilename != m_data->lastFilename)
        return false;
    const MediaFileSignature signature = MediaCacheFiles::SignatureOf(QString::fromStdWString(m_data->filename));
    // Compares the file as it is now with its state when the duplicate opened it; a file rewritten
    // in between needs a fresh opening.
    if (signature != loaded.m_openedSignature)
        return false;
    std::shared_ptr<MediaAssetReader> reader = std::move(loaded.m_reader);
    // The duplicate's stream goes with its reader. This asset keeps or makes its own in
    // TakeReaderFacts, using its own audio stream index.
    loaded.m_audio.reset();
    InstallReader(std::move(reader), signature);
    return true;
}

void MediaAsset::InstallReader(std::shared_ptr<MediaAssetReader> reader, const MediaFileSignature& signature)
{
    const std::shared_ptr<MediaAssetReader> before = std::move(m_reader);
    m_reader = std::move(reader);
    // An unusable reader stays in m_reader, which is how MediaLoadStatus tells Failed from
    // NotLoaded. The facts and m_openedSignature are not touched in that case.
    if (!m_reader || m_reader->Status() != MediaAssetReader::Usable) {
        m_audio.reset();
    } else {
        m_openedSignature = signature;
        TakeReaderFacts();
    }
    // Whoever reads through the reader before takes the asset's new one.
    if (before && before != m_reader)
        before->ReportStateChange(MediaAssetReader::StateReplaced);
}

MediaAudioStreamInfo MediaAsset::AudioStreamInfo(std::size_t index) const
{
    return index < m_audioStreams.size() ? m_audioStreams[index] : MediaAudioStreamInfo();
}

// Needs a non-null, usable reader; InstallReader checks this before calling.
void MediaAsset::TakeReaderFacts()
{
    const MediaInfo info = m_reader->Info();
    m_audioStreams = info.audioStreams;
    m_fileType = info.fileType;
    m_videoStream = info.videoStream;
    SetMediaInfo(info.hasVideo, info.hasAudio, info.width, info.height, info.frameRate, info.frameCount,
                 info.pixelAspectRatio > 0.0 ? info.pixelAspectRatio : 1.0);
    if (!info.hasAudio) {
        m_audio.reset();
        return;
    }
    const int index = static_cast<int>(m_data->audioStreamIndex);
    // A stream with the same index, rate and channels is kept along with its conformed samples and
    // waveform. Reopening a 48000 Hz stereo file on index 0 keeps it; switching to index 1 makes a
    // new one.
    if (!m_audio || m_audio->StreamIndex() != index || m_audio->SourceSampleRate() != info.audioSampleRate
        || m_audio->Channels() != info.audioChannels)
        m_audio = std::make_shared<MediaAudioStream>(index, info.audioSampleRate, info.audioChannels);
    // The stream's own length when the file tells it (its sound may end before the pictures),
    // else the longest stream's.
    const long long own = static_cast<std::size_t>(index) < info.audioStreams.size()
        ? info.audioStreams[static_cast<std::size_t>(index)].durationMicroseconds
        : 0;
    // With no length of its own and a file length of 12500000 microseconds, the stream gets 12.5
    // seconds.
    m_audio->SetDurationSeconds(double(own > 0 ? own : info.durationMicroseconds) / 1e6);
    // A sound file has no pictures to count: its length is counted in frames at the sound's
    // own rate, so that it can be played, trimmed and placed like a movie.
    if (!info.hasVideo) {
        // The rate is set on the stream and read back, so asset and stream count in the same
        // frames. This has to follow SetMediaInfo, which would overwrite both values.
        m_audio->SetFrameRate(info.frameRate);
        Data& data = m_data.Mutable();
        data.frameRate = m_audio->FrameRate();
        // The negated test also catches NaN. A reader giving 25 frames a second and 100 frames
        // keeps its count of 100; a rate or count of zero has the count worked out by the stream.
        if (!(info.frameRate > 0.0) || info.frameCount <= 0)
            data.frameCount = m_audio->FrameCount(data.frameRate);
    }
}

// The whole audio stream goes because it holds the conformed samples and waveform. The reader
// stays, and Reload replaces it right afterwards.
void MediaAsset::DropCacheFiles()
{
    m_vfrCacheFile.clear();
    m_frameTimes.reset();
    m_audio.reset();
}

void MediaAsset::Sleep()
{
    if (!m_reader)
        return;
    m_reader->Sleep();
    // Reported after the reader has gone to sleep, so the watcher finds it in the state it is told
    // about.
    m_reader->ReportStateChange(MediaAssetReader::StateAsleep);
}

void MediaAsset::Wake()
{
    if (!m_reader)
        return;
    m_reader->Wake();
    m_reader->ReportStateChange(MediaAssetReader::StateAwake);
}

void MediaAsset::SetVFRCacheFile(const std::wstring& filename,
                                 std::shared_ptr<const std::vector<std::int64_t>> frameTimes)
{
    // Name and times are set or cleared together, since VFRCacheFileStatus looks at the times
    // alone.
    if (filename.empty() || !frameTimes) {
        m_vfrCacheFile.clear();
        m_frameTimes.reset();
        return;
    }
    m_vfrCacheFile = filename;
    m_frameTimes = std::move(frameTimes);
}

std::shared_ptr<MediaAsset> MediaAsset::Duplicate() const
{
    // CopyOption_ShareMediaReaders is not passed, so the copy has no reader and its audio stream
    // is a separate object.
    std::shared_ptr<MediaAsset> copy(new MediaAsset(*this, CopyOption_KeepIdentifiers));
    // Resolved here and stored in the copy, so that opening it need not go through the media
    // manager when a backend was found.
    copy->m_backend = Backend();
    return copy;
}

std::shared_ptr<AbstractAsset> MediaAsset::Copy(const std::shared_ptr<AbstractMediaBackend>& media,
                                                unsigned options) const
{
    std::shared_ptr<MediaAsset> copy(new MediaAsset(*this, options));
    // A copy that shares a reader is not opened again and only takes the backend for later
    // reloads. With null media the copy keeps its source's backend and is not opened.
    if (media && !copy->m_reader)
        copy->Open(media);
    else if (media)
        copy->m_backend = media;
    return copy;
}

bool MediaAsset::SharesContentWith(const AbstractAsset& source, unsigned options) const
{
    // The cast is unchecked: callers must pass a MediaAsset.
    const auto& media = static_cast<const MediaAsset&>(source);
    // A copy that opened its own reader is never the same as its source's.
    return m_data.SharesWith(media.m_data) && (options & CopyOption_ShareMediaReaders) && m_reader == media.m_reader
        && m_audio == media.m_audio && m_frameTimes == media.m_frameTimes
        && DrawnVideoPath(m_proxy) == DrawnVideoPath(media.m_proxy);
}

void MediaAsset::WriteContent(XmlNode& element) const
{
    const Data& d = *m_data;
    XmlHelper::Append(element, QStringLiteral("Filename"), d.filename);
    if (!d.lastFilename.empty())
        XmlHelper::Append(element, QStringLiteral("LastFilename"), d.lastFilename);
    if (!d.mergedAudioFilename.empty())
        XmlHelper::Append(element, QStringLiteral("MergedAudioFilename"), d.mergedAudioFilename);
    // An offset means nothing without its file: 1.5 seconds with no merged audio is not written.
    if (!d.mergedAudioFilename.empty())
        OptionalValueXml::Append(element, QStringLiteral("MergedAudioOffset"), d.mergedAudioOffset, 0.0);
    XmlHelper::Append(element, QStringLiteral("HasVideo"), d.hasVideo);
    XmlHelper::Append(element, QStringLiteral("HasAudio"), d.hasAudio);
    XmlHelper::Append(element, QStringLiteral("Width"), d.width);
    XmlHelper::Append(element, QStringLiteral("Height"), d.height);
    XmlHelper::Append(element, QStringLiteral("FrameRate"), d.frameRate);
    XmlHelper::Append(element, QStringLiteral("FrameCount"), d.frameCount);
    XmlHelper::Append(element, QStringLiteral("PixelAspectRatio"), d.pixelAspectRatio);
    XmlHelper::Append(element, QStringLiteral("TrimmerInPoint"), d.trimmerIn);
    XmlHelper::Append(element, QStringLiteral("TrimmerOutPoint"), d.trimmerOut);
    d.overrides.Serialize(element);
    OptionalValueXml::Append(element, QStringLiteral("HardwareAccelerationPermitted"), d.hardwareAcceleration, true);
    OptionalValueXml::Append(element, QStringLiteral("AudioStreamIndex"), d.audioStreamIndex, std::uint64_t(0));
    // A ready proxy marked to be kept is written with its state, quality and file.
    if (m_proxy && m_proxy->SaveWithProject() && m_proxy->State() == AssetProxy::ProxyState_Ready
        && !m_proxy->VideoAssetPath().empty()) {
        // ReadContent needs the state, the quality and a non-empty path to restore the record.
        XmlNode proxy = XmlHelper::Append(element, QStringLiteral("Proxy"), QString());
        XmlHelper::Append(proxy, QStringLiteral("State"), m_proxy->State());
        XmlHelper::Append(proxy, QStringLiteral("Quality"), int(m_proxy->Quality()));
        XmlHelper::Append(proxy, QStringLiteral("VideoPath"), m_proxy->VideoAssetPath());
        XmlHelper::Append(proxy, QStringLiteral("SaveWithProject"), true);
    }
}

void MediaAsset::ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>& media,
                             const std::shared_ptr<AbstractPluginManager>&,
                             const std::shared_ptr<AbstractEffect3DEngine>&, int creationOption)
{
    Data& d = m_data.Mutable();
    const XmlFields fields(element);
    d.filename = fields.ReadWString("Filename");
    d.lastFilename = fields.TextOr("LastFilename");
    d.mergedAudioFilename = fields.TextOr("MergedAudioFilename");
    d.mergedAudioOffset = fields.DoubleOr("MergedAudioOffset", 0.0);
    // Matches WriteContent: an offset without a merged file is dropped on reading as well.
    if (d.mergedAudioFilename.empty())
        d.mergedAudioOffset = 0.0;
    d.hasVideo = fields.ReadBool("HasVideo");
    d.hasAudio = fields.ReadBool("HasAudio");
    d.width = fields.ReadInt("Width");
    d.height = fields.ReadInt("Height");
    d.frameRate = fields.ReadDouble("FrameRate");
    d.frameCount = fields.ReadInt("FrameCount");
    d.pixelAspectRatio = fields.ReadDouble("PixelAspectRatio");
    d.trimmerIn = fields.ReadInt("TrimmerInPoint");
    d.trimmerOut = fields.ReadInt("TrimmerOutPoint");
    d.overrides = MediaOverrideOptions::CreateFromXml(element);
    d.hardwareAcceleration = fields.BoolOr("HardwareAccelerationPermitted", true);
    d.audioStreamIndex = fields.UInt64Or("AudioStreamIndex", 0);
    // A saved proxy comes back as a record only: its media are re-attached by the editor once
    // the project is open, which also checks where the path points.
    m_proxy.reset();
    const XmlNode proxy = fields.Child("Proxy");
    if (!proxy.IsNull()) {
        const XmlNode state = proxy.ChildNode(QStringLiteral("State"));
        const XmlNode quality = proxy.ChildNode(QStringLiteral("Quality"));
        const XmlNode path = proxy.ChildNode(QStringLiteral("VideoPath"));
        // An incomplete record is ignored, leaving the asset without a proxy.
        if (!state.IsNull() && !quality.IsNull() && !path.IsNull() && !path.Text().isEmpty()) {
            auto record = AssetProxy::Create();
            record->SetState(XmlHelper::ToInt(state));
            record->SetQuality(XmlHelper::ToInt(quality));
            record->SetVideoAssetPath(path.Text().toStdWString());
            // Set without reading the element, because WriteContent writes only proxies marked to
            // be kept.
            record->SetSaveWithProject(true);
            m_proxy = std::move(record);
        }
    }
    // Remembered even when nothing is opened below, so a later Reload uses this backend.
    if (media)
        m_backend = media;
    // Comes last because opening needs the file names and audio stream index read above. A usable
    // reader then overwrites the stored facts; with other creation options they stand as read.
    if (creationOption == CreationOption_OpenProject && media)
        Open(media);
}

} // namespace kesp::ledra
