/*
 * Plays a timeline's sound and derives the current video frame from how much of it has been heard.
 * PlayFromFrame starts a thread running MixLoop, which mixes one video frame at a time into
 * interleaved stereo, passes it through the mixer, writes it to the output and queues its end
 * position. Those ends and the output's played count are on one scale, sample frames since the
 * output was started, so comparing them tells which frame sounds now. Skips and flushes change the
 * queue under m_runMutex and raise m_generation, which makes the loop discard a block mixed
 * meanwhile. Stop ends the thread before the mix is replaced or the engine destroyed.
 */
#include "engines/tovel/TovelPlayback.h"

#include "engines/tovel/StereoBlock.h"

#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kesp::tovel {

namespace {

std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

AudioOutput::~AudioOutput() = default;

void AudioOutput::Start(int, int) { m_written = 0; }

void NullAudioOutput::Start(int sampleRate, int channels)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    AudioOutput::Start(sampleRate, channels);
    // Write divides by the rate, so a rate of zero or less is replaced here.
    m_sampleRate = sampleRate > 0 ? sampleRate : 48000;
    m_originNs = NowNs();
}

std::int64_t NullAudioOutput::PlayedLocked() const
{
    // The clock is wall time since the origin, capped by what was written. At 48000 Hz, half a
    // second gives 24000 sample frames, but only 9600 if no more than that has been written.
    const std::int64_t elapsed = std::max<std::int64_t>(NowNs() - m_originNs, 0);
    const auto heard = static_cast<std::int64_t>(double(elapsed) * m_sampleRate / 1e9);
    return std::min(heard, m_written.load());
}

void NullAudioOutput::Write(const OutputBlock& block, const std::vector<float>& samples)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // After a gap (everything heard before this block came) the clock waits for the new sound
    // instead of jumping over it.
    const std::int64_t written = m_written.load();
    // The moment at which everything written so far has been heard. With 9600 sample frames at
    // 48000 Hz that is 200 ms after the origin; a block arriving at 250 ms moves the origin by 50
    // ms, so the count goes on from 9600.
    const std::int64_t due = m_originNs + static_cast<std::int64_t>(double(written) * 1e9 / m_sampleRate);
    const std::int64_t now = NowNs();
    if (now > due)
        m_originNs += now - due;
    m_written = written + block.sampleFrames;
    m_record.push_back(block);
    // An empty entry is stored even when samples are not kept, so that the same index means the
    // same block in m_record and m_samples.
    m_samples.push_back(m_keepSamples ? samples : std::vector<float>());
}

std::int64_t NullAudioOutput::PlayedSampleFrames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return PlayedLocked();
}

void NullAudioOutput::Flush()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Lowering the written count to the played one drops the unheard rest. The record is left as
    // it is and still lists dropped blocks.
    m_written = PlayedLocked();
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
    m_samples.clear();
}

void NullAudioOutput::SetKeepSamples(bool keep)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keepSamples = keep;
}

std::vector<float> NullAudioOutput::RecordedSamples(std::size_t index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return index < m_samples.size() ? m_samples[index] : std::vector<float>();
}

QtAudioOutput::QtAudioOutput() = default;

QtAudioOutput::~QtAudioOutput() { Stop(); }

