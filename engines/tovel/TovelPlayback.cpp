#include "engines/tovel/TovelPlayback.h"

#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/BuiltIn2DPluginQvID.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/tovel/AudioFileDecoder.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>

#include <boost/variant/get.hpp>

#include <algorithm>
#include <cmath>

namespace kesp::tovel {

AudioOutput::~AudioOutput() = default;

void NullAudioOutput::Write(const OutputBlock& block, const std::vector<float>&)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_record.push_back(block);
}

std::vector<OutputBlock> NullAudioOutput::Record() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_record;
}

void NullAudioOutput::ClearRecord()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_record.clear();
}

QtAudioOutput::QtAudioOutput() = default;

QtAudioOutput::~QtAudioOutput() { Stop(); }

void QtAudioOutput::Write(const OutputBlock& block, const std::vector<float>& samples)
{
    if (!m_output || m_sampleRate != block.sampleRate || m_channels != block.channels) {
        Stop();
        // Without a device the sound goes nowhere.
        if (QAudioDeviceInfo::defaultOutputDevice().isNull())
            return;
        QAudioFormat format;
        format.setSampleRate(block.sampleRate);
        format.setChannelCount(block.channels);
        format.setSampleSize(32);
        format.setSampleType(QAudioFormat::Float);
        format.setByteOrder(QAudioFormat::LittleEndian);
        format.setCodec(QStringLiteral("audio/pcm"));
        m_output = std::make_unique<QAudioOutput>(format);
        m_device = m_output->start();
        m_sampleRate = block.sampleRate;
        m_channels = block.channels;
    }
    if (m_device)
        m_device->write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * sizeof(float)));
}

void QtAudioOutput::Stop()
{
    if (m_output)
        m_output->stop();
    m_output.reset();
    m_device = nullptr;
}

std::shared_ptr<AudioOutput> CreateAudioOutput()
{
    if (qEnvironmentVariable("ZD_AUDIO_OUTPUT") == QLatin1String("null"))
        return std::make_shared<NullAudioOutput>();
    return std::make_shared<QtAudioOutput>();
}

void AudioMixer::SetAllMuted(bool muted)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_muted = muted;
}

bool AudioMixer::IsAllMuted() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_muted;
}

int AudioMixer::AddMeterObserver(MeterObserver observer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int id = m_nextId++;
    m_observers.emplace(id, std::move(observer));
    return id;
}

void AudioMixer::RemoveMeterObserver(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_observers.erase(id);
}

void AudioMixer::Process(std::vector<float>& samples, int channels)
{
    std::map<int, MeterObserver> observers;
    float levels[2] = {0.0f, 0.0f};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_muted)
            std::fill(samples.begin(), samples.end(), 0.0f);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const int channel = channels > 1 ? int(i % std::size_t(channels)) : 0;
            if (channel < 2)
                levels[channel] = std::max(levels[channel], std::min(1.0f, std::abs(samples[i])));
        }
        if (channels < 2)
            levels[1] = levels[0];
        m_levels[0] = levels[0];
        m_levels[1] = levels[1];
        observers = m_observers;
    }
    for (const auto& [id, observer] : observers)
        observer(levels[0], levels[1]);
}

float AudioMixer::MasterLevel(int channel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return channel == 0 || channel == 1 ? m_levels[channel] : 0.0f;
}

PlaybackEngine::PlaybackEngine(std::shared_ptr<AudioMixer> mixer, std::shared_ptr<AudioOutput> output)
    : m_mixer(std::move(mixer))
    , m_output(std::move(output))
{
}

PlaybackEngine::~PlaybackEngine() = default;

bool PlaybackEngine::Initialize(const std::shared_ptr<ledra::Project>& project,
                                const std::shared_ptr<ledra::CompositionAsset>& composition)
{
    m_sources.clear();
    m_timeline = qvtl::QvID::Null();
    if (!project || !composition)
        return false;
    const auto& settings = composition->Settings();
    m_timeline = composition->ID();
    m_frameRate = settings.FrameRate();
    m_frameCount = static_cast<ledra::FrameNumber>(settings.FrameCount());
    m_sampleRate = ledra::AudioVideoSettings::AudioSampleRateValue(settings.AudioSampleRate());
    for (const auto& layer : composition->Layers()) {
        const auto assetLayer = std::dynamic_pointer_cast<ledra::AssetLayer>(layer);
        if (!assetLayer)
            continue;
        const auto media =
            std::dynamic_pointer_cast<ledra::MediaAsset>(project->Assets().GetByID(assetLayer->AssetID()));
        if (!media || !media->HasAudio())
            continue;
        Source source;
        source.path = QString::fromStdWString(media->Filename());
        source.start = layer->StartFrame();
        source.end = layer->EndFrame();
        source.layer = layer;
        source.assetRate = media->FrameRate();
        m_sources.push_back(std::move(source));
    }
    return true;
}

