#pragma once

#include "engines/tovel/TimelineAudioMix.h"
#include "exporter/ExportAudioMixer.h"

#include <memory>
#include <mutex>

namespace kesp::tovel {
class AudioMixer;
}

namespace kesp::ui::exporter {

/// The export mix of a timeline, 16-bit stereo at the export's rate, clipped to full scale and
/// silent while the audio engine's master bus is muted:
/// - a composite shot: its asset layers whose media have sound, each from its start frame (its
///   asset from the asset start, at the layer's speed), at its "audioLevel" (dB, taken per video
///   frame so keyframes apply), muted layers left out; a layer of a nested shot adds that shot's
///   layers the same way, scaled and timed by the layer;
/// - the editing sequence: its audio clips (of media or of composite shots) at their
///   "audioLevel", scaled by their track's level and balance and the master track's level, with
///   the tracks' mute and solo.
/// Media are decoded (and resampled) with FFmpeg at their first use.
class TimelineAudioMixer : public ExportAudioMixer {
public:
    TimelineAudioMixer(std::shared_ptr<ledra::Project> project, std::shared_ptr<ledra::CompositionAsset> composition,
                       int sampleRate, std::shared_ptr<tovel::AudioMixer> master);
    TimelineAudioMixer(std::shared_ptr<ledra::Project> project, std::shared_ptr<ledra::EditorSequence> sequence,
                       int sampleRate, std::shared_ptr<tovel::AudioMixer> master);
    ~TimelineAudioMixer() override;

    /// Forgets the sounds and their decoded media so that a new task reads them afresh.
    void ResetMixSession() override;
    int GetSamples(std::int64_t start, int count, void* buffer, std::size_t bufferSize) override;

private:
    void Collect();

    std::shared_ptr<ledra::Project> m_project;
    std::shared_ptr<ledra::CompositionAsset> m_composition;
    std::shared_ptr<ledra::EditorSequence> m_sequence;
    int m_sampleRate;
    double m_frameRate = 0;
    std::weak_ptr<tovel::AudioMixer> m_master;
    std::mutex m_mutex;
    std::unique_ptr<tovel::TimelineAudioMix> m_mix;
};

} // namespace kesp::ui::exporter