void QtAudioOutput::Open()
{
    // The device pointer comes from the QAudioOutput and dies with it, so both are cleared
    // together. A null m_device is what sends Write to the fallback.
    m_output.reset();
    m_device = nullptr;
    // Without a device the sound goes nowhere and the clock runs in real time.
    if (QAudioDeviceInfo::defaultOutputDevice().isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(m_sampleRate);
    format.setChannelCount(m_channels);
    format.setSampleSize(32);
    format.setSampleType(QAudioFormat::Float);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    m_output = std::make_unique<QAudioOutput>(format);
    m_device = m_output->start();
    if (!m_device || m_output->error() != QAudio::NoError) {
        // A device that cannot play: the sound goes nowhere, in real time.
        m_output.reset();
        m_device = nullptr;
    }
}

void QtAudioOutput::Start(int sampleRate, int channels)
{
    Stop();
    AudioOutput::Start(sampleRate, channels);
    m_sampleRate = sampleRate;
    m_channels = channels;
    // Positions count from zero again. The fallback is started too, as it is not yet known whether
    // Open will find a device that plays.
    m_base = 0;
    m_played = 0;
    m_flushRequested = false;
    m_fallback.Start(sampleRate, channels);
    Open();
}

void QtAudioOutput::Write(const OutputBlock& block, const std::vector<float>& samples)
{
    // Stop sets the rate and channels to 0, so the first block after it always differs and reopens
    // the output in the block's own format.
    if (m_sampleRate != block.sampleRate || m_channels != block.channels)
        Start(block.sampleRate, block.channels);
    // A pending flush must be carried out before the new samples go in; otherwise they would be
    // given to the device that is about to be replaced.
    Poll();
    m_written = m_written.load() + block.sampleFrames;
    if (m_device)
        m_device->write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * sizeof(float)));
    else
        m_fallback.Write(block, samples);
    Poll();
}

void QtAudioOutput::Poll()
{
    if (m_flushRequested.exchange(false)) {
        if (m_output) {
            // The device cannot take back what it was given: a new one starts where the sound is.
            m_base = m_played.load();
            Open();
        } else {
            m_fallback.Flush();
        }
    }
    // processedUSecs counts from the start of the current device, so m_base adds what was heard on
    // earlier ones. With a base of 48000 and 250000 microseconds at 48000 Hz, 60000 sample frames
    // have been heard.
    std::int64_t heard = 0;
    if (m_output)
        heard = m_base + static_cast<std::int64_t>(double(m_output->processedUSecs()) * m_sampleRate / 1e6);
    else
        heard = m_fallback.PlayedSampleFrames();
    m_played = std::min(heard, m_written.load());
}

// Returns the value left by the last Poll, so any thread may ask without touching the device, and
// the count moves only while somebody polls or writes.
std::int64_t QtAudioOutput::PlayedSampleFrames() const { return m_played.load(); }

void QtAudioOutput::Flush()
{
    // Called from any thread: the device is reopened by the thread that writes to it.
    m_written = m_played.load();
    m_flushRequested = true;
}

void QtAudioOutput::Stop()
{
    if (m_output)
        m_output->stop();
    m_output.reset();
    m_device = nullptr;
    m_sampleRate = 0;
    m_channels = 0;
}

std::shared_ptr<AudioOutput> CreateAudioOutput()
{
    // Only the exact value "null" selects the silent clock; an unset variable gives the Qt output.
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
    // Ids count upwards and are not given out again after a removal, so a stale id cannot remove a
    // newer observer.
    const int id = m_nextId++;
    m_observers.emplace(id, std::move(observer));
    return id;
}

void AudioMixer::RemoveMeterObserver(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_observers.erase(id);
}

// Measures one interleaved block, after silencing it if muted, and reports the levels. Observers
// are copied under the lock and called after it is released, so they may call back into the mixer.
// An observer removed in between can therefore still get this one call.
void AudioMixer::Process(std::vector<float>& samples, int channels)
{
    std::map<int, MeterObserver> observers;
    float levels[2] = {0.0f, 0.0f};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_muted)
            std::fill(samples.begin(), samples.end(), 0.0f);
        if (channels == 2) {
            const StereoPeaks peaks = LimitedStereoPeaks(samples.data(), samples.size());
            levels[0] = peaks.left;
            levels[1] = peaks.right;
        } else {
            for (std::size_t i = 0; i < samples.size(); ++i) {
                // Only the first two channels feed the meters. With 6 channels, samples 0, 6 and
                // 12 count as left, 1, 7 and 13 as right, and the others are skipped.
                const int channel = channels > 1 ? int(i % std::size_t(channels)) : 0;
                if (channel < 2)
                    levels[channel] = std::max(levels[channel], std::min(1.0f, std::abs(samples[i])));
            }
        }
        // Mono shows the same level on both sides.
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

// A lock that its own thread may take again. The owner can be compared before locking because only
// the calling thread ever stores its own id, so a match proves that it holds the mutex. The depth
// is touched by the owner alone, and every call needs its own UnlockAfterChange.
void AudioMixer::LockForChange()
{
    if (m_changeOwner.load() == std::this_thread::get_id()) {
        ++m_changeDepth;
        return;
    }
    m_mixMutex.lock();
    m_changeOwner = std::this_thread::get_id();
    m_changeDepth = 1;
}

