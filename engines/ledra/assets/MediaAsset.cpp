#include "engines/ledra/assets/MediaAsset.h"

#include "engines/ledra/assets/AbstractMediaBackend.h"
#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <QFileInfo>

namespace kesp::ledra {

std::shared_ptr<MediaAsset> MediaAsset::Create(const std::wstring& path, const std::wstring& lastPath)
{
    std::shared_ptr<MediaAsset> asset(new MediaAsset());
    asset->AssignNewID();
    asset->m_filename = path;
    asset->m_lastFilename = lastPath;
    asset->SetName(QFileInfo(QString::fromStdWString(path)).fileName().toStdWString());
    return asset;
}

MediaAsset::MediaAsset(const MediaAsset& source, unsigned options)
    : AbstractAsset(source, options)
    , m_filename(source.m_filename)
    , m_lastFilename(source.m_lastFilename)
    , m_mergedAudioFilename(source.m_mergedAudioFilename)
    , m_hasVideo(source.m_hasVideo)
    , m_hasAudio(source.m_hasAudio)
    , m_width(source.m_width)
    , m_height(source.m_height)
    , m_frameRate(source.m_frameRate)
    , m_frameCount(source.m_frameCount)
    , m_pixelAspectRatio(source.m_pixelAspectRatio)
    , m_trimmerIn(source.m_trimmerIn)
    , m_trimmerOut(source.m_trimmerOut)
{
    if (options & CopyOption_ShareMediaReaders)
        m_reader = source.m_reader;
}

QString MediaAsset::ElementName() const
{
    return QStringLiteral("MediaAsset");
}

void MediaAsset::Relink(const std::wstring& path, const std::wstring& lastPath)
{
    m_filename = path;
    m_lastFilename = lastPath;
    m_reader.reset();
}

void MediaAsset::SetMediaInfo(bool hasVideo, bool hasAudio, int width, int height, double frameRate, int frameCount,
                              double pixelAspectRatio)
{
    m_hasVideo = hasVideo;
    m_hasAudio = hasAudio;
    m_width = width;
    m_height = height;
    m_frameRate = frameRate;
    m_frameCount = frameCount;
    m_pixelAspectRatio = pixelAspectRatio;
}

void MediaAsset::Open(const std::shared_ptr<AbstractMediaBackend>& media)
{
    m_reader = media ? media->OpenReader(m_filename, m_lastFilename) : nullptr;
}

bool MediaAsset::IsOffline() const
{
    return !m_reader || m_reader->Status() != MediaAssetReader::Usable;
}

std::shared_ptr<AbstractAsset> MediaAsset::Copy(const std::shared_ptr<AbstractMediaBackend>& media,
                                                unsigned options) const
{
    std::shared_ptr<MediaAsset> copy(new MediaAsset(*this, options));
    if (media && !copy->m_reader)
        copy->Open(media);
    return copy;
}

void MediaAsset::WriteContent(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Filename"), m_filename);
    if (!m_lastFilename.empty())
        XmlHelper::Append(element, QStringLiteral("LastFilename"), m_lastFilename);
    if (!m_mergedAudioFilename.empty())
        XmlHelper::Append(element, QStringLiteral("MergedAudioFilename"), m_mergedAudioFilename);
    XmlHelper::Append(element, QStringLiteral("HasVideo"), m_hasVideo);
    XmlHelper::Append(element, QStringLiteral("HasAudio"), m_hasAudio);
    XmlHelper::Append(element, QStringLiteral("Width"), m_width);
    XmlHelper::Append(element, QStringLiteral("Height"), m_height);
    XmlHelper::Append(element, QStringLiteral("FrameRate"), m_frameRate);
    XmlHelper::Append(element, QStringLiteral("FrameCount"), m_frameCount);
    XmlHelper::Append(element, QStringLiteral("PixelAspectRatio"), m_pixelAspectRatio);
    XmlHelper::Append(element, QStringLiteral("TrimmerInPoint"), m_trimmerIn);
    XmlHelper::Append(element, QStringLiteral("TrimmerOutPoint"), m_trimmerOut);
}

void MediaAsset::ReadContent(const XmlNode& element, const std::shared_ptr<AbstractMediaBackend>& media,
                             const std::shared_ptr<AbstractPluginManager>&,
                             const std::shared_ptr<AbstractEffect3DEngine>&, int creationOption)
{
    m_filename = XmlHelper::ReadWString(element, QStringLiteral("Filename"));
    const XmlNode last = element.ChildNode(QStringLiteral("LastFilename"));
    m_lastFilename = last.IsNull() ? std::wstring() : last.Text().toStdWString();
    const XmlNode merged = element.ChildNode(QStringLiteral("MergedAudioFilename"));
    m_mergedAudioFilename = merged.IsNull() ? std::wstring() : merged.Text().toStdWString();
    m_hasVideo = XmlHelper::ReadBool(element, QStringLiteral("HasVideo"));
    m_hasAudio = XmlHelper::ReadBool(element, QStringLiteral("HasAudio"));
    m_width = XmlHelper::ReadInt(element, QStringLiteral("Width"));
    m_height = XmlHelper::ReadInt(element, QStringLiteral("Height"));
    m_frameRate = XmlHelper::ReadDouble(element, QStringLiteral("FrameRate"));
    m_frameCount = XmlHelper::ReadInt(element, QStringLiteral("FrameCount"));
    m_pixelAspectRatio = XmlHelper::ReadDouble(element, QStringLiteral("PixelAspectRatio"));
    m_trimmerIn = XmlHelper::ReadInt(element, QStringLiteral("TrimmerInPoint"));
    m_trimmerOut = XmlHelper::ReadInt(element, QStringLiteral("TrimmerOutPoint"));
    if (creationOption == CreationOption_OpenProject && media)
        Open(media);
}

} // namespace kesp::ledra
