#pragma once

#include "engines/ledra/core/LedraTypes.h"
#include "qvtl/QvID.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QAudioOutput;
class QIODevice;

namespace kesp::ledra {
class AbstractLayer;
class CompositionAsset;
class EditorSequence;
class Project;
} // namespace kesp::ledra

namespace kesp::tovel {

/// One block of audio handed to the output: the sound of one timeline frame.
struct OutputBlock {
    qvtl::QvID timeline = qvtl::QvID::Null();
    ledra::FrameNumber frame = 0;
    int sampleRate = 0;
    int channels = 0;
    int sampleFrames = 0;
    /// The largest absolute sample value of the block after the mixer.
    float peak = 0.0f;
};

/// Where the playback library's sound goes.
class AudioOutput {
public:
    virtual ~AudioOutput();
    /// `samples` holds `block.sampleFrames` interleaved frames of `block.channels` values.
    virtual void Write(const OutputBlock& block, const std::vector<float>& samples) = 0;
    virtual void Stop() { }
};

/// The output without a device: it keeps a record of the blocks written to it.
class NullAudioOutput : public AudioOutput {
public:
    void Write(const OutputBlock& block, const std::vector<float>& samples) override;
    std::vector<OutputBlock> Record() const;
    void ClearRecord();

private:
    mutable std::mutex m_mutex;
    std::vector<OutputBlock> m_record;
};

/// The system's default audio device through Qt Multimedia (32-bit float samples).
class QtAudioOutput : public AudioOutput {
public:
    QtAudioOutput();
    ~QtAudioOutput() override;
    void Write(const OutputBlock& block, const std::vector<float>& samples) override;
    void Stop() override;

private:
    std::unique_ptr<QAudioOutput> m_output;
    QIODevice* m_device = nullptr;
    int m_sampleRate = 0;
    int m_channels = 0;
};

/// The null output when the environment variable "ZD_AUDIO_OUTPUT" is "null", else the device.
std::shared_ptr<AudioOutput> CreateAudioOutput();

/// The master bus: the mute of every track and the master level meters.
class AudioMixer {
public:
    /// Receives the master peaks (0..1) of each block played, left and right.
    using MeterObserver = std::function<void(float left, float right)>;

    void SetAllMuted(bool muted);
    bool IsAllMuted() const;
    /// An identifier for `RemoveMeterObserver`.
    int AddMeterObserver(MeterObserver observer);
    void RemoveMeterObserver(int id);
    /// Silences the block when everything is muted, then tells the observers its peaks.
    void Process(std::vector<float>& samples, int channels);
    /// The peaks of the last block; 0 before any.
    float MasterLevel(int channel) const;

private:
    mutable std::mutex m_mutex;
    bool m_muted = false;
    int m_nextId = 1;
    std::map<int, MeterObserver> m_observers;
    float m_levels[2] = {0.0f, 0.0f};
};

/// Plays the sound of a composite shot or of the editing sequence, frame by frame, into the
/// output through the mixer. A shot's sound is that of its asset layers whose media has audio,
/// each from its start frame; the sequence's clips carry no sound yet. Media are decoded on first
/// use. GUI thread.
class PlaybackEngine {
public:
    PlaybackEngine(std::shared_ptr<AudioMixer> mixer, std::shared_ptr<AudioOutput> output);
    ~PlaybackEngine();

    /// Readies the timeline: its rates and sound sources. False for an empty timeline or project.
    bool Initialize(const std::shared_ptr<ledra::Project>& project,
                    const std::shared_ptr<ledra::CompositionAsset>& composition);
    bool Initialize(const std::shared_ptr<ledra::Project>& project,
                    const std::shared_ptr<ledra::EditorSequence>& sequence);
    /// The readied timeline; null before `Initialize`.
    const qvtl::QvID& TimelineID() const { return m_timeline; }
    int SampleRate() const { return m_sampleRate; }
    double FrameRate() const { return m_frameRate; }

    /// Plays the sound of one frame of the readied timeline (scrubbing); false for another
    /// timeline or a frame outside it.
    bool PlayFrame(const qvtl::QvID& timeline, ledra::FrameNumber frame);
    void Stop();

    const std::shared_ptr<AudioOutput>& Output() const { return m_output; }
    const std::shared_ptr<AudioMixer>& Mixer() const { return m_mixer; }

private:
    struct Source {
        QString path;
        ledra::FrameNumber start = 0;
        ledra::FrameNumber end = 0;
        bool decoded = false;
        std::vector<float> samples; // stereo at the engine's sample rate
        /// The layer whose audio effects ("Gain") the mixer applies; read at every frame for
        /// its mute, asset start and speed.
        std::shared_ptr<ledra::AbstractLayer> layer;
        /// The frame rate the asset start counts in (the clip's own).
        double assetRate = 0.0;
    };
    void Decode(Source& source) const;
    /// The product of the layer's enabled Gain effects at `frame`: 10^(dB / 20) each.
    float SourceGain(const Source& source, ledra::FrameNumber frame) const;

    std::shared_ptr<AudioMixer> m_mixer;
    std::shared_ptr<AudioOutput> m_output;
    qvtl::QvID m_timeline = qvtl::QvID::Null();
    int m_sampleRate = 48000;
    double m_frameRate = 0.0;
    ledra::FrameNumber m_frameCount = 0;
    std::vector<Source> m_sources;
};

} // namespace kesp::tovel