void AudioMixer::UnlockAfterChange()
{
    // Calls from a thread that does not own the lock are ignored.
    if (m_changeOwner.load() != std::this_thread::get_id() || m_changeDepth <= 0)
        return;
    if (--m_changeDepth > 0)
        return;
    // The owner is cleared while the mutex is still held. After the unlock another thread may
    // already have stored its id, which this line would then erase.
    m_changeOwner = std::thread::id();
    m_mixMutex.unlock();
}

PlaybackEngine::PlaybackEngine(std::shared_ptr<AudioMixer> mixer, std::shared_ptr<AudioOutput> output)
    : m_mixer(std::move(mixer))
    , m_output(std::move(output))
{
}

PlaybackEngine::~PlaybackEngine() { Stop(); }

Err PlaybackEngine::Initialize(const std::shared_ptr<ledra::Project>& project,
                               const std::shared_ptr<ledra::CompositionAsset>& composition)
{
    // The mix thread reads m_mix, so it is stopped before the mix is replaced. A missing argument
    // leaves the timeline id null, and both play methods then return Err_NotInitialized.
    Stop();
    m_mix.reset();
    m_timeline = qvtl::QvID::Null();
    if (!project || !composition)
        return Err_NotInitialized;
    const auto& settings = composition->Settings();
    m_timeline = composition->ID();
    m_frameRate = settings.FrameRate();
    m_frameCount = static_cast<ledra::FrameNumber>(settings.FrameCount());
    m_sampleRate = ledra::AudioVideoSettings::AudioSampleRateValue(settings.AudioSampleRate());
    // The shot is heard as its export hears it, from its pre-render's sound once there is one.
    m_mix = std::make_unique<TimelineAudioMix>(m_sampleRate, m_frameRate, m_decoded);
    // This gain function writes nothing, so the gains it is handed keep their values.
    const MixGains unit = [](ledra::FrameNumber, float*, float*) {};
    m_mix->AddShot(*project, composition, MixPlacement{0.0, 0, m_frameCount, unit, 1.0}, true);
    return Err_None;
}

Err PlaybackEngine::Initialize(const std::shared_ptr<ledra::Project>& project,
                               const std::shared_ptr<ledra::EditorSequence>& sequence)
{
    Stop();
    m_mix.reset();
    m_timeline = qvtl::QvID::Null();
    if (!project || !sequence)
        return Err_NotInitialized;
    const auto& settings = sequence->Settings();
    m_timeline = sequence->ID();
    m_frameRate = settings.FrameRate();
    m_frameCount = static_cast<ledra::FrameNumber>(settings.FrameCount());
    m_sampleRate = ledra::AudioVideoSettings::AudioSampleRateValue(settings.AudioSampleRate());
    m_mix = std::make_unique<TimelineAudioMix>(m_sampleRate, m_frameRate, m_decoded);
    m_mix->AddSequence(project, sequence);
    return Err_None;
}

Err PlaybackEngine::Initialize(const std::shared_ptr<ledra::Project>& project,
                               const std::shared_ptr<ledra::MediaAsset>& media)
{
    Stop();
    m_mix.reset();
    m_timeline = qvtl::QvID::Null();
    // Written as a negated comparison so that a frame rate of NaN is refused as well as zero and
    // negative ones.
    if (!project || !media || !(media->FrameRate() > 0.0))
        return Err_NotInitialized;
    m_timeline = media->ID();
    m_frameRate = media->FrameRate();
    m_frameCount = std::max(media->FrameCount(), 0);
    m_sampleRate = 48000;
    m_mix = std::make_unique<TimelineAudioMix>(m_sampleRate, m_frameRate, m_decoded);
    // Media without sound keeps an empty mix and still plays, as silence, so the frame clock runs
    // all the same.
    if (media->HasAudio())
        m_mix->AddFile(QString::fromStdWString(media->IsMerged() ? media->MergedAudioFilename() : media->Filename()), 0,
                       m_frameCount);
    return Err_None;
}

