#include "engines/ledra/media/MediaAudioStream.h"

namespace kesp::ledra {

MediaAudioStream::MediaAudioStream(int streamIndex, int sampleRate, int channels)
    : m_streamIndex(streamIndex)
    , m_sampleRate(sampleRate)
    , m_channels(channels)
{
}

void MediaAudioStream::SetConformedSamples(int sampleRate, const std::wstring& filename)
{
    if (sampleRate <= 0 || filename.empty()) {
        m_conformedRate = 0;
        m_conformedFile.clear();
        return;
    }
    m_conformedRate = sampleRate;
    m_conformedFile = filename;
}

} // namespace kesp::ledra