bool PlaybackEngine::Initialize(const std::shared_ptr<ledra::Project>& project,
                                const std::shared_ptr<ledra::EditorSequence>& sequence)
{
    m_sources.clear();
    m_timeline = qvtl::QvID::Null();
    if (!project || !sequence)
        return false;
    const auto& settings = sequence->Settings();
    m_timeline = sequence->ID();
    m_frameRate = settings.FrameRate();
    m_frameCount = static_cast<ledra::FrameNumber>(settings.FrameCount());
    m_sampleRate = ledra::AudioVideoSettings::AudioSampleRateValue(settings.AudioSampleRate());
    return true;
}

void PlaybackEngine::Decode(Source& source) const
{
    source.decoded = true;
    AudioFileDecoder::Format format;
    QString error;
    auto& samples = source.samples;
    AudioFileDecoder::Decode(
        source.path, 0, m_sampleRate,
        [&samples](const float* data, int frames, int channels) {
            for (int i = 0; i < frames; ++i) {
                const float left = data[i * channels];
                const float right = channels > 1 ? data[i * channels + 1] : left;
                samples.push_back(left);
                samples.push_back(right);
            }
            return true;
        },
        &format, &error);
}

float PlaybackEngine::SourceGain(const Source& source, ledra::FrameNumber frame) const
{
    float gain = 1.0f;
    if (!source.layer)
        return gain;
    const ledra::TimeMs time = source.layer->GlobalFrameToRelativeTime(frame, m_frameRate);
    for (const auto& effect : source.layer->Dazezov()) {
        if (!effect || !effect->Enabled() || effect->PluginType() != ledra::EffectInstance::AudioEffect
            || effect->PluginID() != ledra::BuiltIn2DPluginQvID::GainPluginID
            || !effect->Properties()->HasProperty("gain"))
            continue;
        const ledra::PropertyValue value = effect->Properties()->ValueAtTime("gain", time);
        if (const float* decibels = boost::get<float>(&value))
            gain *= std::pow(10.0f, *decibels / 20.0f);
    }
    return gain;
}

bool PlaybackEngine::PlayFrame(const qvtl::QvID& timeline, ledra::FrameNumber frame)
{
    if (m_timeline.IsNull() || !(timeline == m_timeline) || !(m_frameRate > 0.0) || frame < 0 || frame >= m_frameCount)
        return false;
    constexpr int channels = 2;
    const auto first = static_cast<std::int64_t>(std::llround(double(frame) * m_sampleRate / m_frameRate));
    const auto next = static_cast<std::int64_t>(std::llround(double(frame + 1) * m_sampleRate / m_frameRate));
    const int count = int(std::max<std::int64_t>(next - first, 0));
    std::vector<float> block(std::size_t(count) * channels, 0.0f);
    for (Source& source : m_sources) {
        if (frame < source.start || frame >= source.end || !source.layer || source.layer->IsMuted())
            continue;
        if (!source.decoded)
            Decode(source);
        // The asset's time at this frame: from the asset start, at the layer's speed.
        const auto& layer = static_cast<const ledra::AssetLayer&>(*source.layer);
        const double assetRate = source.assetRate > 0.0 ? source.assetRate : m_frameRate;
        const double seconds = layer.AssetFrameAt(frame, assetRate, m_frameRate) / assetRate;
        const double step = layer.Speed();
        const float gain = SourceGain(source, frame);
        const auto available = static_cast<std::int64_t>(source.samples.size() / channels);
        for (int i = 0; i < count; ++i) {
            const auto at = static_cast<std::int64_t>(std::floor(seconds * m_sampleRate + i * step + 1e-6));
            if (at < 0 || at >= available)
                continue;
            for (int c = 0; c < channels; ++c) {
                float& value = block[std::size_t(i) * channels + std::size_t(c)];
                value =
                    std::clamp(value + gain * source.samples[std::size_t(at) * channels + std::size_t(c)], -1.0f, 1.0f);
            }
        }
    }
    if (m_mixer)
        m_mixer->Process(block, channels);
    OutputBlock info;
    info.timeline = m_timeline;
    info.frame = frame;
    info.sampleRate = m_sampleRate;
    info.channels = channels;
    info.sampleFrames = count;
    for (const float value : block)
        info.peak = std::max(info.peak, std::abs(value));
    if (m_output)
        m_output->Write(info, block);
    return true;
}

void PlaybackEngine::Stop()
{
    if (m_output)
        m_output->Stop();
}

} // namespace kesp::tovel