AbstractAudioMeterObserver::~AbstractAudioMeterObserver() = default;

AudioLevelRecord StereoLevels(float left, float right)
{
    AudioLevelRecord record;
    record.status = 1;
    record.left = left;
    record.right = right;
    // The comparison is strict: a peak of exactly 1.0 is full scale, not clipping. The flags mean
    // something only for peaks taken before limiting.
    record.clippedLeft = left > 1.0f ? 1 : 0;
    record.clippedRight = right > 1.0f ? 1 : 0;
    return record;
}

AudioLevelRecord MeasureStereoLevels(const float* samples, std::size_t frames)
{
    // The helper counts single floats, two for each stereo sample frame.
    const StereoPeaks peaks = StereoPeaksOf(samples, frames * 2);
    return StereoLevels(peaks.left, peaks.right);
}

AudioLevelRecord AddStereoMeasured(const float* samples, std::size_t frames, float* into)
{
    const StereoPeaks peaks = AddStereo(samples, frames * 2, into);
    return StereoLevels(peaks.left, peaks.right);
}

// Mixes the sound for one video frame into block and returns its description, with the levels in
// metrics if that is given. The block lasts as long as one frame at any speed, since higher speeds
// squeeze a longer span into it. The position is not set here; MixLoop fills it in. The caller
// must keep edits out of the mix during the call.
OutputBlock PlaybackEngine::MixFrame(ledra::FrameNumber frame, int speed, bool backward, std::vector<float>& block,
                                     AudioMetrics* metrics)
{
    constexpr int channels = 2;
    // Both ends are rounded from the timeline's start, so neighbouring frames meet without gap or
    // overlap and no error builds up. At 48000 Hz and 29.97 frames a second, frame 0 covers 0 to
    // 1602 and frame 1 covers 1602 to 3203, which is 1602 and then 1601 sample frames.
    const auto first = static_cast<std::int64_t>(std::llround(double(frame) * m_sampleRate / m_frameRate));
    const auto next = static_cast<std::int64_t>(std::llround(double(frame + 1) * m_sampleRate / m_frameRate));
    const int count = int(std::max<std::int64_t>(next - first, 0));
    TimelineAudioMix::Silence(block, std::size_t(count) * channels);
    const double stride = std::max(speed, 1);
    if (m_mix && count > 0 && stride == 1 && !backward) {
        m_mix->MixInto(first, count, block.data(), metrics ? &metrics->tracks : nullptr);
    } else if (m_mix && count > 0) {
        // The timeline's mix of the samples the frame spans at `speed`, each `stride`-th kept
        // (in reverse when backward).
        const int spanned = count * int(stride);
        std::vector<float> span(std::size_t(spanned) * channels, 0.0f);
        m_mix->MixInto(first, spanned, span.data(), metrics ? &metrics->tracks : nullptr);
        for (int i = 0; i < count; ++i) {
            // With 2000 sample frames at speed 2, 4000 are mixed. Forward, output 5 takes sample
            // 10; backward, output 0 takes sample 3998 and the last output takes sample 0.
            const int n = (backward ? count - 1 - i : i) * int(stride);
            for (int c = 0; c < channels; ++c)
                block[std::size_t(i) * channels + std::size_t(c)] = span[std::size_t(n) * channels + std::size_t(c)];
        }
    }
    // The master's levels are those of the mix before the output's limit, so that going above
    // full scale shows; what is heard is limited to it.
    const StereoPeaks unlimited = ClampStereo(block.data(), block.size());
    AudioLevelRecord master = StereoLevels(unlimited.left, unlimited.right);
    if (m_mixer) {
        m_mixer->Process(block, channels);
        // The master peaks were taken before Process silenced the block, so they are zeroed here
        // to agree with what is heard.
        if (m_mixer->IsAllMuted()) {
            master.left = master.right = 0.0f;
            master.clippedLeft = master.clippedRight = 0;
        }
    }
    if (metrics)
        metrics->master = master;
    OutputBlock info;
    info.timeline = m_timeline;
    info.frame = frame;
    info.sampleRate = m_sampleRate;
    info.channels = channels;
    info.sampleFrames = count;
    // Measured after limiting and muting, so the peak describes the samples that go to the output.
    const AudioLevelRecord heard = MeasureStereoLevels(block.data(), std::size_t(count));
    info.peak = std::max(heard.left, heard.right);
    return info;
}

