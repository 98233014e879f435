/*
 * Mixes the sound of one composite shot or one sequence on request. The first valid GetSamples
 * after construction or a reset builds the mix through Collect, and later calls reuse it until
 * ResetMixSession drops it. Both public calls take the same mutex, so a reset cannot pull the mix
 * away from under a running request.
 */
#include "exporter/TimelineAudioMixer.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/tovel/TovelPlayback.h"

#include <limits>

namespace kesp::ui::exporter {

TimelineAudioMixer::TimelineAudioMixer(std::shared_ptr<ledra::Project> project,
                                       std::shared_ptr<ledra::CompositionAsset> composition, int sampleRate,
                                       std::shared_ptr<tovel::AudioMixer> master)
    : m_project(std::move(project))
    , m_composition(std::move(composition))
    , m_sampleRate(sampleRate)
    , m_frameRate(m_composition ? m_composition->Settings().FrameRate() : 0.0)
    , m_master(master)
{
}

TimelineAudioMixer::TimelineAudioMixer(std::shared_ptr<ledra::Project> project,
                                       std::shared_ptr<ledra::EditorSequence> sequence, int sampleRate,
                                       std::shared_ptr<tovel::AudioMixer> master)
    : m_project(std::move(project))
    , m_sequence(std::move(sequence))
    , m_sampleRate(sampleRate)
    , m_frameRate(m_sequence ? m_sequence->Settings().FrameRate() : 0.0)
    , m_master(master)
{
}

TimelineAudioMixer::~TimelineAudioMixer() = default;

void TimelineAudioMixer::ResetMixSession()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mix.reset();
}

// Takes no lock itself; GetSamples calls it with the mutex held.
void TimelineAudioMixer::Collect()
{
    // Made before the project is tested, since GetSamples uses the mix unchecked afterwards.
    m_mix = std::make_unique<tovel::TimelineAudioMix>(m_sampleRate, m_frameRate);
    if (!m_project)
        return;
    if (m_composition) {
        tovel::MixPlacement whole{0.0, 0, std::numeric_limits<ledra::FrameNumber>::max(),
                                  [](ledra::FrameNumber, float*, float*) {}};
        m_mix->AddShot(*m_project, m_composition, whole);
    } else if (m_sequence) {
        m_mix->AddSequence(m_project, m_sequence);
    }
}

int TimelineAudioMixer::GetSamples(std::int64_t start, int count, void* buffer, std::size_t bufferSize)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A sample takes 4 bytes, two 16-bit channels, so 1024 samples need 4096 bytes. The count is
    // tested first because a negative one would turn huge in the cast. The frame rate is 0 without
    // a timeline.
    if (count <= 0 || start < 0 || std::size_t(count) * 4 > bufferSize || !buffer || !(m_frameRate > 0))
        return 0;
    if (!m_mix)
        Collect();
    // Held weakly; once the master is gone, the mix counts as not muted.
    const auto master = m_master.lock();
    m_mix->Mix(start, count, master && master->IsAllMuted(), static_cast<std::int16_t*>(buffer));
    return count;
}

} // namespace kesp::ui::exporter
