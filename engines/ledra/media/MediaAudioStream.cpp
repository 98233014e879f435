/*
 * Works out how many samples or frames a sound stream fills from its duration, and keeps the rate,
 * name and status of its conformed samples in step with each other.
 */
#include "engines/ledra/media/MediaAudioStream.h"

#include "engines/ledra/core/AudioVideoSettings.h"

#include <cmath>

namespace kesp::ledra {

MediaAudioStream::MediaAudioStream(int streamIndex, int sampleRate, int channels)
    : m_streamIndex(streamIndex)
    , m_sampleRate(sampleRate)
    , m_channels(channels)
{
}

double MediaAudioStream::DefaultFrameRate()
{
    // Looked up once, on first use; each new stream starts with this rate through its member
    // initialiser.
    static const double rate = AudioVideoSettings::FrameRateFromEnum(VideoFrameRate_30);
    return rate;
}

std::int64_t MediaAudioStream::SampleCount() const
{
    // Written as a negated comparison so that a NaN duration also gives 0.
    if (m_sampleRate <= 0 || !(m_durationSeconds > 0.0))
        return 0;
    return std::llround(m_durationSeconds * double(m_sampleRate));
}

int MediaAudioStream::FrameCount(double rate) const
{
    // At 30 frames per second, 1.001 s gives 30.03 and so 31 frames, while 1.00000001 s gives
    // 30.0000003, which the 1e-6 brings back to 30.
    if (!(rate > 0.0) || !(m_durationSeconds > 0.0))
        return 0;
    // A frame with any sound counts; a rounding error of the container's times does not.
    return static_cast<int>(std::ceil(m_durationSeconds * rate - 1e-6));
}

void MediaAudioStream::SetConformedSamples(int sampleRate, const std::wstring& filename)
{
    // Detaching leaves the status alone, so a recorded failure survives it; only attaching resets
    // it.
    if (sampleRate <= 0 || filename.empty()) {
        m_conformedRate = 0;
        m_conformedFile.clear();
        return;
    }
    m_conformedRate = sampleRate;
    m_conformedFile = filename;
    m_conformedStatus = ConformedFileStatus_None;
}

} // namespace kesp::ledra