Err PlaybackEngine::PlayFrame(int frame)
{
    // While a run is on, MixLoop is the one that writes to the output; a single frame from here
    // would upset its positions.
    if (IsPlaying())
        return Err_Playing;
    if (m_timeline.IsNull() || !(m_frameRate > 0.0))
        return Err_NotInitialized;
    if (frame < 0 || frame >= m_frameCount)
        return Err_FrameOutOfRange;
    std::vector<float> block;
    OutputBlock info;
    AudioMetrics metrics;
    if (m_mixer) {
        // A scrub may come from inside a change that holds the lock already.
        m_mixer->LockForChange();
        try {
            info = MixFrame(frame, 1, false, block, &metrics);
        } catch (...) {
            // The lock is held by hand rather than by a guard, so an exception has to release it
            // before going on.
            m_mixer->UnlockAfterChange();
            throw;
        }
        m_mixer->UnlockAfterChange();
    } else {
        info = MixFrame(frame, 1, false, block, &metrics);
    }
    if (m_output)
        m_output->Write(info, block);
    // Observers are called with m_observerMutex held, so they must not add or remove meter
    // observers from inside the call.
    std::lock_guard<std::mutex> lock(m_observerMutex);
    for (AbstractAudioMeterObserver* observer : m_meterObservers)
        observer->MeterRenderOneShotMetrics(metrics);
    return Err_None;
}

Err PlaybackEngine::PlayFromFrame(int frame, PlaybackDirection direction, int speed, PlaybackCallback callback,
                                  void* user)
{
    // Waits for an earlier run's thread, so the state below belongs to the new run alone. This
    // happens even when the arguments are then refused.
    Stop();
    if (m_timeline.IsNull() || !(m_frameRate > 0.0) || m_frameCount <= 0)
        return Err_NotInitialized;
    if (frame < 0 || frame >= m_frameCount)
        return Err_FrameOutOfRange;
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        m_stopRequested = false;
        m_stopping = false;
        ++m_generation;
        m_nextFrame = frame;
        m_idleFrame = frame;
        m_speed = std::max(speed, 1);
        m_backward = direction == PlaybackDirection_Backward;
        m_callback = std::move(callback);
        m_user = user;
        m_queue.clear();
    }
    // Closes what a PlayFrame may have opened on this thread; MixLoop starts the output again on
    // its own.
    if (m_output)
        m_output->Stop();
    // Set before the thread starts. A very short run could otherwise clear the flag first and have
    // it set again afterwards.
    m_playing = true;
    {
        std::lock_guard<std::mutex> lock(m_observerMutex);
        m_meterRunning = true;
        // The meter period is one video frame in whole milliseconds: 42 at 24 frames a second.
        const auto period = static_cast<std::int32_t>(std::lround(1000.0 / m_frameRate));
        for (AbstractAudioMeterObserver* observer : m_meterObservers)
            observer->MeterPlaybackStarted(period);
    }
    m_thread.reset(QThread::create([this] { MixLoop(); }));
    m_thread->start();
    return Err_None;
}

void PlaybackEngine::AnnounceStopped()
{
    std::lock_guard<std::mutex> lock(m_observerMutex);
    // Both MixLoop and Stop come here at the end of a run; the exchange lets only the first of
    // them notify.
    if (!m_meterRunning.exchange(false))
        return;
    for (AbstractAudioMeterObserver* observer : m_meterObservers)
        observer->MeterPlaybackStopped();
}

void PlaybackEngine::AddMeterObserver(AbstractAudioMeterObserver* observer)
{
    if (!observer)
        return;
    std::lock_guard<std::mutex> lock(m_observerMutex);
    if (std::find(m_meterObservers.begin(), m_meterObservers.end(), observer) == m_meterObservers.end())
        m_meterObservers.push_back(observer);
}

