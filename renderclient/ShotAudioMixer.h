#pragma once

#include "renderclient/ExportEngines.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

namespace kesp::ledra {
class CompositionAsset;
class Project;
} // namespace kesp::ledra
namespace kesp::tovel {
class AudioMixer;
}

namespace kesp::ui::exporter {

/// The export mix of a composite shot: 16-bit stereo at the export's rate from the shot's asset
/// layers whose media have sound, each from its start frame, at its "audioLevel" (dB, taken per
/// video frame so keyframes apply), muted layers left out, silent while the master bus is muted,
/// clipped to full scale. Media are decoded (and resampled) with FFmpeg at their first use.
class ShotAudioMixer : public ExportAudioMixer {
public:
    ShotAudioMixer(std::shared_ptr<ledra::Project> project, std::shared_ptr<ledra::CompositionAsset> composition,
                   int sampleRate, std::shared_ptr<tovel::AudioMixer> master);

    /// Forgets the decoded media so that a new task reads them afresh.
    void ResetMixSession() override;
    int GetSamples(std::int64_t start, int count, void* buffer, std::size_t bufferSize) override;

private:
    struct Source;
    void Collect();

    std::shared_ptr<ledra::Project> m_project;
    std::shared_ptr<ledra::CompositionAsset> m_composition;
    int m_sampleRate;
    std::weak_ptr<tovel::AudioMixer> m_master;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<Source>> m_sources;
    bool m_collected = false;
};

} // namespace kesp::ui::exporter
