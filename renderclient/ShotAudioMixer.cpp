/*
 * Answers the export's requests for sound: GetSamples gathers the shot's audible layers through
 * Collect on its first call, decodes each one's file into memory when it first mixes it, sums the
 * layers in floating point and writes 16-bit stereo. The list of sources and the samples in it
 * live until ResetMixSession drops them, after which the next GetSamples starts again from the
 * layers as they then are. One mutex guards that shared state, and it stays held for the whole of
 * a call, decoding included.
 */
#include "renderclient/ShotAudioMixer.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/tovel/AudioFileDecoder.h"
#include "engines/tovel/TovelPlayback.h"

#include <boost/variant/get.hpp>

#include <algorithm>
#include <cmath>

namespace kesp::ui::exporter {

struct ShotAudioMixer::Source {
    std::shared_ptr<ledra::AssetLayer> layer;
    QString path;
    bool decoded = false;
    std::vector<float> samples; ///< stereo at the mix's rate
};

ShotAudioMixer::ShotAudioMixer(std::shared_ptr<ledra::Project> project,
                               std::shared_ptr<ledra::CompositionAsset> composition, int sampleRate,
                               std::shared_ptr<tovel::AudioMixer> master)
    : m_project(std::move(project))
    , m_composition(std::move(composition))
    , m_sampleRate(sampleRate)
    , m_master(master)
{
}

void ShotAudioMixer::ResetMixSession()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sources.clear();
    m_collected = false;
}

// Takes no lock itself: GetSamples calls it with the mutex held, and one thread must not lock a
// std::mutex twice. Mute and file path are read here, so a later change of either counts after a
// reset.
void ShotAudioMixer::Collect()
{
    m_collected = true;
    if (!m_project || !m_composition)
        return;
    for (const auto& layer : m_composition->Layers()) {
        auto assetLayer = std::dynamic_pointer_cast<ledra::AssetLayer>(layer);
        if (!assetLayer || assetLayer->IsMuted())
            continue;
        const auto media =
            std::dynamic_pointer_cast<ledra::MediaAsset>(m_project->Assets().GetByID(assetLayer->AssetID()));
        if (!media || !media->HasAudio())
            continue;
        auto source = std::make_shared<Source>();
        source->layer = assetLayer;
        source->path = QString::fromStdWString(media->Filename());
        m_sources.push_back(std::move(source));
    }
}

int ShotAudioMixer::GetSamples(std::int64_t start, int count, void* buffer, std::size_t bufferSize)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A stereo frame takes 4 bytes (two 16-bit samples), so 480 frames need a buffer of 1920.
    if (count <= 0 || start < 0 || std::size_t(count) * 4 > bufferSize || !buffer || !m_composition)
        return 0;
    if (!m_collected)
        Collect();
    const double frameRate = m_composition->Settings().FrameRate();
    if (!(frameRate > 0))
        return 0;
    std::vector<float> mix(std::size_t(count) * 2, 0.0f);
    for (const auto& source : m_sources) {
        if (!source->decoded) {
            // Set before decoding, so a file that fails is not tried again at each call; without
            // samples it adds silence.
            source->decoded = true;
            tovel::AudioFileDecoder::Format format;
            QString error;
            auto& samples = source->samples;
            tovel::AudioFileDecoder::Decode(
                source->path, 0, m_sampleRate,
                [&samples](const float* data, int frames, int channels) {
                    for (int i = 0; i < frames; ++i) {
                        samples.push_back(data[i * channels]);
                        samples.push_back(channels > 1 ? data[i * channels + 1] : data[i * channels]);
                    }
                    return true;
                },
                &format, &error);
        }
        const ledra::AbstractLayer& layer = *source->layer;
        const std::int64_t layerStart = std::llround(layer.StartFrame() * m_sampleRate / frameRate);
        std::int64_t gainFrame = -1;
        float gain = 1.0f;
        for (int i = 0; i < count; ++i) {
            const std::int64_t at = start + i;
            const auto frame = ledra::FrameNumber(std::floor(double(at) * frameRate / m_sampleRate));
            if (frame < layer.StartFrame() || frame >= layer.EndFrame())
                continue;
            // The level is looked up again when the video frame changes; -20 dB gives a gain of
            // 0.1, and a value that is no float leaves the gain at 1.
            if (frame != gainFrame) {
                gainFrame = frame;
                const ledra::PropertyValue level =
                    layer.Properties()->ValueAtTime("audioLevel", layer.GlobalFrameToRelativeTime(frame, frameRate));
                const float* dB = boost::get<float>(&level);
                gain = dB ? std::pow(10.0f, *dB / 20.0f) : 1.0f;
            }
            // A layer that starts at frame 50 at 25 fps and 48000 Hz has layerStart 96000, so
            // output sample 96010 reads elements 20 and 21. Past the end of its media a layer is
            // silent.
            const std::int64_t offset = (at - layerStart) * 2;
            if (offset < 0 || offset + 1 >= std::int64_t(source->samples.size()))
                continue;
            mix[std::size_t(i) * 2] += gain * source->samples[std::size_t(offset)];
            mix[std::size_t(i) * 2 + 1] += gain * source->samples[std::size_t(offset) + 1];
        }
    }
    // A master that no longer exists counts as not muted.
    const auto master = m_master.lock();
    const bool muted = master && master->IsAllMuted();
    auto* out = static_cast<std::int16_t*>(buffer);
    for (std::size_t i = 0; i < mix.size(); ++i)
        out[i] = muted ? 0 : std::int16_t(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f));
    return count;
}

} // namespace kesp::ui::exporter