void PlaybackEngine::RemoveMeterObserver(AbstractAudioMeterObserver* observer)
{
    // Waits for a notification in progress, so once this returns the observer is no longer called
    // and may be destroyed.
    std::lock_guard<std::mutex> lock(m_observerMutex);
    m_meterObservers.erase(std::remove(m_meterObservers.begin(), m_meterObservers.end(), observer),
                           m_meterObservers.end());
}

AudioMetrics PlaybackEngine::CurrentPlaybackMetrics() const
{
    AudioMetrics none;
    if (!IsPlaying())
        return none;
    std::lock_guard<std::mutex> lock(m_runMutex);
    const std::int64_t heard = m_output ? m_output->PlayedSampleFrames() : 0;
    // The first block that ends after the heard position is the one sounding now, so the meters
    // match the sound and not the block mixed last.
    for (const QueuedBlock& queued : m_queue)
        if (queued.end > heard)
            return queued.metrics;
    return m_queue.empty() ? none : m_queue.back().metrics;
}

// The body of the playback thread. It holds m_runMutex while it reads or changes the run's state,
// and lets go of it to wait, handle Qt events, mix, or call the completion callback.
void PlaybackEngine::MixLoop()
{
    constexpr int channels = 2;
    if (m_output)
        m_output->Start(m_sampleRate, channels);
    // Mixed ahead of what is heard: enough to ride out a late wake-up, short enough that a skip
    // or a flush is heard soon.
    const std::int64_t lead = std::max<std::int64_t>(m_sampleRate / 10, 1);
    std::vector<float> block;
    std::unique_lock<std::mutex> lock(m_runMutex);
    for (;;) {
        if (m_stopRequested)
            break;
        if (m_output)
            m_output->Poll();
        const std::int64_t written = m_output ? m_output->WrittenSampleFrames() : 0;
        const std::int64_t heard = m_output ? m_output->PlayedSampleFrames() : written;
        // Playing backward runs out below zero, playing forward at the frame count. The loop still
        // waits until the last blocks have been heard.
        const bool atEnd = m_nextFrame < 0 || m_nextFrame >= m_frameCount;
        if (atEnd && heard >= written) {
            // Everything was heard: the end is reached.
            PlaybackCallback callback = m_callback;
            void* user = m_user;
            // The callback runs unlocked so that it may call methods that take m_runMutex, Stop
            // among them.
            lock.unlock();
            if (callback)
                callback(user);
            lock.lock();
            // A skip from the callback's receivers would be a new run; the end stands.
            break;
        }
        if (atEnd || written - heard >= lead) {
            // The wait releases the mutex and is cut short by a skip, a flush or a stop. Going
            // back to the top then checks for the stop first.
            m_wake.wait_for(lock, std::chrono::milliseconds(2));
            // The device's own timers and notifications live in this thread.
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            lock.lock();
            continue;
        }
        // These copies let the mixing run unlocked, so calls that need m_runMutex do not wait for
        // a slow mix.
        const ledra::FrameNumber frame = m_nextFrame;
        const std::uint64_t generation = m_generation;
        const int speed = m_speed;
        const bool backward = m_backward;
        lock.unlock();
        OutputBlock info;
        AudioMetrics metrics;
        {
            // An edit holds the lock while it changes what the mix reads; one that stops the
            // playback waits for this thread, so waiting gives way to a stop.
            std::unique_lock<std::mutex> mixLock;
            if (m_mixer) {
                mixLock = std::unique_lock<std::mutex>(m_mixer->Mutex(), std::try_to_lock);
                while (!mixLock.owns_lock() && !m_stopping.load()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    mixLock.try_lock();
                }
            }
            if (m_mixer && !mixLock.owns_lock()) {
                lock.lock();
                continue; // stopping
            }
            info = MixFrame(frame, speed, backward, block, &metrics);
        }
        lock.lock();
        // An unchanged generation also proves that no flush has lowered the written count, so the
        // value read before mixing is still right. m_nextFrame has not advanced yet, so a flushed
        // frame is mixed again and not lost.
        if (generation != m_generation)
            continue; // skipped or flushed meanwhile: mixed for nothing
        info.position = written;
        if (m_output)
            m_output->Write(info, block);
        m_queue.push_back({written + info.sampleFrames, frame, std::move(metrics)});
        // Speed steps over whole frames: at speed 4, frame 100 is followed by 104, or by 96
        // backward.
        m_nextFrame = backward ? frame - speed : frame + speed;
        // What was heard long ago is of no more use; the last block heard stays for the clock.
        const std::int64_t nowHeard = m_output ? m_output->PlayedSampleFrames() : written;
        // With ends at 2000, 4000 and 6000 and 4500 heard, only the first block goes. Testing the
        // second entry keeps one heard block as the answer when nothing newer is sounding.
        while (m_queue.size() > 1 && m_queue[1].end <= nowHeard)
            m_queue.pop_front();
    }
    m_playing = false;
    // Released before the observers are told, so this thread does not hold m_runMutex and
    // m_observerMutex together.
    lock.unlock();
    AnnounceStopped();
}

