#include "engines/ledra/assets/MediaAsset.h"

#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/assets/OptionalValueXml.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <QFileInfo>

namespace kesp::ledra {

std::shared_ptr<MediaAsset> MediaAsset::Create(const std::wstring& path, const std::wstring& lastPath)
{
    std::shared_ptr<MediaAsset> asset(new MediaAsset());
    asset->AssignNewID();
    asset->m_data.Mutable().filename = path;
    asset->m_data.Mutable().lastFilename = lastPath;
    asset->SetName(QFileInfo(QString::fromStdWString(path)).fileName().toStdWString());
    return asset;
}

MediaAsset::MediaAsset(const MediaAsset& source, unsigned options)
    : AbstractAsset(source, options)
    , m_data(source.m_data)
{
    if (options & CopyOption_ShareMediaReaders)
        m_reader = source.m_reader;
}

QString MediaAsset::ElementName() const { return QStringLiteral("MediaAsset"); }

void MediaAsset::Relink(const std::wstring& path, const std::wstring& lastPath)
{
    Data& data = m_data.Mutable();
    data.filename = path;
    data.lastFilename = lastPath;
    m_reader.reset();
}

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
    m_reader = media ? media->OpenReader(m_data->filename, m_data->lastFilename) : nullptr;
}

bool MediaAsset::IsOffline() const { return !m_reader || m_reader->Status() != MediaAssetReader::Usable; }

std::shared_ptr<AbstractAsset> MediaAsset::Copy(const std::shared_ptr<AbstractMediaBackend>& media,
                                                unsigned options) const
{
    std::shared_ptr<MediaAsset> copy(new MediaAsset(*this, options));
    if (media && !copy->m_reader)
        copy->Open(media);
    return copy;
}

bool MediaAsset::SharesContentWith(const AbstractAsset& source, unsigned options) const
{
    const auto& media = static_cast<const MediaAsset&>(source);
    // A copy that opened its own reader is never the same as its source's.
    return m_data.SharesWith(media.m_data) && (options & CopyOption_ShareMediaReaders) && m_reader == media.m_reader;
}

void MediaAsset::WriteContent(XmlNode& element) const
{
    const Data& d = *m_data;
    XmlHelper::Append(element, QStringLiteral("Filename"), d.filename);
    if (!d.lastFilename.empty())
        XmlHelper::Append(element, QStringLiteral("LastFilename"), d.lastFilename);
    if (!d.mergedAudioFilename.empty())
        XmlHelper::Append(element, QStringLiteral("MergedAudioFilename"), d.mergedAudioFilename);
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
}

void MediaAsset::ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>& media,
                             const std::shared_ptr<AbstractPluginManager>&,
                             const std::shared_ptr<AbstractEffect3DEngine>&, int creationOption)
{
    Data& d = m_data.Mutable();
    d.filename = XmlHelper::ReadWString(element, QStringLiteral("Filename"));
    const XmlNode last = element.ChildNode(QStringLiteral("LastFilename"));
    d.lastFilename = last.IsNull() ? std::wstring() : last.Text().toStdWString();
    const XmlNode merged = element.ChildNode(QStringLiteral("MergedAudioFilename"));
    d.mergedAudioFilename = merged.IsNull() ? std::wstring() : merged.Text().toStdWString();
    d.hasVideo = XmlHelper::ReadBool(element, QStringLiteral("HasVideo"));
    d.hasAudio = XmlHelper::ReadBool(element, QStringLiteral("HasAudio"));
    d.width = XmlHelper::ReadInt(element, QStringLiteral("Width"));
    d.height = XmlHelper::ReadInt(element, QStringLiteral("Height"));
    d.frameRate = XmlHelper::ReadDouble(element, QStringLiteral("FrameRate"));
    d.frameCount = XmlHelper::ReadInt(element, QStringLiteral("FrameCount"));
    d.pixelAspectRatio = XmlHelper::ReadDouble(element, QStringLiteral("PixelAspectRatio"));
    d.trimmerIn = XmlHelper::ReadInt(element, QStringLiteral("TrimmerInPoint"));
    d.trimmerOut = XmlHelper::ReadInt(element, QStringLiteral("TrimmerOutPoint"));
    d.overrides = MediaOverrideOptions::CreateFromXml(element);
    d.hardwareAcceleration = OptionalValueXml::ReadBool(element, QStringLiteral("HardwareAccelerationPermitted"), true);
    d.audioStreamIndex = OptionalValueXml::ReadUInt64(element, QStringLiteral("AudioStreamIndex"), 0);
    if (creationOption == CreationOption_OpenProject && media)
        Open(media);
}

} // namespace kesp::ledra
