#include "engines/qvmedia/QvMediaReader.h"

#include <utility>

namespace tso::media {

QvMediaReader::QvMediaReader(const QString& path, const QString& lastPath, MediaFileInfo info)
    : m_path(path)
    , m_lastPath(lastPath)
    , m_info(std::move(info))
{
}

int QvMediaReader::Status() const { return m_info.opened ? Usable : Offline; }

kesp::ledra::MediaInfo QvMediaReader::Info() const
{
    kesp::ledra::MediaInfo info;
    if (!m_info.opened)
        return info;
    info.hasVideo = m_info.HasVideo();
    info.hasAudio = m_info.HasAudio();
    info.durationMicroseconds = m_info.durationMicroseconds;
    info.audioStreamCount = m_info.audioStreamCount;
    if (info.hasVideo) {
        const MediaStreamInfo& video = m_info.streams[m_info.videoStream];
        info.width = video.width;
        info.height = video.height;
        info.pixelAspectRatio = video.pixelAspectRatio;
        info.frameRate = m_info.frameRate;
        info.variableFrameRate = m_info.variableFrameRate;
        // A numbered range holds one frame per file.
        info.frameCount = m_lastPath.isEmpty() ? m_info.frameCount : QvMediaProbe::FileRangeLength(m_path, m_lastPath);
    }
    if (info.hasAudio) {
        const MediaStreamInfo& audio = m_info.streams[m_info.audioStream];
        info.audioSampleRate = audio.sampleRate;
        info.audioChannels = audio.channels;
    }
    return info;
}

bool QvMediaReader::ReadFrameTimes(std::vector<std::int64_t>& microseconds)
{
    microseconds.clear();
    if (m_asleep || !m_info.HasVideo() || !m_lastPath.isEmpty())
        return false;
    return QvMediaProbe::ReadVideoFrameTimes(m_path, microseconds);
}

} // namespace tso::media