// Takes back the queued blocks not fully heard and returns the first of their frames, or -1 if
// there are none. The caller must hold m_runMutex. With frames 10, 11 and 12 ending at 2000, 4000
// and 6000 and 2500 heard, 12 and 11 are dropped and 11 is returned, although part of it was
// heard.
ledra::FrameNumber PlaybackEngine::DropUnheardLocked()
{
    const std::int64_t heard = m_output ? m_output->PlayedSampleFrames() : 0;
    ledra::FrameNumber firstUnheard = -1;
    while (!m_queue.empty() && m_queue.back().end > heard) {
        firstUnheard = m_queue.back().frame;
        m_queue.pop_back();
    }
    if (m_output)
        m_output->Flush();
    // Makes MixLoop discard the block it may be mixing right now.
    ++m_generation;
    return firstUnheard;
}

int PlaybackEngine::CurrentPlaybackVideoFrame() const
{
    if (!IsPlaying())
        return -1;
    std::lock_guard<std::mutex> lock(m_runMutex);
    const std::int64_t heard = m_output ? m_output->PlayedSampleFrames() : 0;
    for (const QueuedBlock& queued : m_queue)
        if (queued.end > heard)
            return queued.frame;
    // With an empty queue, at the start or after a skip, the frame asked for is reported. When
    // everything queued was heard, the last frame stays.
    return m_queue.empty() ? m_idleFrame : m_queue.back().frame;
}

Err PlaybackEngine::SkipToFrame(int frame)
{
    if (!IsPlaying())
        return Err_NotPlaying;
    if (frame < 0 || frame >= m_frameCount)
        return Err_FrameOutOfRange;
    std::lock_guard<std::mutex> lock(m_runMutex);
    DropUnheardLocked();
    // The heard blocks go too, so that CurrentPlaybackVideoFrame reports the target at once
    // through m_idleFrame.
    m_queue.clear();
    m_nextFrame = frame;
    m_idleFrame = frame;
    m_wake.notify_all();
    return Err_None;
}

Err PlaybackEngine::FlushQueuedPlaybackSamples()
{
    if (!IsPlaying())
        return Err_NotPlaying;
    std::lock_guard<std::mutex> lock(m_runMutex);
    const ledra::FrameNumber resume = DropUnheardLocked();
    // Nothing unheard means that m_nextFrame is already the right place to go on from.
    if (resume >= 0)
        m_nextFrame = resume;
    m_wake.notify_all();
    return Err_None;
}

// Ends the run and waits for its thread; harmless when nothing plays. The wait is made without
// m_runMutex, which the loop needs in order to finish.
Err PlaybackEngine::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        m_stopRequested = true;
        m_stopping = true;
        m_wake.notify_all();
    }
    if (m_thread) {
        // Stopped from the completion callback the loop ends by itself; the next start or stop
        // from another thread waits for it.
        if (QThread::currentThread() == m_thread.get())
            return Err_None;
        m_thread->wait();
        m_thread.reset();
    }
    m_playing = false;
    AnnounceStopped();
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        m_queue.clear();
        m_idleFrame = -1;
    }
    // Stopped only after the thread has ended, since the loop writes to the output until then.
    if (m_output)
        m_output->Stop();
    return Err_None;
}

} // namespace kesp::tovel
